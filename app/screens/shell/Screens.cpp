#include "ScreenRegistry.h"

void registerAccountScreens(ScreenRegistry& registry);
void registerHomeScreens(ScreenRegistry& registry);
void registerCardsScreens(ScreenRegistry& registry);
void registerPhotosScreens(ScreenRegistry& registry);
void registerEditorScreens(ScreenRegistry& registry);
void registerCalendarScreens(ScreenRegistry& registry);
void registerBulkScreens(ScreenRegistry& registry);

void registerAllScreens(ScreenRegistry& registry)
{
    registerAccountScreens(registry);
    registerHomeScreens(registry);
    registerCardsScreens(registry);
    registerPhotosScreens(registry);
    registerEditorScreens(registry);
    registerCalendarScreens(registry);
    registerBulkScreens(registry);
}
