#pragma once

#include <QString>

// Shows a one-button alert. May be called from any thread and must not block: the program's
// implementation queues the alert onto the main thread.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void showAlert(const QString& title, const QString& message, const QString& button) = 0;
};
