#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class ScreenContext;
class ViewController;

// Screens by class name. Each area registers its own; asking for a screen that is not
// registered gives none, so callers simply do nothing.
class ScreenRegistry {
public:
    using Factory = std::function<ViewController*(ScreenContext&, const QVariantMap&)>;

    void add(const QString& className, Factory factory);
    bool has(const QString& className) const;
    ViewController* make(const QString& className, ScreenContext& context, const QVariantMap& args = {}) const;
    QStringList names() const;

    // Registers a screen whose constructor takes (ScreenContext&, const QVariantMap&).
    template <class Screen>
    void add(const QString& className)
    {
        add(className, [](ScreenContext& c, const QVariantMap& a) -> ViewController* { return new Screen(c, a); });
    }

private:
    QMap<QString, Factory> factories_;
};

// Every area's screens.
void registerAllScreens(ScreenRegistry& registry);
