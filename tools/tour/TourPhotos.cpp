#include "Tour.h"

void tourPhotos(Tour& tour)
{
    (void)tour;
}
