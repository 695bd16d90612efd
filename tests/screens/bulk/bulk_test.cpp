// The bulk recognition screen: a run over the chosen notebook against the local note service,
// its stop, leaving the screen mid-run, a refused upload, and the sync tick around a run.
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "CardPhotoNotes.h"
#include "NcafDrivers.h"
#include "RecognitionDrivers.h"
#include "ScreenFixture.h"
#include "SeqOcrViewController.h"
#include "ServiceCall.h"

namespace {

class BulkTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        home = root + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(home));
        EvNote::setRecognitionDrivers(recognizer.drivers(home));
    }
    void TearDown() override
    {
        recognizer.open();
        ScreenFixture::TearDown();
    }

    // Signed in, on the home screen with the first sync done, then the bulk screen.
    SeqOcrViewController* openBulk()
    {
        storeSignedInAccount();
        launch();
        if (!waitForTop("MenuViewController")) return nullptr;
        common->waitForSync();
        return pushBulk();
    }
    // Two waiting cards, a and b, and the bulk screen over them with the journal cleared.
    SeqOcrViewController* openWithTwoCards()
    {
        a = addCard("a", 800, 480);
        b = addCard("b", 480, 800);
        SeqOcrViewController* bulk = openBulk();
        server->clearJournal();
        return bulk;
    }
    SeqOcrViewController* pushBulk()
    {
        if (!top() || !top()->pushScreen(QStringLiteral("SeqOcrViewController")) || !waitForTop("SeqOcrViewController"))
            return nullptr;
        return qobject_cast<SeqOcrViewController*>(top());
    }
    std::string addCard(const std::string& title, int width, int height, const QStringList& tags = {})
    {
        return addPhotoNote(*server, kUser, notebookGuid, title,
                            renderedCardPng(true, uint64_t(width + height), width, height), tags);
    }
    edam::Note note(const std::string& guid) const { return serverNote(*server, kUser, guid); }
    QStringList tags(const std::string& guid) const { return serverTags(*server, kUser, note(guid)); }
    // The card as the service's note describes it.
    EvNote fields(const std::string& guid) const
    {
        EvNote card;
        card.setPropertiesWithOCRResult(QString::fromStdString(note(guid).content));
        return card;
    }
    std::vector<std::string> updatedInOrder() const
    {
        std::vector<std::string> guids;
        for (const notestore::JournalEntry& e : server->journal()) {
            if (e.method == "updateNote") guids.push_back(e.argument);
        }
        return guids;
    }
    QString status(const char* name) const
    {
        auto* label = find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The tick as the program's timer gives it; answers whether a sync ran.
    bool tickSyncs(qint64 ms)
    {
        const int before = syncs;
        clock->advance(ms);
        common->waitForSync();
        syncs = server->callCount("findNotes");
        return syncs > before;
    }
    bool waitForRunEnd(SeqOcrViewController* bulk)
    {
        return waitUntil([&] { return !common->seqOcrRunning() && !bulk->ocrRunning(); }, 20000);
    }

    QString home;
    std::string a;
    std::string b;
    FixedRecognizer recognizer;
    int syncs = 0;
};

}  // namespace

