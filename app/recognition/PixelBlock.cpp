#include "PixelBlock.h"

#include <QImage>
#include <cstdlib>
#include <cstring>

namespace {

void put16(unsigned char *p, unsigned v)
{
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

void put32(unsigned char *p, unsigned v)
{
    put16(p, v & 0xffff);
    put16(p + 2, (v >> 16) & 0xffff);
}

}  // namespace

unsigned char *buildPixelBlock(const QImage &photo)
{
    if (photo.isNull()) return nullptr;
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    const unsigned w = static_cast<unsigned>(rgb.width());
    const unsigned h = static_cast<unsigned>(rgb.height());
    const size_t size = kPixelBlockHeader + 4 * static_cast<size_t>(w) * h;
    unsigned char *block = static_cast<unsigned char *>(std::calloc(size, 1));
    if (block == nullptr) return nullptr;

    block[0] = 'B';
    block[1] = 'M';
    put32(block + 4, 3 * w * h + 54);
    put32(block + 12, 54);
    put32(block + 16, 40);
    put32(block + 20, w);
    put32(block + 24, h);
    put16(block + 28, 1);
    put16(block + 30, 24);
    put32(block + 36, 3 * w * h);

    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    unsigned char *rows = block + kPixelBlockHeader;
    for (unsigned y = 0; y < h; ++y) {
        const unsigned char *src = rgb.constScanLine(static_cast<int>(h - 1 - y));
        unsigned char *dst = rows + stride * y;
        for (unsigned x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return block;
}

QImage scaledForRecognition(const QImage &photo, int maxSide)
{
    if (photo.width() <= maxSide && photo.height() <= maxSide) return photo;
    return photo.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
