#include "cli/image_size.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/input_file.h"

namespace vantrel::cli {

namespace {

// Bytes of a file read at given offsets; a read past the end answers false.
class Bytes {
public:
    explicit Bytes(FILE* f) : f_(f) {}
    bool read(long offset, void* out, std::size_t n)
    {
        return std::fseek(f_, offset, SEEK_SET) == 0 && std::fread(out, 1, n, f_) == n;
    }
    // Up to n bytes from the start; answers how many were read.
    std::size_t head(void* out, std::size_t n)
    {
        return std::fseek(f_, 0, SEEK_SET) == 0 ? std::fread(out, 1, n, f_) : 0;
    }

private:
    FILE* f_;
};

std::uint32_t be16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 8 | p[1];
}
std::uint32_t be32(const std::uint8_t* p)
{
    return be16(p) << 16 | be16(p + 2);
}
std::uint32_t le16(const std::uint8_t* p)
{
    return std::uint32_t(p[1]) << 8 | p[0];
}
std::uint32_t le24(const std::uint8_t* p)
{
    return std::uint32_t(p[2]) << 16 | le16(p);
}
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[3]) << 24 | le24(p);
}

constexpr std::uint32_t kLargest = 1u << 30;

ImageHeader sized(std::uint64_t w, std::uint64_t h, int* width, int* height)
{
    if (w == 0 || h == 0) return ImageHeader::Damaged;
    *width = int(w > kLargest ? kLargest : w);
    *height = int(h > kLargest ? kLargest : h);
    return ImageHeader::Sized;
}

ImageHeader png(Bytes& b, int* w, int* h)
{
    std::uint8_t ihdr[16];
    if (!b.read(8, ihdr, sizeof ihdr) || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return ImageHeader::Damaged;
    return sized(be32(ihdr + 8), be32(ihdr + 12), w, h);
}

// Walks the marker segments up to the first frame header.
ImageHeader jpeg(Bytes& b, int* w, int* h)
{
    long at = 2;
    for (int segments = 0; segments < 100000; ++segments) {
        std::uint8_t m[2];
        if (!b.read(at, m, 2)) return ImageHeader::Damaged;
        if (m[0] != 0xFF) return ImageHeader::Damaged;
        if (m[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD7)) continue;   // no length
        if (m[1] == 0xD9 || m[1] == 0xDA) return ImageHeader::Damaged;  // end or scan before a frame
        std::uint8_t seg[7];
        if (!b.read(at, seg, 2)) return ImageHeader::Damaged;
        const std::uint32_t length = be16(seg);
        if (length < 2) return ImageHeader::Damaged;
        const bool frame = m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC;
        if (frame) {
            if (length < 7 || !b.read(at, seg, 7)) return ImageHeader::Damaged;
            return sized(be16(seg + 5), be16(seg + 3), w, h);
        }
        at += long(length);
    }
    return ImageHeader::Damaged;
}

ImageHeader bmp(Bytes& b, int* w, int* h)
{
    std::uint8_t d[12];
    if (!b.read(14, d, sizeof d)) return ImageHeader::Damaged;
    const std::uint32_t headerSize = le32(d);
    if (headerSize == 12) return sized(le16(d + 4), le16(d + 6), w, h);
    if (headerSize < 40) return ImageHeader::Damaged;
    const std::int32_t width = std::int32_t(le32(d + 4)), height = std::int32_t(le32(d + 8));
    if (width <= 0 || height == INT32_MIN) return ImageHeader::Damaged;
    return sized(std::uint64_t(width), std::uint64_t(std::llabs(height)), w, h);
}

// The first image directory's ImageWidth (256) and ImageLength (257).
ImageHeader tiff(Bytes& b, bool little, int* w, int* h)
{
    auto u16 = [&](const std::uint8_t* p) { return little ? le16(p) : be16(p); };
    auto u32 = [&](const std::uint8_t* p) { return little ? le32(p) : be32(p); };
    std::uint8_t head[4];
    if (!b.read(4, head, 4)) return ImageHeader::Damaged;
    const std::uint32_t ifd = u32(head);
    std::uint8_t n[2];
    if (ifd > 0x7FFFFFF0u || !b.read(long(ifd), n, 2)) return ImageHeader::Damaged;
    std::uint64_t width = 0, height = 0;
    const std::uint32_t count = u16(n);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t e[12];
        if (!b.read(long(ifd) + 2 + 12 * long(i), e, sizeof e)) return ImageHeader::Damaged;
        const std::uint32_t tag = u16(e), type = u16(e + 2);
        const std::uint64_t v = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : 0;
        if (tag == 256) width = v;
        if (tag == 257) height = v;
    }
    return sized(width, height, w, h);
}

