// The calendar over the shell: gathering from the home screen and the editor, the groups,
// the card range of an event, the alerts; with the social integration against a fake graph
// server on 127.0.0.1. Local time is Asia/Tokyo.
#include <cstdlib>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QListWidget>
#include <QTreeWidget>

#include "AlertRecorder.h"
#include "AppWindow.h"
#include "CalendarCell.h"
#include "CalendarGathering.h"
#include "CalendarViewController.h"
#include "CalendarsViewController.h"
#include "EventGathering.h"
#include "EventSourceIcal.h"
#include "FakeGraphServer.h"
#include "ScreenFixture.h"
#include "SocialClientGraph.h"

namespace {

const bool kTokyo = [] {
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    return true;
}();

QDateTime local(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

const QByteArray kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:1@t\r\nSUMMARY:Trade fair\r\nDTSTART:20120305T010000Z\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:2@t\r\nSUMMARY:Partner dinner\r\nDTSTART;TZID=Asia/Tokyo:20120320T190000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:3@t\r\nSUMMARY:Seminar\r\nDTSTART;VALUE=DATE:20120402\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:4@t\r\nSUMMARY:Expo\r\nDTSTART:20130410T100000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:5@t\r\nSUMMARY:Long ago\r\nDTSTART:20080410T100000\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

}  // namespace

class CalendarJourney : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTokyo);
        platform.events = std::make_shared<EventSourceIcal>([this] {
            return common->settings()->value(QLatin1String(CalendarsViewController::kCalendarPaths)).toStringList();
        });
        graph = std::make_unique<FakeGraphServer>();
        ScreenFixture::SetUp();
        clock->setNow(local("2013-06-01T12:00:00"));

        QDir(root).mkpath(QStringLiteral("calendars"));
        calendarDir = root + QStringLiteral("/calendars");
        writeFile(calendarDir + QStringLiteral("/work.ics"), kCalendar);
        setDefault(CalendarsViewController::kCalendarPaths, QStringList{calendarDir});

        // The card list stands in for its screen: it records what it was opened with.
        registry->add(QStringLiteral("AllCardViewController"), [this](ScreenContext& c, const QVariantMap& args) {
            cardListArgs = args;
            auto* screen = new ViewController(c);
            screen->setObjectName(QStringLiteral("AllCardViewController"));
            return screen;
        });
        start();
    }

    // The program's window with a plain screen standing for the home screen at its root.
    void start()
    {
        delegate->didFinishLaunching(false);
        delegate->window()->resize(800, 600);
        delegate->window()->show();
        home = new ViewController(*context);
        home->setObjectName(QStringLiteral("home"));
        delegate->setRootScreen(home);
    }

    void TearDown() override
    {
        ScreenFixture::TearDown();
        social.reset();
        graph.reset();
    }

    // The real social client against the fake graph server.
    void useSocialClient()
    {
        SocialConfig config;
        config.appId = QStringLiteral("app-42");
        config.authUrl = graph->authUrl();
        config.tokenUrl = graph->tokenUrl();
        config.graphUrl = graph->base();
        social = std::make_shared<SocialClientGraph>(
            config, secrets, [this](const QUrl& u) { browser.open(u); }, [this] { return clock->now().toUTC(); });
        platform.social = social;
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        context = std::make_unique<ScreenContext>(*common, platform, *registry);
        delegate = std::make_unique<AppDelegate>(*context);
        start();
        setDefault(EventGathering::kSocialSync, true);
        graph->events = QJsonDocument::fromJson(
            R"({"data":[{"name":"Launch party","start_time":"2012-03-10T18:00:00+0900"},
                        {"name":"Keynote","start_time":"2013-04-09T20:00:00-0700"}]})");
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void addCard(const QString& name, const QDateTime& created)
    {
        auto card = std::make_shared<EvNote>();
        card->setMemo(name);
        card->setCreatedDate(created);
        QList<EvNotePtr> cards = common->localNotes();
        cards.append(card);
        common->setLocalNotes(cards);
    }

    CalendarViewController* calendar() const { return qobject_cast<CalendarViewController*>(top()); }

    // The headers and row counts shown, "header:rows".
    QStringList shownGroups() const
    {
        QStringList out;
        QTreeWidget* table = calendar()->calTable();
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            out << table->topLevelItem(i)->text(0) + QLatin1Char(':') +
                       QString::number(table->topLevelItem(i)->childCount());
        return out;
    }

    // The row of the event with that title, clicked as a user would.
    bool clickEvent(const QString& title)
    {
        QTreeWidget* table = calendar()->calTable();
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            QTreeWidgetItem* section = table->topLevelItem(i);
            for (int j = 0; j < section->childCount(); ++j) {
                auto* cell = qobject_cast<CalendarCell*>(table->itemWidget(section->child(j), 0));
                if (cell && cell->eventName()->text() == title) {
                    table->scrollToItem(section->child(j));
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualItemRect(section->child(j)).center());
                    return true;
                }
            }
        }
        return false;
    }

    QStringList shownRows() const
    {
        QStringList out;
        for (auto* cell : calendar()->calTable()->findChildren<CalendarCell*>())
            out << cell->date()->text() + QLatin1Char(' ') + cell->eventName()->text();
        out.sort();
        return out;
    }

    std::unique_ptr<FakeGraphServer> graph;
    FakeBrowser browser;
    std::shared_ptr<SocialClientGraph> social;
    QString calendarDir;
    ViewController* home = nullptr;
    QVariantMap cardListArgs;
};

