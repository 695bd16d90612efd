#include "ScreenRegistry.h"

void ScreenRegistry::add(const QString& className, Factory factory)
{
    factories_.insert(className, std::move(factory));
}

bool ScreenRegistry::has(const QString& className) const
{
    return factories_.contains(className);
}

ViewController* ScreenRegistry::make(const QString& className, ScreenContext& context, const QVariantMap& args) const
{
    const auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : (*it)(context, args);
}

QStringList ScreenRegistry::names() const
{
    return factories_.keys();
}
