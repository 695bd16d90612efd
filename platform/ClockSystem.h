#pragma once

#include "Clock.h"

// The system clock; timers are QTimers of the calling thread.
class ClockSystem : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<RepeatingTimer> startRepeating(int intervalMs, std::function<void()> tick) override;
};
