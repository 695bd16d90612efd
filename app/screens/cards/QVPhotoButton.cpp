#include "QVPhotoButton.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVariantAnimation>

QVPhotoButton::QVPhotoButton(const QImage& image, int tag, QWidget* parent)
    : QAbstractButton(parent), image_(image), tag_(tag)
{
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::pressed, this, [this] { setHighlighted(true); });
    connect(this, &QAbstractButton::released, this, [this] { setHighlighted(false); });
}

void QVPhotoButton::setHighlighted(bool on)
{
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(200);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            alpha_ = v.toReal();
            update();
        });
    }
    fade_->stop();
    fade_->setStartValue(alpha_);
    fade_->setEndValue(on ? 0.5 : 0.0);
    fade_->start();
}

void QVPhotoButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                           fitted.height());
        p.drawImage(target, image_);
    }
    if (alpha_ > 0.0) p.fillRect(rect(), QColor(40, 40, 40, int(alpha_ * 255)));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}
