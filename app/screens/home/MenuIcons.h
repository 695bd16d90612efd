#pragma once

#include <QColor>
#include <QIcon>

// The home screen's pictures, drawn rather than shipped: one rounded tile with a white
// symbol per feature, and the settings gear.
class MenuIcons {
public:
    enum class Feature { AddCard, Favorite, AllCards, TagList, Calendar, Search, SeqOcr };

    static QIcon feature(Feature feature);
    static QIcon gear(const QColor& color);
};
