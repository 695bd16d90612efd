// The vector kernels against their scalar twins on random and edge inputs, the choice of a
// kernel level through the handle, and the engine library free of floating-point instructions.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../engine_frame/engine_fixture.h"
#include "dic_writer.h"
#include "recognition/pvs_binarize.h"
#include "recognition/pvs_first_table.h"
#include "recognition/pvs_kernels.h"
#include "recognition/pvs_line.h"
#include "recognition/pvs_rcog.h"

namespace {

enum class Fill { Random, Zeros, Full };

const char* fill_name(Fill f)
{
    return f == Fill::Random ? "random" : (f == Fill::Zeros ? "zeros" : "255");
}

// Exactly n bytes, so that a kernel reading past its inputs trips the address sanitizer.
std::vector<uint8_t> bytes(size_t n, Fill f, std::mt19937& rng, int top = 255)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = f == Fill::Random ? static_cast<uint8_t>(rng() % (top + 1)) : (f == Fill::Zeros ? 0 : 255);
    return v;
}

// The vector levels this processor runs.
std::vector<const PVS_KERNELS*> vector_levels()
{
    std::vector<const PVS_KERNELS*> out;
    for (int32_t level : {PVS_KERNEL_SSE2, PVS_KERNEL_AVX2})
        if (pvs_kernel_supported(level)) out.push_back(pvs_kernels_for(level));
    return out;
}

const int kDims[] = {PVS_KERNEL_DIM_MIN, 33, 47, 58, 64, 75, 90, 96, 127, PVS_KERNEL_DIM_MAX};
const Fill kFills[] = {Fill::Random, Fill::Zeros, Fill::Full};

// A first-stage answer against the scalar one: the same decision, and the same three sums when
// the template was not left.
template <typename Where>
void expect_same_first_sums(int32_t want_rc, const int32_t want[3], int32_t got_rc, const int32_t got[3], Where where)
{
    ASSERT_EQ(want_rc, got_rc) << where();
    if (want_rc != 0) return;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(want[i], got[i]) << "sum " << i << " " << where();
}

TEST(Kernels, EveryLevelHasItsTable)
{
    EXPECT_EQ(pvs_kernels_for(PVS_KERNEL_SCALAR), &pvs_kernels_scalar);
    EXPECT_EQ(pvs_kernels_for(0), &pvs_kernels_scalar);
    EXPECT_EQ(pvs_kernels_for(7), &pvs_kernels_scalar);
    for (int32_t level : {PVS_KERNEL_SCALAR, PVS_KERNEL_SSE2, PVS_KERNEL_AVX2}) {
        if (!pvs_kernel_supported(level)) continue;
        EXPECT_EQ(pvs_kernels_for(level)->level, level);
    }
    EXPECT_TRUE(pvs_kernel_supported(pvs_kernel_best()));
}

