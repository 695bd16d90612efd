// Events and their grouping: the start-time reading, the iCalendar source and the year/month
// groups. Runs under TZ=Asia/Tokyo (UTC+9, no daylight saving).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "CalendarEvent.h"
#include "CalendarGroups.h"
#include "EventSourceIcal.h"

namespace {

QDateTime local(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

QString utcText(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODate);
}

QByteArray calendar(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

QByteArray vevent(const QByteArray& summary, const QByteArray& lines)
{
    return "BEGIN:VEVENT\r\nUID:" + summary + "@test\r\nSUMMARY:" + summary + "\r\n" + lines + "END:VEVENT\r\n";
}

// "title@local start" per event, in source order.
QStringList describe(const std::vector<EventSource::Event>& events)
{
    QStringList out;
    for (const EventSource::Event& e : events)
        out << e.title + QLatin1Char('@') + e.start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                   (e.allDay ? QStringLiteral(" all-day") : QString());
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class CalendarEventsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo")); }

    void grouping_data();
    void grouping();
    void startTime_data();
    void startTime();
    void socialItemDayAndGroupAgree();
    void icalendar_data();
    void icalendar();
    void damagedTextIsRefused_data();
    void damagedTextIsRefused();
    void filesAndFolders();
};

void CalendarEventsTest::grouping_data()
{
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("four events, same month number a year apart")
        << QStringList{"2012-03-05T10:00:00", "2012-03-20T10:00:00", "2012-04-02T10:00:00", "2013-04-10T10:00:00"}
        << false << QStringList{"2012 / 03  March", "2012 / 04  April", "2013 / 04  April"} << QList<int>{2, 1, 1};
    QTest::newRow("one event") << QStringList{"2012-10-31T23:59:00"} << false << QStringList{"2012 / 10  October"}
                               << QList<int>{1};
    QTest::newRow("same month number in two years, adjacent")
        << QStringList{"2012-05-31T10:00:00", "2013-05-01T10:00:00"} << false
        << QStringList{"2012 / 05  May", "2013 / 05  May"} << QList<int>{1, 1};
    QTest::newRow("unsorted as given: a month opens twice")
        << QStringList{"2012-03-20T10:00:00", "2012-04-02T10:00:00", "2012-03-05T10:00:00"} << false
        << QStringList{"2012 / 03  March", "2012 / 04  April", "2012 / 03  March"} << QList<int>{1, 1, 1};
    QTest::newRow("unsorted, sorted first")
        << QStringList{"2012-03-20T10:00:00", "2012-04-02T10:00:00", "2012-03-05T10:00:00", "2011-12-24T18:00:00"}
        << true << QStringList{"2011 / 12  December", "2012 / 03  March", "2012 / 04  April"} << QList<int>{1, 2, 1};
    QTest::newRow("month boundary in local time")
        << QStringList{"2012-01-31T23:30:00", "2012-02-01T00:30:00"} << true
        << QStringList{"2012 / 01  January", "2012 / 02  February"} << QList<int>{1, 1};
    QTest::newRow("none") << QStringList{} << true << QStringList{} << QList<int>{};
}

void CalendarEventsTest::grouping()
{
    QFETCH(QStringList, starts);
    QFETCH(bool, sorted);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, counts);

    QList<CalendarEvent> events;
    for (const QString& s : starts)
        events.append(CalendarEvent::make(QStringLiteral("e ") + s, local(s)));
    if (sorted) CalendarGroups::sort(events);
    const QList<CalendarGroup> groups = CalendarGroups::make(events);
    QCOMPARE(CalendarGroups::makeArrayYearMonth(events), headers);
    QList<int> got;
    int next = 0;
    for (const CalendarGroup& g : groups) {
        QCOMPARE(g.first, next);  // groups cover the list in order
        next += g.count;
        got.append(g.count);
    }
    QCOMPARE(got, counts);
    QCOMPARE(next, int(events.size()));
    for (int i = 1; i < events.size() && sorted; ++i)
        QVERIFY(!events[i].compareDate(events[i - 1]));
}

void CalendarEventsTest::startTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc");  // empty: refused

