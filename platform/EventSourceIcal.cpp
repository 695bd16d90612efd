#include "EventSourceIcal.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <libical/ical.h>

namespace {

struct Collector {
    QDateTime from;
    QDateTime to;
    std::vector<EventSource::Event>* out;
    QString title;
    icaltimetype dtstart;
    // Start instants (UTC seconds) of occurrences replaced by components of their own.
    const QSet<qint64>* replaced = nullptr;
};

// The start of an occurrence: an instant when the time has a zone, else the wall time (or the
// whole day) in local time. libical gives zone-less times as if they were UTC.
QDateTime occurrenceStart(const icaltimetype& dtstart, time_t start)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(start), Qt::UTC);
    if (dtstart.is_date) return QDateTime(utc.date(), QTime(0, 0), Qt::LocalTime);
    if (dtstart.zone == nullptr) return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
    return utc.toLocalTime();
}

void takeOccurrence(icalcomponent*, icaltime_span* span, void* data)
{
    auto* c = static_cast<Collector*>(data);
    if (c->replaced && c->replaced->contains(static_cast<qint64>(span->start))) return;
    const QDateTime start = occurrenceStart(c->dtstart, span->start);
    if (!start.isValid() || start < c->from || start > c->to) return;
    c->out->push_back(EventSource::Event{c->title, start, c->dtstart.is_date == 1});
}

icaltimetype utcTime(const QDateTime& t)
{
    return icaltime_from_timet_with_zone(static_cast<time_t>(t.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

// Instant of a time as libical's spans give it (zone-less times as if UTC).
qint64 spanSeconds(const icaltimetype& t)
{
    return static_cast<qint64>(icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone()));
}

void readCalendar(icalcomponent* cal, const QDateTime& from, const QDateTime& to, std::vector<EventSource::Event>& out)
{
    // Occurrences that a component with a RECURRENCE-ID replaces, by UID.
    QHash<QString, QSet<qint64>> replaced;
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        icalproperty* rid = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY);
        if (!rid) continue;
        const icaltimetype t = icalcomponent_get_recurrenceid(ev);
        if (!icaltime_is_null_time(t)) replaced[QString::fromUtf8(icalcomponent_get_uid(ev))].insert(spanSeconds(t));
    }

    // A day either side, so that local and zone-less times at the ends are not cut off by
    // libical's UTC test; the exact range is tested per occurrence.
    const icaltimetype lo = utcTime(from.addDays(-1));
    const icaltimetype hi = utcTime(to.addDays(1));
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype dtstart = icalcomponent_get_dtstart(ev);
        if (icaltime_is_null_time(dtstart) || !icaltime_is_valid_time(dtstart)) continue;
        const char* summary = icalcomponent_get_summary(ev);
        Collector c{from, to, &out, summary ? QString::fromUtf8(summary) : QString(), dtstart};
        const bool isOverride = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        const auto it = replaced.constFind(QString::fromUtf8(icalcomponent_get_uid(ev)));
        if (!isOverride && it != replaced.constEnd()) c.replaced = &it.value();
        if (isOverride) {
            icaltime_span span = icaltime_span_new(dtstart, dtstart, 1);
            takeOccurrence(ev, &span, &c);
            continue;
        }
        icalcomponent_foreach_recurrence(ev, lo, hi, takeOccurrence, &c);
    }
}

}  // namespace

EventSourceIcal::EventSourceIcal(std::function<QStringList()> paths) : paths_(std::move(paths)) {}

bool EventSourceIcal::parse(const QByteArray& text, const QDateTime& from, const QDateTime& to, std::vector<Event>& out)
{
    icalerror_set_errors_are_fatal(0);
    icalcomponent* root = icalparser_parse_string(text.constData());
    if (!root) return false;
    bool any = false;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        readCalendar(root, from, to, out);
        any = true;
    } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* cal = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); cal;
             cal = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
            readCalendar(cal, from, to, out);
            any = true;
        }
    }
    icalcomponent_free(root);
    icalerror_clear_errno();
    return any;
}

QStringList EventSourceIcal::calendarFiles(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            files.append(path);
            continue;
        }
        QStringList inFolder;
        QDirIterator it(path, {QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (it.hasNext())
            inFolder.append(it.next());
        inFolder.sort();
        files.append(inFolder);
    }
    return files;
}

std::vector<EventSource::Event> EventSourceIcal::events(const QDateTime& from, const QDateTime& to,
                                                        QStringList* problems)
{
    if (problems) problems->clear();
    std::vector<Event> out;
    for (const QString& file : calendarFiles(paths_ ? paths_() : QStringList())) {
        QFile f(file);
        std::vector<Event> found;
        if (!f.open(QIODevice::ReadOnly) || !parse(f.readAll(), from, to, found)) {
            if (problems) problems->append(file);
            continue;
        }
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}
