#include "MenuIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

// Draws on a 64 x 64 canvas at every pixel size the icon is asked for.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (int size : {32, 64, 96, 128, 192}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 64.0, size / 64.0);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor tileColor(MenuIcons::Feature f)
{
    switch (f) {
    case MenuIcons::Feature::AddCard:
        return QColor(112, 168, 60);
    case MenuIcons::Feature::Favorite:
        return QColor(226, 158, 30);
    case MenuIcons::Feature::AllCards:
        return QColor(45, 135, 160);
    case MenuIcons::Feature::TagList:
        return QColor(214, 104, 50);
    case MenuIcons::Feature::Calendar:
        return QColor(200, 62, 62);
    case MenuIcons::Feature::Search:
        return QColor(80, 98, 160);
    case MenuIcons::Feature::SeqOcr:
        return QColor(128, 84, 160);
    }
    return QColor(90, 90, 90);
}

void tile(QPainter& p, const QColor& color)
{
    QLinearGradient shade(0, 2, 0, 62);
    shade.setColorAt(0, color.lighter(118));
    shade.setColorAt(1, color.darker(112));
    QPainterPath path;
    path.addRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    p.fillPath(path, shade);
    p.setPen(QPen(color.darker(130), 1));
    p.drawPath(path);
}

QPen line(qreal width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A business card: a frame with a portrait block and three text lines.
void card(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(line(2.2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    const qreal u = r.height() / 10;
    p.drawRect(QRectF(r.left() + 2 * u, r.top() + 2.2 * u, 2.6 * u, 3.2 * u));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + 5.8 * u, r.top() + (2.4 + 2 * i) * u, r.width() - 7.8 * u - (i == 2 ? 3 * u : 0),
                          1.1 * u));
}

void addCard(QPainter& p)
{
    // A camera with a plus.
    p.setPen(line(3));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(12, 24);
    body.lineTo(22, 24);
    body.lineTo(26, 18);
    body.lineTo(38, 18);
    body.lineTo(42, 24);
    body.lineTo(52, 24);
    body.lineTo(52, 47);
    body.lineTo(12, 47);
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(QPointF(32, 35), 7.5, 7.5);
    p.setPen(line(3.2));
    p.drawLine(QPointF(47, 8), QPointF(47, 18));
    p.drawLine(QPointF(42, 13), QPointF(52, 13));
}

void favorite(QPainter& p)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = (i % 2 == 0) ? 21 : 9;
        const QPointF pt(32 + radius * std::cos(angle), 34 + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(line(2));
    p.setBrush(Qt::white);
    p.drawPath(star);
}

void allCards(QPainter& p, const QColor& base)
{
    card(p, QRectF(20, 12, 32, 20), base.darker(115));
    card(p, QRectF(16, 21, 32, 20), base.darker(107));
    card(p, QRectF(12, 30, 32, 20), base);
}

void tagList(QPainter& p)
{
    QPainterPath tag;
    tag.moveTo(14, 16);
    tag.lineTo(33, 16);
    tag.lineTo(52, 35);
    tag.lineTo(35, 52);
    tag.lineTo(14, 31);
    tag.closeSubpath();
    p.setPen(line(3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(23, 25), 3.6, 3.6);
}

void calendar(QPainter& p, const QColor& base)
{
    p.setPen(line(2.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(13, 16, 38, 34), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(13, 16, 38, 8));
    p.setPen(line(3));
    p.drawLine(QPointF(22, 11), QPointF(22, 19));
    p.drawLine(QPointF(42, 11), QPointF(42, 19));
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const bool marked = row == 1 && col == 2;
            p.setBrush(marked ? QColor(Qt::white) : base.lighter(165));
            p.drawRect(QRectF(17 + col * 8, 28 + row * 7, 5, 4.5));
        }
    }
}

void search(QPainter& p)
{
    p.setPen(line(4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(28, 28), 12, 12);
    p.setPen(line(6));
    p.drawLine(QPointF(37, 37), QPointF(49, 49));
}

void seqOcr(QPainter& p, const QColor& base)
{
    // Cards under a reading beam.
    card(p, QRectF(18, 12, 30, 19), base.darker(110));
    card(p, QRectF(14, 20, 30, 19), base);
    p.setPen(QPen(Qt::white, 2.4, Qt::DashLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 46), QPointF(54, 46));
    p.setPen(line(2.6));
    p.drawLine(QPointF(10, 42), QPointF(10, 50));
    p.drawLine(QPointF(54, 42), QPointF(54, 50));
}

}  // namespace

QIcon MenuIcons::feature(Feature f)
{
    const QColor color = tileColor(f);
    return drawn([f, color](QPainter& p) {
        tile(p, color);
        switch (f) {
        case Feature::AddCard:
            addCard(p);
            break;
        case Feature::Favorite:
            favorite(p);
            break;
        case Feature::AllCards:
            allCards(p, color);
            break;
        case Feature::TagList:
            tagList(p);
            break;
        case Feature::Calendar:
            calendar(p, color);
            break;
        case Feature::Search:
            search(p);
            break;
        case Feature::SeqOcr:
            seqOcr(p, color);
            break;
        }
    });
}

QIcon MenuIcons::gear(const QColor& color)
{
    return drawn([color](QPainter& p) {
        QPainterPath teeth;
        const int count = 8;
        for (int i = 0; i < count * 2; ++i) {
            const double a0 = (i - 0.5) * M_PI / count;
            const double a1 = (i + 0.5) * M_PI / count;
            const double r = (i % 2 == 0) ? 28 : 21;
            const QPointF p0(32 + r * std::cos(a0), 32 + r * std::sin(a0));
            const QPointF p1(32 + r * std::cos(a1), 32 + r * std::sin(a1));
            if (i == 0)
                teeth.moveTo(p0);
            else
                teeth.lineTo(p0);
            teeth.lineTo(p1);
        }
        teeth.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(32, 32), 9, 9);
        p.fillPath(teeth.subtracted(hole), color);
    });
}
