#include "ScreenRegistry.h"

void registerCardsScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}
