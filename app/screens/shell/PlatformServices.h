#pragma once

#include "Platform.h"

// The desktop's own services that the program wires besides the basic ones (mail, contacts,
// calendars, photos, the social client), where they exist.
void addDesktopServices(Platform& platform);
