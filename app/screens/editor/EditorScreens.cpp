#include "AddFieldViewController.h"
#include "CardDetailViewController.h"
#include "CardEditViewController.h"
#include "ScreenRegistry.h"

void registerEditorScreens(ScreenRegistry& registry)
{
    registry.add<CardEditViewController>(QStringLiteral("CardEditViewController"));
    registry.add<AddFieldViewController>(QStringLiteral("AddFieldViewController"));
    // the detail screen is the editor's way in for a stored card
    registry.add<CardDetailViewController>(QStringLiteral("CardDetailViewController"));
}
