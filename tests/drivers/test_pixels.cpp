#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Ncaf.h"
#include "PixelBlock.h"

namespace {

std::uint32_t le32(const unsigned char *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

struct BlockCase {
    int width;
    int stride;
};

TEST(PixelBlock, HeaderRowsAndPadding)
{
    for (const BlockCase c : {BlockCase{3, 12}, BlockCase{4, 12}, BlockCase{5, 16}}) {
        SCOPED_TRACE(c.width);
        const int h = 2;
        QImage img(c.width, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixel(0, 0, qRgb(10, 20, 30));    // top left
        img.setPixel(0, 1, qRgb(200, 100, 50));  // bottom left
        unsigned char *block = buildPixelBlock(img);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], 'B');
        EXPECT_EQ(block[1], 'M');
        EXPECT_EQ(le32(block + 4), 3u * c.width * h + 54);
        EXPECT_EQ(le32(block + 12), 54u);
        EXPECT_EQ(le32(block + 16), 40u);
        EXPECT_EQ(le32(block + 20), unsigned(c.width));
        EXPECT_EQ(le32(block + 24), unsigned(h));
        EXPECT_EQ(block[28] | block[29] << 8, 1);
        EXPECT_EQ(block[30] | block[31] << 8, 24);
        EXPECT_EQ(le32(block + 36), 3u * c.width * h);
        const unsigned char *rows = block + 56;
        // Bottom row first, blue-green-red.
        EXPECT_EQ(rows[0], 50);
        EXPECT_EQ(rows[1], 100);
        EXPECT_EQ(rows[2], 200);
        EXPECT_EQ(rows[c.stride], 30);
        EXPECT_EQ(rows[c.stride + 2], 10);
        for (int pad = 3 * c.width; pad < c.stride; ++pad)
            EXPECT_EQ(rows[pad], 0);

        // The drivers' grey page is top-down.
        unsigned char grey[2 * 5];
        ASSERT_EQ(dib24_to_grayimage(grey, c.width, h, rows), 0);
        EXPECT_EQ(grey[0], (11 * 30 + 59 * 20 + 30 * 10) / 100);
        EXPECT_EQ(grey[c.width], (11 * 50 + 59 * 100 + 30 * 200) / 100);
        EXPECT_EQ(grey[1], 255);
        std::free(block);
    }
}

TEST(DriverHelpers, GreyOfEveryPixelOfRowsOfAnyWidth)
{
    // widths round the 16-pixel steps of the conversion, and a card's
    std::srand(44);
    for (int width : {1, 2, 5, 15, 16, 17, 18, 19, 20, 31, 32, 33, 34, 35, 47, 48, 49, 51, 64, 101, 1600}) {
        SCOPED_TRACE(width);
        const int h = 3;
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
        // exactly the rows' bytes, the last row with its padding, and every pixel random but for
        // the extremes of black and white
        std::vector<unsigned char> rows(stride * h);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<unsigned char>(i % 97 == 0 ? 255 : (i % 89 == 0 ? 0 : std::rand() % 256));
        for (int c = 0; c < 3; ++c)
            rows[c] = 255;
        std::vector<unsigned char> grey(static_cast<size_t>(width) * h, 7);
        ASSERT_EQ(dib24_to_grayimage(grey.data(), width, h, rows.data()), 0);
        for (int y = 0; y < h; ++y) {
            const unsigned char *src = rows.data() + stride * static_cast<size_t>(h - 1 - y);
            for (int x = 0; x < width; ++x) {
                const unsigned char *p = src + 3 * x;
                ASSERT_EQ(grey[static_cast<size_t>(y) * width + x], (11 * p[0] + 59 * p[1] + 30 * p[2]) / 100)
                    << "x " << x << " y " << y;
            }
        }
        EXPECT_EQ(grey[static_cast<size_t>(h - 1) * width], 255);
    }
}

TEST(PixelBlock, NullImageGivesNoBlock)
{
    EXPECT_EQ(buildPixelBlock(QImage()), nullptr);
}

TEST(DriverHelpers, NullArgumentsAndSlots)
{
    unsigned char page[4] = {};
    EXPECT_EQ(dib24_to_grayimage(nullptr, 1, 1, page), -1);
    EXPECT_EQ(dib24_to_grayimage(page, 1, 1, nullptr), -1);
    unsigned char *slot = nullptr;
    EXPECT_EQ(load_bmp_buff("/", nullptr, &slot), -1);
    free_memory(nullptr);
    free_memory(&slot);
    EXPECT_EQ(load_file2("/nonexistent-dir", "/x.dic", &slot), -1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(load_file2("/", "x", nullptr), -1);
}

int checks = 0;
int countingCheck(const MO_UINT8 *image, MO_UINT32 length)
{
    ++checks;
    return length > 0 && image[0] == 'g' ? 0 : -1;
}

// A shared image is read and checked once, read again after the file changed, and refused
// once the file is gone or no longer passes its check.
TEST(SharedDictionary, ReadOnceReloadWhenChangedRefuseWhenGone)
{
    std::lock_guard<std::recursive_mutex> lock(recognitionMutex());
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string path = root + "/d.dic";
    std::ofstream(path) << "good";
    checks = 0;
    const auto *first = sharedDictionary(root.c_str(), "/d.dic", countingCheck);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->begin(), first->end()), "good");
    EXPECT_EQ(sharedDictionary(root.c_str(), "/d.dic", countingCheck), first);
    EXPECT_EQ(checks, 1);

