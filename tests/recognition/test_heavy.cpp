// Stroke width of a character image and the thinning of heavy type.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "recognition/pvs_rcog.h"

namespace {

// Image of w x h background (1) with the given ink rectangles (x, y, width, height).
std::vector<uint8_t> drawn(int w, int h, std::initializer_list<std::array<int, 4>> rects)
{
    std::vector<uint8_t> img(static_cast<size_t>(w * h), 1);
    for (const auto& r : rects)
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int x = r[0]; x < r[0] + r[2]; ++x)
                img[y * w + x] = 0;
    return img;
}

TEST(HeavyType, StrokeIsTwiceTheInkOverItsEdge)
{
    struct Case {
        std::vector<uint8_t> img;
        int w, h;
        int32_t sixteenths;
    };
    const Case cases[] = {
        // a bar 4 wide and 40 long: 2 x 160 / 88 pixels
        {drawn(10, 40, {{3, 0, 4, 40}}), 10, 40, 32 * 160 / 88},
        // the same bar lying down
        {drawn(40, 10, {{0, 3, 40, 4}}), 40, 10, 32 * 160 / 88},
        // a frame of strokes 8 wide round a 16 x 16 hole: ink 1280, edge 128 + 64
        {drawn(32, 32, {{0, 0, 32, 8}, {0, 24, 32, 8}, {0, 8, 8, 16}, {24, 8, 8, 16}}), 32, 32, 32 * 768 / 192},
        {drawn(8, 8, {}), 8, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvs_rcog_stroke(c.img.data(), c.w, c.h), c.sixteenths);
}

TEST(HeavyType, ThinningTakesRingsAndKeepsHolesOpen)
{
    // The frame of strokes 8 wide, two rings off: strokes 4 wide, the hole 4 pixels wider each way.
    const std::vector<uint8_t> img = drawn(32, 32, {{0, 0, 32, 8}, {0, 24, 32, 8}, {0, 8, 8, 16}, {24, 8, 8, 16}});
    std::vector<uint8_t> out(img.size());
    int32_t box[4] = {-1, -1, -1, -1};
    ASSERT_EQ(pvs_rcog_thin(out.data(), img.data(), 32, 32, 2, box), 0);
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], 2);
    EXPECT_EQ(box[2], 28);
    EXPECT_EQ(box[3], 28);
    EXPECT_EQ(out[2 * 32 + 2], 0);   // outer corner of what is left
    EXPECT_EQ(out[5 * 32 + 16], 0);  // last row of the top stroke
    EXPECT_EQ(out[6 * 32 + 16], 1);  // the hole grown by two rows
    EXPECT_EQ(out[16 * 32 + 6], 1);
    EXPECT_EQ(out[16 * 32 + 5], 0);
    // strokes of about 4 pixels left (the hole's corners cut on the slant)
    EXPECT_NEAR(pvs_rcog_stroke(out.data(), 32, 32), 64, 4);

    // A stroke no wider than twice the rings goes; an empty box comes back.
    const std::vector<uint8_t> thin = drawn(12, 12, {{4, 0, 4, 12}});
    ASSERT_EQ(pvs_rcog_thin(out.data(), thin.data(), 12, 12, 2, box), 0);
    EXPECT_EQ(box[2], 0);
    EXPECT_EQ(box[3], 0);

    // Steps and sizes outside their ranges are refused.
    EXPECT_NE(pvs_rcog_thin(out.data(), thin.data(), 12, 12, 0, box), 0);
    EXPECT_NE(pvs_rcog_thin(out.data(), thin.data(), 12, 12, 9, box), 0);
    EXPECT_NE(pvs_rcog_thin(out.data(), thin.data(), 200, 64, 1, box), 0);
}

// Shift-JIS kanji of JIS level 1 are the common ones; level 2 (0x989F on, the rows after 0xE040
// too) the rare ones; kana, marks, letters and the codes between the levels are neither.
TEST(RareKanji, LevelsOfShiftJisCodes)
{
    struct Case {
        uint16_t code;
        bool common, rare;
    };
    const Case cases[] = {
        {0x889F, true, false},   // 亜, first of level 1
        {0x8FEE, true, false},   // 情
        {0x9872, true, false},   // 腕, last of level 1
        {0x889E, false, false},  // below level 1
        {0x9873, false, false},  // between the levels
        {0x989F, false, true},   // 弌, first of level 2
        {0x9689, true, false},   // 哩 is level 1 in row 0x96
        {0xE672, false, true},   // 誡
        {0x9FFC, false, true},   // 滌, last of the 0x9F rows
        {0xE040, false, true},   // 漾, first of the 0xE0 rows
        {0xEAA4, false, true},   // 熙, last of level 2
        {0xEAA5, false, false},  // past level 2
        {0x82A0, false, false},  // hiragana
        {0x8341, false, false},  // katakana
        {0x0041, false, false},  // A
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pvs_rcog_common_kanji(c.code), c.common) << std::hex << c.code;
        EXPECT_EQ(pvs_rcog_rare_kanji(c.code), c.rare) << std::hex << c.code;
    }
}

}  // namespace