TEST_F(CalendarJourney, GroupsAndCardRangeOfAnEvent)
{
    const QDateTime dinner = local("2012-03-20T19:00:00");
    addCard("13 days before", dinner.addDays(-13));
    addCard("14 days before", dinner.addSecs(-1209600));
    addCard("13 days after", dinner.addDays(13));
    addCard("14 days after", dinner.addSecs(1209600));
    addCard("14 days and a second after", dinner.addSecs(1209601));

    CalendarGathering::tapCalender(home);
    ASSERT_TRUE(waitForTop("CalendarViewController"));
    EXPECT_EQ(calendar()->title(), QStringLiteral("Calendar"));
    EXPECT_EQ(shownGroups(), (QStringList{"2012 / 03  March:2", "2012 / 04  April:1", "2013 / 04  April:1"}));
    EXPECT_EQ(shownRows(), (QStringList{"02 Seminar", "05 Trade fair", "10 Expo", "20 Partner dinner"}));
    EXPECT_TRUE(alerts->alerts().empty());

    ASSERT_TRUE(clickEvent("Partner dinner"));
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == QStringLiteral("AllCardViewController"); }));
    EXPECT_EQ(cardListArgs.value("type").toInt(), 2);
    const QVariantList range{cardListArgs.value("from"), cardListArgs.value("to")};
    EXPECT_EQ(range[0].toDateTime(), dinner.addDays(-14));
    EXPECT_EQ(range[1].toDateTime(), dinner.addDays(14));
    QStringList listed;
    for (const EvNotePtr& card : common->notesScheduleSearchList(range[0].toDateTime(), range[1].toDateTime()))
        listed << card->memo();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"13 days after", "13 days before"}));

    // Back on the calendar, an event with no card near it: the alert, and the calendar stays.
    navigation().pop();
    ASSERT_TRUE(waitForTop("CalendarViewController"));
    ASSERT_TRUE(clickEvent("Expo"));
    ASSERT_TRUE(waitUntil([&] { return !alerts->alerts().empty(); }));
    EXPECT_EQ(alerts->alerts().back().title, QStringLiteral("Error message"));
    EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("Corresponding cards do not exist"));
    EXPECT_EQ(topClass(), QStringLiteral("CalendarViewController"));
}

TEST_F(CalendarJourney, ReturnKeyChoosesTheCurrentRow)
{
    addCard("near", local("2012-03-06T10:00:00"));
    CalendarGathering::tapCalender(home);
    ASSERT_TRUE(waitForTop("CalendarViewController"));
    calendar()->calTable()->setFocus();
    QTest::keyClick(calendar()->calTable(), Qt::Key_Return);  // the first row: the trade fair
    ASSERT_TRUE(waitUntil([&] { return top() && top()->objectName() == QStringLiteral("AllCardViewController"); }));
    EXPECT_EQ(calendar(), nullptr);
}

TEST_F(CalendarJourney, NoNetworkNoCalendar)
{
    network->setLink(NetworkStatusFake::Link::None);
    CalendarGathering::tapCalender(home);
    ASSERT_TRUE(waitUntil([&] { return !alerts->alerts().empty(); }));
    EXPECT_EQ(top(), home);
}

TEST_F(CalendarJourney, MemoPickUpReplacesTheMemo)
{
    auto card = std::make_shared<EvNote>();
    card->setMemo(QStringLiteral("old memo"));
    network->setLink(NetworkStatusFake::Link::None);  // the editor does not test the network
    CalendarGathering::pickMemo(home, card);
    ASSERT_TRUE(waitForTop("CalendarViewController"));
    ASSERT_TRUE(clickEvent("Seminar"));
    ASSERT_TRUE(waitUntil([&] { return top() == home; }));
    EXPECT_EQ(card->memo(), QStringLiteral("Seminar"));
}