ImageHeader webp(Bytes& b, int* w, int* h)
{
    std::uint8_t c[30];
    if (!b.read(12, c, sizeof c)) return ImageHeader::Damaged;
    const std::uint8_t* d = c + 8;
    if (std::memcmp(c, "VP8 ", 4) == 0) {
        if (d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A) return ImageHeader::Damaged;
        return sized(le16(d + 6) & 0x3FFF, le16(d + 8) & 0x3FFF, w, h);
    }
    if (std::memcmp(c, "VP8L", 4) == 0) {
        if (d[0] != 0x2F) return ImageHeader::Damaged;
        const std::uint32_t bits = le32(d + 1);
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, w, h);
    }
    if (std::memcmp(c, "VP8X", 4) == 0) return sized(le24(d + 4) + 1, le24(d + 7) + 1, w, h);
    return ImageHeader::Damaged;
}

// P1..P6: width and height are the first two numbers after the magic; '#' starts a comment.
ImageHeader pnm(Bytes& b, int* w, int* h)
{
    char text[1024];
    const std::size_t n = b.head(text, sizeof text);
    std::uint64_t value[2] = {0, 0};
    std::size_t i = 2;
    for (std::uint64_t& v : value) {
        for (;;) {
            while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            if (i < n && text[i] == '#') {
                while (i < n && text[i] != '\n')
                    ++i;
                continue;
            }
            break;
        }
        if (i >= n || !std::isdigit(static_cast<unsigned char>(text[i]))) return ImageHeader::Damaged;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
            v = v * 10 + std::uint64_t(text[i++] - '0');
            if (v > kLargest) v = kLargest;
        }
    }
    return sized(value[0], value[1], w, h);
}

}  // namespace

ImageHeader readImageSize(const std::string& path, int* width, int* height)
{
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return ImageHeader::Damaged;
    Bytes b(f);
    std::uint8_t magic[12] = {};
    ImageHeader result = ImageHeader::Unknown;
    if (b.head(magic, sizeof magic) >= 2) {
        if (std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
            result = png(b, width, height);
        else if (magic[0] == 0xFF && magic[1] == 0xD8)
            result = jpeg(b, width, height);
        else if (magic[0] == 'B' && magic[1] == 'M')
            result = bmp(b, width, height);
        else if (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0)
            result = tiff(b, magic[0] == 'I', width, height);
        else if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WEBP", 4) == 0)
            result = webp(b, width, height);
        else if (magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6')
            result = pnm(b, width, height);
    }
    std::fclose(f);
    return result;
}

bool checkImageSize(const char* tool, const std::string& path, int minSide, int maxSide)
{
    int w = 0, h = 0;
    const ImageHeader header = readImageSize(path, &w, &h);
    const std::string name = shownName(path);
    if (header == ImageHeader::Unknown) {
        std::fprintf(stderr, "%s: cannot read an image from %s: not a PNG, JPEG, BMP, TIFF, WebP or PNM file\n", tool,
                     name.c_str());
        return false;
    }
    if (header == ImageHeader::Damaged) {
        std::fprintf(stderr, "%s: cannot read an image from %s: its header is damaged\n", tool, name.c_str());
        return false;
    }
    return checkSides(tool, path, w, h, minSide, maxSide);
}

bool checkSides(const char* tool, const std::string& path, int width, int height, int minSide, int maxSide)
{
    if (width <= maxSide && height <= maxSide && width >= minSide && height >= minSide) return true;
    std::fprintf(stderr, "%s: %s is %d x %d; each side must be %d to %d pixels\n", tool, shownName(path).c_str(), width,
                 height, minSide, maxSide);
    return false;
}

}  // namespace vantrel::cli