TEST(Kernels, FirstStageSumsEqualScalar)
{
    std::mt19937 rng(44);
    const int lengths[] = {1, 9, 10, 11, 15, 16, 19, 20, 21, 30, 31, 32, 33, 45, PVS_KERNEL_ORDER_MAX};
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int D : kDims) {
            for (int L : lengths) {
                for (Fill fx : kFills) {
                    for (Fill fm : kFills) {
                        const auto x = bytes(static_cast<size_t>(D), fx, rng);
                        const auto mean = bytes(static_cast<size_t>(D), fm, rng);
                        // a permutation of the features when L allows, else entries drawn with repeats
                        std::vector<uint8_t> order(static_cast<size_t>(L));
                        std::vector<uint8_t> perm(static_cast<size_t>(D));
                        for (int i = 0; i < D; ++i)
                            perm[i] = static_cast<uint8_t>(i);
                        std::shuffle(perm.begin(), perm.end(), rng);
                        for (int o = 0; o < L; ++o)
                            order[o] = L <= D ? perm[o] : static_cast<uint8_t>(rng() % D);
                        if (fx == Fill::Zeros && fm == Fill::Zeros)
                            order.assign(order.size(), static_cast<uint8_t>(D - 1));
                        const int32_t q = 1 + static_cast<int32_t>(rng() % 15);
                        int32_t whole[3] = {-1, -1, -1};
                        ASSERT_EQ(pvs_kernels_scalar.first_sums(x.data(), mean.data(), order.data(), L, D, q, INT32_MAX,
                                                                whole),
                                  0);
                        // never stopping, stopping exactly at the whole sum, and just above it
                        for (int32_t need : {INT32_MAX, whole[2] * q, whole[2] * q + 1, 1}) {
                            int32_t want[3] = {-1, -1, -1}, got[3] = {-1, -1, -1};
                            const int32_t a =
                                pvs_kernels_scalar.first_sums(x.data(), mean.data(), order.data(), L, D, q, need, want);
                            const int32_t b = k->first_sums(x.data(), mean.data(), order.data(), L, D, q, need, got);
                            int32_t made[3] = {-1, -1, -1};
                            const int32_t c =
                                k->first_sums_for(D)(x.data(), mean.data(), order.data(), L, D, q, need, made);
                            ASSERT_EQ(b, c) << "level " << k->level << " D " << D << " L " << L;
                            if (b == 0) {
                                ASSERT_TRUE(std::equal(got, got + 3, made))
                                    << "level " << k->level << " D " << D << " L " << L;
                            }
                            expect_same_first_sums(a, want, b, got, [&] {
                                return ::testing::Message()
                                       << "level " << k->level << " D " << D << " L " << L << " need " << need << " x "
                                       << fill_name(fx) << " mean " << fill_name(fm);
                            });
                            if (::testing::Test::HasFatalFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

TEST(Kernels, PackedFirstStageSumsEqualScalar)
{
    // x at its full 128 bytes (zero past D), the record's mean and order exactly their padded
    // length: the packed sums of every level against the scalar sums over the unpacked template
    std::mt19937 rng(48);
    const int lengths[] = {1, 9, 10, 11, 19, 20, 21, 30, 31, 32, 33, 45, PVS_KERNEL_ORDER_MAX};
    std::vector<const PVS_KERNELS*> levels = vector_levels();
    levels.push_back(&pvs_kernels_scalar);
    for (const PVS_KERNELS* k : levels) {
        for (int D : kDims) {
            for (int L : lengths) {
                for (Fill fx : kFills) {
                    for (Fill fm : kFills) {
                        auto x = bytes(static_cast<size_t>(D), fx, rng);
                        const auto mean = bytes(static_cast<size_t>(D), fm, rng);
                        std::vector<uint8_t> order(static_cast<size_t>(L));
                        for (auto& o : order)
                            o = static_cast<uint8_t>(rng() % D);
                        if (fx == Fill::Full) order.back() = static_cast<uint8_t>(D - 1);
                        const size_t P = (static_cast<size_t>(L) + 31) / 32 * 32;
                        std::vector<uint8_t> gmean(P, 0), porder(P, 0xFF);
                        for (int o = 0; o < L; ++o) {
                            porder[o] = order[o];
                            gmean[o] = mean[order[o]];
                        }
                        x.resize(PVS_KERNEL_DIM_MAX, 0);
                        const int32_t q = 1 + static_cast<int32_t>(rng() % 15);
                        int32_t whole[3] = {-1, -1, -1};
                        ASSERT_EQ(pvs_kernels_scalar.first_sums(x.data(), mean.data(), order.data(), L, D, q, INT32_MAX,
                                                                whole),
                                  0);
                        for (int32_t need : {INT32_MAX, whole[2] * q, whole[2] * q + 1, 1, 0}) {
                            int32_t want[3] = {-1, -1, -1}, got[3] = {-1, -1, -1};
                            const int32_t a =
                                pvs_kernels_scalar.first_sums(x.data(), mean.data(), order.data(), L, D, q, need, want);
                            const int32_t b =
                                k->first_packed_for(D)(x.data(), gmean.data(), porder.data(), L, q, need, got);
                            expect_same_first_sums(a, want, b, got, [&] {
                                return ::testing::Message()
                                       << "level " << k->level << " D " << D << " L " << L << " need " << need << " x "
                                       << fill_name(fx) << " mean " << fill_name(fm);
                            });
                            if (::testing::Test::HasFatalFailure()) return;
                        }
                    }
                }
            }
        }
    }
}

TEST(Kernels, PackedRunsEqualScalar)
{
    // runs of packed records back to back (the block exactly their size): each whole sum against
    // the scalar sum over its unpacked template
    std::mt19937 rng(49);
    std::vector<const PVS_KERNELS*> levels = vector_levels();
    levels.push_back(&pvs_kernels_scalar);
    for (const PVS_KERNELS* k : levels) {
        for (int D : kDims) {
            for (int L : {1, 17, 30, 32, 33, 45, PVS_KERNEL_ORDER_MAX}) {
                for (Fill f : kFills) {
                    const int n = 1 + static_cast<int>(rng() % 70);
                    const uint32_t P = (static_cast<uint32_t>(L) + 31) & ~31u, stride = 16 + 2 * P;
                    auto x = bytes(static_cast<size_t>(D), f, rng);
                    x.resize(PVS_KERNEL_DIM_MAX, 0);
                    std::vector<uint8_t> block(static_cast<size_t>(n) * stride, 0);
                    std::vector<uint16_t> want(static_cast<size_t>(n)), got(static_cast<size_t>(n), 0xFFFF);
                    for (int i = 0; i < n; ++i) {
                        const auto mean =
                            bytes(static_cast<size_t>(D), f == Fill::Zeros ? Fill::Full : Fill::Random, rng);
                        std::vector<uint8_t> order(static_cast<size_t>(L));
                        for (auto& o : order)
                            o = static_cast<uint8_t>(rng() % D);
                        uint8_t* rec = block.data() + static_cast<size_t>(i) * stride;
                        std::fill(rec + 16 + P, rec + 16 + 2 * P, 0xFF);
                        for (int o = 0; o < L; ++o) {
                            rec[16 + o] = mean[order[o]];
                            rec[16 + P + o] = order[o];
                        }
                        int32_t sums[3] = {};
                        ASSERT_EQ(pvs_kernels_scalar.first_sums(x.data(), mean.data(), order.data(), L, D, 1, INT32_MAX,
                                                                sums),
                                  0);
                        want[i] = static_cast<uint16_t>(sums[2]);
                    }
                    // the last record ends the block: the run reads nothing behind its order
                    k->first_packed_run(x.data(), block.data() + 16, stride, n, L, D, got.data());
                    EXPECT_EQ(want, got) << "level " << k->level << " D " << D << " L " << L << " n " << n;
                }
            }
        }
    }
}

TEST(Kernels, SquareDistanceEqualsScalar)
{
    std::mt19937 rng(45);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int D : kDims) {
            for (Fill fx : kFills) {
                for (Fill fm : kFills) {
                    const auto x = bytes(static_cast<size_t>(D), fx, rng);
                    const auto mean = bytes(static_cast<size_t>(D), fm, rng);
                    EXPECT_EQ(k->square_dist(x.data(), mean.data(), D),
                              pvs_kernels_scalar.square_dist(x.data(), mean.data(), D))
                        << "level " << k->level << " D " << D << " x " << fill_name(fx) << " mean " << fill_name(fm);
                }
            }
        }
    }
}

TEST(Kernels, ProjectionsEqualScalar)
{
    std::mt19937 rng(46);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int D : kDims) {
            for (int A : {1, 12, 255}) {
                for (Fill f : kFills) {
                    const auto x = bytes(static_cast<size_t>(D), f, rng);
                    const auto mean = bytes(static_cast<size_t>(D), f == Fill::Full ? Fill::Zeros : Fill::Random, rng);
                    // axes at both extremes of a signed byte as well as random
                    std::vector<int8_t> axes(static_cast<size_t>(A * D));
                    for (size_t i = 0; i < axes.size(); ++i)
                        axes[i] = f == Fill::Random ? static_cast<int8_t>(rng())
                                                    : static_cast<int8_t>(f == Fill::Full ? 127 : -128);
                    std::vector<int32_t> want(static_cast<size_t>(A)), got(static_cast<size_t>(A), -1);
                    pvs_kernels_scalar.project(x.data(), mean.data(), axes.data(), A, D, want.data());
                    k->project(x.data(), mean.data(), axes.data(), A, D, got.data());
                    EXPECT_EQ(want, got) << "level " << k->level << " D " << D << " A " << A << " " << fill_name(f);
                }
            }
        }
    }
}

TEST(Kernels, GradientRowsEqualScalar)
{
    std::mt19937 rng(47);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int M : {3, 4, 9, 10, 11, 17, 18, 19, 33, 63, PVS_KERNEL_ROW_MAX}) {
            for (int d = 0; d < 4; ++d) {
                for (Fill f : kFills) {
                    // box sums (0..9) and full bytes; sums that start near the 16-bit edge wrap alike
                    for (int top : {9, 255}) {
                        const auto u = bytes(static_cast<size_t>(M), f, rng, top);
                        const auto v = bytes(static_cast<size_t>(M), f == Fill::Random ? f : Fill::Zeros, rng, top);
                        const auto w = bytes(static_cast<size_t>(M), f == Fill::Full ? Fill::Zeros : f, rng, top);
                        std::vector<int16_t> want(static_cast<size_t>(M));
                        for (auto& c : want)
                            c = static_cast<int16_t>(32767 - static_cast<int>(rng() % 600));
                        std::vector<int16_t> got = want;
                        pvs_kernels_scalar.gradient_row(u.data(), v.data(), w.data(), M, d, want.data());
                        k->gradient_row(u.data(), v.data(), w.data(), M, d, got.data());
                        EXPECT_EQ(want, got) << "level " << k->level << " M " << M << " direction " << d << " "
                                             << fill_name(f) << " top " << top;
                    }
                }
            }
        }
    }
}

