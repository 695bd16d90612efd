#include "SyncToast.h"

SyncToast::SyncToast(QObject* parent) : QObject(parent) {}

void SyncToast::setText(const QString& text)
{
    text_ = text;
    show();
}

void SyncToast::show()
{
    if (shown_) return;
    shown_ = true;
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &SyncToast::updateStatus);
    timer_->start();
    emit appear(text_);
}

void SyncToast::updateStatus()
{
    if (delegate_ && delegate_->QVToastButtonShouldHide(*this)) hide();
}

void SyncToast::hide()
{
    if (!shown_) return;
    shown_ = false;
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    emit disappear();
}
