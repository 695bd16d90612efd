#pragma once

#include "EventSource.h"

// Events given by a test; answers those starting within the asked range, in the given order.
class EventSourceFake : public EventSource {
public:
    std::vector<Event> all;
    QStringList unreadable;
    int calls = 0;

    std::vector<Event> events(const QDateTime& from, const QDateTime& to, QStringList* problems) override
    {
        ++calls;
        std::vector<Event> out;
        for (const Event& e : all)
            if (e.start >= from && e.start <= to) out.push_back(e);
        if (problems) *problems = unreadable;
        return out;
    }
};
