#include "ScreenRegistry.h"

void registerAccountScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}
