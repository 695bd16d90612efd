#include "PlatformServices.h"

void addDesktopServices(Platform& platform)
{
    (void)platform;
}
