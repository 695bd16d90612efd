#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recognition/pvs_binarize.h"
#include "recognition/pvs_thin_blots.h"

namespace {

struct Line {
    int W, H;
    std::vector<uint8_t> grey, bin;
    Line(int w, int h, uint8_t bg) : W(w), H(h), grey(w * h, bg), bin(w * h, 9) {}
    void rect(int x0, int y0, int w, int h, uint8_t v)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                grey[y * W + x] = v;
    }
    int32_t run(int32_t* gain = nullptr, int speck_keep = PVS_SPECK_KEEP, int32_t scale = PVS_SCALE_ONE,
                bool as_drawn_larger = false, bool restore_noisy = false)
    {
        uint16_t step = 0x0200;
        int32_t g = 0;
        for (int i = 0; i < 3; ++i) {
            const int32_t rc = pvs_binarize(grey.data(), W, H, bin.data(), &g, &step, speck_keep, scale,
                                            as_drawn_larger, nullptr, restore_noisy);
            if (rc != 0) return rc;
        }
        EXPECT_EQ(step, 0x0200);
        if (gain) *gain = g;
        return 0;
    }
    int ink() const
    {
        int n = 0;
        for (uint8_t v : bin)
            n += v == 0;
        return n;
    }
};

}  // namespace

TEST(Binarize, StretchGain)
{
    struct Case {
        uint8_t bg, fg;
        int32_t gain;
        uint8_t low_after;
    };
    const Case cases[] = {{200, 40, 1, 40}, {120, 100, 8, 47}, {170, 100, 2, 0}, {140, 100, 4, 0}};
    for (const auto& c : cases) {
        Line l(60, 20, c.bg);
        l.rect(20, 5, 10, 10, c.fg);
        int32_t gain = 0;
        ASSERT_EQ(l.run(&gain), 0);
        EXPECT_EQ(gain, c.gain) << int(c.bg) << "/" << int(c.fg);
        if (c.gain == 1 || c.gain == 8) {
            EXPECT_EQ(l.grey[0 * 60 + 0] == c.bg || c.gain != 1, true);
        }
        if (c.gain == 8) {
            EXPECT_EQ(l.grey[(5 + 5) * 60 + 25], c.low_after);  // (255 - 160) / 2
        }
    }
}

TEST(Binarize, TextBecomesInkAndBackgroundStays)
{
    Line l(80, 24, 210);
    l.rect(10, 4, 4, 16, 30);  // a bar
    l.rect(30, 4, 12, 3, 30);  // a stroke
    l.rect(50, 4, 8, 16, 30);  // a block
    ASSERT_EQ(l.run(), 0);
    EXPECT_EQ(l.bin[10 * 80 + 11], 0);
    EXPECT_EQ(l.bin[5 * 80 + 35], 0);
    EXPECT_EQ(l.bin[12 * 80 + 53], 0);
    EXPECT_EQ(l.bin[12 * 80 + 25], 1);
    EXPECT_EQ(l.bin[12 * 80 + 70], 1);
    for (uint8_t v : l.bin)
        EXPECT_LE(v, 1);
}

TEST(Binarize, SpeckRemoval)
{
    struct Case {
        int w, h;
        bool kept;
    };
    // A lone 3 x 3 blot is the full stop of a small line (an e-mail address keeps its dots).
    for (const Case c : {Case{1, 1, false}, Case{2, 2, false}, Case{3, 2, false}, Case{3, 3, true}, Case{4, 4, true}}) {
        std::vector<uint8_t> bin(30 * 20, 1);
        for (int y = 8; y < 8 + c.h; ++y)
            for (int x = 10; x < 10 + c.w; ++x)
                bin[y * 30 + x] = 0;
        int32_t count = -1;
        ASSERT_EQ(pvs_bin_isocount(bin.data(), 30, 20, &count), 0);
        int ink = 0;
        for (uint8_t v : bin)
            ink += v == 0;
        EXPECT_EQ(ink > 0, c.kept) << c.w << "x" << c.h;
        EXPECT_EQ(count > 0, !c.kept) << c.w << "x" << c.h;
    }
}