TEST_F(BulkTest, RunRecognisesEveryWaitingCardNewestTileFirst)
{
    struct Case {
        const char* what;
        const char* segment;
        int selectedIndex;
        QSize tile;
        int shown;
    };
    const Case cases[] = {
        {"three large tiles", "segmentLarge", 0, QSize(240, 170), 3},
        {"eight small tiles", "segmentSmall", 1, QSize(145, 90), 8},
    };
    storeSignedInAccount();
    launch();
    ASSERT_TRUE(waitForTop("MenuViewController"));
    const std::string done = addCard("done", 700, 420, {"Scanned"});
    common->waitForSync();
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++run;
        // three waiting cards whose photos differ in shape, so their tiles tell them apart
        const QSize shapes[3] = {QSize(800, 480), QSize(480, 800), QSize(600, 600)};
        std::vector<std::string> waiting;
        for (int i = 0; i < 3; ++i)
            waiting.push_back(
                addCard("wait" + std::to_string(run) + std::to_string(i), shapes[i].width(), shapes[i].height()));
        server->clearJournal();
        alerts->clear();

        SeqOcrViewController* bulk = pushBulk();
        ASSERT_NE(bulk, nullptr);
        EXPECT_EQ(bulk->title(), QStringLiteral("OCR at once"));
        click(QString::fromLatin1(c.segment));
        EXPECT_EQ(bulk->selectedIndex(), c.selectedIndex);
        for (int i = 0; i < SeqOcrViewController::kTileCount; ++i) {
            auto* tile = find<QLabel>(QStringLiteral("photo%1").arg(i));
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->isVisible(), i < c.shown) << i;
            if (i < c.shown) {
                EXPECT_EQ(tile->size(), c.tile);
            }
        }
        auto* button = find<QPushButton>(QStringLiteral("btnStartOCR"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Start OCR"));

        click(QStringLiteral("btnStartOCR"));
        EXPECT_TRUE(common->seqOcrRunning());
        EXPECT_EQ(button->text(), QStringLiteral("Stop OCR"));
        EXPECT_FALSE(control(QStringLiteral("segmentedControl"))->isVisible());
        ASSERT_TRUE(waitUntil([&] { return alerts->pendingCount() == 1; }, 20000)) << "no completion alert";
        EXPECT_FALSE(common->seqOcrRunning());
        EXPECT_EQ(alerts->alerts().back().title, QStringLiteral("Information"));
        EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("OCR at once completed"));
        EXPECT_EQ(status("status1"), QStringLiteral("OCR Completed"));
        EXPECT_EQ(status("status0"), QStringLiteral("3 / 3"));
        EXPECT_EQ(find<QProgressBar>(QStringLiteral("pv"))->value(),
                  find<QProgressBar>(QStringLiteral("pv"))->maximum());
        EXPECT_EQ(bulk->doneCount(), 3);

        // every waiting note updated with the recognised fields and "Bulk Scanned"; the
        // recognised one untouched
        const std::vector<std::string> order = updatedInOrder();
        ASSERT_EQ(order.size(), 3u);
        for (const std::string& guid : waiting) {
            EXPECT_EQ(tags(guid), QStringList{"Bulk Scanned"});
            const EvNote card = fields(guid);
            EXPECT_EQ(card.name(), QStringLiteral("Bulk Taro"));
            EXPECT_EQ(card.company(), QStringLiteral("Bulk Works"));
            EXPECT_EQ(card.tel(), QStringLiteral("03-1234-5678"));
        }
        EXPECT_EQ(tags(done), QStringList{"Scanned"});

        // newest first: each tile shows the photo of the card processed one step earlier
        auto shapeOf = [&](const std::string& guid) {
            for (int i = 0; i < 3; ++i) {
                if (waiting[size_t(i)] == guid) return shapes[i];
            }
            return QSize();
        };
        for (int i = 0; i < 3; ++i) {
            const QSize expected = shapeOf(order[size_t(2 - i)]).scaled(QSize(1000, 1000), Qt::KeepAspectRatio);
            const QSize shown = bulk->tileImage(i).size().scaled(QSize(1000, 1000), Qt::KeepAspectRatio);
            EXPECT_EQ(shown, expected) << "tile " << i;
        }
        for (int i = 3; i < SeqOcrViewController::kTileCount; ++i)
            EXPECT_TRUE(bulk->tileImage(i).isNull()) << i;

        // dismissing the alert brings the panel back to its idle form
        ASSERT_TRUE(alerts->answerPending(0));
        EXPECT_TRUE(waitUntil([&] { return button->text() == QStringLiteral("Start OCR"); }));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(control(QStringLiteral("segmentedControl"))->isVisible());
        navigation().pop();
        ASSERT_TRUE(waitForTop("MenuViewController"));
    }
}

