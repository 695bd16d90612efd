#include "CalendarGathering.h"

#include <QFileInfo>
#include <QPointer>

#include "AlertPresenter.h"
#include "Clock.h"
#include "Common.h"
#include "EventGathering.h"
#include "EventSource.h"
#include "ViewController.h"

namespace {

// An empty source for a program wired without calendars.
class NoEvents : public EventSource {
public:
    std::vector<Event> events(const QDateTime&, const QDateTime&, QStringList*) override { return {}; }
};

}  // namespace

void CalendarGathering::tapCalender(ViewController* from)
{
    if (!from->common().isNetworkAvailable()) {
        from->common().showNetworkErr();
        return;
    }
    gather(from, false, nullptr);
}

void CalendarGathering::pickMemo(ViewController* from, const EvNotePtr& note)
{
    gather(from, true, note);
}

void CalendarGathering::gather(ViewController* from, bool fromMemo, const EvNotePtr& note)
{
    static NoEvents noEvents;
    static const char* const kProperty = "calendarGathering";
    if (auto* previous = from->property(kProperty).value<QObject*>()) previous->deleteLater();

    const Platform& platform = from->platform();
    EventSource& source = platform.events ? *platform.events : noEvents;
    auto* gathering = new EventGathering(source, platform.social.get(), from);
    from->setProperty(kProperty, QVariant::fromValue<QObject*>(gathering));

    QPointer<ViewController> screen(from);
    EventGathering::Handlers handlers;
    handlers.unreadable = [screen](const QStringList& files) {
        if (!screen) return;
        QStringList names;
        for (const QString& f : files)
            names.append(QFileInfo(f).fileName());
        screen->alerts().showAlert(screen->tx("お知らせ", "Information"),
                                   screen->tx("読み込めないカレンダーファイルがあったため、読み飛ばしました: ",
                                              "These calendar files could not be read and were skipped: ") +
                                       names.join(QStringLiteral(", ")),
                                   QStringLiteral("OK"));
    };
    handlers.requestFailed = [screen] {
        if (screen) screen->common().showNetworkErr();
    };
    handlers.done = [screen, fromMemo, note](const EventGathering::Result& r) {
        if (!screen) return;
        screen->pushScreen(QStringLiteral("CalendarViewController"),
                           {{QStringLiteral("eventArray"), QVariant::fromValue(r.eventArray)},
                            {QStringLiteral("strYearMonth"), r.strYearMonth},
                            {QStringLiteral("fromMemo"), fromMemo},
                            {QStringLiteral("note"), QVariant::fromValue(note)}});
    };
    const QDateTime now = platform.clock ? platform.clock->now() : QDateTime::currentDateTimeUtc();
    const bool socialSync = from->common().settings()->value(QLatin1String(EventGathering::kSocialSync)).toBool();
    gathering->start(now, socialSync, std::move(handlers));
}
