// The home screen: search with its history, the features and their network rule, the badge.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "DaoSearchHistory.h"
#include "HomeFixture.h"
#include "MenuViewController.h"
#include "QVBadgeView.h"

namespace {

class HomeTest : public HomeFixture {
protected:
    QLineEdit* field() const { return control<QLineEdit>(QStringLiteral("srchBar")); }
    QListWidget* history() const { return find<QListWidget>(QStringLiteral("histTable")); }
    QStringList historyRows() const
    {
        QStringList rows;
        for (int i = 0; i < history()->count(); ++i)
            rows.append(history()->item(i)->text());
        return rows;
    }
    QStringList storedWords() const
    {
        QStringList words;
        for (const SearchHistory& h : DaoSearchHistory().srcWords())
            words.append(h.word);
        return words;
    }
    auto* menu() const { return dynamic_cast<MenuViewController*>(top()); }
    void beginSearch()
    {
        QTest::keyClick(delegate->window(), Qt::Key_F, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    void search(const QString& word)
    {
        type(QStringLiteral("srchBar"), word);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    void addWord(const QString& word, int minute)
    {
        ASSERT_TRUE(DaoSearchHistory().add(
            SearchHistory{0, word, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(minute * 60)}));
    }
};

}  // namespace

TEST_F(HomeTest, SearchOpensTheWordListAndRemembersEachWordOnce)
{
    addCardNote("Tanaka", true);
    addCardNote("Suzuki", true);
    launchHome();
    ASSERT_EQ(common->localNotes().size(), 2);

    beginSearch();
    ASSERT_TRUE(field()->hasFocus()) << "Ctrl+F reaches the search field";
    EXPECT_TRUE(menu()->isSearching());
    EXPECT_TRUE(history()->isVisible());
    EXPECT_EQ(control<QPushButton>(QStringLiteral("customBarButton"))->text(), QStringLiteral("Cancel"));

    search(QStringLiteral("Tanaka"));
    ASSERT_EQ(topName(), QStringLiteral("AllCardViewController"));
    EXPECT_EQ(topArgs(),
              (QVariantMap{{QStringLiteral("type"), 3}, {QStringLiteral("word"), QStringLiteral("Tanaka")}}));
    EXPECT_EQ(storedWords(), QStringList{QStringLiteral("Tanaka")});
    EXPECT_FALSE(common->menuOn());

    // Back home: the search has ended; the same word again leaves one row, a prefix of it is new.
    navigation().pop();
    ASSERT_EQ(topName(), QStringLiteral("MenuViewController"));
    EXPECT_FALSE(menu()->isSearching());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_FALSE(history()->isVisible());
    for (const char* word : {"Tanaka", "Tana", "Suzuki"}) {
        beginSearch();
        search(QString::fromLatin1(word));
        EXPECT_EQ(topName(), QStringLiteral("AllCardViewController")) << word;
        navigation().pop();
    }
    EXPECT_EQ(storedWords(), (QStringList{QStringLiteral("Tanaka"), QStringLiteral("Tana"), QStringLiteral("Suzuki")}));

    // A word with no card: the alert, the word kept, the list still open with it.
    beginSearch();
    search(QStringLiteral("zzz"));
    EXPECT_EQ(topName(), QStringLiteral("MenuViewController"));
    ASSERT_FALSE(alerts->alerts().empty());
    EXPECT_EQ(alerts->alerts().back().title, QStringLiteral("Error message"));
    EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("Corresponding cards do not exist"));
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(history()->isVisible());
    EXPECT_EQ(storedWords().last(), QStringLiteral("zzz"));
    EXPECT_EQ(historyRows().size(), 4);

    // Typing narrows the list to the words that begin with the text, oldest first.
    type(QStringLiteral("srchBar"), QStringLiteral("Ta"));
    EXPECT_EQ(historyRows(), (QStringList{QStringLiteral("Tanaka"), QStringLiteral("Tana")}));
    type(QStringLiteral("srchBar"), QStringLiteral("Tanak"));
    EXPECT_EQ(historyRows(), QStringList{QStringLiteral("Tanaka")});
    type(QStringLiteral("srchBar"), QStringLiteral("x"));
    EXPECT_TRUE(historyRows().isEmpty());
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(historyRows().size(), 4);

    // A row puts its word into the field without searching; Escape ends the search.
    QListWidgetItem* suzuki = history()->item(2);
    QTest::mouseClick(history()->viewport(), Qt::LeftButton, {}, history()->visualItemRect(suzuki).center());
    EXPECT_EQ(field()->text(), QStringLiteral("Suzuki"));
    EXPECT_EQ(topName(), QStringLiteral("MenuViewController"));
    EXPECT_TRUE(history()->selectedItems().isEmpty());
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(menu()->isSearching());
    EXPECT_FALSE(history()->isVisible());
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("customBarButton"))->text().isEmpty()) << "the gear is back";
    EXPECT_EQ(storedWords().size(), 4);
}

