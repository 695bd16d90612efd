/*
 * Tests the recognition classifier and the values it relies on. Covered are the rank lookup over a
 * packed threshold table, the two-stage Bayes classification (a first-stage list of nearest
 * templates, then candidates scored from rank, bias and shape distance), the charform and highline
 * shape parameters taken from the line, and the store that lets a known box be rescored. Most
 * tests build a dictionary image with small_image and make_template, load it into a Ctx and call
 * classify, which reads candidates back from the work area. The last two tests check that each
 * supported kernel level, with or without a packed first-stage table, keeps the list a plain
 * reference rule keeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rcog_fixture.h"
#include "recognition/pvs_first_table.h"

using rcogtest::Ctx;
using rcogtest::kD;
using rcogtest::make_template;
using rcogtest::small_image;

namespace {

// Candidates in the order the classifier wrote them, with codes and scores already converted to
// host order.
struct Outcome {
    int count = 0;
    std::vector<uint16_t> codes, scores;
};

// Runs pvs_rcog_bayes with the context's own option and layout, fails the test on a nonzero
// return, and copies cand_num entries from work->cand through pvs_be16. The first-stage list is
// left in c.work->first, where several tests read it directly.
Outcome classify(Ctx& c, const uint8_t* x, const uint8_t shape[4], int pass = 1, int wanted = 10)
{
    PVS_CHAR slot{};
    const int32_t rc = pvs_rcog_bayes(x, c.work->first, wanted, shape, c.dic.get(), c.work->cand, &slot, c.ctx.option,
                                      &c.ctx, pass, &c.line->layout);
    EXPECT_EQ(rc, 0);
    Outcome r;
    r.count = slot.cand_num;
    for (int k = 0; k < slot.cand_num; ++k) {
        r.codes.push_back(pvs_be16(c.work->cand[k].code));
        r.scores.push_back(pvs_be16(c.work->cand[k].score));
    }
    return r;
}

// A 200-byte feature buffer with every byte set to v.
std::vector<uint8_t> feature(uint8_t v)
{
    return std::vector<uint8_t>(200, v);
}
// Shape parameters in the order a, h, o, w. With h = w = 64 the second-stage factor min(h, w) / 2
// - 4 = 28 clamps to 15, so a template's score is (rank * 15) >> 4.
const uint8_t kFull[4] = {64, 64, 0, 64};

}  // namespace

// The cases show that w up to 99 (negative included) gives rank 0 and 101 gives rank 1. In general
// w just above 100 r gives rank r, and any larger w stops at 511.
TEST(Rank, BinarySearchOverThresholds)
{
    const auto t = vantrel::dic::linear_rank(100);
    std::vector<uint8_t> table(2048);
    // Packs the 512 thresholds most-significant byte first, four bytes each. Byte b takes bits 24
    // - 8b, so a threshold of 0x00000064 is stored as 00 00 00 64.
    for (int i = 0; i < 512; ++i) {
        for (int b = 0; b < 4; ++b)
            table[4 * i + b] = static_cast<uint8_t>(t[i] >> (24 - 8 * b));
    }
    struct Case {
        int32_t w, rank;
    };
    const Case cases[] = {{-5, 0},      {0, 0},       {99, 0},      {101, 1},      {250, 2},
                          {25601, 256}, {51099, 510}, {51101, 511}, {1 << 30, 511}};
    for (const auto& c : cases)
        EXPECT_EQ(pvs_rcog_rank(table.data(), c.w), c.rank) << c.w;
}

TEST(Classifier, RankLimitsBiasAndScoreClamp)
{
    auto img = small_image();
    img.groups[2].push_back(make_template('A', 100, 0, 0));       // w = 0: rank 0
    img.groups[2].push_back(make_template('B', 100, 58, 30));     // w = 52200: rank 511
    img.groups[3].push_back(make_template('C', 100, 0, 0, 20));   // bias +20
    img.groups[4].push_back(make_template('D', 100, 0, 0, -50));  // bias below zero
    Ctx c(img);
    ASSERT_TRUE(c.loaded);
    auto x = feature(100);
    struct Case {
        uint32_t mask;
        uint16_t code;
        uint16_t score;
    };
    // Only the group whose bit is set in class_mask is classified. With the factor 15, C scores (0
    // + 20) * 15 >> 4 = 18, and D's rank 0 with bias -50 is held at 0.
    const Case cases[] = {
        {1u << 2, 'A', 0},
        {1u << 3, 'C', (20 * 15) >> 4},
        {1u << 4, 'D', 0},  // negative rank plus bias never wraps to a large score
    };
    for (const auto& k : cases) {
        c.dic->class_mask = k.mask;
        const Outcome r = classify(c, x.data(), kFull);
        ASSERT_GE(r.count, 1);
        EXPECT_EQ(r.codes[0], k.code);
        EXPECT_EQ(r.scores[0], k.score);
    }
    // Groups 2 holds both A and B, so the output cut is exercised: B's score 479 exceeds both 100
    // and 1.5 times A's score 0.
    c.dic->class_mask = 1u << 2;
    const Outcome r = classify(c, x.data(), kFull, 1, 10);
    ASSERT_EQ(r.count, 1);  // 'B' at 479 is cut: above 100 and 1.5 x 0
    c.line->layout.off[PVS_TL_SIZE] += 0;
    // Alone, the far template ranks 511.
    auto img2 = small_image();
    // Placed in group 0, B is the only template in the image and is output, giving (511 * 15) >> 4
    // = 479.
    img2.groups[0].push_back(make_template('B', 100, 58, 30));
    Ctx c2(img2);
    const Outcome far = classify(c2, x.data(), kFull);
    ASSERT_EQ(far.count, 1);
    EXPECT_EQ(far.scores[0], (511 * 15) >> 4);
}

TEST(Classifier, ShapeWeightsQAndQ2Clamps)
{
    auto img = small_image();
    auto t = make_template('O', 100, 10, 22);  // w = 4840: rank 48
    // Shape pairs are stored as weight then value, one pair per shape parameter; pair 1 weighs the
    // height h.
    t.shape = {0, 0, 2, 0, 0, 0, 0, 0};        // weight 2 on height, value 0
    img.groups[0].push_back(t);
    Ctx c(img);
    ASSERT_TRUE(c.loaded);
    auto x = feature(100);
    struct Case {
        uint8_t h, w;
        int32_t q2;
    };
    // Q2 = min(h, w) / 2 - 4 clamped to 4..15.
    const Case cases[] = {{64, 64, 15}, {8, 64, 4}, {64, 2, 4}, {200, 200, 15}, {20, 30, 6}};
    for (const auto& k : cases) {
        const uint8_t shape[4] = {64, k.h, 0, k.w};
        const Outcome r = classify(c, x.data(), shape);
        ASSERT_EQ(r.count, 1);
        EXPECT_EQ(r.scores[0], (2 * k.h + 48 * k.q2) >> 4) << int(k.h) << "x" << int(k.w);
    }
}

TEST(Classifier, ShapeDistanceNeverWraps)
{
    // Each pair is weight then value, and the distance sums weight * |shape - value|. Here that is
    // 51000 + 65025 + 32640 + 255 = 148920, more than a 16-bit sum can hold.
    const uint8_t model[8] = {200, 0, 255, 0, 128, 255, 1, 0};
    const uint8_t shape[4] = {255, 255, 0, 255};
    int32_t d = 0;
    ASSERT_EQ(pvs_rcog_charformdist(shape, model, &d), 0);
    EXPECT_EQ(d, 200 * 255 + 255 * 255 + 128 * 255 + 255);
}

TEST(Classifier, MeanDistanceRuleNeedsSixteenMembers)
{
    // Two close templates and the rest far: with 16 members the far ones score 511.
    for (int members : {15, 16}) {
        auto img = small_image();
        img.groups[0].push_back(make_template(0x8000, 100, 2, 5));
        img.groups[0].push_back(make_template(0x8001, 100, 3, 5));
        for (int i = 2; i < members; ++i)
            img.groups[1].push_back(make_template(static_cast<uint16_t>(0x8100 + i), 100, 20, 6));
        Ctx c(img);
        ASSERT_TRUE(c.loaded);
        auto x = feature(100);
        // The candidate output is ignored; only the first-stage entries are checked for a forced
        // score of 511.
        classify(c, x.data(), kFull);
        int forced = 0;
        for (int i = 0; i < members; ++i)
            forced += c.work->first[i].score == 511;
        EXPECT_EQ(forced, members == 16 ? members - 2 : 0) << members;
    }
}

TEST(Classifier, OutputCutAtHundredAndOneAndAHalf)
{
    // Ranks chosen through w: rank r needs w just above 100 r.
    auto with_rank = [](uint16_t code, int rank) {
        auto t = make_template(code, 100, 0, 0);
        t.bias = static_cast<int16_t>(rank);
        return t;
    };
    struct Case {
        std::vector<int> ranks;
        size_t expected;
    };
    // scores = rank * 15 / 16
    const Case cases[] = {
        {{86, 118, 139}, 2},  // best 80, limit 120: 110 kept, 130 ends
        {{22, 100, 106}, 3},  // all at or below 100 are always output
        {{0, 107, 108}, 2},   // best 0: 100 is still output, 101 ends
        {{0, 50, 60, 70, 80, 90, 100, 10, 20, 30, 40, 45}, 10},
    };
    for (const auto& k : cases) {
        auto img = small_image();
        for (size_t i = 0; i < k.ranks.size(); ++i)
            img.groups[0].push_back(with_rank(static_cast<uint16_t>(0x100 + i), k.ranks[i]));
        Ctx c(img);
        auto x = feature(100);
        const Outcome r = classify(c, x.data(), kFull);
        EXPECT_EQ(static_cast<size_t>(r.count), k.expected);
        // Output scores must never decrease from one candidate to the next.
        for (size_t i = 1; i < r.scores.size(); ++i)
            EXPECT_LE(r.scores[i - 1], r.scores[i]);
    }
}

TEST(Classifier, EqualScoresOutputTheLaterMember)
{
    auto img = small_image();
    img.groups[0].push_back(make_template('x', 100, 0, 0));
    img.groups[0].push_back(make_template('y', 100, 0, 0));
    Ctx c(img);
    auto x = feature(100);
    const Outcome r = classify(c, x.data(), kFull);
    ASSERT_EQ(r.count, 2);
    // Templates are examined last to first, so 'x' is the later member.
    EXPECT_EQ(r.codes[0], 'x');
}

TEST(Classifier, FirstStageKeepsTheBestK)
{
    auto img = small_image();
    // first_cap bounds the first-stage list, so only two templates reach the output. The test
    // expects them to be the two built with the smallest third argument.
    img.first_cap = 2;
    for (int i = 0; i < 5; ++i)
        img.groups[0].push_back(make_template(static_cast<uint16_t>('a' + i), 100, 2 * i, 12));
    Ctx c(img);
    auto x = feature(100);
    const Outcome r = classify(c, x.data(), kFull);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.codes[0], 'a');
    EXPECT_EQ(r.codes[1], 'b');
}

TEST(Classifier, LanguageBitsAndEmptyMask)
{
    auto img = small_image();
    auto t = make_template('k', 100, 0, 0);
    t.lang = 0x0400;
    img.groups[0].push_back(t);
    Ctx c(img);
    auto x = feature(100);
    // 0x0001 shares no bit with the template's 0x0400, so it is filtered out. 0x3700 does share
    // 0x0400.
    c.dic->lang_mask = 0x0001;
    EXPECT_EQ(classify(c, x.data(), kFull).count, 0);
    c.dic->lang_mask = 0x3700;
    EXPECT_EQ(classify(c, x.data(), kFull).count, 1);
    PVS_CHAR slot{};
    // An empty class mask is refused, and so is a request for 11 candidates while 10 is accepted.
    c.dic->class_mask = 0;
    EXPECT_EQ(pvs_rcog_bayes(x.data(), c.work->first, 10, kFull, c.dic.get(), c.work->cand, &slot, 0, &c.ctx, 1,
                             &c.line->layout),
              PVS_ERR_BAYES_RANGE);
    c.dic->class_mask = 1;
    EXPECT_EQ(pvs_rcog_bayes(x.data(), c.work->first, 11, kFull, c.dic.get(), c.work->cand, &slot, 0, &c.ctx, 1,
                             &c.line->layout),
              PVS_ERR_BAYES_RANGE);
}

namespace {

// A 20 x 30 box with a filled square in it, inside a 40 x 40 line image.
struct Glyph {
    // The box is 20 wide and 30 tall, all 1 except a 12 x 20 block of 0 at columns 4..15, rows
    // 5..24.
    int W = 40, H = 40;
    std::vector<uint8_t> box = std::vector<uint8_t>(20 * 30, 1);
    Glyph()
    {
        for (int y = 5; y < 25; ++y)
            for (int x = 4; x < 16; ++x)
                box[y * 20 + x] = 0;
    }
};

}  // namespace

TEST(Recognition, StoreRescoresInPassZeroAndLastBoxResetsPerPass)
{
    Glyph g;
    auto img = small_image();
    img.mesh = {4, 4, 4, 4};
    // Template with the glyph's own features and a shape model on height.
    Ctx probe(img);
    uint8_t f[200];
    ASSERT_EQ(pvs_rcog_extract(probe.work.get(), &probe.dic->header, g.box.data(), 20, 30, 0, f), 0);
    auto t = make_template('G', 0, 0, 0);
    t.mean.assign(f, f + kD);
    t.shape = {0, 0, 4, 48, 0, 0, 0, 0};  // height value 48
    img.groups[0].push_back(t);
    // A distant second template, so that G is the best candidate.
    img.groups[0].push_back(make_template('Z', 200, 0, 0));
    Ctx c(img, PVS_OPT_STORE);
    ASSERT_TRUE(c.loaded);
    c.line->max_height = 40;
    // h comes out as 48, which equals G's model value, so G scores 0.
    c.line->line_h = 40;  // height = 64 * 30 / 40 = 48
    const PVS_RCOG_BOX box{3, 2, 20, 30};
    PVS_CHAR slot{};
    ASSERT_EQ(pvs_recognition(&c.ctx, &slot, g.box.data(), &box, 1), 0);
    ASSERT_GE(slot.cand_num, 1);
    EXPECT_EQ(pvs_char_code(&slot, 0), 'G');
    EXPECT_EQ(pvs_char_score(&slot, 0), 0);
    // With PVS_OPT_STORE set, the recognised box is recorded in c.store.
    EXPECT_EQ(slot.attr[0], 0x0100);
    EXPECT_EQ(c.store->count, 1);
    EXPECT_EQ(c.store->entry[0].box.w, 20);

    // The same box again within the pass: an empty result.
    PVS_CHAR again{};
    ASSERT_EQ(pvs_recognition(&c.ctx, &again, g.box.data(), &box, 1), 0);
    EXPECT_EQ(again.cand_num, 0);
    // An empty slot reports 0xFFFF as its first score.
    EXPECT_EQ(pvs_char_score(&again, 0), 0xFFFF);

    // Pass 0 with a taller line: the stored rank is re-scored with the new shape distance.
    pvs_rcog_pass_start(&c.ctx, 0);
    EXPECT_EQ(c.store->count, 1);
    c.line->line_h = 60;                     // height = 64 * 30 / 60 = 32, 16 off the model
    // Image data that would give other features. G is still found, because the stored result is
    // reused.
    std::vector<uint8_t> blank(20 * 30, 1);  // features are not taken again
    PVS_CHAR second{};
    ASSERT_EQ(pvs_recognition(&c.ctx, &second, blank.data(), &box, 0), 0);
    ASSERT_GE(second.cand_num, 1);
    EXPECT_EQ(pvs_char_code(&second, 0), 'G');
    // The stored rank is 0, and the new shape term is weight 4 times 16 = 64. 64 >> 4 = 4.
    EXPECT_EQ(pvs_char_score(&second, 0), (4 * 16) >> 4);

    // A box not in the store is classified in full.
    const PVS_RCOG_BOX other{4, 2, 20, 30};
    PVS_CHAR third{};
    ASSERT_EQ(pvs_recognition(&c.ctx, &third, g.box.data(), &other, 0), 0);
    EXPECT_EQ(pvs_char_code(&third, 0), 'G');

    // Thin boxes give no candidates, bad arguments an error.
    const PVS_RCOG_BOX thin{0, 0, 1, 30};
    PVS_CHAR fourth{};
    ASSERT_EQ(pvs_recognition(&c.ctx, &fourth, g.box.data(), &thin, 1), 0);
    EXPECT_EQ(fourth.cand_num, 0);
    c.line->max_height = 0;
    // A line max_height of 0 is refused outright.
    EXPECT_EQ(pvs_recognition(&c.ctx, &fourth, g.box.data(), &box, 1), PVS_ERR_RCOG_RANGE);
}

TEST(Charform, ShapeParametersAgainstTheLine)
{
    PVS_RCOG_LINE line{};
    PVS_RCOG_BOX last{};
    PVS_RCOG_STORE store{};
    // The context fields set here are the line, the last box and the store; ctx.vertical is set
    // for each case below.
    PVS_RCOG_CTX ctx{0, 0, &line, &last, &store, nullptr, nullptr, nullptr};
    line.line_h = 40;
    line.top_t = 4;
    struct Case {
        PVS_RCOG_BOX box;
        int pass;
        int vertical;
        uint8_t a, h, o, w;
    };
    // In pass 0 the top offset takes the baseline entry whose x is nearest the box's x. For
    // example, x 24 is 6 from entry 1 (30) and 14 from entry 0 (10).
    line.baseline.count = 3;
    const int32_t xs[3] = {10, 30, 50}, offs[3] = {0, 2, 6};
    for (int i = 0; i < 3; ++i) {
        line.baseline.x[i] = xs[i];
        line.baseline.offset[i] = offs[i];
    }
    const Case cases[] = {
        {{0, 10, 20, 40}, 1, 0, 32, 64, 9, 32},                    // tall: 64 * 20 / 40
        {{0, 10, 40, 20}, 1, 0, 96, 32, 9, 64},                    // wide: 128 - 64 * 20 / 40
        {{0, 2, 20, 20}, 1, 0, 64, 32, 0, 32},                     // above T: offset 0
        {{0, 2, 500, 60}, 1, 0, 128 - 64 * 60 / 500, 96, 0, 255},  // width clamped
        {{24, 10, 20, 20}, 0, 0, 64, 32, 6, 32},                   // nearer entry 1 (30): top 10 - 2
        {{19, 10, 20, 20}, 0, 0, 64, 32, 9, 32},                   // nearer entry 0 (10)
        {{20, 10, 20, 20}, 0, 0, 64, 32, 6, 32},                   // a tie takes the later entry
        {{90, 10, 20, 20}, 0, 0, 64, 32, 0, 32},                   // past the last entry
        {{0, 10, 20, 40}, 1, 1, 96, 32, 0, 64},                    // vertical: across is the width, top 0
    };
    for (const auto& k : cases) {
        ctx.vertical = k.vertical;
        uint8_t a, h, o, w;
        ASSERT_EQ(pvs_rcog_get_charform(&ctx, &k.box, k.pass, &a, &h, &o, &w), 0);
        EXPECT_EQ(a, k.a) << k.box.x << "," << k.box.w;
        EXPECT_EQ(h, k.h) << k.box.x;
        EXPECT_EQ(o, k.o) << k.box.x;
        EXPECT_EQ(w, k.w) << k.box.x;
    }
    uint8_t a, h, o, w;
    const PVS_RCOG_BOX bad{0, 0, 0, 10};
    // A zero-width box, and then a zero line height, each give PVS_ERR_CHARFORM_RANGE.
    EXPECT_EQ(pvs_rcog_get_charform(&ctx, &bad, 1, &a, &h, &o, &w), PVS_ERR_CHARFORM_RANGE);
    line.line_h = 0;
    const PVS_RCOG_BOX ok{0, 0, 5, 10};
    EXPECT_EQ(pvs_rcog_get_charform(&ctx, &ok, 1, &a, &h, &o, &w), PVS_ERR_CHARFORM_RANGE);
}

TEST(Highline, HeightsFromBaselineStatistics)
{
    PVS_RCOG_LINE line{};
    PVS_RCOG_CTX ctx{0, 0, &line, nullptr, nullptr, nullptr, nullptr, nullptr};
    line.max_height = 40;
    int32_t H, S, T;
    // Pass 1 reads only max_height: H = 40, S = 40 / 8 + 40 / 2 + 1 = 26, T = 0.
    ASSERT_EQ(pvs_rcog_get_highline(&ctx, 1, &H, &S, &T), 0);
    EXPECT_EQ(H, 40);
    EXPECT_EQ(S, 40 / 8 + 40 / 2 + 1);
    EXPECT_EQ(T, 0);
    line.stats[PVS_BL_N_TALL] = 3;
    line.stats[PVS_BL_TALL_H] = 30;
    line.stats[PVS_BL_TALL_TOP] = 5;
    // With tall characters counted, pass 0 takes H and T from the tall class: S = 30 / 8 + 15 + 1
    // = 19.
    ASSERT_EQ(pvs_rcog_get_highline(&ctx, 0, &H, &S, &T), 0);
    EXPECT_EQ(H, 30);
    EXPECT_EQ(S, 30 / 8 + 15 + 1);
    EXPECT_EQ(T, 5);
    line.stats[PVS_BL_N_SMALL] = 4;
    line.stats[PVS_BL_SMALL_H] = 20;
    line.stats[PVS_BL_BASE] = 35;
    // Adding a small class sets S to its height, and T becomes 35 - 20 - 10 + 1 = 6.
    ASSERT_EQ(pvs_rcog_get_highline(&ctx, 0, &H, &S, &T), 0);
    EXPECT_EQ(H, 30);
    EXPECT_EQ(S, 20);
    EXPECT_EQ(T, 35 - 20 - 10 + 1);
    line.stats[PVS_BL_SMALL_H] = 0;
    // A counted small class of height 0 is refused, and so is any pass other than 0 or 1.
    EXPECT_EQ(pvs_rcog_get_highline(&ctx, 0, &H, &S, &T), PVS_ERR_CHARFORM_RANGE);
    EXPECT_EQ(pvs_rcog_get_highline(&ctx, 2, &H, &S, &T), PVS_ERR_CHARFORM_RANGE);
    // A counted class without a height is refused in pass 0 even when the other class sets H;
    // pass 1 does not read the classes.
    line.stats[PVS_BL_SMALL_H] = 20;
    line.stats[PVS_BL_TALL_H] = 0;
    EXPECT_EQ(pvs_rcog_get_highline(&ctx, 0, &H, &S, &T), PVS_ERR_CHARFORM_RANGE);
    ASSERT_EQ(pvs_rcog_get_highline(&ctx, 1, &H, &S, &T), 0);
    EXPECT_EQ(H, 40);
    line.stats[PVS_BL_N_TALL] = 0;
    ASSERT_EQ(pvs_rcog_get_highline(&ctx, 0, &H, &S, &T), 0);
    EXPECT_EQ(H, 30);
}

namespace {

// A linear congruential step that returns the top 24 bits, so every run builds the same templates
// and shapes.
uint32_t next_random(uint32_t* s)
{
    *s = *s * 1664525u + 1013904223u;
    return *s >> 8;
}

struct FirstEntry {
    int group, index;
};

// The first-stage table of an image, exactly its size.
std::vector<uint8_t> first_table_of(const uint8_t* image)
{
    uint32_t size = 0;
    if (pvs_first_table_size(image, &size) != 0) return {};
    std::vector<uint8_t> table(size);
    if (pvs_first_table_build(image, table.data(), size) != 0) return {};
    return table;
}

// Every kernel level this processor runs, with and without the first-stage table.
struct Reading {
    const PVS_KERNELS* kernels;
    bool table;
};
// Two readings for each level this processor supports: one that reads the templates and one that
// reads the packed table.
std::vector<Reading> readings()
{
    std::vector<Reading> out;
    for (int32_t level : {PVS_KERNEL_SCALAR, PVS_KERNEL_SSE2, PVS_KERNEL_AVX2}) {
        if (!pvs_kernel_supported(level)) continue;
        out.push_back({pvs_kernels_for(level), false});
        out.push_back({pvs_kernels_for(level), true});
    }
    return out;
}

// The first stage as the rule states it: every template of the masked groups, last to first,
// the ordered distance in full (or up to the 30-feature rejections), then the list of at most
// `cap` entries whose worst is replaced by a not-worse newcomer.
std::vector<FirstEntry> first_stage_by_rule(const vantrel::dic::Image& img, const uint8_t* x, const uint8_t shape[4],
                                            int cap)
{
    // T1 is the acceptance bound and w1 the shape-distance weight. Q is min(h, w) / 4 clamped to
    // 4..15. For example, L = 32 gives T1 = 960 and w1 = 5, and h = 40, w = 64 give Q = 10.
    const int L = img.first_len, T1 = 30 * L, w1 = T1 / 185;
    const int lo = std::min(shape[1], shape[3]) / 4, Q = lo < 4 ? 4 : (lo > 15 ? 15 : lo);
    struct E {
        int g, t, dist;
    };
    std::vector<E> list;
    E fallback{-1, -1, -1};
    int worst = -1, worst_at = -1;
    // Groups are walked in index order, and within a group from last template to first. Entries
    // that replace the worst depend on this order.
    for (int g = 0; g < 32; ++g) {
        for (int t = static_cast<int>(img.groups[g].size()) - 1; t >= 0; --t) {
            const auto& tp = img.groups[g][t];
            int d1 = 0;
            bool rejected = false;
            for (int o = 0; o < L; ++o) {
                d1 += std::abs(x[tp.order[o]] - tp.mean[tp.order[o]]);
                // Early rejection applies only when exactly 30 features are compared: after 10
                // features if d1 passes 350, or after 20 if it passes 600.
                if (L == 30 && ((o == 9 && d1 > 350) || (o == 19 && d1 > 600))) {
                    rejected = true;
                    break;
                }
            }
            if (rejected) {
                // While the list is still empty, a rejected template enters the fallback into the
                // list at distance T1 - 1.
                if (list.empty()) {
                    if (fallback.dist == -1 || d1 < fallback.dist) fallback = {g, t, T1 - 1};
                    list.push_back(fallback);
                }
                continue;
            }
            int sd = 0;
            for (int p = 0; p < 4; ++p)
                sd += tp.shape[2 * p] * std::abs(shape[p] - tp.shape[2 * p + 1]);
            // For example, sd = 0, d1 = 100 and Q = 10 give R = 1000 >> 4 = 62.
            const int R = (sd * w1 + d1 * Q) >> 4;
            if (R < T1) {
                if (static_cast<int>(list.size()) < cap) {
                    // Using >= makes the later of several equal worst entries the one that is
                    // replaced next.
                    if (R >= worst) {
                        worst = R;
                        worst_at = static_cast<int>(list.size());
                    }
                    list.push_back({g, t, R});
                } else if (R <= worst && worst_at >= 0) {
                    list[worst_at] = {g, t, R};
                    worst = -1;
                    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
                        if (list[i].dist >= worst) {
                            worst = list[i].dist;
                            worst_at = i;
                        }
                    }
                }
            } else if (list.empty()) {
                // Remembers the smallest out-of-bound R, keeping the earlier template on ties, in
                // case nothing is accepted.
                if (fallback.dist == -1 || R < fallback.dist) fallback = {g, t, R};
            }
        }
    }
    if (list.empty() && fallback.dist != -1) list.push_back(fallback);
    std::vector<FirstEntry> out;
    for (const E& e : list)
        out.push_back({e.g, e.t});
    return out;
}

}  // namespace

TEST(Classifier, FirstStageListMatchesTheFullRule)
{
    // Random templates near a random feature vector: many enter, many are replaced, many are
    // left early; the kept list must be the one the full rule keeps, entry for entry.
    struct Case {
        int cap, len, templates, spread;
    };
    // Length 30 turns on the early rejections; the other lengths compare in full. Caps range from
    // 1 to above the template count.
    const Case cases[] = {{1, 32, 300, 40},   {3, 30, 300, 30},    {20, 32, 600, 50},
                          {200, 45, 900, 40}, {1000, 32, 400, 60}, {7, 30, 500, 20}};
    uint32_t seed = 4242;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << k.cap << " len " << k.len);
        auto img = small_image();
        img.first_cap = static_cast<uint16_t>(k.cap);
        img.first_len = static_cast<uint16_t>(k.len);
        std::vector<uint8_t> x(200, 0);
        for (int i = 0; i < kD; ++i)
            x[i] = static_cast<uint8_t>(60 + next_random(&seed) % 120);
        for (int n = 0; n < k.templates; ++n) {
            auto t = make_template(static_cast<uint16_t>(0x100 + n), 0, 0, 0);
            for (int i = 0; i < kD; ++i) {
                const int v = x[i] + static_cast<int>(next_random(&seed) % (2 * k.spread + 1)) - k.spread;
                t.mean[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            // A Fisher-Yates shuffle gives each template its own feature order.
            for (int i = kD - 1; i > 0; --i)
                std::swap(t.order[i], t.order[next_random(&seed) % (i + 1)]);
            for (int p = 0; p < 4; ++p) {
                t.shape[2 * p] = static_cast<uint8_t>(next_random(&seed) % 4);
                t.shape[2 * p + 1] = static_cast<uint8_t>(next_random(&seed) % 128);
            }
            // Two groups are used, so the walk also crosses a group boundary.
            img.groups[n % 3 == 0 ? 1 : 5].push_back(t);
        }
        Ctx c(img);
        ASSERT_TRUE(c.loaded);
        const std::vector<uint8_t> table = first_table_of(c.image.data());
        ASSERT_FALSE(table.empty());
        for (int trial = 0; trial < 4; ++trial) {
            const uint8_t shape[4] = {
                static_cast<uint8_t>(next_random(&seed) % 128), static_cast<uint8_t>(16 + next_random(&seed) % 64),
                static_cast<uint8_t>(next_random(&seed) % 32), static_cast<uint8_t>(16 + next_random(&seed) % 64)};
            const auto want = first_stage_by_rule(img, x.data(), shape, k.cap);
            // the scalar level, then each vector level reading the templates and reading the
            // packed first-stage table: the same list, candidates and scores
            c.ctx.kernels = nullptr;
            c.ctx.first_table = nullptr;
            const Outcome reference = classify(c, x.data(), shape);
            for (const Reading& r : readings()) {
                SCOPED_TRACE(testing::Message() << "level " << r.kernels->level << " table " << r.table);
                c.ctx.kernels = r.kernels;
                c.ctx.first_table = r.table ? table.data() : nullptr;
                const Outcome got = classify(c, x.data(), shape);
                // Only the first want.size() entries of the work list are compared with the rule.
                for (size_t i = 0; i < want.size(); ++i) {
                    EXPECT_EQ(c.work->first[i].group, want[i].group) << "entry " << i;
                    EXPECT_EQ(c.work->first[i].index, want[i].index) << "entry " << i;
                }
                EXPECT_EQ(got.count, reference.count);
                EXPECT_EQ(got.codes, reference.codes);
                EXPECT_EQ(got.scores, reference.scores);
            }
            EXPECT_GT(want.size(), 0u);
        }
    }
}

TEST(Classifier, FirstStageTableIsReadOnlyForItsImageAtVectorLevels)
{
    auto img = small_image();
    for (int n = 0; n < 40; ++n)
        img.groups[n % 2 == 0 ? 0 : 3].push_back(make_template(static_cast<uint16_t>(0x200 + n), 100, n % 7, 3 * n));
    Ctx c(img);
    ASSERT_TRUE(c.loaded);
    std::vector<uint8_t> table = first_table_of(c.image.data());
    ASSERT_FALSE(table.empty());
    // The table is tied to the dictionary it was built from, and its head passes the soundness
    // check.
    EXPECT_EQ(pvs_first_table_match(table.data(), c.dic.get()), table.data());
    EXPECT_TRUE(pvs_first_table_sound(table.data()));

    // records run group by group, each group from its last template, as the first stage reads them
    PVS_FIRST_TABLE_HEAD head;
    std::memcpy(&head, table.data(), sizeof head);
    EXPECT_EQ(head.records, 40u);
    // Group 0's 20 records come first, so group 3 starts at record 20. Its first record is the
    // group's last template, matching the first stage's walk.
    EXPECT_EQ(head.group_at[3], 20u);
    const uint8_t* rec = table.data() + PVS_FIRST_TABLE_HEAD_BYTES + head.group_at[3] * head.stride;
    const auto& last = img.groups[3].back();
    uint16_t lang = 0;
    std::memcpy(&lang, rec + PVS_FIRST_REC_LANG, 2);
    EXPECT_EQ(lang, last.lang);
    EXPECT_TRUE(std::equal(last.shape.begin(), last.shape.end(), rec + PVS_FIRST_REC_SHAPE));
    const uint32_t P = pvs_first_padded_len(img.first_len);
    // P padded slots of means in the template's order, then P order indices. Unused slots hold 0
    // and PVS_FIRST_ORDER_PAD respectively.
    for (uint32_t o = 0; o < P; ++o) {
        const bool used = o < img.first_len;
        EXPECT_EQ(rec[PVS_FIRST_REC_MEAN + o], used ? last.mean[last.order[o]] : 0) << o;
        EXPECT_EQ(rec[PVS_FIRST_REC_MEAN + P + o], used ? last.order[o] : PVS_FIRST_ORDER_PAD) << o;
    }

    // a short block is refused and its head left unmatched
    std::vector<uint8_t> shortBlock(table.size() - 1, 0xAB);
    // A block one byte short of the size from pvs_first_table_size makes the build fail.
    EXPECT_NE(pvs_first_table_build(c.image.data(), shortBlock.data(), static_cast<uint32_t>(shortBlock.size())), 0);
    EXPECT_EQ(pvs_first_table_match(shortBlock.data(), c.dic.get()), nullptr);
    EXPECT_FALSE(pvs_first_table_sound(shortBlock.data()));

    // another copy of the image, or the image with another id, does not take the table
    std::vector<uint8_t> copy = c.image;
    PVS_DIC_INFO other{};
    PVS_TEMPLATE_LAYOUT layout{};
    // The copy has the same bytes as the image, yet the table does not match it. Flipping head
    // byte 4 also stops the match.
    ASSERT_EQ(pvs_dicread(copy.data(), &other, &layout), 0);
    EXPECT_EQ(pvs_first_table_match(table.data(), &other), nullptr);
    std::vector<uint8_t> renamed = table;
    renamed[4] ^= 1;
    EXPECT_EQ(pvs_first_table_match(renamed.data(), c.dic.get()), nullptr);

    // The table is what the vector levels read: spoilt means there change their candidates; the
    // scalar level reads the templates themselves.
    const std::vector<uint8_t> x(200, 100);
    const Outcome reference = classify(c, x.data(), kFull);
    ASSERT_GT(reference.count, 0);
    // Setting every record's means to 255 changes nothing the scalar level reads, but it moves
    // each distance away from the input of 100.
    for (uint32_t r = 0; r < head.records; ++r)
        std::memset(table.data() + PVS_FIRST_TABLE_HEAD_BYTES + r * head.stride + PVS_FIRST_REC_MEAN, 255,
                    img.first_len);
    // the one template of mean 100 everywhere spoilt alike: every template now misses by far
    for (const Reading& r : readings()) {
        // Only the readings that use the table are checked here.
        if (!r.table) continue;
        SCOPED_TRACE(testing::Message() << "level " << r.kernels->level);
        c.ctx.kernels = r.kernels;
        c.ctx.first_table = table.data();
        const Outcome got = classify(c, x.data(), kFull);
        if (r.kernels->level == PVS_KERNEL_SCALAR) {
            EXPECT_EQ(got.codes, reference.codes);
            EXPECT_EQ(got.scores, reference.scores);
        } else {
            EXPECT_NE(got.codes, reference.codes);
        }
    }
}