    QTest::newRow("offset +hhmm") << "2012-03-05T19:00:00+0900"
                                  << "2012-03-05T10:00:00Z";
    QTest::newRow("offset +hh:mm") << "2012-03-05T19:00:00+09:00"
                                   << "2012-03-05T10:00:00Z";
    QTest::newRow("negative offset, next day here") << "2012-03-05T19:00:00-0500"
                                                    << "2012-03-06T00:00:00Z";
    QTest::newRow("UTC") << "2012-03-05T19:00:00Z"
                         << "2012-03-05T19:00:00Z";
    QTest::newRow("no offset: local") << "2012-03-05T19:00:00"
                                      << "2012-03-05T10:00:00Z";
    QTest::newRow("blank instead of T") << "2012-03-05 19:00:00"
                                        << "2012-03-05T10:00:00Z";
    QTest::newRow("no seconds") << "2012-03-05T19:00"
                                << "2012-03-05T10:00:00Z";
    QTest::newRow("fraction") << "2012-03-05T19:00:00.250+0000"
                              << "2012-03-05T19:00:00Z";
    QTest::newRow("date only: local midnight") << "2012-03-05"
                                               << "2012-03-04T15:00:00Z";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("words") << "next Tuesday"
                           << "";
    QTest::newRow("month 13") << "2012-13-05T10:00:00"
                              << "";
    QTest::newRow("hour 25") << "2012-03-05T25:00:00"
                             << "";
    QTest::newRow("offset out of range") << "2012-03-05T10:00:00+2500"
                                         << "";
    QTest::newRow("trailing text") << "2012-03-05T10:00:00+0900 x"
                                   << "";
}

void CalendarEventsTest::startTime()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const auto t = CalendarEvent::parseStartTime(text);
    if (utc.isEmpty()) {
        QVERIFY(!t);
        return;
    }
    QVERIFY(t);
    QCOMPARE(utcText(*t), utc);
}

// The row shows the day of eventDate and the group comes from year and month: one reading, so
// they agree even when the offset moves the event to another day and month here.
void CalendarEventsTest::socialItemDayAndGroupAgree()
{
    const auto e =
        CalendarEvent::fromSocialItem(QVariantMap{{"name", "Launch"}, {"start_time", "2012-03-31T20:00:00-0800"}});
    QVERIFY(e);
    QCOMPARE(e->eventTitle, QStringLiteral("Launch"));
    QCOMPARE(e->eventDate.toLocalTime(), local("2012-04-01T13:00:00"));
    QCOMPARE(e->year, 2012);
    QCOMPARE(e->month, 4);
    QCOMPARE(e->date, 1);
    QCOMPARE(CalendarGroups::header(*e), QStringLiteral("2012 / 04  April"));
    QVERIFY(!CalendarEvent::fromSocialItem(QVariantMap{{"name", "x"}, {"start_time", "soon"}}));
    QVERIFY(!CalendarEvent::fromSocialItem(QVariantMap{{"name", "x"}}));
}

void CalendarEventsTest::icalendar_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("events");

    const QString from = QStringLiteral("2011-01-01T00:00:00");
    const QString to = QStringLiteral("2013-12-31T00:00:00");

    QTest::newRow("UTC time") << calendar(vevent("Utc", "DTSTART:20120305T100000Z\r\n")) << from << to
                              << QStringList{"Utc@2012-03-05 19:00"};
    QTest::newRow("floating time is local") << calendar(vevent("Floating", "DTSTART:20120305T190000\r\n")) << from << to
                                            << QStringList{"Floating@2012-03-05 19:00"};
    QTest::newRow("named zone") << calendar(vevent("NewYork", "DTSTART;TZID=America/New_York:20120305T190000\r\n"))
                                << from << to << QStringList{"NewYork@2012-03-06 09:00"};
    QTest::newRow("named zone in daylight saving")
        << calendar(vevent("Summer", "DTSTART;TZID=America/New_York:20120705T190000\r\n")) << from << to
        << QStringList{"Summer@2012-07-06 08:00"};
    QTest::newRow("zone defined in the file")
        << calendar("BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                    "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" +
                    vevent("Office", "DTSTART;TZID=Office:20120305T120000\r\n"))
        << from << to << QStringList{"Office@2012-03-05 20:00"};
    QTest::newRow("all-day event") << calendar(vevent("Holiday",
                                                      "DTSTART;VALUE=DATE:20120305\r\nDTEND;VALUE=DATE:20120306\r\n"))
                                   << from << to << QStringList{"Holiday@2012-03-05 00:00 all-day"};
    QTest::newRow("monthly, three times")
        << calendar(vevent("Monthly", "DTSTART:20120131T010000Z\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=3\r\n"))
        << from << to
        << QStringList{"Monthly@2012-01-31 10:00", "Monthly@2012-02-29 10:00", "Monthly@2012-03-31 10:00"};
    QTest::newRow("weekly all-day with an exception date")
        << calendar(vevent("Weekly", "DTSTART;VALUE=DATE:20120305\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                                     "EXDATE;VALUE=DATE:20120312\r\n"))
        << from << to << QStringList{"Weekly@2012-03-05 00:00 all-day", "Weekly@2012-03-19 00:00 all-day"};
    QTest::newRow("recurring in a zone, cut by the range")
        << calendar(vevent("Standup", "DTSTART;TZID=Europe/London:20120102T090000\r\nRRULE:FREQ=YEARLY\r\n")) << from
        << QStringLiteral("2013-06-01T00:00:00") << QStringList{"Standup@2012-01-02 18:00", "Standup@2013-01-02 18:00"};
    QTest::newRow("recurring in a zone with an offset, across daylight saving")
        << calendar(vevent("Call", "DTSTART;TZID=America/New_York:20120305T090000\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\n"))
        << from << to << QStringList{"Call@2012-03-05 23:00", "Call@2012-03-12 22:00"};
    QTest::newRow("moved occurrence replaces its original")
        << calendar(vevent("Review", "DTSTART:20120301T000000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\n") +
                    "BEGIN:VEVENT\r\nUID:Review@test\r\nSUMMARY:Review moved\r\nRECURRENCE-ID:20120302T000000Z\r\n"
                    "DTSTART:20120302T050000Z\r\nEND:VEVENT\r\n")
        << from << to
        << QStringList{"Review@2012-03-01 09:00", "Review@2012-03-03 09:00", "Review moved@2012-03-02 14:00"};
    QTest::newRow("range ends are included, outside left out")
        << calendar(vevent("Before", "DTSTART:20120101T000000\r\n") + vevent("First", "DTSTART:20120101T000001\r\n") +
                    vevent("Last", "DTSTART:20120201T000000\r\n") + vevent("After", "DTSTART:20120201T000001\r\n"))
        << QStringLiteral("2012-01-01T00:00:01") << QStringLiteral("2012-02-01T00:00:00")
        << QStringList{"First@2012-01-01 00:00", "Last@2012-02-01 00:00"};
    QTest::newRow("event without a start is skipped")
        << calendar(vevent("NoStart", "") + vevent("Kept", "DTSTART:20120305T100000Z\r\n")) << from << to
        << QStringList{"Kept@2012-03-05 19:00"};
    QTest::newRow("two calendars in one file")
        << calendar(vevent("A", "DTSTART:20120305T100000Z\r\n")) + calendar(vevent("B", "DTSTART:20120306T100000Z\r\n"))
        << from << to << QStringList{"A@2012-03-05 19:00", "B@2012-03-06 19:00"};
}

void CalendarEventsTest::icalendar()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, events);
    std::vector<EventSource::Event> out;
    QVERIFY(EventSourceIcal::parse(text, local(from), local(to), out));
    QCOMPARE(describe(out), events);
}

