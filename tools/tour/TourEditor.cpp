#include "Tour.h"

void tourEditor(Tour& tour)
{
    (void)tour;
}
