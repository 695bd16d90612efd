#include "CommonFixture.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include "DaoEvNote.h"
#include "DaoSearchHistory.h"
#include "NoteStore.h"

namespace {

EvNotePtr card(const char* company, std::optional<QStringList> tags, const QDateTime& created = {})
{
    auto c = std::make_shared<EvNote>();
    c->setCompany(qs(company));
    c->setTags(tags);
    c->setCreatedDate(created);
    return c;
}

QStringList companies(const QList<EvNotePtr>& cards)
{
    QStringList out;
    for (const auto& c : cards)
        out.append(c->company());
    return out;
}

const QDateTime kBase = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

}  // namespace

using CommonTest = CommonFixture;

TEST_F(CommonTest, QueriesKeepCardListOrder)
{
    common->setLocalNotes({
        card("A", QStringList{"Scanned", "Favorites"}, kBase),
        card("B", QStringList{"Favorites"}, kBase.addSecs(10)),
        card("C", QStringList{"Bulk Scanned", "work"}, kBase.addSecs(20)),
        card("D", std::nullopt, kBase.addSecs(30)),
        card("E", QStringList{"work"}),
    });
    struct Case {
        const char* what;
        QList<EvNotePtr> got;
        QStringList want;
    };
    const Case cases[] = {
        {"favourites", common->favoritedNotes(), {"A", "B"}},
        {"recognised", common->OCRedNotes(), {"A", "C"}},
        {"tag work", common->notesWithTag("work"), {"C", "E"}},
        {"tag missing", common->notesWithTag("none"), {}},
        {"word", common->notesWithWord("C"), {"C"}},
        {"word is case-sensitive", common->notesWithWord("c"), {}},
        // both ends excluded
        {"range open ends", common->notesScheduleSearchList(kBase, kBase.addSecs(30)), {"B", "C"}},
        {"range around all",
         common->notesScheduleSearchList(kBase.addSecs(-1), kBase.addSecs(31)),
         {"A", "B", "C", "D"}},
        {"empty range", common->notesScheduleSearchList(kBase.addSecs(10), kBase.addSecs(10)), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(companies(c.got), c.want) << c.what;
    // B carries only "Favorites" and still needs recognition.
    EXPECT_EQ(common->countNeedOCR(), 3);
    QStringList tags = common->getExistTagNames();
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"Bulk Scanned", "Favorites", "Scanned", "work"}));
}

TEST_F(CommonTest, StartLoadsEveryStoredCard)
{
    for (const char* name : {"first", "second"}) {
        EvNote c;
        c.setCompany(qs(name));
        ASSERT_TRUE(c.saveToLocal());
    }
    Common fresh;
    EXPECT_EQ(companies(fresh.localNotes()), (QStringList{"first", "second"}));
}

TEST_F(CommonTest, CanSyncNeedsNetworkNotebookAndWifiWhenAsked)
{
    using Link = NetworkStatusFake::Link;
    struct Case {
        Link link;
        QVariant wifiOnly;
        QVariant notebook;
        bool want;
    };
    const Case cases[] = {
        {Link::Wifi, false, "Cards", true},     {Link::Mobile, false, "Cards", true},
        {Link::None, false, "Cards", false},    {Link::Mobile, true, "Cards", false},
        {Link::Wifi, true, "Cards", true},      {Link::Wifi, false, "", false},
        {Link::Wifi, false, QVariant(), false},
    };
    for (const Case& c : cases) {
        network->setLink(c.link);
        auto s = common->settings();
        s->setValue(Common::kWifiSyncOnly, c.wifiOnly);
        if (c.notebook.isValid())
            s->setValue(Common::kNotebookName, c.notebook);
        else
            s->remove(Common::kNotebookName);
        s.reset();
        EXPECT_EQ(common->canSync(), c.want)
            << int(c.link) << ' ' << c.wifiOnly.toBool() << ' ' << c.notebook.toString().toStdString();
    }
}

