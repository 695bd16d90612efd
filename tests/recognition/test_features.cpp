#include <gtest/gtest.h>

#include <vector>

#include "rcog_fixture.h"

namespace {

PVS_DIC_HEADER header(int mesh, int cell)
{
    PVS_DIC_HEADER h{};
    h.dim = 90;
    h.axes = 12;
    for (int d = 0; d < 4; ++d) {
        h.dir[d] = 1;
        h.mesh[d] = static_cast<uint16_t>(mesh);
        h.cell[d] = static_cast<uint16_t>(cell);
    }
    h.frame = 64;
    h.inner = 60;
    h.first_cap = 200;
    h.first_len = 32;
    return h;
}

std::vector<uint8_t> features(const std::vector<uint8_t>& img, int w, int h, const PVS_DIC_HEADER& hd, int vertical = 0)
{
    auto work = std::make_unique<PVS_RCOG_WORK>();
    std::vector<uint8_t> f(200, 0xAA);
    EXPECT_EQ(pvs_rcog_extract(work.get(), &hd, img.data(), w, h, vertical, f.data()), 0);
    f.resize(100);
    return f;
}

int energy(const std::vector<uint8_t>& f, int dir)
{
    int s = 0;
    for (int i = 0; i < 25; ++i)
        s += f[dir * 25 + i];
    return s;
}

}  // namespace

TEST(Sizenorm, FixedPointScaling)
{
    // A 2 x 2 checker scales up with 7-bit interpolation and keeps its corners.
    const std::vector<uint8_t> img = {0, 1, 1, 0};
    std::vector<uint8_t> frame(64 * 64);
    ASSERT_EQ(pvs_rcog_sizenorm(frame.data(), img.data(), 2, 2, 60, 64), 0);
    EXPECT_EQ(frame[0], 1);             // margin
    EXPECT_EQ(frame[2 * 64 + 2], 0);    // top-left
    EXPECT_EQ(frame[2 * 64 + 61], 1);   // top-right
    EXPECT_EQ(frame[61 * 64 + 2], 1);   // bottom-left
    EXPECT_EQ(frame[61 * 64 + 61], 0);  // bottom-right
    EXPECT_EQ(pvs_rcog_sizenorm(frame.data(), img.data(), 1, 2, 60, 64), PVS_ERR_SIZENORM_RANGE);
    EXPECT_EQ(pvs_rcog_sizenorm(frame.data(), img.data(), 2, 2, 60, 63), PVS_ERR_SIZENORM_RANGE);
    EXPECT_EQ(pvs_rcog_sizenorm(nullptr, img.data(), 2, 2, 60, 64), PVS_ERR_SIZENORM_MISSING);
}

TEST(Features, BlankBarsAndTransposition)
{
    const auto hd = header(5, 7);
    const int W = 24, H = 24;
    std::vector<uint8_t> blank(W * H, 1);
    for (uint8_t v : features(blank, W, H, hd))
        EXPECT_EQ(v, 0);

    std::vector<uint8_t> vbar(W * H, 1), hbar(W * H, 1);
    for (int y = 0; y < H; ++y)
        for (int x = 10; x < 14; ++x)
            vbar[y * W + x] = 0;
    for (int y = 10; y < 14; ++y)
        for (int x = 0; x < W; ++x)
            hbar[y * W + x] = 0;
    const auto fv = features(vbar, W, H, hd), fh = features(hbar, W, H, hd);
    // Only the bar ends add energy across the bar.
    EXPECT_GT(energy(fv, 0), 4 * energy(fv, 2));
    EXPECT_GT(energy(fh, 2), 4 * energy(fh, 0));
    EXPECT_EQ(energy(fv, 0), energy(fh, 2));

    // Transposing the image swaps directions 0 and 2 and transposes every mesh.
    std::vector<uint8_t> img(W * H, 1), tr(W * H, 1);
    uint32_t seed = 12345;
    for (int i = 0; i < W * H; ++i) {
        seed = seed * 1103515245u + 12345u;
        img[i] = (seed >> 16) % 3 == 0 ? 0 : 1;
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            tr[x * W + y] = img[y * W + x];
    const auto a = features(img, W, H, hd), b = features(tr, W, H, hd);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(a[0 * 25 + i * 5 + j], b[2 * 25 + j * 5 + i]);
            EXPECT_EQ(a[2 * 25 + i * 5 + j], b[0 * 25 + j * 5 + i]);
            EXPECT_EQ(a[1 * 25 + i * 5 + j], b[1 * 25 + j * 5 + i]);
            EXPECT_EQ(a[3 * 25 + i * 5 + j], b[3 * 25 + j * 5 + i]);
        }
    }
}

TEST(Features, VerticalTurnAndErrors)
{
    const auto hd = header(5, 7);
    const int W = 24, H = 24;
    std::vector<uint8_t> vbar(W * H, 1);
    for (int y = 0; y < H; ++y)
        for (int x = 10; x < 14; ++x)
            vbar[y * W + x] = 0;
    // Turned a quarter, a vertical bar reads as a horizontal one.
    const auto f = features(vbar, W, H, hd, 1);
    EXPECT_GT(energy(f, 2), 4 * energy(f, 0));

    auto bad = hd;
    bad.cell[1] = 0;
    std::vector<uint8_t> boxed(64 * 64, 9), out(200);
    std::vector<int16_t> acc(PVS_ACC_MAX);
    EXPECT_EQ(pvs_rcog_feature(boxed.data(), acc.data(), &bad, out.data()), PVS_ERR_FEATURE_RANGE);
    bad = hd;
    for (int d = 0; d < 4; ++d)
        bad.dir[d] = 0;
    EXPECT_EQ(pvs_rcog_feature(boxed.data(), acc.data(), &bad, out.data()), PVS_ERR_FEATURE_RANGE);
    EXPECT_EQ(pvs_rcog_feature(nullptr, acc.data(), &hd, out.data()), PVS_ERR_FEATURE_MISSING);
}
