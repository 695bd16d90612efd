#include "EventGathering.h"

#include <QDebug>
#include <QVariantMap>

#include "CalendarGroups.h"
#include "EventSource.h"
#include "SocialClient.h"

EventGathering::EventGathering(EventSource& source, SocialClient* social, QObject* parent)
    : QObject(parent), source_(source), social_(social)
{
}

void EventGathering::start(const QDateTime& now, bool socialSync, Handlers handlers)
{
    handlers_ = std::move(handlers);
    eventArray_.clear();
    currentAPICall_ = 0;
    unreadable_.clear();
    for (const EventSource::Event& e : source_.events(now.addSecs(-kWindowSeconds), now, &unreadable_))
        eventArray_.append(CalendarEvent::make(e.title, e.start));
    // Counts only: titles are the user's own data.
    qDebug("Event count %d", int(eventArray_.size()));
    if (!unreadable_.isEmpty() && handlers_.unreadable) handlers_.unreadable(unreadable_);

    if (!socialSync || !social_) {
        finish();
        return;
    }
    if (social_->isSessionValid()) {
        // The profile query of a held session; its answer is not used.
        social_->requestMethod(
            QStringLiteral("fql.query"),
            {{QStringLiteral("query"), QStringLiteral("SELECT uid, name, pic FROM user WHERE uid=me()")}},
            QStringLiteral("POST"), [](const QVariant&) {}, [] {});
        requestEvents();
        return;
    }
    login();
}

void EventGathering::login()
{
    waitingForLogin_ = true;
    connect(social_, &SocialClient::loggedIn, this, [this] {
        if (!waitingForLogin_) return;
        waitingForLogin_ = false;
        requestEvents();
    });
    connect(social_, &SocialClient::loginFailed, this, [this] { waitingForLogin_ = false; });
    social_->login();
}

void EventGathering::requestEvents()
{
    if (!social_ || !social_->isSessionValid()) return;
    currentAPICall_ = kSocialEventsCall;
    QPointer<EventGathering> self(this);
    social_->requestGraphPath(
        QStringLiteral("me/events"), {{QStringLiteral("since"), QStringLiteral("0")}},
        [self](const QVariant& result) {
            if (self) self->request(result);
        },
        [self] {
            if (!self || self->currentAPICall_ != kSocialEventsCall) return;
            self->currentAPICall_ = 0;
            if (self->handlers_.requestFailed) self->handlers_.requestFailed();
        });
}

void EventGathering::request(const QVariant& result)
{
    QVariant r = result;
    if (r.typeId() == QMetaType::QVariantList && !r.toList().isEmpty()) r = r.toList().first();
    if (currentAPICall_ != kSocialEventsCall) return;
    currentAPICall_ = 0;
    const QVariantList data = r.toMap().value(QStringLiteral("data")).toList();
    if (data.isEmpty()) {
        qDebug("You have no Events.");
        return;
    }
    for (const QVariant& item : data)
        if (const auto e = CalendarEvent::fromSocialItem(item)) eventArray_.append(*e);
    finish();
}

void EventGathering::finish()
{
    CalendarGroups::sort(eventArray_);
    Result result{eventArray_, CalendarGroups::makeArrayYearMonth(eventArray_), unreadable_};
    if (handlers_.done) handlers_.done(result);
}