TEST_F(CommonTest, AlertsByLocaleAndErrorCode)
{
    struct Case {
        int code;
        const char* jp;
    };
    const Case cases[] = {
        {3, "権限エラーが発生しました"},       {8, "権限エラーが発生しました"},
        {4, "システムにエラーが発生しました"}, {12, "システムにエラーが発生しました"},
        {7, "データ容量エラーが発生しました"}, {9, "トークン期限が切れました"},
        {2, "データエラーが発生しました"},     {5, "データエラーが発生しました"},
        {6, "データエラーが発生しました"},     {10, "データエラーが発生しました"},
        {11, "データエラーが発生しました"},    {13, "データエラーが発生しました"},
        {14, "データエラーが発生しました"},    {15, "データエラーが発生しました"},
        {16, "データエラーが発生しました"},    {1, "エラーが発生しました"},
        {17, "エラーが発生しました"},          {0, "エラーが発生しました"},
    };
    for (const Case& c : cases) {
        for (bool jp : {true, false}) {
            common->setPreferredLanguages(QStringList{jp ? "ja-JP" : "en-GB", "ja"});
            alerts->clear();
            edam::EDAMSystemException e;
            e.errorCode = edam::EDAMErrorCode::type(c.code);
            common->showSysException(e);
            const auto shown = alerts->alerts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, jp ? qs("エラー") : qs("Error"));
            EXPECT_EQ(shown[0].message, jp ? qs(c.jp) : qs("Error happens")) << c.code;
            EXPECT_EQ(shown[0].button, qs("OK"));
        }
    }

    struct Fixed {
        std::function<void()> show;
        const char* jp;
        const char* en;
    };
    const std::runtime_error any("x");
    const Fixed fixed[] = {
        {[&] { common->showNetworkErr(); }, "ネットワークに接続されていません", "Network is not available"},
        {[&] { common->showNotFoundException(edam::EDAMNotFoundException()); }, "データエラーが発生しました",
         "Data error happens"},
        {[&] { common->showTException(any); }, "エラーが発生しました", "Error happens"},
        {[&] { common->showException(any); }, "エラーが発生しました", "Error happens"},
        {[&] { common->showTransportException(any); }, "通信エラーが発生しました", "Network error happens"},
    };
    for (const Fixed& f : fixed) {
        for (bool jp : {true, false}) {
            common->setPreferredLanguages(QStringList{jp ? "ja" : "fr"});
            alerts->clear();
            f.show();
            const auto shown = alerts->alerts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].message, qs(jp ? f.jp : f.en));
        }
    }
}