TEST(Binarize, QuietLatinLineKeepsFourPixelStop)
{
    // A 2 x 2 full stop after a bar: Latin lines keep it unless lone blots of one to three pixels
    // (noise) lie elsewhere on the line; the default speck step never keeps it.
    struct Case {
        int speck_keep;
        bool noise;
        bool kept;
    };
    for (const Case c : {Case{PVS_SPECK_KEEP_LATIN, false, true}, Case{PVS_SPECK_KEEP_LATIN, true, false},
                         Case{PVS_SPECK_KEEP, false, false}}) {
        Line l(80, 24, 210);
        l.rect(10, 4, 4, 16, 30);
        l.rect(30, 17, 2, 2, 30);
        if (c.noise) l.rect(60, 10, 1, 1, 30);
        ASSERT_EQ(l.run(nullptr, c.speck_keep), 0);
        EXPECT_EQ(l.bin[17 * 80 + 30] == 0, c.kept) << c.speck_keep << " noise " << c.noise;
        EXPECT_EQ(l.bin[10 * 80 + 60], 1);
        EXPECT_EQ(l.bin[10 * 80 + 11], 0);
    }
}

TEST(Binarize, SpeckRemovalAtCornersStaysInsideTheImage)
{
    // Ink in each corner of the smallest images: the ring around a corner pixel
    // reaches outside on both axes and must be mirrored back inside.
    for (int W : {5, 6, 9}) {
        for (int H : {5, 7}) {
            std::vector<uint8_t> bin(static_cast<size_t>(W * H),
                                     1);  // exact size: the sanitizer build sees any stray read
            bin[0] = bin[W - 1] = bin[(H - 1) * W] = bin[H * W - 1] = 0;
            int32_t count = -1;
            ASSERT_EQ(pvs_bin_isocount(bin.data(), W, H, &count), 0);
            for (int i = 0; i < W * H; ++i)
                EXPECT_LE(bin[i], 1);
        }
    }
}

TEST(Binarize, BlocksAndLongLines)
{
    int n, m;
    pvs_bin_blocks(100, 19, &n, &m);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(m, 10);
    pvs_bin_blocks(100, 40, &n, &m);
    EXPECT_EQ(n, 20);
    pvs_bin_blocks(7, 5, &n, &m);
    EXPECT_EQ(m, 1);
    // The longest lines need more than 256 threshold windows.
    for (int W : {1500, 2048}) {
        Line l(W, 20, 220);
        for (int x = 5; x + 6 < W; x += 12)
            l.rect(x, 4, 3, 12, 20);
        ASSERT_EQ(l.run(), 0) << W;
        EXPECT_GT(l.ink(), (W / 12) * 20);
        EXPECT_EQ(l.bin[10 * W + W - 20 + ((W - 20 - 5) % 12 < 3 ? 5 : 0)] <= 1, true);
    }
}

TEST(Binarize, WindowWithoutEvidenceInherits)
{
    Line l(120, 20, 210);
    l.rect(4, 4, 3, 12, 30);  // evidence only in the first block
    std::vector<uint8_t> lo(511), hi(511);
    int n, m;
    pvs_bin_blocks(l.W, l.H, &n, &m);
    ASSERT_EQ(pvs_bin_laplacian(l.grey.data(), l.W, l.H, n, m, lo.data(), hi.data()), 0);
    EXPECT_GT(hi[0], lo[0]);
    for (int i = 1; i < 2 * m - 1; ++i) {
        EXPECT_EQ(hi[i], hi[i - 1]) << i;
    }
}

TEST(Binarize, Errors)
{
    std::vector<uint8_t> g(100 * 100), b(100 * 100);
    int32_t gain;
    uint16_t step = 1;
    EXPECT_EQ(pvs_binarize(g.data(), 4, 20, b.data(), &gain, &step), PVS_ERR_BIN_RANGE);
    EXPECT_EQ(pvs_binarize(g.data(), 20, 65, b.data(), &gain, &step), PVS_ERR_BIN_RANGE);
    EXPECT_EQ(pvs_binarize(g.data(), 2049, 20, b.data(), &gain, &step), PVS_ERR_BIN_RANGE);
    EXPECT_EQ(pvs_binarize(nullptr, 20, 20, b.data(), &gain, &step), PVS_ERR_BIN_MISSING);
    EXPECT_EQ(step, 1);
}

