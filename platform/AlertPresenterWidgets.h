#pragma once

#include <QPointer>
#include <QWidget>

#include "AlertPresenter.h"

// Window-modal message boxes over the program's window, opened without a nested event loop.
class AlertPresenterWidgets : public AlertPresenter {
public:
    void setWindow(QWidget* window) { window_ = window; }
    void showAlert(const QString& title, const QString& message, const QString& button) override;
    void ask(const QString& title, const QString& message, const QStringList& buttons, Answer answer) override;
    void actionSheet(const QString& title, const QStringList& buttons, Answer answer) override;

private:
    void open(const QString& title, const QString& message, const QStringList& buttons, int cancelIndex, Answer answer);
    QPointer<QWidget> window_;
};
