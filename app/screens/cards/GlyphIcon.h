#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Small icons drawn from a symbol of the interface font, so the screens need no image files.
class GlyphIcon {
public:
    static QIcon make(const QString& glyph, const QColor& color, int side = 32);
};
