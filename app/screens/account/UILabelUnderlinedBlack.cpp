#include "UILabelUnderlinedBlack.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

UILabelUnderlinedBlack::UILabelUnderlinedBlack(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(false);
    // As wide as its text, so the line runs under the text alone.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, tint());
    setPalette(p);
}

void UILabelUnderlinedBlack::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setPen(QPen(tint(), 1));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        if (hasFocus()) {
            QPen focus(tint(), 1, Qt::DotLine);
            painter.setPen(focus);
            painter.drawRect(rect().adjusted(0, 0, -1, -3));
        }
    }
    QLabel::paintEvent(event);
}

void UILabelUnderlinedBlack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void UILabelUnderlinedBlack::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit clicked();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}
