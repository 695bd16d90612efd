#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "CalendarEvent.h"

class EventSource;
class SocialClient;

// One gathering of events for the calendar: the calendars' events of the last 1,460 days,
// and with the social integration on, the user's social events, sorted and grouped by year
// and month. Answers on the GUI thread, at most once.
class EventGathering : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWindowSeconds = 126144000;  // 1,460 days
    static constexpr int kSocialEventsCall = 15;
    static constexpr const char* kSocialSync = "FCBK_SYNC";

    struct Result {
        QList<CalendarEvent> eventArray;
        QStringList strYearMonth;
        QStringList unreadable;  // calendars that could not be read
    };
    struct Handlers {
        std::function<void(const Result&)> done;             // open the calendar
        std::function<void()> requestFailed;                 // the social request failed
        std::function<void(const QStringList&)> unreadable;  // told before anything else
    };

    EventGathering(EventSource& source, SocialClient* social, QObject* parent = nullptr);

    // Reads the calendars at `now`; with `socialSync` the social events follow (after a login
    // when no session is held, and never before one).
    void start(const QDateTime& now, bool socialSync, Handlers handlers);

    const QList<CalendarEvent>& eventArray() const { return eventArray_; }
    int currentAPICall() const { return currentAPICall_; }

    // The answer to the social events request.
    void request(const QVariant& result);

private:
    void login();
    void requestEvents();
    void finish();

    EventSource& source_;
    QPointer<SocialClient> social_;
    Handlers handlers_;
    QList<CalendarEvent> eventArray_;
    QStringList unreadable_;
    int currentAPICall_ = 0;
    bool waitingForLogin_ = false;
};
