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
        if (HasFatalFailure()) return;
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
        if (!waitForTop(className)) return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<Screen*>(top());
    }

    QLineEdit* field(const char* key) const { return control<QLineEdit>(QLatin1String(key) + QStringLiteral("Field")); }

    QStringList photoFiles() const
    {
        return QDir(AppPaths::documentsDir())
            .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

    std::vector<edam::Note> serverNotes() const { return server->notes(kUser); }
    QStringList tagNamesOf(const edam::Note& note) const
    {
        QStringList names;
        for (const edam::Tag& t : server->tags(kUser))
            for (const std::string& g : note.tagGuids)
                if (t.guid == g) names.append(QString::fromStdString(t.name));
        return names;
    }
    bool hasAlert(const QString& message) const { return alerts->messages().contains(message); }

    static QByteArray fileBytes(const EvNote& card, int index)
    {
        QFile f(card.photoPath(index));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The one note the server got from a scanned card's Save: both edits, the photo, "Scanned",
    // the chosen notebook.
    void expectCreatedNote(const QString& noteTitle, const QString& company, const QString& title,
                           const QByteArray& photoBytes)
    {
        const auto notes = serverNotes();
        ASSERT_EQ(notes.size(), 1u);
        const edam::Note& n = notes.front();
        EXPECT_EQ(QString::fromStdString(n.title), noteTitle);
        const QString content = QString::fromStdString(n.content);
        EXPECT_TRUE(content.contains(QStringLiteral("COMPANY:") + company + u'\n')) << content.toStdString();
        EXPECT_TRUE(content.contains(QStringLiteral("TITLE:") + title + u'\n')) << content.toStdString();
        ASSERT_EQ(n.resources.size(), 1u);
        const std::string& body = n.resources[0].data.body;
        EXPECT_EQ(QByteArray::fromStdString(body), photoBytes);
        EXPECT_EQ(QByteArray::fromStdString(n.resources[0].data.bodyHash), Md5::md5(photoBytes));
        EXPECT_TRUE(content.contains(QStringLiteral("hash=\"") + Md5::md5(photoBytes).toHex() + u'"'));
        EXPECT_EQ(tagNamesOf(n), QStringList{QStringLiteral("Scanned")});
        EXPECT_EQ(n.notebookGuid, notebookGuid);
    }

    // Presses Tab until the control of that name has the focus.
    static bool tabTo(const char* name)
    {
        for (int i = 0; i < 40; ++i) {
            QWidget* w = QApplication::focusWidget();
            if (w && w->objectName() == QLatin1String(name)) return true;
            QTest::keyClick(w ? w : QApplication::activeWindow(), Qt::Key_Tab);
        }
        return false;
    }
};
