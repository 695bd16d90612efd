#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The answer of work run off the GUI thread: its value, or the exception it threw.
template <class R>
struct ServiceOutcome {
    std::optional<R> value;
    std::exception_ptr error;
    bool ok() const { return !error; }
};

// Runs note-service calls, recognitions and other slow work on worker threads, and continues
// on the GUI thread while the receiver lives.
class ServiceCall {
public:
    static QThreadPool& pool();
    // Waits for every started call and its continuation (tests and shut-down).
    static bool waitForIdle(int timeoutMs);

    template <class Work, class Then>
    static void run(QObject* receiver, Work work, Then then)
    {
        using Raw = decltype(work());
        using R = std::conditional_t<std::is_void_v<Raw>, bool, Raw>;
        QPointer<QObject> guard(receiver);
        started();
        pool().start([guard, work = std::move(work), then = std::move(then)]() mutable {
            auto outcome = std::make_shared<ServiceOutcome<R>>();
            try {
                if constexpr (std::is_void_v<Raw>) {
                    work();
                    outcome->value = true;
                } else {
                    outcome->value.emplace(work());
                }
            } catch (...) {
                outcome->error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, then = std::move(then), outcome]() mutable {
                    if (guard) then(std::move(*outcome));
                    finished();
                },
                Qt::QueuedConnection);
        });
    }

private:
    static void started();
    static void finished();
};
