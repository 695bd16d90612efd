#include "ScreenRegistry.h"

void registerPhotosScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}