    std::ofstream(path) << "good, longer";
    const auto *changed = sharedDictionary(root.c_str(), "/d.dic", countingCheck);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(std::string(changed->begin(), changed->end()), "good, longer");
    EXPECT_EQ(checks, 2);

    std::ofstream(path) << "bad image";
    EXPECT_EQ(sharedDictionary(root.c_str(), "/d.dic", countingCheck), nullptr);
    std::ofstream(path) << "good";
    ASSERT_NE(sharedDictionary(root.c_str(), "/d.dic", countingCheck), nullptr);
    std::remove(path.c_str());
    EXPECT_EQ(sharedDictionary(root.c_str(), "/d.dic", countingCheck), nullptr);
}

// A line box on a grey page: the box rows 10..19 and columns 5..44 hold the letters' bodies;
// below them hang tails (rows 20..22 at a few columns), then a blank row, then the next line's
// ink from row 24 on. A photo's noise and a light-on-dark page are covered too.
struct InkCase {
    const char *name;
    int tailRows;  // rows of tails under the box
    int reach;     // rows the edges may move
    bool lightOnDark;
    int noise;       // +/- grey of the ground and the ink
    int contrast;    // ink grey distance from the ground
    int wantTop, wantBottom;
};

TEST(LineInk, BoxReachesTheTailsOfItsLetters)
{
    const InkCase cases[] = {
        {"tails kept", 3, 4, false, 0, 120, 10, 22},
        {"reach bounds the move", 3, 2, false, 0, 120, 10, 21},
        {"no tails, no move", 0, 4, false, 0, 120, 10, 19},
        {"light on dark", 3, 4, true, 0, 120, 10, 22},
        {"noisy photo", 3, 4, false, 12, 100, 10, 22},
        {"too faint to tell", 3, 4, false, 0, 20, 10, 19},
    };
    const int W = 60, H = 40;
    for (const InkCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> page(W * H);
        std::srand(7);
        const int ground = c.lightOnDark ? 60 : 200, ink = c.lightOnDark ? ground + c.contrast : ground - c.contrast;
        auto jitter = [&] { return c.noise ? std::rand() % (2 * c.noise + 1) - c.noise : 0; };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool body = y >= 10 && y <= 19 && x >= 5 && x <= 44 && x % 4 != 0;
                const bool tail = y >= 20 && y < 20 + c.tailRows && (x == 12 || x == 13 || x == 30 || x == 31);
                const bool nextLine = y >= 24 && x >= 5 && x <= 44 && x % 3 != 0;
                page[y * W + x] = static_cast<unsigned char>((body || tail || nextLine ? ink : ground) + jitter());
            }
        int top = 10, bottom = 19;
        reachLineInk(page.data(), W, H, 5, 44, &top, &bottom, c.lightOnDark ? 2 : 1, c.reach);
        EXPECT_EQ(top, c.wantTop);
        EXPECT_EQ(bottom, c.wantBottom);
    }
}

// Boxes partly or wholly off the page, or turned inside out, are left as they are.
TEST(LineInk, BoxesOffThePageStay)
{
    std::vector<unsigned char> page(20 * 20, 200);
    for (int x = 0; x < 20; ++x)
        page[5 * 20 + x] = page[6 * 20 + x] = 0;
    int top = 5, bottom = 25;
    reachLineInk(page.data(), 20, 20, 0, 19, &top, &bottom, 1, 4);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 25);
    top = 6, bottom = 5;
    reachLineInk(page.data(), 20, 20, 0, 19, &top, &bottom, 1, 4);
    EXPECT_EQ(top, 6);
    EXPECT_EQ(bottom, 5);
    top = 5, bottom = 6;
    reachLineInk(page.data(), 20, 20, 25, 30, &top, &bottom, 1, 4);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 6);
    reachLineInk(nullptr, 20, 20, 0, 19, &top, &bottom, 1, 4);
    EXPECT_EQ(top, 5);
}

}  // namespace
