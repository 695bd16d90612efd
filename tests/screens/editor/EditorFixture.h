#pragma once

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>

#include <QLabel>
#include <QPlainTextEdit>

#include "AddFieldViewController.h"
#include "AppWindow.h"
#include "AppPaths.h"
#include "CardDetailViewController.h"
#include "CardEditViewController.h"
#include "Md5.h"
#include "QtPrinters.h"
#include "ScreenFixture.h"
#include "vlCellViewController.h"

// Signed in, at home, with helpers to open the editor or the detail screen over a card and to
// read what the server holds.
class EditorFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        storeSignedInAccount();
        launch();
        ASSERT_TRUE(waitForTop("MenuViewController"));
        ServiceCall::waitForIdle(10000);
        common->waitForSync();
        delegate->window()->activateWindow();
        QApplication::setActiveWindow(delegate->window());
    }

    static QImage fixturePhoto(QColor colour = QColor(30, 90, 160), int w = 640, int h = 400)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        for (int y = 40; y < 60; ++y)
            for (int x = 40; x < 400; ++x)
                image.setPixel(x, y, qRgb(250, 250, 250));
        return image;
    }

    // A new card as the photo check hands it over: one photo, recognised fields, "Scanned".
    static EvNotePtr recognisedCard()
    {
        auto card = std::make_shared<EvNote>();
        EXPECT_TRUE(card->addImage(fixturePhoto()));
        card->setPropertiesWithOCRResult(QString::fromUtf8(
            "NAME:山田 太郎\nNAME0:山田\nNAME1:太郎\nKANA0:やまだ\nKANA1:たろう\nCOMPANY:Acme\nTITLE:Clerk\n"
            "TEL:03-1234-5678\nE-MAIL:taro@example.co.jp\n"));
        card->setOCRedAlone(true);
        return card;
    }

    template <class Screen>
    Screen* open(const char* className, const EvNotePtr& card)
    {
        top()->pushScreen(QLatin1String(className), {{QStringLiteral("note"), QVariant::fromValue(card)}});
        if (!waitForTop(className))
            return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<Screen*>(top());
    }

    QLineEdit* field(const char* key) const { return control<QLineEdit>(QLatin1String(key) + QStringLiteral("Field")); }

    QStringList photoFiles() const
    {
        return QDir(AppPaths::documentsDir()).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files,
                                                         QDir::Name);
    }

    std::vector<edam::Note> serverNotes() const { return server->notes(kUser); }
    QStringList tagNamesOf(const edam::Note& note) const
    {
        QStringList names;
        for (const edam::Tag& t : server->tags(kUser))
            for (const std::string& g : note.tagGuids)
                if (t.guid == g)
                    names.append(QString::fromStdString(t.name));
        return names;
    }
    bool hasAlert(const QString& message) const { return alerts->messages().contains(message); }
};
