#include "Tour.h"

void tourCalendar(Tour& tour)
{
    (void)tour;
}