TEST(Kernels, BlendedRowsEqualScalar)
{
    std::mt19937 rng(48);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int n : {1, 7, 8, 9, 15, 16, 17, 33, 60, 63, 64}) {
            for (int f : {0, 1, 64, 127}) {
                for (Fill fa : kFills) {
                    for (Fill fb : kFills) {
                        // horizontal interpolations: 0 .. 128 x 255
                        auto row = [&](Fill fill) {
                            std::vector<int16_t> v(static_cast<size_t>(n));
                            for (auto& x : v)
                                x = static_cast<int16_t>(fill == Fill::Random ? rng() % 32641
                                                                              : (fill == Fill::Zeros ? 0 : 32640));
                            return v;
                        };
                        const auto a = row(fa), b = row(fb);
                        std::vector<uint8_t> want(static_cast<size_t>(n)), got(static_cast<size_t>(n), 7);
                        pvs_kernels_scalar.blend_rows(a.data(), b.data(), f, n, want.data());
                        k->blend_rows(a.data(), b.data(), f, n, got.data());
                        EXPECT_EQ(want, got) << "level " << k->level << " n " << n << " f " << f << " a "
                                             << fill_name(fa) << " b " << fill_name(fb);
                    }
                }
            }
        }
    }
}

TEST(Kernels, BoxSumsEqualScalar)
{
    std::mt19937 rng(49);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int M : {3, 4, 17, 18, 19, 33, 36, 63, PVS_KERNEL_ROW_MAX}) {
            for (Fill f : kFills) {
                // frames of 0 and 1 (a normalised character) and of any byte (sums wrap)
                for (int top : {1, 255}) {
                    const auto frame = bytes(static_cast<size_t>(M * M), f, rng, top);
                    std::vector<uint8_t> want(static_cast<size_t>(M * M), 0xA5), got = want;
                    pvs_kernels_scalar.box_sums(frame.data(), want.data(), M);
                    k->box_sums(frame.data(), got.data(), M);
                    EXPECT_EQ(want, got) << "level " << k->level << " M " << M << " " << fill_name(f) << " top " << top;
                }
            }
        }
    }
}