void CalendarEventsTest::damagedTextIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("truncated") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:2012");
    QTest::newRow("not a calendar") << QByteArray("hello, world\n");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
    QTest::newRow("empty") << QByteArray();
}

void CalendarEventsTest::damagedTextIsRefused()
{
    QFETCH(QByteArray, text);
    std::vector<EventSource::Event> out;
    QVERIFY(!EventSourceIcal::parse(text, local("2000-01-01T00:00:00"), local("2030-01-01T00:00:00"), out));
    QVERIFY(out.empty());
}

// Named files and folders: every .ics file read, a damaged or missing one skipped and named.
void CalendarEventsTest::filesAndFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir d(dir.path());
    QVERIFY(d.mkpath(QStringLiteral("folder/sub")));
    QVERIFY(writeFile(d.filePath("folder/b.ics"), calendar(vevent("B", "DTSTART:20120306T100000Z\r\n"))));
    QVERIFY(writeFile(d.filePath("folder/sub/a.ics"), calendar(vevent("A", "DTSTART:20120305T100000Z\r\n"))));
    QVERIFY(writeFile(d.filePath("folder/broken.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEV"));
    QVERIFY(writeFile(d.filePath("folder/notes.txt"), calendar(vevent("Txt", "DTSTART:20120305T100000Z\r\n"))));
    QVERIFY(writeFile(d.filePath("single.ics"), calendar(vevent("Old", "DTSTART:20080305T100000Z\r\n") +
                                                         vevent("Single", "DTSTART:20120307T100000Z\r\n"))));

    QStringList paths{d.filePath("single.ics"), d.filePath("folder"), d.filePath("missing.ics")};
    EventSourceIcal source([&paths] { return paths; });
    QStringList problems;
    const auto got = source.events(local("2010-01-01T00:00:00"), local("2013-01-01T00:00:00"), &problems);
    QCOMPARE(describe(got), (QStringList{"Single@2012-03-07 19:00", "B@2012-03-06 19:00", "A@2012-03-05 19:00"}));
    QCOMPARE(problems, (QStringList{d.filePath("folder/broken.ics"), d.filePath("missing.ics")}));

    // Paths are asked afresh at every call.
    paths = {d.filePath("folder/sub")};
    QCOMPARE(source.events(local("2010-01-01T00:00:00"), local("2013-01-01T00:00:00"), &problems).size(), size_t(1));
    QVERIFY(problems.isEmpty());
}

QTEST_GUILESS_MAIN(CalendarEventsTest)
#include "calendar_events_test.moc"
