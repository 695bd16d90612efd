#include "ScreenRegistry.h"

void registerBulkScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}