namespace {

uint32_t next_random(uint32_t* s)
{
    *s = *s * 1664525u + 1013904223u;
    return *s >> 8;
}

// Speck removal read pixel by pixel with the mirrored ring.
int32_t isocount_by_rule(std::vector<uint8_t>& bin, int W, int H)
{
    // one axis: a step outside turns back, and the result stays on the line
    auto axis = [](int c, int d, int size) {
        const int v = c + d >= 0 && c + d < size ? c + d : c - d;
        return std::clamp(v, 0, size - 1);
    };
    auto at = [&](int x, int y, int dx, int dy) { return bin[axis(y, dy, H) * W + axis(x, dx, W)]; };
    int32_t n = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            bool clear = true;
            int ink = 0;
            for (int d = -2; d <= 2; ++d)
                clear = clear && at(x, y, d, -2) && at(x, y, d, 2) && at(x, y, -2, d) && at(x, y, 2, d);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    ink += at(x, y, dx, dy) == 0;
            // at most seven ink pixels: a fuller lone 3 x 3 blot is a dot of the text
            if (!clear || ink == 0 || ink > 7) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < W && y + dy >= 0 && y + dy < H) bin[(y + dy) * W + x + dx] = 1;
            ++n;
        }
    }
    return n;
}

}  // namespace

TEST(Binarize, SpeckRemovalMatchesTheRuleOnScatteredInk)
{
    struct Case {
        int W, H, ink_per_mille;
    };
    const Case cases[] = {{5, 5, 100}, {7, 9, 50}, {40, 20, 20}, {300, 48, 10}, {301, 64, 60}, {2048, 6, 30}};
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        std::vector<uint8_t> bin(static_cast<size_t>(c.W * c.H));
        for (uint8_t& v : bin)
            v = next_random(&seed) % 1000 < static_cast<uint32_t>(c.ink_per_mille) ? 0 : 1;
        std::vector<uint8_t> expected = bin;
        const int32_t want = isocount_by_rule(expected, c.W, c.H);
        int32_t count = -1;
        ASSERT_EQ(pvs_bin_isocount(bin.data(), c.W, c.H, &count), 0);
        EXPECT_EQ(count, want) << c.W << "x" << c.H;
        EXPECT_EQ(bin, expected) << c.W << "x" << c.H;
    }
}