// Five rows of width W for the row kernels that read two rows either side: random, one value, or
// text-like (ink strokes and background with some noise), exactly W x 5 bytes.
std::vector<uint8_t> five_rows(int W, Fill f, std::mt19937& rng, bool strokes)
{
    auto rows = bytes(static_cast<size_t>(W * 5), f, rng);
    if (strokes && f == Fill::Random) {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<uint8_t>(((i % static_cast<size_t>(W)) / 3 + i / static_cast<size_t>(W)) % 4 == 0
                                               ? 20 + rng() % 40
                                               : 190 + rng() % 60);
    }
    return rows;
}

TEST(Kernels, LaplaceRowsEqualScalar)
{
    std::mt19937 rng(50);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int W : {5, 11, 12, 13, 19, 20, 64, 101, PVS_LINE_W_MAX - 1, PVS_LINE_W_MAX}) {
            for (Fill f : kFills) {
                for (bool strokes : {false, true}) {
                    const auto g = five_rows(W, f, rng, strokes);
                    // counters that start anywhere, near the 16-bit edge too
                    std::vector<uint16_t> want[4];
                    for (auto& c : want) {
                        c.resize(static_cast<size_t>(W));
                        for (auto& v : c)
                            v = static_cast<uint16_t>(rng() % 2 ? rng() : 65535 - rng() % 300);
                    }
                    std::vector<uint16_t> got[4] = {want[0], want[1], want[2], want[3]};
                    pvs_kernels_scalar.laplace_row(g.data() + 2 * W, W, want[0].data(), want[1].data(), want[2].data(),
                                                   want[3].data());
                    k->laplace_row(g.data() + 2 * W, W, got[0].data(), got[1].data(), got[2].data(), got[3].data());
                    for (int i = 0; i < 4; ++i)
                        EXPECT_EQ(want[i], got[i]) << "level " << k->level << " W " << W << " " << fill_name(f)
                                                   << (strokes ? " strokes" : "") << " counter " << i;
                }
            }
        }
    }
}