TEST_F(BulkTest, StopAfterTheFirstCardLeavesTheSecondUntouched)
{
    SeqOcrViewController* bulk = openWithTwoCards();
    ASSERT_NE(bulk, nullptr);
    const std::string before[2] = {note(a).content, note(b).content};

    recognizer.close();
    click(QStringLiteral("btnStartOCR"));
    ASSERT_TRUE(waitUntil([&] { return recognizer.entered() == 1; }, 20000));
    click(QStringLiteral("btnStartOCR"));
    EXPECT_TRUE(bulk->stopOCR());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("btnStartOCR"))->isEnabled());
    EXPECT_TRUE(common->seqOcrRunning()) << "the card in hand is still going";
    recognizer.open();
    ASSERT_TRUE(waitForRunEnd(bulk));
    ASSERT_TRUE(ServiceCall::waitForIdle(10000));

    EXPECT_EQ(status("status1"), QStringLiteral("OCR stopped"));
    EXPECT_EQ(recognizer.entered(), 1);
    const std::vector<std::string> order = updatedInOrder();
    ASSERT_EQ(order.size(), 1u) << "the first card finished, no second started";
    const std::string second = order[0] == a ? b : a;
    EXPECT_EQ(tags(order[0]), QStringList{"Bulk Scanned"});
    EXPECT_TRUE(tags(second).isEmpty());
    EXPECT_EQ(note(second).content, before[second == a ? 0 : 1]);
    EXPECT_EQ(alerts->pendingCount(), 0) << "no completion alert after a stop";
    EXPECT_EQ(find<QPushButton>(QStringLiteral("btnStartOCR"))->text(), QStringLiteral("Start OCR"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("btnStartOCR"))->isEnabled());
}

TEST_F(BulkTest, LeavingMidRunFinishesTheCardInHandAndSyncsResumeAfter)
{
    SeqOcrViewController* bulk = openWithTwoCards();
    ASSERT_NE(bulk, nullptr);
    syncs = server->callCount("findNotes");

    recognizer.close();
    click(QStringLiteral("btnStartOCR"));
    ASSERT_TRUE(waitUntil([&] { return recognizer.entered() == 1; }, 20000));
    syncs = server->callCount("findNotes");
    QPointer<SeqOcrViewController> leaving(bulk);
    navigation().pop();
    ASSERT_TRUE(waitForTop("MenuViewController"));
    EXPECT_TRUE(common->menuOn());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leaving.isNull()) << "the screen is gone while its card is in hand";

    // the home screen is up, but no sync while the run is on
    EXPECT_TRUE(common->seqOcrRunning());
    EXPECT_FALSE(tickSyncs(120000));

    recognizer.open();
    ASSERT_TRUE(waitUntil([&] { return !common->seqOcrRunning(); }, 20000));
    ASSERT_TRUE(ServiceCall::waitForIdle(10000)) << "a worker still runs";
    EXPECT_EQ(ServiceCall::pool().activeThreadCount(), 0);
    EXPECT_EQ(recognizer.entered(), 1);
    const std::vector<std::string> order = updatedInOrder();
    ASSERT_EQ(order.size(), 1u) << "the card in hand finished and uploaded, no other";
    EXPECT_EQ(tags(order[0]), QStringList{"Bulk Scanned"});
    EXPECT_TRUE(tags(order[0] == a ? b : a).isEmpty());

    EXPECT_TRUE(tickSyncs(10000)) << "syncs resume after the run";
}

TEST_F(BulkTest, NothingToDoSaysSoInEitherLanguageAndSyncsResume)
{
    struct Case {
        const char* language;
        const char* title;
        const char* noData;
        const char* start;
    };
    const Case cases[] = {
        {"en-US", "OCR at once", "Data do not exist", "Start OCR"},
        {"ja-JP", "連続OCR", "対象データがありません", "OCR開始"},
    };
    addCard("done", 800, 480, {"Scanned"});
    addCard("bulk", 480, 800, {"Bulk Scanned"});
    storeSignedInAccount();
    launch();
    ASSERT_TRUE(waitForTop("MenuViewController"));
    common->waitForSync();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        common->setPreferredLanguages(QStringList{QString::fromLatin1(c.language)});
        SeqOcrViewController* bulk = pushBulk();
        ASSERT_NE(bulk, nullptr);
        EXPECT_EQ(bulk->title(), QString::fromUtf8(c.title));
        server->clearJournal();
        click(QStringLiteral("btnStartOCR"));
        ASSERT_TRUE(waitForRunEnd(bulk));
        ASSERT_TRUE(waitUntil([&] { return status("status1") == QString::fromUtf8(c.noData); }));
        EXPECT_TRUE(status("status0").isEmpty());
        EXPECT_EQ(server->callCount("updateNote"), 0);
        EXPECT_EQ(recognizer.entered(), 0);
        EXPECT_EQ(alerts->pendingCount(), 0);
        EXPECT_EQ(find<QPushButton>(QStringLiteral("btnStartOCR"))->text(), QString::fromUtf8(c.start));

        navigation().pop();
        ASSERT_TRUE(waitForTop("MenuViewController"));
        syncs = server->callCount("findNotes");
        EXPECT_TRUE(tickSyncs(70000)) << "the timer syncs again";
    }
}