TEST(Binarize, WindowLevelsMatchTheRuleOnNoisyLines)
{
    // Every window judges its own pixels, as the rule states it; the levels must be the same.
    struct Case {
        int W, H;
    };
    const Case cases[] = {{5, 5}, {30, 12}, {333, 40}, {700, 64}, {2048, 24}};
    uint32_t seed = 777;
    for (const Case& c : cases) {
        std::vector<uint8_t> g(static_cast<size_t>(c.W * c.H));
        for (uint8_t& v : g)
            v = static_cast<uint8_t>(next_random(&seed) % 4 == 0 ? next_random(&seed) % 60
                                                                 : 150 + next_random(&seed) % 100);
        int n = 0, m = 0;
        pvs_bin_blocks(c.W, c.H, &n, &m);
        if (n < 5) n = 5;
        uint8_t lo[PVS_BIN_WINDOWS], hi[PVS_BIN_WINDOWS];
        ASSERT_EQ(pvs_bin_laplacian(g.data(), c.W, c.H, n, m, lo, hi), 0);
        // window sums by the rule, then the same level formula
        const int windows = 2 * m - 1;
        std::vector<int> want_lo(windows), want_hi(windows);
        for (int i = 0; i < windows; ++i) {
            const int start = i == 2 * m - 2 ? n * (m - 1) : i * n / 2;
            const int width = i == 2 * m - 2 ? c.W - n * (m - 1) : n;
            int nb = 0, nd = 0, sb = 0, sd = 0;
            auto p = [&](int x, int y) { return static_cast<int>(g[y * c.W + x]); };
            for (int y = 2; y <= c.H - 3; ++y) {
                for (int x = start + 2; x <= start + width - 3 && x + 2 < c.W; ++x) {
                    const int C = p(x, y);
                    const int X = 4 * C - 2 * p(x - 2, y) - 2 * p(x + 2, y) +
                                  (2 * p(x, y - 1) - p(x - 2, y - 1) - p(x + 2, y - 1)) +
                                  (2 * p(x, y + 1) - p(x - 2, y + 1) - p(x + 2, y + 1));
                    const int Y = 4 * C - 2 * p(x, y - 2) - 2 * p(x, y + 2) +
                                  (2 * p(x - 1, y) - p(x - 1, y - 2) - p(x - 1, y + 2)) +
                                  (2 * p(x + 1, y) - p(x + 1, y - 2) - p(x + 1, y + 2));
                    const bool bright = (X > 80 && Y > -80) || (Y > 80 && X > -80);
                    const bool dark = (X < -80 && Y < 80) || (Y < -80 && X < 80);
                    if (bright && C >= 51) {
                        ++nb;
                        sb += C;
                    } else if (dark && C < 200) {
                        ++nd;
                        sd += C;
                    }
                }
            }
            if (nb >= 2 && nd >= 2) {
                const int b = sb / nb, d = sd / nd, mid = (b + d) / 2;
                want_hi[i] = (mid + b) / 2;
                want_lo[i] = (mid + d) / 2;
            } else if (i > 0) {
                want_hi[i] = want_hi[i - 1];
                want_lo[i] = want_lo[i - 1];
            } else {
                want_hi[i] = want_lo[i] = 1;
            }
        }
        // high levels as they are; low levels too, but for narrow windows the closing step may lower
        int gap_sum = 0;
        for (int i = 0; i < windows; ++i)
            gap_sum += (want_hi[i] - want_lo[i]) & 255;
        for (int i = 0; i < windows; ++i) {
            EXPECT_EQ(hi[i], want_hi[i]) << c.W << "x" << c.H << " window " << i;
            if (((want_hi[i] - want_lo[i]) & 255) >= gap_sum / windows) {
                EXPECT_EQ(lo[i], want_lo[i]) << c.W << "x" << c.H << " window " << i;
            }
        }
    }
}

namespace {

// Two upright bars 3 pixels wide, 3 pixels apart, each edge a ramp (a blurred photograph drawn
// larger), the middle of the gap at grey `gap`, with noise of +-noise grey levels on every pixel.
Line blurred_pair(int noise, uint32_t seed, int gap)
{
    Line l(40, 30, 200);
    const int profile[40] = {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 190, 160, 110, 70,
                             60,  70,  110, 150, 160, 150, 110, 70,  60,  70,  110, 160, 190, 200,
                             200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200};
    for (int y = 5; y < 25; ++y)
        for (int x = 0; x < 40; ++x)
            l.grey[y * 40 + x] = static_cast<uint8_t>(x >= 17 && x <= 19 ? gap - (x != 18) * 10 : profile[x]);
    if (noise > 0)
        for (uint8_t& v : l.grey)
            v = static_cast<uint8_t>(v + static_cast<int>(next_random(&seed) % (2 * noise + 1)) - noise);
    return l;
}

int ink_in_column(const Line& l, int x)
{
    int n = 0;
    for (int y = 0; y < l.H; ++y)
        n += l.bin[y * l.W + x] == 0;
    return n;
}

}  // namespace

TEST(Binarize, NarrowMovesTheTablesTogether)
{
    struct Case {
        uint8_t low, high, low_after, high_after;
    };
    // A quarter of the gap each (an inverted pair is left as it is).
    const Case cases[] = {
        {100, 140, 110, 130}, {1, 1, 1, 1}, {0, 255, 63, 192}, {120, 123, 120, 123}, {150, 100, 150, 100}};
    for (const Case& c : cases) {
        uint8_t lo[2] = {c.low, 7}, hi[2] = {c.high, 9};
        pvs_bin_narrow(lo, hi, 1);
        EXPECT_EQ(lo[0], c.low_after) << int(c.low) << "-" << int(c.high);
        EXPECT_EQ(hi[0], c.high_after) << int(c.low) << "-" << int(c.high);
        EXPECT_EQ(lo[1], 7);  // only the windows asked for
        EXPECT_EQ(hi[1], 9);
    }
}

