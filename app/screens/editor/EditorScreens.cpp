#include "ScreenRegistry.h"

void registerEditorScreens(ScreenRegistry& registry)
{
    Q_UNUSED(registry);
}
