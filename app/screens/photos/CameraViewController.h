#pragma once

#include <QImage>
#include <QVariantMap>

#include <memory>

#include "ViewController.h"

namespace Ui {
class CameraViewController;
}
class PhotoSource;

// Takes the photo of a card: the live preview with the card guide, the shutter, the flash
// where the camera has one, and picking a photo file. Pushed from home, the photo goes to the
// photo check; shown modally (by the editor), it is handed back, or nothing.
class CameraViewController : public ViewController {
    Q_OBJECT
public:
    CameraViewController(ScreenContext& context, const QVariantMap& args = {});
    ~CameraViewController() override;

    void viewWillAppear() override;
    void viewDidAppear() override;

    void takePhotoAction();
    void changeFlash();
    void choseCameraRole();
    void tapGoHome();
    // The photo as the camera screen hands it on (scaled, turned for the device orientation).
    QImage resultImage(const QImage& captured) const;
    // Hands the final photo on.
    void determine(const QImage& photo);

    bool bFlash() const { return bFlash_; }
    bool hasCamera() const { return hasCamera_; }

private:
    PhotoSource* source() const;
    void pickedFile(const QString& path);

    std::unique_ptr<Ui::CameraViewController> ui_;
    QWidget* guide_ = nullptr;
    bool bFlash_ = false;
    bool hasCamera_ = false;
    bool sessionStarted_ = false;
    // Last device orientation seen (1 to 4), 0 until one is reported; desktops report none.
    int orientation_ = 0;
};