TEST(Kernels, LoneInkSearchEqualsScalar)
{
    std::mt19937 rng(51);
    int found = 0;
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int W : {5, 6, 17, 18, 19, 20, 33, 64, PVS_LINE_W_MAX}) {
            for (Fill f : kFills) {
                // scattered specks of 1..9 ink pixels on background, or any of the plain fills
                auto r = bytes(static_cast<size_t>(W * 5), f == Fill::Random ? Fill::Full : f, rng);
                if (f == Fill::Random) {
                    for (int x = 2 + static_cast<int>(rng() % 5); x < W - 2; x += 3 + static_cast<int>(rng() % 9)) {
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx)
                                if (rng() % 3 == 0 || (dx == 0 && dy == 0)) r[(2 + dy) * W + x + dx] = 0;
                        }
                    }
                }
                for (int from : {2, 3, W / 2, W - 3}) {
                    for (int to : {W - 2, W - 3}) {
                        if (from > to) continue;
                        for (int most = 0; most <= 9; ++most) {
                            for (int centre : {0, 1}) {
                                const int want =
                                    pvs_kernels_scalar.lone_find(r.data() + 2 * W, W, from, to, most, centre);
                                const int got = k->lone_find(r.data() + 2 * W, W, from, to, most, centre);
                                found += want < to;
                                EXPECT_EQ(want, got)
                                    << "level " << k->level << " W " << W << " " << fill_name(f) << " from " << from
                                    << " to " << to << " most " << most << " centre " << centre;
                            }
                        }
                    }
                }
            }
        }
    }
    // the planted specks are found, not only the empty answer compared
    if (!vector_levels().empty()) {
        EXPECT_GT(found, 100);
    }
}

TEST(Kernels, SharpenedRowsEqualScalar)
{
    std::mt19937 rng(52);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int W : {3, 5, 9, 10, 11, 17, 64, PVS_LINE_W_MAX}) {
            for (int strength = 1; strength <= 8; ++strength) {
                for (Fill f : kFills) {
                    // the extremes 0 and 255 side by side give the largest responses
                    auto g = bytes(static_cast<size_t>(W * 3), f, rng);
                    if (f == Fill::Random && strength % 2 == 0) {
                        for (auto& b : g)
                            b = rng() % 2 ? 255 : 0;
                    }
                    std::vector<uint8_t> want(static_cast<size_t>(W), 0x5A), got = want;
                    pvs_kernels_scalar.sharpen_row(g.data(), g.data() + W, g.data() + 2 * W, W, strength, want.data());
                    k->sharpen_row(g.data(), g.data() + W, g.data() + 2 * W, W, strength, got.data());
                    EXPECT_EQ(want, got) << "level " << k->level << " W " << W << " k " << strength << " "
                                         << fill_name(f);
                }
            }
        }
    }
}

