#include "QVBadgeView.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kOutline = 2;
constexpr int kHeight = 26;
}  // namespace

QVBadgeView::QVBadgeView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(14);
    setFont(f);
}

void QVBadgeView::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize QVBadgeView::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text_);
    return QSize(std::max(kHeight, textWidth + kHeight - 6), kHeight);
}

void QVBadgeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(kOutline / 2.0, kOutline / 2.0, -kOutline / 2.0, -kOutline / 2.0);
    const qreal radius = pill.height() / 2;
    QPainterPath path;
    path.addRoundedRect(pill, radius, radius);
    p.fillPath(path, QColor(214, 35, 30));
    p.setPen(QPen(Qt::white, kOutline));
    p.drawPath(path);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

void QVBadgeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
    QWidget::mouseReleaseEvent(event);
}
