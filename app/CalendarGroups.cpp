#include "CalendarGroups.h"

#include <algorithm>

#include <QLocale>

#include "Common.h"

QString CalendarGroups::header(const CalendarEvent& opening)
{
    // The month name as a person reads it; Common keeps the stored spelling of October.
    const QString name = opening.month == 10 ? QStringLiteral("  October") : Common::getStrMonth(opening.month);
    return QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(opening.eventDate.toLocalTime(), QStringLiteral("yyyy / MM")) +
           name;
}

QList<CalendarGroup> CalendarGroups::make(const QList<CalendarEvent>& events)
{
    QList<CalendarGroup> groups;
    int year = 0;
    int month = 0;
    for (int i = 0; i < events.size(); ++i) {
        const CalendarEvent& e = events[i];
        if (groups.isEmpty() || e.year != year || e.month != month) {
            groups.append(CalendarGroup{header(e), i, 0});
            year = e.year;
            month = e.month;
        }
        ++groups.last().count;
    }
    return groups;
}

QStringList CalendarGroups::makeArrayYearMonth(const QList<CalendarEvent>& events)
{
    QStringList headers;
    for (const CalendarGroup& g : make(events))
        headers.append(g.header);
    return headers;
}

void CalendarGroups::sort(QList<CalendarEvent>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.compareDate(b); });
}