TEST(Binarize, RestoreOnlyNoisyLines)
{
    struct Case {
        int noise;
        bool restored;
    };
    const Case cases[] = {{6, true}, {2, true}, {0, false}};
    for (const Case& c : cases) {
        Line l = blurred_pair(c.noise, 99, 160);
        const std::vector<uint8_t> before = l.grey;
        std::vector<uint8_t> scratch(l.grey.size());
        EXPECT_EQ(pvs_bin_noisy(l.grey.data(), l.W, l.H), c.restored) << c.noise;
        EXPECT_EQ(pvs_bin_restore_noisy(l.grey.data(), scratch.data(), l.W, l.H), c.restored) << c.noise;
        EXPECT_EQ(l.grey != before, c.restored) << c.noise;
    }
    // The flat ground stays flat and the bars' cores stay dark.
    Line l = blurred_pair(0, 1, 160);
    l.rect(0, 0, 40, 2, 201);
    std::vector<uint8_t> scratch(l.grey.size());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x + y) % 2) l.grey[y * 40 + x] = static_cast<uint8_t>(l.grey[y * 40 + x] + 1);  // no pair equal
    ASSERT_TRUE(pvs_bin_restore_noisy(l.grey.data(), scratch.data(), l.W, l.H));
    EXPECT_NEAR(l.grey[15 * 40 + 4], 200, 2);
    EXPECT_LT(l.grey[15 * 40 + 14], 70);
    EXPECT_LT(l.grey[15 * 40 + 22], 70);
}

TEST(Binarize, RestoreIsTheWideMaskOfTheSmoothedLine)
{
    // Each pixel: s + 2 (s - w), s the 3 x 3 smoothing, w the 5 x 5 binomial smoothing of s with the
    // edge pixels repeated, rounded and held to 0..255; at the smallest sizes and long lines too.
    const int sizes[][2] = {{5, 5}, {6, 9}, {40, 30}, {2048, 7}, {13, 64}};
    uint32_t seed = 5;
    for (const auto& size : sizes) {
        const int W = size[0], H = size[1];
        std::vector<uint8_t> grey(static_cast<size_t>(W * H));
        for (size_t k = 0; k < grey.size(); ++k)
            grey[k] = static_cast<uint8_t>((k % 7 < 3 ? 40 : 190) + next_random(&seed) % 60);
        std::vector<uint8_t> s(grey.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int v = grey[y * W + x];
                if (x > 0 && y > 0 && x < W - 1 && y < H - 1) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            sum += (2 - (dx != 0)) * (2 - (dy != 0)) * grey[(y + dy) * W + x + dx];
                    v = (sum + 8) / 16;
                }
                s[y * W + x] = static_cast<uint8_t>(v);
            }
        std::vector<uint8_t> want(grey.size());
        const int tap[5] = {1, 4, 6, 4, 1};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int w = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        w += tap[dy + 2] * tap[dx + 2] *
                             s[std::clamp(y + dy, 0, H - 1) * W + std::clamp(x + dx, 0, W - 1)];
                const int c = s[y * W + x];
                want[y * W + x] = static_cast<uint8_t>(std::clamp(c + 2 * (c - (w + 128) / 256), 0, 255));
            }
        std::vector<uint8_t> scratch(grey.size());
        ASSERT_TRUE(pvs_bin_restore_noisy(grey.data(), scratch.data(), W, H)) << W << " x " << H;
        EXPECT_EQ(grey, want) << W << " x " << H;
    }
}

