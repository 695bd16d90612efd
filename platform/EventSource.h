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
    };
    virtual ~EventSource() = default;
    // Events starting in [from, to], sorted by start; problems gets a line per unreadable source.
    virtual std::vector<Event> events(const QDateTime& from, const QDateTime& to, QStringList* problems) = 0;
};
