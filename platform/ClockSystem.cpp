#include "ClockSystem.h"

#include <QTimer>

namespace {

class QtRepeatingTimer : public RepeatingTimer {
public:
    QtRepeatingTimer(int intervalMs, std::function<void()> tick)
    {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
        timer_.start();
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

}  // namespace

QDateTime ClockSystem::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<RepeatingTimer> ClockSystem::startRepeating(int intervalMs, std::function<void()> tick)
{
    return std::make_unique<QtRepeatingTimer>(intervalMs, std::move(tick));
}
