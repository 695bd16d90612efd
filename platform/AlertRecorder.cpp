#include "AlertRecorder.h"

void AlertRecorder::showAlert(const QString& title, const QString& message, const QString& button)
{
    std::lock_guard lock(mutex_);
    alerts_.push_back({title, message, button});
}

std::vector<AlertRecorder::Alert> AlertRecorder::alerts() const
{
    std::lock_guard lock(mutex_);
    return alerts_;
}

void AlertRecorder::clear()
{
    std::lock_guard lock(mutex_);
    alerts_.clear();
}
