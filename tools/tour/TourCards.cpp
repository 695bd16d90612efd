#include "Tour.h"

void tourCards(Tour& tour)
{
    (void)tour;
}
