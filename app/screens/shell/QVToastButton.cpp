#include "QVToastButton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include "SyncToast.h"

QVToastButton::QVToastButton(SyncToast& toast, QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("syncToast"));
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel#syncToast { background: rgba(0, 0, 0, 170); color: white;"
                                 " border-radius: 10px; padding: 10px 18px; }"));
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0.0);
    setGraphicsEffect(opacity_);
    hide();
    window->installEventFilter(this);
    connect(&toast, &SyncToast::appear, this, [this](const QString& text) {
        setText(text);
        adjustSize();
        place();
        show();
        raise();
        fade(true);
    });
    connect(&toast, &SyncToast::disappear, this, [this] { fade(false); });
}

bool QVToastButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

void QVToastButton::place()
{
    auto* window = parentWidget();
    if (!window) return;
    move((window->width() - width()) / 2, window->height() - height() - 32);
}

void QVToastButton::fade(bool in)
{
    auto* animation = new QPropertyAnimation(opacity_, "opacity", this);
    animation->setDuration(250);
    animation->setStartValue(opacity_->opacity());
    animation->setEndValue(in ? 1.0 : 0.0);
    if (!in) connect(animation, &QPropertyAnimation::finished, this, &QWidget::hide);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