TEST(Binarize, OnlyLinesDrawnLargerChange)
{
    // The trainer and every line read at its own size pass no scale or one of 1024 and more: the
    // same ink as before. A noisy pair drawn larger, or prepared as one, is restored and thresholded
    // closer to the middle.
    struct Case {
        int noise;
        int32_t scale;
        bool as_drawn_larger, same;
    };
    const Case cases[] = {{6, PVS_SCALE_ONE, false, true},
                          {6, 1500, false, true},
                          {0, 4096, false, true},
                          {6, 0, false, true},
                          {6, 682, false, false},
                          {6, 1000, false, false},
                          {6, PVS_SCALE_ONE, true, false},
                          {6, 1500, true, false},
                          {6, 682, true, false}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Line as_is = blurred_pair(c.noise, seed, 115), scaled = blurred_pair(c.noise, seed, 115);
            ASSERT_EQ(as_is.run(nullptr, PVS_SPECK_KEEP_LATIN), 0);
            ASSERT_EQ(scaled.run(nullptr, PVS_SPECK_KEEP_LATIN, c.scale, c.as_drawn_larger), 0);
            EXPECT_EQ(as_is.bin == scaled.bin, c.same)
                << c.noise << " " << c.scale << " " << c.as_drawn_larger << " " << seed;
            if (c.as_drawn_larger) {  // one preparation, whatever the scale
                Line larger = blurred_pair(c.noise, seed, 115);
                ASSERT_EQ(larger.run(nullptr, PVS_SPECK_KEEP_LATIN, 700), 0);
                EXPECT_EQ(larger.bin, scaled.bin) << c.scale << " " << seed;
            }
            EXPECT_GE(ink_in_column(scaled, 14), 18) << seed;  // the bars stay whole
            EXPECT_GE(ink_in_column(scaled, 22), 18) << seed;
        }
    }
}

TEST(Binarize, PageLinesRestoredWhenNoisyAtAnyScale)
{
    // A line of the page asks for the restoration: a noisy one is restored as a line drawn larger
    // is (without the narrowed thresholds), a clean one keeps the ink of the plain binarisation.
    struct Case {
        int noise;
        int32_t scale;
        bool same;
    };
    const Case cases[] = {{6, PVS_SCALE_ONE, false}, {2, 1500, false}, {0, PVS_SCALE_ONE, true}, {0, 700, true}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Line plain = blurred_pair(c.noise, seed, 115), page = blurred_pair(c.noise, seed, 115);
            ASSERT_EQ(plain.run(nullptr, PVS_SPECK_KEEP, c.scale), 0);
            ASSERT_EQ(page.run(nullptr, PVS_SPECK_KEEP, c.scale, false, true), 0);
            EXPECT_EQ(plain.bin == page.bin, c.same) << c.noise << " " << c.scale << " " << seed;
            if (!c.same && c.scale == PVS_SCALE_ONE) {  // the grey a line drawn larger gets, unnarrowed
                Line restored = blurred_pair(c.noise, seed, 115);
                std::vector<uint8_t> scratch(restored.grey.size());
                ASSERT_TRUE(pvs_bin_restore_noisy(restored.grey.data(), scratch.data(), restored.W, restored.H));
                ASSERT_EQ(restored.run(nullptr, PVS_SPECK_KEEP, c.scale), 0);
                EXPECT_EQ(restored.bin, page.bin) << seed;
            }
            EXPECT_GE(ink_in_column(page, 14), 18) << seed;  // the bars stay whole
            EXPECT_GE(ink_in_column(page, 22), 18) << seed;
        }
    }
}

namespace {

// A binarised line of W x H (0 ink, 1 ground) with filled boxes of ink.
struct BinLine {
    int W, H;
    std::vector<uint8_t> bin;
    BinLine(int w, int h) : W(w), H(h), bin(w * h, 1) {}
    void ink(int x0, int y0, int w, int h)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                bin[y * W + x] = 0;
    }
    bool inkAt(int x, int y) const { return bin[y * W + x] == 0; }
};

}  // namespace

