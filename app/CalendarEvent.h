#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One event of the calendar screen: its start, its title, and the local year, month and day
// of the start.
class CalendarEvent {
public:
    QDateTime eventDate;
    QString eventTitle;
    int year = 0;
    int month = 0;
    int date = 0;

    // An event starting at `start`, its components taken in local time.
    static CalendarEvent make(const QString& title, const QDateTime& start);
    // An item of the social network's event list ("name", "start_time"); nothing when its
    // start does not parse.
    static std::optional<CalendarEvent> fromSocialItem(const QVariant& item);
    // A start time: "yyyy-MM-dd", then optionally "T" or a blank and "HH:mm[:ss[.fff]]",
    // then optionally "Z" or an offset "+hhmm" / "+hh:mm". Without an offset the time is
    // local. Read once, never shifted.
    static std::optional<QDateTime> parseStartTime(const QString& text);

    // Ascending order of eventDate.
    bool compareDate(const CalendarEvent& other) const { return eventDate < other.eventDate; }
};

Q_DECLARE_METATYPE(CalendarEvent)
