#include "AlertRecorder.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Answers arrive on a later pass of the event loop, as a person's click would.
void deliver(AlertPresenter::Answer answer, int button)
{
    if (!answer) return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [answer = std::move(answer), button] { answer(button); }, Qt::QueuedConnection);
    else
        answer(button);
}

}  // namespace

void AlertRecorder::showAlert(const QString& title, const QString& message, const QString& button)
{
    std::lock_guard lock(mutex_);
    alerts_.push_back({title, message, button, QStringList{button}, Kind::Alert});
}

void AlertRecorder::ask(const QString& title, const QString& message, const QStringList& buttons, Answer answer)
{
    record({title, message, buttons.value(0), buttons, Kind::Question}, std::move(answer));
}

void AlertRecorder::actionSheet(const QString& title, const QStringList& buttons, Answer answer)
{
    record({title, QString(), buttons.value(0), buttons, Kind::ActionSheet}, std::move(answer));
}

void AlertRecorder::record(Alert alert, Answer answer)
{
    int button = -2;
    {
        std::lock_guard lock(mutex_);
        alerts_.push_back(std::move(alert));
        if (!script_.empty()) {
            button = script_.front();
            script_.pop_front();
        } else {
            pending_.push_back(std::move(answer));
            return;
        }
    }
    deliver(std::move(answer), button);
}

std::vector<AlertRecorder::Alert> AlertRecorder::alerts() const
{
    std::lock_guard lock(mutex_);
    return alerts_;
}

QStringList AlertRecorder::messages() const
{
    std::lock_guard lock(mutex_);
    QStringList out;
    for (const Alert& a : alerts_)
        out.append(a.kind == Kind::ActionSheet ? a.title : a.message);
    return out;
}

void AlertRecorder::clear()
{
    std::lock_guard lock(mutex_);
    alerts_.clear();
}

void AlertRecorder::scriptAnswers(const std::vector<int>& buttons)
{
    std::lock_guard lock(mutex_);
    script_.insert(script_.end(), buttons.begin(), buttons.end());
}

bool AlertRecorder::answerPending(int button)
{
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return false;
        answer = std::move(pending_.front());
        pending_.pop_front();
    }
    deliver(std::move(answer), button);
    return true;
}

int AlertRecorder::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return int(pending_.size());
}
