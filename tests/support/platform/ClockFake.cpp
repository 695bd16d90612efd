#include "ClockFake.h"

#include <algorithm>

struct ClockFake::Entry {
    qint64 intervalMs;
    qint64 dueMs;  // milliseconds since the epoch
    std::function<void()> tick;
    bool stopped = false;
};

namespace {

class FakeTimer : public RepeatingTimer {
public:
    explicit FakeTimer(std::shared_ptr<ClockFake::Entry> entry) : entry_(std::move(entry)) {}
    ~FakeTimer() override { stop(); }
    void stop() override { entry_->stopped = true; }

private:
    std::shared_ptr<ClockFake::Entry> entry_;
};

}  // namespace

ClockFake::ClockFake(QDateTime start)
    : now_(std::move(start)), timers_(std::make_shared<std::vector<std::shared_ptr<Entry>>>())
{
}

ClockFake::~ClockFake() = default;

QDateTime ClockFake::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ClockFake::setNow(const QDateTime& now)
{
    std::lock_guard lock(mutex_);
    now_ = now;
}

std::unique_ptr<RepeatingTimer> ClockFake::startRepeating(int intervalMs, std::function<void()> tick)
{
    std::lock_guard lock(mutex_);
    auto entry = std::make_shared<Entry>();
    entry->intervalMs = std::max(1, intervalMs);
    entry->dueMs = now_.toMSecsSinceEpoch() + entry->intervalMs;
    entry->tick = std::move(tick);
    timers_->push_back(entry);
    return std::make_unique<FakeTimer>(entry);
}

void ClockFake::advance(qint64 ms)
{
    qint64 end;
    {
        std::lock_guard lock(mutex_);
        end = now_.toMSecsSinceEpoch() + ms;
    }
    for (;;) {
        std::shared_ptr<Entry> next;
        {
            std::lock_guard lock(mutex_);
            auto& list = *timers_;
            list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e->stopped; }), list.end());
            for (const auto& e : list) {
                if (e->dueMs <= end && (!next || e->dueMs < next->dueMs)) next = e;
            }
            if (!next) {
                now_ = QDateTime::fromMSecsSinceEpoch(end, Qt::UTC);
                return;
            }
            now_ = QDateTime::fromMSecsSinceEpoch(next->dueMs, Qt::UTC);
            next->dueMs += next->intervalMs;
        }
        next->tick();  // without the lock: a tick may read the clock
    }
}

int ClockFake::activeTimers() const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(timers_->begin(), timers_->end(), [](const auto& e) { return !e->stopped; }));
}
