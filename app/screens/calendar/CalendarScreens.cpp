#include "ScreenRegistry.h"

#include "CalendarViewController.h"
#include "CalendarsViewController.h"

void registerCalendarScreens(ScreenRegistry& registry)
{
    registry.add<CalendarViewController>(QStringLiteral("CalendarViewController"));
    registry.add<CalendarsViewController>(QStringLiteral("CalendarsViewController"));
}
