#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// Events of the user's calendars, read only.
class EventSource {
public:
    struct Event {
        QString title;
        QDateTime start;
        bool allDay = false;
    };
    virtual ~EventSource() = default;
    // Events (each occurrence of a recurring one) starting in [from, to], in the calendars'
    // own order; problems, when given, gets a line per calendar that could not be read.
    virtual std::vector<Event> events(const QDateTime& from, const QDateTime& to, QStringList* problems) = 0;
};
