#include "ScreenRegistry.h"
#include "SeqOcrViewController.h"

void registerBulkScreens(ScreenRegistry& registry)
{
    registry.add<SeqOcrViewController>(QStringLiteral("SeqOcrViewController"));
}