TEST(Kernels, ThresholdedRowsEqualScalar)
{
    std::mt19937 rng(53);
    int undecided = 0;
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int W : {5, 11, 12, 13, 19, 20, 21, 64, PVS_LINE_W_MAX - 1, PVS_LINE_W_MAX}) {
            for (Fill f : kFills) {
                for (bool strokes : {false, true}) {
                    const auto g = five_rows(W, f, rng, strokes);
                    // thresholds round the grey, crossed ones and the extremes a bent table reaches
                    std::vector<int16_t> U(static_cast<size_t>(W)), V(static_cast<size_t>(W));
                    for (int x = 0; x < W; ++x) {
                        const int p = g[static_cast<size_t>(2 * W + x)];
                        switch (rng() % 4) {
                        case 0:
                            U[x] = static_cast<int16_t>(p + static_cast<int>(rng() % 60));
                            V[x] = static_cast<int16_t>(p - static_cast<int>(rng() % 60));
                            break;
                        case 1:
                            U[x] = static_cast<int16_t>(static_cast<int>(rng() % 766) - 255);
                            V[x] = static_cast<int16_t>(static_cast<int>(rng() % 766) - 255);
                            break;
                        case 2:
                            U[x] = 510;
                            V[x] = -255;
                            break;
                        default:
                            U[x] = -255;
                            V[x] = 510;
                            break;
                        }
                    }
                    std::vector<uint8_t> want(static_cast<size_t>(W), 9), got = want;
                    pvs_kernels_scalar.threshold_row(g.data() + 2 * W, W, U.data(), V.data(), want.data());
                    k->threshold_row(g.data() + 2 * W, W, U.data(), V.data(), got.data());
                    undecided += static_cast<int>(std::count(want.begin(), want.end(), 4));
                    EXPECT_EQ(want, got) << "level " << k->level << " W " << W << " " << fill_name(f)
                                         << (strokes ? " strokes" : "");
                }
            }
        }
    }
    if (!vector_levels().empty()) {
        EXPECT_GT(undecided, 100);
    }
}

TEST(Kernels, EdgeCountsEqualScalar)
{
    std::mt19937 rng(54);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int W : {5, 17, 18, 19, 33, 1000, PVS_LINE_W_MAX}) {
            for (Fill f : kFills) {
                for (bool strokes : {false, true}) {
                    const auto g = five_rows(W, f, rng, strokes);
                    int32_t want[8], got[8];
                    for (int j = 0; j < 8; ++j)
                        want[j] = got[j] = static_cast<int32_t>(rng() % 100000);
                    pvs_kernels_scalar.edge_counts(g.data() + 2 * W, W, want);
                    k->edge_counts(g.data() + 2 * W, W, got);
                    EXPECT_TRUE(std::equal(want, want + 8, got))
                        << "level " << k->level << " W " << W << " " << fill_name(f) << (strokes ? " strokes" : "");
                }
            }
        }
    }
}

TEST(Kernels, GradientRowsOfSeveralDirectionsEqualScalar)
{
    std::mt19937 rng(55);
    for (const PVS_KERNELS* k : vector_levels()) {
        for (int M : {3, 9, 10, 17, 18, 19, 36, 63, PVS_KERNEL_ROW_MAX}) {
            for (unsigned dirs : {15u, 1u, 2u, 5u, 8u, 14u}) {
                for (Fill f : kFills) {
                    for (int top : {9, 255}) {
                        const auto u = bytes(static_cast<size_t>(M), f, rng, top);
                        const auto v = bytes(static_cast<size_t>(M), f == Fill::Full ? Fill::Zeros : f, rng, top);
                        const auto w = bytes(static_cast<size_t>(M), f == Fill::Zeros ? Fill::Full : f, rng, top);
                        std::vector<int16_t> want[4], got[4];
                        for (int d = 0; d < 4; ++d) {
                            want[d].resize(static_cast<size_t>(M));
                            for (auto& c : want[d])
                                c = static_cast<int16_t>(32767 - static_cast<int>(rng() % 600));
                            got[d] = want[d];
                        }
                        int16_t* const wp[4] = {want[0].data(), want[1].data(), want[2].data(), want[3].data()};
                        int16_t* const gp[4] = {got[0].data(), got[1].data(), got[2].data(), got[3].data()};
                        pvs_kernels_scalar.gradient_rows(u.data(), v.data(), w.data(), M, dirs, wp);
                        k->gradient_rows(u.data(), v.data(), w.data(), M, dirs, gp);
                        for (int d = 0; d < 4; ++d)
                            EXPECT_EQ(want[d], got[d]) << "level " << k->level << " M " << M << " directions " << dirs
                                                       << " direction " << d << " " << fill_name(f) << " top " << top;
                    }
                }
            }
        }
    }
}

