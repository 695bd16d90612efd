#include "Tour.h"

void tourHome(Tour& tour)
{
    (void)tour;
}