// Blots apart from a line's thick strokes go when they hold no 3 x 3 core and are no lone dot of at
// least seven pixels in a 4 x 4 box; strands touching a stroke stay; a line of thin strokes is left
// as it is.
TEST(Binarize, ThinBlotsApartFromThickStrokesCleared)
{
    struct Blot {
        int x, y, w, h;
        bool stays;
    };
    struct Case {
        const char* name;
        bool thickStrokes;
        Blot blot;
    } const cases[] = {
        {"one-pixel strand apart", true, {40, 4, 1, 6, false}},
        {"two-by-three speck", true, {40, 8, 2, 3, false}},
        {"two-by-four dot", true, {40, 8, 2, 4, true}},
        {"three-by-three dot", true, {40, 8, 3, 3, true}},
        {"strand touching a stroke", true, {13, 6, 8, 1, true}},
        {"strand on a line of thin strokes", false, {40, 4, 1, 6, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinLine line(64, 20);
        const int stem = c.thickStrokes ? 4 : 1;
        line.ink(9, 2, stem, 16);
        line.ink(25, 2, stem, 16);
        line.ink(c.blot.x, c.blot.y, c.blot.w, c.blot.h);
        int32_t cleared = -1;
        ASSERT_EQ(pvs_bin_drop_thin_blots(line.bin.data(), line.W, line.H, &cleared), 0);
        EXPECT_EQ(line.inkAt(c.blot.x, c.blot.y), c.blot.stays);
        EXPECT_EQ(cleared, c.blot.stays ? 0 : c.blot.w * c.blot.h);
        EXPECT_TRUE(line.inkAt(9, 10));
        EXPECT_TRUE(line.inkAt(25, 10));
        for (uint8_t v : line.bin)
            EXPECT_LE(v, 1);
    }
    int32_t cleared = 0;
    std::vector<uint8_t> small(16, 1);
    EXPECT_EQ(pvs_bin_drop_thin_blots(small.data(), 4, 4, &cleared), PVS_ERR_BIN_RANGE);
    EXPECT_EQ(pvs_bin_drop_thin_blots(nullptr, 64, 20, &cleared), PVS_ERR_BIN_MISSING);
}

TEST(Binarize, PaperLevelIsTheMedianGrey)
{
    struct Case {
        std::vector<uint8_t> grey;
        int paper;
    };
    const Case cases[] = {
        {{200, 200, 200, 10, 10}, 200},
        {{10, 200, 10, 200}, 10},  // half and half: the darker half's top
        {{255, 255, 0}, 255},
        {{0, 0, 0}, 0},
        {{5, 9, 7, 6, 8}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvs_bin_paper_level(c.grey.data(), static_cast<int>(c.grey.size())), c.paper) << c.grey.size();
}

TEST(Binarize, PaperNoiseClearedFromNoisyLines)
{
    // Paper of 176 and 184 in turn, blurred strokes of 100 to 147 across the top rows, and ink
    // wherever the windows could have taken it: ink lighter than the paper (the median) less three
    // deviations goes. A line of mostly strokes, whose commonest light grey lies well above its
    // median, keeps its ink.
    struct Case {
        int stroke_rows;  // of 20
        bool cleared;
    };
    for (const Case c : {Case{4, true}, Case{14, false}}) {
        Line l(40, 20, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                l.grey[y * 40 + x] = static_cast<uint8_t>(y < c.stroke_rows ? 100 + x * 48 / 40 : (x + y) % 2 ? 184 : 176);
        for (uint8_t& v : l.bin)
            v = 0;
        pvs_bin_clear_paper_noise(l.grey.data(), 40 * 20, l.bin.data());
        int stroke_ink = 0;
        for (int i = 0; i < 40 * c.stroke_rows; ++i)
            stroke_ink += l.bin[i] == 0;
        EXPECT_EQ(stroke_ink, 40 * c.stroke_rows) << c.stroke_rows;
        EXPECT_EQ(l.ink(), c.cleared ? 40 * c.stroke_rows : 40 * 20) << c.stroke_rows;
    }
}

namespace {

// Two dark stems joined at the top by a hairline a few grey levels under the paper, on a noisy
// ground: a blurred stroke of a high-contrast face on a photograph.
Line faint_arch(int hairline, uint32_t seed)
{
    Line l(60, 30, 200);
    l.rect(20, 8, 4, 16, 60);
    l.rect(36, 8, 4, 16, 60);
    l.rect(24, 8, 12, 2, static_cast<uint8_t>(hairline));
    for (uint8_t& v : l.grey)
        v = static_cast<uint8_t>(v + static_cast<int>(next_random(&seed) % 7) - 3);
    return l;
}

int ink_in_rows(const Line& l, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += l.bin[y * l.W + x] == 0;
    return n;
}

}  // namespace

TEST(Binarize, FaintStrokesKeptByTheFaintBinarisation)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        Line plain = faint_arch(180, seed);
        ASSERT_EQ(plain.run(nullptr, PVS_SPECK_KEEP_LATIN, PVS_SCALE_ONE, false, true), 0);
        Line faint = faint_arch(180, seed);
        int32_t gain = 0;
        ASSERT_EQ(pvs_bin_faint(faint.grey.data(), faint.W, faint.H, faint.bin.data(), &gain, PVS_SPECK_KEEP_LATIN),
                  0);
        // the plain binarisation keeps the stems alone; the faint one the hairline too, in most
        // columns of its middle (the restoration's halo lightens it beside the stems)
        EXPECT_EQ(ink_in_rows(plain, 24, 36, 6, 12), 0) << seed;
        int columns = 0;
        for (int x = 27; x < 34; ++x)
            columns += ink_in_rows(faint, x, x + 1, 6, 12) > 0;
        EXPECT_GE(columns, 6) << seed;
        EXPECT_GE(ink_in_rows(faint, 20, 24, 12, 24), 4 * 10) << seed;
        // and the ground stays paper: away from the strokes no ink
        EXPECT_EQ(ink_in_rows(faint, 0, 14, 0, 30) + ink_in_rows(faint, 46, 60, 0, 30), 0) << seed;
        EXPECT_EQ(ink_in_rows(faint, 0, 60, 0, 4) + ink_in_rows(faint, 0, 60, 28, 30), 0) << seed;
        for (uint8_t v : faint.bin)
            ASSERT_LE(v, 1);
    }
}

TEST(Binarize, CleanPaperKeepsShadedEdgesOutOfTheFaintBinarisation)
{
    // Clean white paper, dark stems, a hairline of 160 and edge shading of 240: with no least
    // deviation every shade below the paper is ink; with a clean line's least the hairline is and
    // the shading is not.
    const auto line = [] {
        Line l(60, 30, 255);
        l.rect(20, 8, 4, 16, 20);
        l.rect(36, 8, 4, 16, 20);
        l.rect(24, 8, 12, 2, 160);
        l.rect(19, 8, 1, 16, 240);
        l.rect(40, 8, 1, 16, 240);
        return l;
    };
    Line bare = line(), clean = line();
    int32_t gain = 0;
    ASSERT_EQ(pvs_bin_faint(bare.grey.data(), bare.W, bare.H, bare.bin.data(), &gain, PVS_SPECK_KEEP_LATIN), 0);
    ASSERT_EQ(pvs_bin_faint(clean.grey.data(), clean.W, clean.H, clean.bin.data(), &gain, PVS_SPECK_KEEP_LATIN,
                            nullptr, PVS_BIN_CLEAN_DEVIATION),
              0);
    EXPECT_EQ(ink_in_rows(bare, 19, 20, 8, 24), 16);
    EXPECT_EQ(ink_in_rows(clean, 19, 20, 8, 24) + ink_in_rows(clean, 40, 41, 8, 24), 0);
    EXPECT_EQ(ink_in_rows(clean, 24, 36, 8, 10), 12 * 2);
    EXPECT_EQ(ink_in_rows(clean, 20, 24, 8, 24), 4 * 16);
}

TEST(Binarize, FaintErrors)
{
    std::vector<uint8_t> g(100 * 100, 200), b(100 * 100);
    int32_t gain = 0;
    EXPECT_EQ(pvs_bin_faint(g.data(), 4, 20, b.data(), &gain, PVS_SPECK_KEEP), PVS_ERR_BIN_RANGE);
    EXPECT_EQ(pvs_bin_faint(g.data(), 20, 65, b.data(), &gain, PVS_SPECK_KEEP), PVS_ERR_BIN_RANGE);
    EXPECT_EQ(pvs_bin_faint(nullptr, 20, 20, b.data(), &gain, PVS_SPECK_KEEP), PVS_ERR_BIN_MISSING);
    EXPECT_EQ(pvs_bin_faint(g.data(), 20, 20, nullptr, &gain, PVS_SPECK_KEEP), PVS_ERR_BIN_MISSING);
    EXPECT_EQ(pvs_bin_faint(g.data(), 20, 20, b.data(), nullptr, PVS_SPECK_KEEP), PVS_ERR_BIN_MISSING);
}
