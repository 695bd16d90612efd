#include "AlertPresenterWidgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

void AlertPresenterWidgets::showAlert(const QString& title, const QString& message, const QString& button)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [this, title, message, button] { showAlert(title, message, button); }, Qt::QueuedConnection);
        return;
    }
    open(title, message, {button}, 0, nullptr);
}

void AlertPresenterWidgets::ask(const QString& title, const QString& message, const QStringList& buttons, Answer answer)
{
    // The first button of a question is its "no": Escape answers it.
    open(title, message, buttons, 0, std::move(answer));
}

void AlertPresenterWidgets::actionSheet(const QString& title, const QStringList& buttons, Answer answer)
{
    open(title, QString(), buttons, int(buttons.size()) - 1, std::move(answer));
}

void AlertPresenterWidgets::open(const QString& title, const QString& message, const QStringList& buttons,
                                 int cancelIndex, Answer answer)
{
    auto* box = new QMessageBox(window_);
    box->setObjectName(QStringLiteral("alert"));
    box->setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    box->setText(title.isEmpty() ? message : QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
    if (!title.isEmpty()) box->setInformativeText(message.toHtmlEscaped());
    box->setTextFormat(Qt::RichText);
    box->setStyleSheet(QStringLiteral("QLabel { min-width: 280px; }"));
    box->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i) {
        const auto role = i == cancelIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        added.append(box->addButton(buttons[i], role));
    }
    if (!added.isEmpty()) {
        box->setDefaultButton(qobject_cast<QPushButton*>(added.last()));
        if (cancelIndex >= 0 && cancelIndex < added.size()) box->setEscapeButton(added[cancelIndex]);
    }
    QObject::connect(box, &QMessageBox::buttonClicked, box, [added, answer](QAbstractButton* clicked) {
        if (answer) answer(int(added.indexOf(clicked)));
    });
    box->open();
}
