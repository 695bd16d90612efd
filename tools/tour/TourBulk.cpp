#include "Tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "CardPhotoNotes.h"
#include "RecognitionDrivers.h"

namespace {

void click(QWidget* screen, const char* name)
{
    if (auto* button = screen->window()->findChild<QAbstractButton*>(QString::fromLatin1(name)))
        QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

void tourBulk(Tour& tour)
{
    if (!tour.context().registry().has(QStringLiteral("SeqOcrViewController"))) return;
    tour.delegate().setUser(QString::fromLatin1(Tour::kUser));
    tour.delegate().setPassword(QString::fromLatin1(Tour::kPassword));
    tour.common().settings()->setValue(QString::fromLatin1(Common::kNotebookName), QStringLiteral("Cards"));
    std::string notebook;
    for (const edam::Notebook& nb : tour.server().notebooks(Tour::kUser)) {
        if (nb.name == "Cards") notebook = nb.guid;
    }
    const QString home = tour.documentsDir() + QStringLiteral("/../recognition");
    QDir().mkpath(home);
    FixedRecognizer recognizer;
    recognizer.close();
    EvNote::setRecognitionDrivers(recognizer.drivers(home));

    struct Layout {
        const char* name;
        const char* segment;
        int cards;
    };
    const Layout layouts[] = {{"large", "segmentLarge", 3}, {"small", "segmentSmall", 6}};
    uint64_t seed = 1;
    for (const Layout& layout : layouts) {
        for (int i = 0; i < layout.cards; ++i, ++seed) {
            addPhotoNote(tour.server(), Tour::kUser, notebook, "card" + std::to_string(seed),
                         renderedCardPng(seed % 2 == 0, seed, 800, 480));
        }
        tour.showRoot(QStringLiteral("MenuViewController"));
        ViewController* bulk = tour.push(QStringLiteral("SeqOcrViewController"));
        if (!bulk) break;
        click(bulk, layout.segment);
        tour.settle(400);
        tour.shot(QStringLiteral("bulk-%1-idle").arg(QLatin1String(layout.name)));

        // mid-run: every card but the last read, the last one held
        const int entered = recognizer.entered();
        recognizer.allow(layout.cards - 1);
        click(bulk, "btnStartOCR");
        // the run is held at the last card: wait for that, not for the run
        for (int i = 0; i < 200 && recognizer.entered() < entered + layout.cards; ++i)
            tour.settle(50, 0);
        tour.settle(400, 0);
        tour.shot(QStringLiteral("bulk-%1-running").arg(QLatin1String(layout.name)), false);

        recognizer.allow(1);
        tour.settle(400);
        tour.shot(QStringLiteral("bulk-%1-completed").arg(QLatin1String(layout.name)));
        // OK on the completion alert
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->defaultButton())
                box->defaultButton()->click();
        }
        tour.settle(400);
        tour.shot(QStringLiteral("bulk-%1-ended").arg(QLatin1String(layout.name)));
    }
    recognizer.open();
    tour.settle();
    EvNote::setRecognitionDrivers(nullptr);
}
