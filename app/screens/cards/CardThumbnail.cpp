#include "CardThumbnail.h"

#include <QPainter>
#include <QPainterPath>

#include "EvNote.h"

QColor CardThumbnail::grey()
{
    return QColor::fromRgbF(0.24609375, 0.24609375, 0.24609375);
}

const QImage& CardThumbnail::cameraImage()
{
    static const QImage image = [] {
        QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(4, 12, 56, 34), 6, 6);
        p.drawRoundedRect(QRectF(20, 5, 24, 10), 3, 3);
        p.setBrush(grey());
        p.drawEllipse(QPointF(32, 29), 11, 11);
        p.setBrush(QColor(170, 170, 170));
        p.drawEllipse(QPointF(32, 29), 7, 7);
        return img;
    }();
    return image;
}

void CardThumbnail::paint(QPainter* p, const QPoint& origin, const EvNote& note, const QImage& photo, bool focused)
{
    const QRect area = imageRect(origin);
    p->fillRect(area, grey());
    const QImage& shown = note.getImageCount() > 0 ? photo : cameraImage();
    if (!shown.isNull()) {
        const QSize fitted = shown.size().scaled(area.size(), Qt::KeepAspectRatio);
        const QSize size = &shown == &cameraImage() ? shown.size() : fitted;
        p->drawImage(QRect(area.left() + (area.width() - size.width()) / 2,
                           area.top() + (area.height() - size.height()) / 2, size.width(), size.height()),
                     shown);
    }
    const QRect label = labelRect(origin);
    p->fillRect(label, grey());
    QFont font = p->font();
    font.setPixelSize(12);
    p->setFont(font);
    const QString name = QFontMetrics(font).elidedText(note.name(), Qt::ElideRight, label.width() - 4);
    p->setPen(QColor(200, 200, 200));
    p->drawText(label.translated(0, -1), Qt::AlignCenter, name);
    p->setPen(Qt::white);
    p->drawText(label, Qt::AlignCenter, name);
    if (focused) {
        p->setPen(QPen(QColor(150, 198, 98), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(area.united(label).adjusted(-2, -2, 2, 2));
    }
}
