#include "Tour.h"

void tourBulk(Tour& tour)
{
    (void)tour;
}
