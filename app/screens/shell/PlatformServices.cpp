#include "PlatformServices.h"

#include "PhotoSourceQt.h"

void addDesktopServices(Platform& platform)
{
    platform.photos = std::make_shared<PhotoSourceQt>();
}
