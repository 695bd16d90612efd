// One gathering of events: the calendars' window, the social events merged after a login,
// nothing sent without a session, a failed request told once.
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "CalendarGroups.h"
#include "EventGathering.h"
#include "EventSourceFake.h"
#include "FakeGraphServer.h"
#include "SecretStoreMemory.h"
#include "SocialClientGraph.h"

namespace {

const QDateTime kNow = QDateTime::fromString(QStringLiteral("2013-06-01T12:00:00"), Qt::ISODate);

EventSource::Event at(const QString& title, const QString& localIso)
{
    return EventSource::Event{title, QDateTime::fromString(localIso, Qt::ISODate), false};
}

QStringList titles(const QList<CalendarEvent>& events)
{
    QStringList out;
    for (const CalendarEvent& e : events)
        out << e.eventTitle;
    return out;
}

}  // namespace

class GatheringTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup()
    {
        client_.reset();
        server_.reset();
    }

    void calendarsOnly();
    void socialEventsMerged();
    void loginFirstWhenNoSession();
    void abandonedLoginSendsNothing();
    void failedRequestToldOnce();
    void noSocialEventsOpensNothing();

private:
    struct Outcome {
        std::optional<EventGathering::Result> result;
        int failures = 0;
        QStringList unreadable;
    };
    EventGathering::Handlers handlers(Outcome& o)
    {
        return {[&o](const EventGathering::Result& r) { o.result = r; }, [&o] { ++o.failures; },
                [&o](const QStringList& u) { o.unreadable = u; }};
    }
    bool logIn()
    {
        QSignalSpy in(client_.get(), &SocialClient::loggedIn);
        client_->login();
        return in.wait(10000);
    }

    SocialConfig clientConfig() const
    {
        SocialConfig config;
        config.appId = QStringLiteral("app-42");
        config.authUrl = server_->authUrl();
        config.tokenUrl = server_->tokenUrl();
        config.graphUrl = server_->base();
        return config;
    }

    EventSourceFake source_;
    std::unique_ptr<FakeGraphServer> server_;
    FakeBrowser browser_;
    std::shared_ptr<SecretStoreMemory> secrets_;
    std::unique_ptr<SocialClientGraph> client_;
};

void GatheringTest::init()
{
    source_.all = {at("Fair", "2012-03-05T10:00:00"),    at("Dinner", "2012-03-20T19:00:00"),
                   at("Seminar", "2012-04-02T09:00:00"), at("Expo", "2013-04-10T10:00:00"),
                   at("Too old", "2009-05-01T10:00:00"), at("Ahead", "2013-07-01T10:00:00")};
    source_.unreadable = {};
    server_ = std::make_unique<FakeGraphServer>();
    server_->events = QJsonDocument::fromJson(
        R"({"data":[{"name":"Launch","start_time":"2012-03-31T20:00:00-0800"},
                    {"name":"Party","start_time":"2012-03-10T18:00:00+0900"},
                    {"name":"Broken","start_time":"someday"}]})");
    browser_.follow = true;
    browser_.opened.clear();
    secrets_ = std::make_shared<SecretStoreMemory>();
    client_ = std::make_unique<SocialClientGraph>(
        clientConfig(), secrets_, [this](const QUrl& u) { browser_.open(u); }, [] { return kNow.toUTC(); });
}

void GatheringTest::calendarsOnly()
{
    source_.unreadable = {QStringLiteral("/cal/broken.ics")};
    EventGathering g(source_, client_.get());
    Outcome o;
    g.start(kNow, false, handlers(o));
    QVERIFY(o.result);
    QCOMPARE(titles(o.result->eventArray), (QStringList{"Fair", "Dinner", "Seminar", "Expo"}));
    QCOMPARE(o.result->strYearMonth, (QStringList{"2012 / 03  March", "2012 / 04  April", "2013 / 04  April"}));
    QCOMPARE(o.unreadable, QStringList{"/cal/broken.ics"});
    QVERIFY(server_->journal.isEmpty());
}

void GatheringTest::socialEventsMerged()
{
    QVERIFY(logIn());
    const int before = server_->journal.size();
    EventGathering g(source_, client_.get());
    Outcome o;
    g.start(kNow, true, handlers(o));
    QVERIFY(!o.result);  // the calendar waits for the reply
    QCOMPARE(g.currentAPICall(), EventGathering::kSocialEventsCall);
    QTRY_VERIFY_WITH_TIMEOUT(o.result.has_value(), 10000);
    QCOMPARE(titles(o.result->eventArray), (QStringList{"Fair", "Party", "Dinner", "Launch", "Seminar", "Expo"}));
    QCOMPARE(o.result->strYearMonth, (QStringList{"2012 / 03  March", "2012 / 04  April", "2013 / 04  April"}));
    QCOMPARE(o.failures, 0);
    QCOMPARE(server_->count("/me/events"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(server_->count("/method/fql.query"), 1, 5000);
    QCOMPARE(server_->journal.size() - before, 2);
}

void GatheringTest::loginFirstWhenNoSession()
{
    EventGathering g(source_, client_.get());
    Outcome o;
    g.start(kNow, true, handlers(o));
    QCOMPARE(server_->count("/me/events"), 0);
    QCOMPARE(browser_.opened.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(o.result.has_value(), 10000);
    QCOMPARE(o.result->eventArray.size(), 6);
    QCOMPARE(server_->count("/me/events"), 1);
    QVERIFY(secrets_->readSecret(SocialClient::kTokenKey));
}

void GatheringTest::abandonedLoginSendsNothing()
{
    // An expired session stored: the login is started and nothing else.
    secrets_->writeSecret(SocialClient::kTokenKey, QStringLiteral("token-1"));
    secrets_->writeSecret(SocialClient::kExpiryKey, kNow.addSecs(-60).toUTC().toString(Qt::ISODate));
    server_->issuedToken = QStringLiteral("token-1");
    browser_.follow = false;
    client_ = std::make_unique<SocialClientGraph>(
        clientConfig(), secrets_, [this](const QUrl& u) { browser_.open(u); }, [] { return kNow.toUTC(); });
    QVERIFY(!client_->isSessionValid());
    EventGathering g(source_, client_.get());
    Outcome o;
    g.start(kNow, true, handlers(o));
    QCOMPARE(browser_.opened.size(), 1);
    QTest::qWait(200);
    QVERIFY(server_->journal.isEmpty());
    QVERIFY(!o.result);
    QCOMPARE(o.failures, 0);
}

void GatheringTest::failedRequestToldOnce()
{
    QVERIFY(logIn());
    server_->failEvents = true;
    EventGathering g(source_, client_.get());
    Outcome o;
    g.start(kNow, true, handlers(o));
    QTRY_COMPARE_WITH_TIMEOUT(o.failures, 1, 10000);
    QVERIFY(!o.result);
}

void GatheringTest::noSocialEventsOpensNothing()
{
    QVERIFY(logIn());
    server_->events = QJsonDocument::fromJson(R"({"data":[]})");
    EventGathering g(source_, client_.get());
    Outcome o;
    g.start(kNow, true, handlers(o));
    QTRY_COMPARE_WITH_TIMEOUT(server_->count("/me/events"), 1, 10000);
    QTest::qWait(100);
    QVERIFY(!o.result);
    QCOMPARE(o.failures, 0);
    // A reply to another request (a list without "data") is ignored too.
    g.request(QVariantList{QVariantMap{{"uid", "1"}}});
    QVERIFY(!o.result);
}

QTEST_GUILESS_MAIN(GatheringTest)
#include "gathering_test.moc"
