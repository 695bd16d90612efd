// Thin strokes of high-contrast type taken back as ink inside a letter's box: a light ridge of the
// grey between darker stems joins the stems; paper between two letters, the light fringe beside a
// stem and a ridge fainter than a quarter of the contrast stay background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines_fixture.h"

namespace {

constexpr int kW = 24, kH = 16;
constexpr uint8_t kPaper = 235, kInk = 30;

// Grey and binarised band of two dark stems (columns 4-6 and 15-17, rows 2-13) and whatever a
// case draws between them; the band's ink is the stems alone.
struct Pair {
    std::vector<uint8_t> grey = std::vector<uint8_t>(kW * kH, kPaper);
    std::vector<uint8_t> band = std::vector<uint8_t>(kW * kH, 1);
    Pair()
    {
        for (int r = 2; r <= 13; ++r)
            for (int c : {4, 5, 6, 15, 16, 17}) {
                grey[r * kW + c] = kInk;
                band[r * kW + c] = 0;
            }
    }
    void grey_at(int r, int c, uint8_t v) { grey[r * kW + c] = v; }
};

}  // namespace

TEST(Hairlines, ThinStrokesBetweenStemsBecomeInk)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> stroke;  // pixels of the light stroke
        uint8_t grey;
        int ends;     // pixels drawn beyond each end of the stroke's column, not judged
        bool joined;  // every stroke pixel taken as ink
    };
    std::vector<std::pair<int, int>> top, diagonal, beside;
    for (int c = 7; c <= 14; ++c) {
        top.push_back({3, c});
        diagonal.push_back({3 + (c - 7), c});
    }
    for (int r = 4; r <= 11; ++r)
        beside.push_back({r, 7});
    const Case cases[] = {
        {"hairline across the top", top, 170, 0, true},
        {"dark hairline", top, 110, 0, true},
        {"diagonal hairline", diagonal, 170, 0, true},
        // along its length (its corners may read as a diagonal ridge)
        {"fringe beside a stem", beside, 170, 2, false},
        {"ridge fainter than a quarter of the contrast", top, 200, 0, false},
        {"paper between letters", {}, kPaper, 0, false},
    };
    for (const Case& k : cases) {
        Pair p;
        for (const auto& [r, c] : k.stroke)
            p.grey_at(r, c, k.grey);
        for (int e = 1; e <= k.ends; ++e) {
            p.grey_at(k.stroke.front().first - e, k.stroke.front().second, k.grey);
            p.grey_at(k.stroke.back().first + e, k.stroke.back().second, k.grey);
        }
        const PVS_BOX box{2, 0, 18, kH};
        std::vector<uint8_t> image(static_cast<size_t>(box.w * box.h), 9);
        int32_t added = -1;
        ASSERT_EQ(pvs_hair_image(image.data(), &added, p.band.data(), p.grey.data(), kW, kH, 0, &box), 0) << k.what;
        // The stems stay ink, the paper round them background.
        for (int r = 2; r <= 13; ++r) {
            EXPECT_EQ(image[r * box.w + 5 - box.x], 0) << k.what;
            EXPECT_EQ(image[r * box.w + 16 - box.x], 0) << k.what;
        }
        EXPECT_EQ(image[0], 1) << k.what;
        EXPECT_EQ(image[(kH - 1) * box.w + 10 - box.x], 1) << k.what;
        int taken = 0;
        for (const auto& [r, c] : k.stroke)
            taken += image[r * box.w + c - box.x] == 0;
        if (k.joined) {
            EXPECT_EQ(taken, static_cast<int>(k.stroke.size())) << k.what;
            EXPECT_EQ(added, taken) << k.what;
        } else {
            EXPECT_EQ(taken, 0) << k.what;
            if (k.ends == 0) EXPECT_EQ(added, 0) << k.what;
        }
    }
}

TEST(Hairlines, RidgeNeedsLighterPixelsOnBothSides)
{
    // A one-pixel row darker than the rows above and below; near the image's edge nothing is a ridge.
    std::vector<uint8_t> g(kW * kH, kPaper);
    for (int c = 0; c < kW; ++c)
        g[8 * kW + c] = 150;
    EXPECT_TRUE(pvs_hair_ridge(g.data(), kW, kH, 8, 10, 40));
    EXPECT_FALSE(pvs_hair_ridge(g.data(), kW, kH, 8, 10, 90));  // stands out by 85 only
    EXPECT_FALSE(pvs_hair_ridge(g.data(), kW, kH, 7, 10, 40));  // paper above it
    EXPECT_FALSE(pvs_hair_ridge(g.data(), kW, kH, 8, 1, 40));   // at the edge
    EXPECT_FALSE(pvs_hair_ridge(g.data(), kW, kH, 8, 10, 0));
    // The middle of a stroke five pixels wide is no ridge: nothing within two of it is lighter.
    for (int r = 6; r <= 10; ++r)
        for (int c = 0; c < kW; ++c)
            g[r * kW + c] = 150;
    EXPECT_FALSE(pvs_hair_ridge(g.data(), kW, kH, 8, 10, 40));
}
