#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Alerts, questions and action sheets. Nothing here blocks: the caller goes on at once and a
// question's answer arrives later, on the main thread.
class AlertPresenter {
public:
    // The index of the button chosen, or -1 when the question was dismissed (Escape).
    using Answer = std::function<void(int button)>;

    virtual ~AlertPresenter() = default;
    // A one-button alert. Any thread: the program's implementation queues it onto the main thread.
    virtual void showAlert(const QString& title, const QString& message, const QString& button) = 0;
    // A question with its buttons, in order. Main thread.
    virtual void ask(const QString& title, const QString& message, const QStringList& buttons, Answer answer) = 0;
    // A list of actions, the cancel button last. Main thread.
    virtual void actionSheet(const QString& title, const QStringList& buttons, Answer answer) = 0;
};
