#pragma once

#include <mutex>
#include <vector>

#include "AlertPresenter.h"

// Keeps every alert asked for, for tests.
class AlertRecorder : public AlertPresenter {
public:
    struct Alert {
        QString title;
        QString message;
        QString button;
    };
    void showAlert(const QString& title, const QString& message, const QString& button) override;
    std::vector<Alert> alerts() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Alert> alerts_;
};