TEST(Kernels, HandleStartsAtWidestLevelAndTakesAnother)
{
    EngineMemory mem;
    MO_INT32 level = 0;
    ASSERT_EQ(mo_get_kernel_level(mem.h, &level), MO_OK);
    EXPECT_EQ(level, pvs_kernel_best());
    ASSERT_EQ(mo_set_kernel_level(mem.h, PVS_KERNEL_SCALAR), MO_OK);
    ASSERT_EQ(mo_get_kernel_level(mem.h, &level), MO_OK);
    EXPECT_EQ(level, PVS_KERNEL_SCALAR);
    for (MO_INT32 bad : {0, -1, 4})
        EXPECT_EQ(mo_set_kernel_level(mem.h, bad), MO_ERROR_INVALID_PARAMETER) << bad;
    EXPECT_EQ(mo_set_kernel_level(nullptr, PVS_KERNEL_SCALAR), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_get_kernel_level(mem.h, nullptr), MO_ERROR_INVALID_PARAMETER);
    // a new work memory starts again at the widest level
    ASSERT_EQ(mo_set_handle(mem.h, mem.bytes(), mem.size), MO_OK);
    ASSERT_EQ(mo_get_kernel_level(mem.h, &level), MO_OK);
    EXPECT_EQ(level, pvs_kernel_best());
}