TEST_F(BulkTest, RefusedUploadIsShownAsFailedAndTheRunGoesOn)
{
    SeqOcrViewController* bulk = openWithTwoCards();
    ASSERT_NE(bulk, nullptr);
    alerts->clear();
    notestore::Fault refusal;
    refusal.kind = notestore::FaultKind::UserError;
    refusal.code = 5;  // a field the service does not take
    server->injectFault("updateNote", refusal);

    click(QStringLiteral("btnStartOCR"));
    ASSERT_TRUE(waitUntil([&] { return alerts->pendingCount() == 1; }, 20000)) << "no completion alert";
    EXPECT_FALSE(common->seqOcrRunning());
    EXPECT_EQ(bulk->doneCount(), 1);
    EXPECT_EQ(bulk->failedCount(), 1);
    EXPECT_EQ(status("status1"), QStringLiteral("OCR Completed (1 failed)"));

    const std::vector<std::string> order = updatedInOrder();
    ASSERT_EQ(order.size(), 2u) << "the run went on with the next card";
    EXPECT_TRUE(tags(order[0]).isEmpty()) << "the refused note is unchanged on the service";
    EXPECT_EQ(tags(order[1]), QStringList{"Bulk Scanned"});
    EXPECT_NE(std::find(order.begin(), order.end(), a), order.end());
    EXPECT_NE(std::find(order.begin(), order.end(), b), order.end());
    // the refusal itself is told by the standard alert
    EXPECT_GE(alerts->alerts().size(), 2u);
}

TEST_F(BulkTest, RealDriversReadARenderedCardAsARequestDoes)
{
    EvNote::setRecognitionDrivers(engineRecognitionDrivers(home, QStringLiteral(VANTREL_RESOURCE_DIR)));
    setDefault(Common::kOcrLang, QStringLiteral("en"));
    const QByteArray png = renderedCardPng(true, 5, 1600, 960);
    ASSERT_FALSE(png.isEmpty());
    const std::string guid = addPhotoNote(*server, kUser, notebookGuid, "latin", png);
    SeqOcrViewController* bulk = openBulk();
    ASSERT_NE(bulk, nullptr);

    click(QStringLiteral("btnStartOCR"));
    ASSERT_TRUE(waitUntil([&] { return alerts->pendingCount() == 1; }, 120000)) << "no completion alert";
    EXPECT_FALSE(common->seqOcrRunning());
    EXPECT_EQ(tags(guid), QStringList{"Bulk Scanned"});

    // the same photo through a card's own request gives the fields the note now holds
    auto direct = std::make_shared<EvNote>();
    ASSERT_TRUE(direct->addImage(QImage::fromData(png, "PNG")));
    ASSERT_TRUE(direct->applyOCRAlone(true));
    const EvNote uploaded = fields(guid);
    EXPECT_FALSE(direct->email().isEmpty() && direct->name().isEmpty()) << "nothing was read";
    EXPECT_EQ(uploaded.name(), direct->name());
    EXPECT_EQ(uploaded.company(), direct->company());
    EXPECT_EQ(uploaded.tel(), direct->tel());
    EXPECT_EQ(uploaded.email(), direct->email());
    EXPECT_FALSE(bulk->tileImage(0).isNull());
}
