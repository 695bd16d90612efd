#pragma once

#include <QImage>

// Size of the bitmap header in front of the pixel rows.
constexpr int kPixelBlockHeader = 56;

// A malloc'd block of 56 + 4 * w * h bytes: the bitmap header, then 24-bit rows
// (blue, green, red), bottom row first, each padded to a multiple of 4 bytes.
// The recognition drivers take it over and free it. nullptr for a null image.
unsigned char *buildPixelBlock(const QImage &photo);

// The photo scaled so that its longer side is at most maxSide, as the camera screen hands it
// to recognition; unchanged when it already fits.
QImage scaledForRecognition(const QImage &photo, int maxSide = 1600);