TEST(Kernels, HandleTakesABuiltFirstStageTableOnly)
{
    vantrel::dic::Image img;
    img.rank = vantrel::dic::linear_rank(100);
    vantrel::dic::Template t;
    t.lang = 1;
    t.mean.assign(img.dim, 7);
    t.weight.assign(1, 0);
    t.axes.assign(img.dim, 0);
    for (int i = 0; i < img.dim; ++i)
        t.order.push_back(static_cast<uint8_t>(img.dim - 1 - i));
    img.groups[2].assign(3, t);
    std::vector<uint8_t> image = vantrel::dic::write(img);
    MO_UINT32 size = 0;
    ASSERT_EQ(mo_get_first_table_size(image.data(), &size), MO_OK);
    EXPECT_EQ(size, PVS_FIRST_TABLE_HEAD_BYTES + 3 * (PVS_FIRST_REC_MEAN + 2 * 32));
    std::vector<uint8_t> table(size);
    EXPECT_EQ(mo_build_first_table(image.data(), table.data(), size - 1), MO_ERROR_INVALID_PARAMETER);
    ASSERT_EQ(mo_build_first_table(image.data(), table.data(), size), MO_OK);
    EXPECT_EQ(mo_get_first_table_size(nullptr, &size), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_get_first_table_size(image.data(), nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_build_first_table(image.data(), nullptr, size), MO_ERROR_INVALID_PARAMETER);
    std::vector<uint8_t> broken = image;
    broken[9] = 59;  // D no longer one of the dimensions
    EXPECT_EQ(mo_get_first_table_size(broken.data(), &size), MO_ERROR_INVALID_PARAMETER);

    EngineMemory mem;
    PVS_RCOG_CTX ctx;
    pvs_line_ctx(mem.pvs(), &ctx);
    EXPECT_EQ(ctx.first_table, nullptr);
    ASSERT_EQ(mo_set_first_table(mem.h, table.data()), MO_OK);
    pvs_line_ctx(mem.pvs(), &ctx);
    EXPECT_EQ(ctx.first_table, table.data());
    // the image itself is no table; NULL forgets; a new work memory forgets too
    EXPECT_EQ(mo_set_first_table(mem.h, image.data()), MO_ERROR_INVALID_PARAMETER);
    pvs_line_ctx(mem.pvs(), &ctx);
    EXPECT_EQ(ctx.first_table, table.data());
    ASSERT_EQ(mo_set_first_table(mem.h, nullptr), MO_OK);
    pvs_line_ctx(mem.pvs(), &ctx);
    EXPECT_EQ(ctx.first_table, nullptr);
    ASSERT_EQ(mo_set_first_table(mem.h, table.data()), MO_OK);
    ASSERT_EQ(mo_set_handle(mem.h, mem.bytes(), mem.size), MO_OK);
    pvs_line_ctx(mem.pvs(), &ctx);
    EXPECT_EQ(ctx.first_table, nullptr);
    EXPECT_EQ(mo_set_first_table(nullptr, table.data()), MO_ERROR_INVALID_HANDLE);
}

// Whether a disassembled mnemonic (AT&T, as objdump prints it) works on floating point: x87,
// and the scalar and packed single and double forms, conversions and the control register.
bool floating_point(std::string m)
{
    if (m.empty()) return false;
    if (m[0] == 'f') return true;
    if (m[0] == 'v') m.erase(0, 1);
    if (m.rfind("cvt", 0) == 0 || m == "ldmxcsr" || m == "stmxcsr") return true;
    if (m.size() < 4) return false;
    const std::string end = m.substr(m.size() - 2);
    return end == "ps" || end == "pd" || end == "ss" || end == "sd";
}

TEST(Kernels, FloatingPointMnemonicsAreRecognised)
{
    const struct {
        const char* mnemonic;
        bool floating;
    } cases[] = {{"fld", true},       {"fstp", true},        {"faddp", true},    {"fnstcw", true},
                 {"addss", true},     {"mulps", true},       {"vaddpd", true},   {"cvtsi2sd", true},
                 {"cvtsi2sdl", true}, {"vcvtdq2ps", true},   {"movss", true},    {"xorps", true},
                 {"movaps", true},    {"vfmadd231ps", true}, {"ldmxcsr", true},  {"psadbw", false},
                 {"paddw", false},    {"pmaddwd", false},    {"vpshufb", false}, {"vpsadbw", false},
                 {"movdqu", false},   {"vmovdqa", false},    {"pshufd", false},  {"vpbroadcastd", false},
                 {"movsl", false},    {"mov", false},        {"imul", false},    {"vzeroupper", false}};
    for (const auto& c : cases)
        EXPECT_EQ(floating_point(c.mnemonic), c.floating) << c.mnemonic;
}

// Standard output of a program run with an argument list.
bool run_program(const std::vector<std::string>& args, std::string* out)
{
    int fd[2];
    if (pipe(fd) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fd[1]);
    char buf[65536];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;)
        out->append(buf, static_cast<size_t>(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Kernels, EngineLibraryHasNoFloatingPointInstruction)
{
    std::string listing;
    ASSERT_TRUE(run_program({"objdump", "-d", "--no-show-raw-insn", VANTREL_ENGINE_LIBRARY}, &listing));
    static const char* const kPrefixes[] = {"rep",     "repz", "repe",   "repnz",  "repne", "lock",
                                            "notrack", "bnd",  "data16", "addr32", "cs",    "ds",
                                            "ss",      "es",   "fs",     "gs",     "rex.W"};
    std::istringstream in(listing);
    std::string line, function;
    long instructions = 0, vector_instructions = 0;
    std::vector<std::string> found;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == ':' && line.find('<') != std::string::npos) function = line;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.find(':') > tab) continue;
        std::istringstream text(line.substr(tab + 1));
        std::string m;
        while (text >> m && std::find(std::begin(kPrefixes), std::end(kPrefixes), m) != std::end(kPrefixes)) {
        }
        if (m.empty() || m[0] == '(' || m[0] == '.') continue;
        ++instructions;
        if (line.find("%xmm") != std::string::npos || line.find("%ymm") != std::string::npos) ++vector_instructions;
        if (floating_point(m) && found.size() < 20) found.push_back(function + " " + line);
    }
    EXPECT_GT(instructions, 10000);
    // the kernels are in: vector registers appear, in integer instructions only
    EXPECT_GT(vector_instructions, 100);
    std::string listed;
    for (const auto& f : found)
        listed += f + "\n";
    EXPECT_TRUE(found.empty()) << listed;
}

}  // namespace
