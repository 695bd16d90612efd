#include "Tour.h"

#include <QTreeWidget>

#include "CalendarEvent.h"
#include "CalendarGroups.h"
#include "CalendarViewController.h"
#include "CalendarsViewController.h"

namespace {

QVariantMap calendarArgs(bool japanese)
{
    struct Fixture {
        const char* start;
        const char* ja;
        const char* en;
    };
    static const Fixture fixtures[] = {
        {"2012-03-05T10:00:00", "国際ギフトショー", "International gift fair"},
        {"2012-03-20T19:00:00", "取引先との会食（丸の内）", "Dinner with partners, Marunouchi"},
        {"2012-04-02T09:30:00", "新年度キックオフ", "New fiscal year kick-off"},
        {"2012-10-18T13:00:00", "物流セミナー", "Logistics seminar"},
        {"2012-10-26T18:30:00", "業界交流会", "Industry networking evening"},
        {"2013-04-10T10:00:00", "展示会 2013", "Trade expo 2013"},
        {"2013-04-24T15:00:00", "新製品発表会", "Product launch"},
    };
    QList<CalendarEvent> events;
    for (const Fixture& f : fixtures)
        events.append(CalendarEvent::make(QString::fromUtf8(japanese ? f.ja : f.en),
                                          QDateTime::fromString(QString::fromLatin1(f.start), Qt::ISODate)));
    return {{QStringLiteral("eventArray"), QVariant::fromValue(events)},
            {QStringLiteral("strYearMonth"), CalendarGroups::makeArrayYearMonth(events)}};
}

}  // namespace

void tourCalendar(Tour& tour)
{
    // The calendar over the home screen when there is one, with its groups.
    const QVariantMap args = calendarArgs(tour.japanese());
    auto* calendar =
        qobject_cast<CalendarViewController*>(tour.showRoot(QStringLiteral("MenuViewController"))
                                                  ? tour.push(QStringLiteral("CalendarViewController"), args)
                                                  : tour.showRoot(QStringLiteral("CalendarViewController"), args));
    if (!calendar) return;
    tour.shot(QStringLiteral("calendar"));

    // An event with no card near it.
    calendar->choose(int(calendar->eventArray().size()) - 1);
    tour.shot(QStringLiteral("calendar-no-cards"));
    tour.closeDialogs();

    tour.showRoot(QStringLiteral("CalendarViewController"));
    tour.shot(QStringLiteral("calendar-empty"));

    // The Calendars chooser with two calendars named.
    tour.common().settings()->setValue(QLatin1String(CalendarsViewController::kCalendarPaths),
                                       QStringList{tour.documentsDir() + QStringLiteral("/Calendars"),
                                                   tour.documentsDir() + QStringLiteral("/work.ics")});
    tour.showRoot(QStringLiteral("CalendarsViewController"));
    tour.shot(QStringLiteral("calendars"));
}
