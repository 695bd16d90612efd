#include "CameraViewController.h"
#include "EnlargePhotoViewController.h"
#include "PhotoConfirmViewController.h"
#include "ScreenRegistry.h"

void registerPhotosScreens(ScreenRegistry& registry)
{
    registry.add<CameraViewController>(QStringLiteral("CameraViewController"));
    registry.add<PhotoConfirmViewController>(QStringLiteral("PhotoConfirmViewController"));
    registry.add<EnlargePhotoViewController>(QStringLiteral("EnlargePhotoViewController"));
}
