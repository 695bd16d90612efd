#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "Clock.h"

// A clock that stands still until a test advances it; advancing fires the timers that fall
// due, in time order, on the advancing thread.
class ClockFake : public Clock {
public:
    explicit ClockFake(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    ~ClockFake() override;
    QDateTime now() const override;
    std::unique_ptr<RepeatingTimer> startRepeating(int intervalMs, std::function<void()> tick) override;

    void setNow(const QDateTime& now);
    void advance(qint64 ms);
    int activeTimers() const;

    struct Entry;

private:
    mutable std::mutex mutex_;
    QDateTime now_;
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> timers_;
};
