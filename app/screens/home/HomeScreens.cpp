#include "ConfigViewController.h"
#include "MenuViewController.h"
#include "ScreenRegistry.h"

void registerHomeScreens(ScreenRegistry& registry)
{
    registry.add<MenuViewController>(QStringLiteral("MenuViewController"));
    registry.add<ConfigViewController>(QStringLiteral("ConfigViewController"));
}
