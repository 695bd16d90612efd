#pragma once

#include <QList>

#include "PhotoSource.h"

// Photos set by a test: a camera or none, stills and picked paths answered in order.
class PhotoSourceFake : public PhotoSource {
public:
    bool camera = false;
    bool flash = false;
    bool flashRefused = false;
    bool flashOn = false;
    int previews = 0;
    int stops = 0;
    QList<QImage> stills;        // answered by captureStill; a null image when empty
    QList<QString> pickedPaths;  // answered by pickPhoto; empty (cancelled) when none is left
    int picks = 0;

    bool hasCamera() const override { return camera; }
    bool hasFlash() const override { return camera && flash; }
    bool setFlash(bool on) override
    {
        if (!hasFlash() || flashRefused) return false;
        flashOn = on;
        return true;
    }
    void startPreview(QWidget*) override { ++previews; }
    void stopPreview() override { ++stops; }
    void captureStill(std::function<void(const QImage&)> done) override
    {
        done(stills.isEmpty() ? QImage() : stills.takeFirst());
    }
    void pickPhoto(QWidget*, std::function<void(const QString&)> done) override
    {
        ++picks;
        done(pickedPaths.isEmpty() ? QString() : pickedPaths.takeFirst());
    }
};
