#include "QVImageView.h"

#include <QMouseEvent>
#include <QPainter>

QVImageView::QVImageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoImage"));
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    static const char* const kNames[] = {"lt", "lb", "rb", "rt"};
    for (int i = 0; i < 4; ++i) {
        m_handles[i] = new QVDragView(this, this);
        m_handles[i]->setObjectName(QLatin1String(kNames[i]));
        m_handles[i]->hide();
    }
    placeHandles();
}

void QVImageView::setImage(const QImage& image)
{
    if (image.cacheKey() == m_original.cacheKey() && !image.isNull()) return;
    m_original = image;
    showCalculatedImage();
}

void QVImageView::rotate()
{
    m_angle -= 90;
    if (m_homography)
        setHomographyEnabled(false);
    else
        showCalculatedImage();
}

void QVImageView::setHomographyEnabled(bool on)
{
    if (on == m_homography) return;
    m_homography = on;
    for (QVDragView* h : m_handles)
        h->setAlpha(on ? 1.0 : 0.5);
    showCalculatedImage();
}

void QVImageView::setEditModeEnabled(bool on)
{
    if (on == m_editMode) return;
    m_editMode = on;
    for (QVDragView* h : m_handles)
        h->setVisible(on);
    showCalculatedImage();
}

void QVImageView::QVDragViewDidMove(QVDragView*)
{
    for (int i = 0; i < 4; ++i)
        m_centers[size_t(i)] = m_handles[i]->remappedCenter();
    setHomographyEnabled(true);
    update();
}

QRectF QVImageView::imageRect() const
{
    if (m_displayed.isNull()) return QRectF();
    QSizeF fitted = QSizeF(m_displayed.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void QVImageView::showCalculatedImage()
{
    m_displayed = m_original.isNull()
                      ? QImage()
                      : PhotoImaging::displayImage(m_original, m_angle, m_homography, m_editMode, m_centers);
    update();
}

void QVImageView::placeHandles()
{
    const qreal w = width();
    const qreal h = height();
    lt()->setCenter(QPointF(50, 50));
    lb()->setCenter(QPointF(50, h - 50));
    rb()->setCenter(QPointF(w - 50, h - 50));
    rt()->setCenter(QPointF(w - 50, 50));
}

void QVImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_homography) placeHandles();
}

void QVImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
    if (m_displayed.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_displayed);
    if (m_editMode) {
        // the card's outline between the handles
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 200, 0, 200), 1.5, Qt::DashLine));
        p.drawPolygon(QPolygonF({lt()->center(), lb()->center(), rb()->center(), rt()->center()}));
    }
}

void QVImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_tapEnabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
