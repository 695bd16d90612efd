#include "CalendarEvent.h"

#include <QRegularExpression>
#include <QVariantMap>

CalendarEvent CalendarEvent::make(const QString& title, const QDateTime& start)
{
    CalendarEvent e;
    e.eventTitle = title;
    e.eventDate = start;
    const QDate day = start.toLocalTime().date();
    e.year = day.year();
    e.month = day.month();
    e.date = day.day();
    return e;
}

std::optional<QDateTime> CalendarEvent::parseStartTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?"
                       "(Z|([+-])(\\d{2}):?(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (m.hasCaptured(4))
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    QDateTime start;
    if (m.captured(8) == QLatin1String("Z")) {
        start = QDateTime(day, time, Qt::UTC);
    } else if (m.hasCaptured(9)) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 18 || minutes > 59) return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        start = QDateTime(day, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    } else {
        start = QDateTime(day, time, Qt::LocalTime);
    }
    if (!start.isValid()) return std::nullopt;
    return start.toLocalTime();
}

std::optional<CalendarEvent> CalendarEvent::fromSocialItem(const QVariant& item)
{
    const QVariantMap m = item.toMap();
    const auto start = parseStartTime(m.value(QStringLiteral("start_time")).toString());
    if (!start) return std::nullopt;
    return make(m.value(QStringLiteral("name")).toString(), *start);
}
