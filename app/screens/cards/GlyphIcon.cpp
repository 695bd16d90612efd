#include "GlyphIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

QIcon GlyphIcon::make(const QString& glyph, const QColor& color, int side)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(side * scale, side * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font;
        font.setPixelSize(int(side * scale * 0.8));
        p.setFont(font);
        p.setPen(color);
        p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
        p.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}
