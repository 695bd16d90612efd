#pragma once

#include <QString>

class QWidget;

// Where card photos come from: a camera where one exists, and photo files the user picks.
class PhotoSource {
public:
    virtual ~PhotoSource() = default;
    virtual bool hasCamera() const = 0;
    // The photo file the user picked, or empty when none.
    virtual QString pickPhotoFile(QWidget* parent) = 0;
};