TEST_F(CommonTest, LocaleIsTheFirstPreferredLanguage)
{
    struct Case {
        QStringList languages;
        bool jp;
    };
    const Case cases[] = {
        {{"ja"}, true}, {{"ja-JP", "en"}, true}, {{"en", "ja"}, false}, {{"jv"}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        common->setPreferredLanguages(c.languages);
        EXPECT_EQ(common->isJpLocale(), c.jp) << c.languages.join(',').toStdString();
    }
}

TEST_F(CommonTest, MonthNames)
{
    EXPECT_EQ(Common::getStrMonth(1), qs("  January"));
    EXPECT_EQ(Common::getStrMonth(10), qs("  Octomber"));
    EXPECT_EQ(Common::getStrMonth(12), qs("  December"));
    EXPECT_EQ(Common::getStrMonth(0), QString());
    EXPECT_EQ(Common::getStrMonth(13), QString());
}

TEST_F(CommonTest, ClearCacheDropsFilesAndRowsButKeepsCardsAndNames)
{
    struct Case {
        const char* what;
        const char* guid;
        int photos;
        bool fileGoneBefore;
    };
    const Case cases[] = {
        {"new card with a photo", nullptr, 1, false},
        {"uploaded card with two photos", "0badc0de-0000-4000-8000-0000000000a2", 2, false},
        {"card without photos", "0badc0de-0000-4000-8000-0000000000a0", 0, false},
        {"photo file already gone", "0badc0de-0000-4000-8000-0000000000a1", 1, true},
    };
    QList<EvNotePtr> cards;
    QStringList paths;
    for (const Case& c : cases) {
        auto card = std::make_shared<EvNote>();
        card->setCompany(qs(c.what));
        if (c.guid) card->setGuid(qs(c.guid));
        for (int i = 0; i < c.photos; ++i) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(i ? Qt::red : Qt::blue);
            ASSERT_TRUE(card->addImage(img));
            paths.append(card->photoPath(i));
            ASSERT_TRUE(QFile::exists(paths.last()));
            EXPECT_FALSE(card->cachedImageAtIndex(i, 0).isNull());
        }
        if (c.fileGoneBefore) {
            ASSERT_TRUE(QFile::remove(card->photoPath(0)));
        }
        ASSERT_TRUE(card->saveToLocal());
        cards.append(card);
    }
    common->setLocalNotes(cards);
    DaoSearchHistory history;
    SearchHistory word;
    word.word = "kept?";
    ASSERT_TRUE(history.add(word));

    common->clearCache();
    EXPECT_TRUE(DaoEvNote::notes().isEmpty());
    EXPECT_EQ(common->localNotes(), cards);
    for (const QString& path : paths)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const EvNotePtr& card = cards[qsizetype(i)];
        EXPECT_EQ(card->getImageCount(), cases[i].photos);
        for (int p = 0; p < cases[i].photos; ++p)
            EXPECT_TRUE(card->cachedImageAtIndex(p, 0).isNull());
    }
    EXPECT_EQ(history.srcWords().size(), 1);

    common->clearSearchHistory();
    EXPECT_TRUE(history.srcWords().isEmpty());
}

TEST_F(CommonTest, ToastHidesOnlyWhenNoSyncRuns)
{
    SyncToast toast;
    common->setToast(&toast);
    QSignalSpy appear(&toast, &SyncToast::appear);
    QSignalSpy disappear(&toast, &SyncToast::disappear);
    struct Step {
        bool syncOn;
        bool shownAfterPoll;
    };
    common->setSyncOn(true);
    common->showToast();
    QCoreApplication::processEvents();
    ASSERT_TRUE(toast.isShown());
    EXPECT_EQ(toast.text(), qs("Synchronizing with Evernote"));
    toast.show();  // already up: no second timer
    EXPECT_EQ(appear.size(), 1);
    const Step steps[] = {{true, true}, {true, true}, {false, false}, {false, false}};
    for (const Step& s : steps) {
        common->setSyncOn(s.syncOn);
        toast.updateStatus();
        EXPECT_EQ(toast.isShown(), s.shownAfterPoll);
        EXPECT_EQ(toast.isPolling(), s.shownAfterPoll);
    }
    EXPECT_EQ(disappear.size(), 1);

    // the timer itself hides it about a second after the sync ends
    common->setPreferredLanguages(QStringList{"ja"});
    common->setSyncOn(true);
    common->showToast();
    QTRY_VERIFY_WITH_TIMEOUT(toast.isShown(), 1000);
    EXPECT_EQ(toast.text(), qs("Evernoteと同期中..."));
    common->setSyncOn(false);
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isShown(), 2500);
}

TEST_F(CommonTest, TwoSyncsStartedAtOnceRunOneAfterTheOther)
{
    setDefault(Common::kNotebookName, "Cards");
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> runs{0};
    common->setSyncBody([&] {
        const int now = ++inside;
        int seen = maxInside.load();
        while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++runs;
        --inside;
    });
    std::thread a([&] { EXPECT_TRUE(common->syncEvernote()); });
    std::thread b([&] { EXPECT_TRUE(common->syncEvernote()); });
    a.join();
    b.join();
    common->waitForSync();
    EXPECT_EQ(maxInside.load(), 1);
    EXPECT_EQ(runs.load(), 2);

    network->setLink(NetworkStatusFake::Link::None);
    EXPECT_FALSE(common->syncEvernote());
    common->syncNow();
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].message, qs("Network is not available"));
}
