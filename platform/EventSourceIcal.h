#pragma once

#include <functional>

#include "EventSource.h"

// iCalendar files, and the .ics files of folders, that the user named. Recurring events are
// expanded, TZID and UTC times honoured, floating times and whole days read as local time.
// A file that does not parse, or cannot be opened, is skipped and named among the problems.
class EventSourceIcal : public EventSource {
public:
    // paths: the named files and folders, asked afresh at every call.
    explicit EventSourceIcal(std::function<QStringList()> paths);

    std::vector<Event> events(const QDateTime& from, const QDateTime& to, QStringList* problems) override;

    // The events of one calendar text; false when it is not an iCalendar text.
    static bool parse(const QByteArray& text, const QDateTime& from, const QDateTime& to, std::vector<Event>& out);
    // Files under the named paths, in a stable order: each file as named, a folder's .ics
    // files by name (subfolders included).
    static QStringList calendarFiles(const QStringList& paths);

private:
    std::function<QStringList()> paths_;
};
