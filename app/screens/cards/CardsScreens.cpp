#include "AllCardViewController.h"
#include "EditTagNameViewController.h"
#include "ScreenRegistry.h"
#include "SortConfigViewController.h"
#include "TagEditViewController.h"
#include "TagListViewController.h"

void registerCardsScreens(ScreenRegistry& registry)
{
    registry.add<AllCardViewController>(QStringLiteral("AllCardViewController"));
    registry.add<SortConfigViewController>(QStringLiteral("SortConfigViewController"));
    registry.add<TagListViewController>(QStringLiteral("TagListViewController"));
    registry.add<TagEditViewController>(QStringLiteral("TagEditViewController"));
    registry.add<EditTagNameViewController>(QStringLiteral("EditTagNameViewController"));
}
