#include "QVDragView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "PhotoImaging.h"
#include "QVImageView.h"

QVDragView::QVDragView(QVDragViewDelegate* delegate, QWidget* parent) : QWidget(parent), _delegate(delegate)
{
    resize(kSize, kSize);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeAllCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

QPointF QVDragView::center() const
{
    return QRectF(geometry()).center();
}

void QVDragView::setCenter(QPointF c)
{
    move(qRound(c.x() - width() / 2.0), qRound(c.y() - height() / 2.0));
}

void QVDragView::setAlpha(qreal alpha)
{
    m_alpha = alpha;
    update();
}

QPointF QVDragView::remappedCenter() const
{
    const auto* view = qobject_cast<const QVImageView*>(parentWidget());
    if (!view) return QPointF(0, 0);
    return PhotoImaging::remapToImage(center(), QSizeF(view->displayedImage().size()), QSizeF(view->size()));
}

void QVDragView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // a ring with a cross at the exact centre
    p.setOpacity(m_alpha);
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(QColor(0, 0, 0, 160), 5));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(ring);
    p.setPen(QPen(hasFocus() ? QColor(255, 200, 0) : QColor(255, 255, 255), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const QPointF c = QRectF(rect()).center();
    p.setPen(QPen(QColor(255, 60, 40), 1.5));
    p.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
    p.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
}

void QVDragView::mousePressEvent(QMouseEvent* event)
{
    startLocation = event->position();
    raise();
    setFocus(Qt::MouseFocusReason);
}

void QVDragView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    moveBy(event->position() - startLocation);
}

void QVDragView::keyPressEvent(QKeyEvent* event)
{
    const qreal step = event->modifiers() & Qt::ShiftModifier ? 1 : 8;
    switch (event->key()) {
    case Qt::Key_Left:
        moveBy(QPointF(-step, 0));
        break;
    case Qt::Key_Right:
        moveBy(QPointF(step, 0));
        break;
    case Qt::Key_Up:
        moveBy(QPointF(0, -step));
        break;
    case Qt::Key_Down:
        moveBy(QPointF(0, step));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
}

void QVDragView::moveBy(QPointF delta)
{
    move(pos() + delta.toPoint());
    if (_delegate) _delegate->QVDragViewDidMove(this);
}