TEST_F(CalendarJourney, DamagedFileSkippedWithANote)
{
    writeFile(calendarDir + QStringLiteral("/broken.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2012");
    CalendarGathering::tapCalender(home);
    ASSERT_TRUE(waitForTop("CalendarViewController"));
    EXPECT_EQ(shownGroups().size(), 3);
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_TRUE(alerts->alerts()[0].message.endsWith(QStringLiteral(": broken.ics")));
    EXPECT_FALSE(alerts->alerts()[0].message.contains(root));  // the name, not the path
}

TEST_F(CalendarJourney, SocialEventsMergedAfterLogin)
{
    useSocialClient();
    CalendarGathering::tapCalender(home);
    // No session: the login page opens and nothing is asked before it ends.
    EXPECT_EQ(graph->count("/me/events"), 0);
    ASSERT_TRUE(waitForTop("CalendarViewController", 10000));
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(graph->count("/me/events"), 1);
    EXPECT_EQ(shownGroups(), (QStringList{"2012 / 03  March:3", "2012 / 04  April:1", "2013 / 04  April:2"}));
    EXPECT_TRUE(shownRows().contains(QStringLiteral("10 Launch party")));
    EXPECT_TRUE(shownRows().contains(QStringLiteral("10 Keynote")));  // 20:00 -0700 is the 10th here
    EXPECT_TRUE(secrets->readSecret(SocialClient::kTokenKey).has_value());
    QFile settings(root + QStringLiteral("/settings.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_FALSE(text.contains(secrets->readSecret(SocialClient::kTokenKey)->toUtf8()));
    EXPECT_FALSE(text.contains("FBAccessTokenKey"));
}

TEST_F(CalendarJourney, ExpiredTokenSendsNothing)
{
    secrets->writeSecret(SocialClient::kTokenKey, QStringLiteral("token-1"));
    secrets->writeSecret(SocialClient::kExpiryKey, local("2013-05-01T00:00:00").toUTC().toString(Qt::ISODate));
    graph->issuedToken = QStringLiteral("token-1");
    browser.follow = false;  // the user leaves the login page
    useSocialClient();
    CalendarGathering::tapCalender(home);
    EXPECT_EQ(browser.opened.size(), 1);
    QTest::qWait(200);
    EXPECT_TRUE(graph->journal.isEmpty());
    EXPECT_EQ(top(), home);
    EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(CalendarJourney, FailedRequestGivesTheNetworkAlert)
{
    useSocialClient();
    graph->failEvents = true;
    CalendarGathering::tapCalender(home);
    ASSERT_TRUE(waitUntil([&] { return !alerts->alerts().empty(); }, 10000));
    EXPECT_EQ(graph->count("/me/events"), 1);
    EXPECT_EQ(top(), home);
    EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("Network is not available"));
}

TEST_F(CalendarJourney, CalendarsChooserKeepsPaths)
{
    ASSERT_TRUE(home->pushScreen(QStringLiteral("CalendarsViewController")));
    auto* chooser = qobject_cast<CalendarsViewController*>(top());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->paths(), QStringList{calendarDir});
    chooser->addPaths({root + QStringLiteral("/other.ics"), calendarDir + QStringLiteral("/")});
    EXPECT_EQ(defaultValue(CalendarsViewController::kCalendarPaths).toStringList(),
              (QStringList{calendarDir, root + QStringLiteral("/other.ics")}));
    auto* list = find<QListWidget>(QStringLiteral("calendarList"));
    ASSERT_NE(list, nullptr);
    list->item(0)->setSelected(true);
    click(QStringLiteral("removeButton"));
    EXPECT_EQ(defaultValue(CalendarsViewController::kCalendarPaths).toStringList(),
              QStringList{root + QStringLiteral("/other.ics")});
}

TEST_F(CalendarJourney, TokenExtendedWhenTheProgramBecomesActive)
{
    secrets->writeSecret(SocialClient::kTokenKey, QStringLiteral("token-1"));
    secrets->writeSecret(SocialClient::kExpiryKey, local("2013-07-01T00:00:00").toUTC().toString(Qt::ISODate));
    graph->issuedToken = QStringLiteral("token-1");
    graph->tokensIssued = 1;
    useSocialClient();
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(waitUntil([&] { return secrets->readSecret(SocialClient::kTokenKey) == QStringLiteral("token-2"); }));
    EXPECT_EQ(graph->count("/oauth/access_token"), 1);
    delegate->applicationDidBecomeActive();  // again the same day: nothing sent
    QTest::qWait(100);
    EXPECT_EQ(graph->count("/oauth/access_token"), 1);
}
