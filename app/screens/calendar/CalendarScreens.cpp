#include "ScreenRegistry.h"

void registerCalendarScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}
