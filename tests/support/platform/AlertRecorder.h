#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "AlertPresenter.h"

// Keeps every alert asked for and answers questions from a script, for tests. A question with
// no scripted answer waits until the test answers it.
class AlertRecorder : public AlertPresenter {
public:
    enum class Kind { Alert, Question, ActionSheet };
    struct Alert {
        QString title;
        QString message;
        QString button;  // the first button
        QStringList buttons;
        Kind kind = Kind::Alert;
    };
    void showAlert(const QString& title, const QString& message, const QString& button) override;
    void ask(const QString& title, const QString& message, const QStringList& buttons, Answer answer) override;
    void actionSheet(const QString& title, const QStringList& buttons, Answer answer) override;

    std::vector<Alert> alerts() const;
    // The messages (or, for action sheets, the titles) in order.
    QStringList messages() const;
    void clear();

    // The next questions are answered with these button indexes, in order.
    void scriptAnswers(const std::vector<int>& buttons);
    // Answers the oldest waiting question; false when none waits.
    bool answerPending(int button);
    int pendingCount() const;

private:
    void record(Alert alert, Answer answer);

    mutable std::mutex mutex_;
    std::vector<Alert> alerts_;
    std::deque<int> script_;
    std::deque<Answer> pending_;
};
