#include "Tour.h"

void tourAccount(Tour& tour)
{
    (void)tour;
}
