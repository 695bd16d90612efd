#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// A repeating timer started by a Clock; it stops when stopped or destroyed.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void stop() = 0;
};

// The time of day and repeating timers. The program's clock is the system's; tests step a
// fake one. Timers fire on the thread that started them (the main thread).
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual std::unique_ptr<RepeatingTimer> startRepeating(int intervalMs, std::function<void()> tick) = 0;
};
