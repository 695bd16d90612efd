#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "CalendarEvent.h"

// A run of events of one year and month, as the calendar lists them.
struct CalendarGroup {
    QString header;  // "2012 / 03  March"
    int first = 0;   // position of its first event in the list
    int count = 0;
};

// The year/month grouping of an event list: walking the list in order, an event opens a new
// group when its year or month differs from those of the event that opened the current one.
class CalendarGroups {
public:
    static QList<CalendarGroup> make(const QList<CalendarEvent>& events);
    // The headers of make(), in order.
    static QStringList makeArrayYearMonth(const QList<CalendarEvent>& events);
    static QString header(const CalendarEvent& opening);
    // Sorted ascending by start, equal starts keeping their order.
    static void sort(QList<CalendarEvent>& events);
};