TEST_F(HomeTest, SearchOfflineShowsTheSearchError)
{
    launchHome();
    network->setLink(NetworkStatusFake::Link::None);
    beginSearch();
    ASSERT_EQ(alerts->pendingCount(), 1);
    const auto last = alerts->alerts().back();
    EXPECT_EQ(last.title, QStringLiteral("Search error"));
    EXPECT_EQ(last.message, QStringLiteral("Network is not available"));
    EXPECT_FALSE(history()->isVisible());
    ASSERT_TRUE(alerts->answerPending(0));
    EXPECT_TRUE(waitUntil([&] { return !field()->hasFocus(); }));
    EXPECT_FALSE(menu()->isSearching());
    EXPECT_EQ(alerts->alerts().size(), 1u) << "one alert for one attempt";

    // Focus coming back with the window is no new search; typing or Return is, and no word
    // is searched or stored offline.
    field()->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(alerts->pendingCount(), 0);
    QTest::keyClicks(field(), QStringLiteral("a"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(alerts->pendingCount(), 1);
    ASSERT_TRUE(alerts->answerPending(0));
    EXPECT_TRUE(waitUntil([&] { return alerts->pendingCount() == 0 && !field()->hasFocus(); }));
    EXPECT_TRUE(DaoSearchHistory().srcWords().isEmpty());
    EXPECT_FALSE(menu()->isSearching());
    EXPECT_EQ(alerts->alerts().size(), 2u);
}

TEST_F(HomeTest, HistoryShowsTheTwentyOldestWords)
{
    launchHome();
    for (int i = 24; i >= 0; --i)
        addWord(QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0')), i);
    beginSearch();
    const QStringList rows = historyRows();
    ASSERT_EQ(rows.size(), MenuViewController::kHistoryRows);
    EXPECT_EQ(rows.first(), QStringLiteral("word00"));
    EXPECT_EQ(rows.last(), QStringLiteral("word19"));
    // The keyboard reaches the list and picks a row.
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_TRUE(history()->hasFocus());
    QTest::keyClick(history(), Qt::Key_Down);
    QTest::keyClick(history(), Qt::Key_Return);
    EXPECT_EQ(field()->text(), QStringLiteral("word01"));
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(HomeTest, FeaturesOpenTheirScreensAndNeedTheNetworkButTheCamera)
{
    addCardNote("Waiting", false);  // the bulk icon shows only with a card to recognise
    launchHome();
    struct Case {
        const char* control;
        const char* opens;
        int type;  // -1: no arguments; -2: the screen's own (the calendar's gathered events)
    };
    const Case cases[] = {
        {"addBizcardIcon", "CameraViewController", -1}, {"favoriteIcon", "AllCardViewController", 1},
        {"allBizcardIcon", "AllCardViewController", 0}, {"tagListIcon", "TagListViewController", -1},
        {"calendarIcon", "CalendarViewController", -2}, {"seqOcrIcon", "SeqOcrViewController", -1},
        {"redBadge", "SeqOcrViewController", -1},       {"allBizcardLabel", "AllCardViewController", 0},
    };
    for (bool online : {true, false}) {
        network->setLink(online ? NetworkStatusFake::Link::Wifi : NetworkStatusFake::Link::None);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.control) + (online ? " online" : " offline"));
            alerts->clear();
            QWidget* w = find<QWidget>(QString::fromLatin1(c.control));
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible());
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
            const bool opens = online || QLatin1String(c.opens) == QLatin1String("CameraViewController");
            if (!opens) {
                EXPECT_EQ(topName(), QStringLiteral("MenuViewController"));
                EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("Network is not available")});
                continue;
            }
            ASSERT_EQ(topName(), QString::fromLatin1(c.opens));
            EXPECT_TRUE(alerts->alerts().empty());
            const QVariantMap want = c.type < 0 ? QVariantMap() : QVariantMap{{QStringLiteral("type"), c.type}};
            if (c.type != -2) {
                EXPECT_EQ(topArgs(), want);
            }
            navigation().pop();
        }
    }
    // The keyboard reaches the features.
    network->setLink(NetworkStatusFake::Link::Wifi);
    auto* camera = find<QToolButton>(QStringLiteral("addBizcardIcon"));
    camera->setFocus(Qt::TabFocusReason);
    QTest::keyClick(camera, Qt::Key_Tab);
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("favoriteIcon"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(topName(), QStringLiteral("AllCardViewController"));
}

TEST_F(HomeTest, BadgeFollowsTheCountAfterASync)
{
    addCardNote("Done", true);
    launchHome();
    auto* badge = find<QVBadgeView>(QStringLiteral("redBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("seqOcrIcon"))->isVisible());

    addCardNote("New one", false);
    addCardNote("New two", false);
    addCardNote("New three", false);
    ViewController* home = top();
    clock->advance(70000);  // the tick starts a sync: home shows and a minute has passed
    common->waitForSync();
    ASSERT_EQ(common->localNotes().size(), 4);
    ASSERT_TRUE(waitUntil([&] { return badge->isVisible(); }));
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("seqOcrIcon"))->isVisible());
    EXPECT_EQ(top(), home) << "without reopening the screen";

    // A card recognised elsewhere lowers it; none left hides it.
    for (const EvNotePtr& card : common->localNotes()) {
        if (!card->isOCRed()) card->updateTags({QStringLiteral("Scanned")});
        emit Notifications::instance().notesDidUpdate(card);
    }
    EXPECT_TRUE(waitUntil([&] { return !badge->isVisible(); }));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("seqOcrIcon"))->isVisible());
}
