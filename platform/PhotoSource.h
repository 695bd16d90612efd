#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

// Still photos: the camera where one exists, and photo files the user picks.
class PhotoSource {
public:
    virtual ~PhotoSource() = default;

    // A camera for still capture exists.
    virtual bool hasCamera() const = 0;
    // The camera has a flash.
    virtual bool hasFlash() const = 0;
    // Flash for the next still; false, and no change, when the camera refuses.
    virtual bool setFlash(bool on) = 0;
    // Shows the live preview filling host (aspect fill), starting the camera unless it runs.
    virtual void startPreview(QWidget* host) = 0;
    // Stops the camera and drops the preview (the camera screen's end).
    virtual void stopPreview() = 0;
    // Takes a JPEG still; done runs on the GUI thread with the decoded photo, or with a null
    // image when the capture failed.
    virtual void captureStill(std::function<void(const QImage&)> done) = 0;

    // Asks the user for a photo file, window-modal over parent and without blocking; done runs
    // on the GUI thread with the path, or with an empty string when the user cancelled.
    virtual void pickPhoto(QWidget* parent, std::function<void(const QString&)> done) = 0;
};
