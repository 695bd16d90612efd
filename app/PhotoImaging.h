#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// Image work on card photos: the camera's scaling and turning, reading a picked photo file,
// the photo view's turn and the perspective correction of a card with its contrast stretch.
class PhotoImaging {
public:
    // Longest side of a photo handed on by the camera screen.
    static constexpr int kMaxSide = 1600;
    // Fill of the corrected card where the corners reach past the photo.
    static constexpr int kFillGrey = 128;

    // The turn in degrees for a device orientation (0 unknown, 1 portrait, 2 upside down,
    // 3 landscape left, 4 landscape right); 0 for any other value.
    static int angleForOrientation(int orientation);
    // The size of a photo after the camera's scaling: a side above kMaxSide brings the longer
    // side to kMaxSide, the other truncated in proportion; otherwise unchanged.
    static QSize scaledSize(QSize size);
    // The photo scaled to scaledSize (smooth); the photo itself when it already fits.
    static QImage scaledPhoto(const QImage& photo);
    // A captured still, scaled and then turned for the device orientation: 90 a quarter turn
    // clockwise as seen, 270 counter-clockwise, 180 a half turn.
    static QImage cameraImage(const QImage& captured, int orientation);
    // A picked photo file: read with its EXIF turn applied (upright pixels), then scaled as the
    // camera scales. A null image, and *error set, when the file cannot be read.
    static QImage readPickedPhoto(const QString& path, QString* error = nullptr);

    // The photo view's turn (each Rotate subtracts 90): 270 (or -90) is a quarter turn clockwise
    // as seen, 90 counter-clockwise. Any multiple of 90, negative too; a null image otherwise.
    static QImage rotated(const QImage& image, int angle);
    // The view's portrait test: the angle is a multiple of 180.
    static bool isPortraitAngle(int angle) { return angle % 180 == 0; }
    // Size of the straightened card (91:55) cut from a photo of the given size shown at angle.
    static QSize correctedSize(QSize originalSize, int angle);
    // A point of a view that shows an image of imageSize aspect-fit, in pixels of that image;
    // (0, 0) when either size is empty.
    static QPointF remapToImage(QPointF viewPoint, QSizeF imageSize, QSizeF viewSize);

    // The handles' points in photo pixels, in the order top-left, bottom-left, bottom-right,
    // top-right.
    using Corners = std::array<QPointF, 4>;
    // The card between the corners of the turned photo, mapped onto outputSize with linear
    // interpolation, kFillGrey where the corners reach past the photo, then contrast-stretched.
    // Empty when the corners give no usable mapping (two on one point, three in a line).
    static std::optional<QImage> straightened(const QImage& turned, QSize outputSize, const Corners& corners);
    // What the photo view shows: the photo turned by angle, and, when the correction is on and
    // edit mode off, the card straightened from it (the turned photo when that is refused).
    static QImage displayImage(const QImage& original, int angle, bool correction, bool editMode,
                               const Corners& corners);
    // Every channel stretched so that the grey levels span 0..255; unchanged when flat.
    static QImage stretchedContrast(const QImage& image);
};
