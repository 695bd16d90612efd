#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class EvNote;
class QPainter;

// One tile of the tile layout, 165 x 135: the card's first photo fitted on grey in a
// 145 x 90 area, a camera picture for a card without photo, and the whole name below.
class CardThumbnail {
public:
    static constexpr int kWidth = 165;
    static constexpr int kHeight = 135;
    static QRect imageRect(const QPoint& origin) { return QRect(origin + QPoint(10, 15), QSize(145, 90)); }
    static QRect labelRect(const QPoint& origin) { return QRect(origin + QPoint(10, 111), QSize(145, 15)); }
    static QRect tileRect(const QPoint& origin) { return QRect(origin, QSize(kWidth, kHeight)); }
    static QColor grey();

    // The picture shown for a card without photo.
    static const QImage& cameraImage();
    static void paint(QPainter* painter, const QPoint& origin, const EvNote& note, const QImage& photo, bool focused);
};
