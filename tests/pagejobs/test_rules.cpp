// Decision rules of the character-direction job and the card-type judgement, with scripted scores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mo_pagejobs.h"

namespace {

TEST(ChardirRules, ImmediateDecision)
{
    struct Case {
        int average, share, vertical, decides;
    };
    const Case cases[] = {
        {95, 0, 0, 1},   {100, 0, 0, 1},  {101, 49, 0, 0}, {115, 50, 0, 1}, {116, 90, 0, 0},
        {130, 50, 1, 1}, {131, 50, 1, 0}, {120, 49, 1, 0}, {100, 0, 1, 1},  {65535, 100, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvs_chardir_decides_at_once(c.average, c.share, c.vertical), c.decides)
            << c.average << " " << c.share << " " << c.vertical;
}

// A mostly single-byte read of the upright or the half turn (trials 0 and 2) decides only once
// both are read, for the lower; quarter turns and double-byte reads decide alone.
TEST(ChardirRules, HalfTurnPairDecidesTogetherForSingleBytes)
{
    struct Case {
        int a[4];
        int trial, share, vertical, decides;
    };
    const Case cases[] = {
        {{43, 0, 0, 0}, 0, 0, 0, -1},       {{93, 244, 43, 0}, 2, 0, 0, 2},   // upright read after the half turn
        {{43, 274, 94, 0}, 2, 0, 0, 0},     {{150, 244, 120, 0}, 2, 0, 0, -1}, // neither good enough
        {{43, 43, 43, 0}, 2, 10, 0, 0},     {{140, 0, 0, 0}, 0, 49, 1, -1},   // ties: the first
        {{95, 0, 0, 0}, 0, 50, 0, 0},       {{150, 95, 0, 0}, 1, 0, 0, 1},    // double-byte, quarter turn
        {{150, 200, 150, 120}, 3, 60, 0, -1}, {{150, 200, 150, 90}, 3, 0, 1, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvs_chardir_at_once_trial(c.a, c.trial, c.share, c.vertical), c.decides)
            << c.a[0] << " " << c.a[2] << " trial " << c.trial;
}

TEST(ChardirRules, PickVerdict)
{
    struct Case {
        int a[4];
        int decided, best;
    };
    const Case cases[] = {
        {{150, 191, 230, 240}, 1, 0}, {{150, 190, 230, 240}, 0, 0},        // 40 worse is not more than 40 worse
        {{150, 170, 230, 240}, 0, 0}, {{201, 250, 300, 400}, 0, 0},        // all above 200
        {{250, 201, 300, 120}, 1, 3}, {{150, 65535, 65535, 65535}, 1, 0},  // unscored trials do not block
        {{150, 150, 300, 300}, 0, 0},                                      // ties: the first
        {{300, 140, 140, 300}, 0, 1},
    };
    for (const Case& c : cases) {
        int best = -1;
        EXPECT_EQ(pvs_chardir_pick_verdict(c.a, &best), c.decided) << c.a[0] << " " << c.a[1];
        EXPECT_EQ(best, c.best) << c.a[0] << " " << c.a[1];
    }
}

TEST(ChardirRules, MeansOverPicks)
{
    // averages[4 * trial + pick]
    const int avg[16] = {100, 140, 0, 0, 65535, 65535, 0, 0, 200, 65535, 0, 0, 151, 150, 0, 0};
    int means[4];
    pvs_chardir_means(avg, 2, means);
    EXPECT_EQ(means[0], 120);
    EXPECT_EQ(means[1], 65535);
    EXPECT_EQ(means[2], 200);
    EXPECT_EQ(means[3], 150);  // integer division
    pvs_chardir_means(avg, 1, means);
    EXPECT_EQ(means[3], 151);
}

TEST(ChardirRules, MeansWinner)
{
    struct Case {
        int m[4];
        int winner;
    };
    const Case cases[] = {
        {{120, 120, 150, 150}, 0},  // no strict minimum, upper pair lower, M0 = M1, M3 not above M2
        {{120, 120, 120, 200}, 1},  // M3 above M2
        {{150, 150, 120, 180}, 2},  // strict minimum
        {{110, 130, 150, 150}, 0},       {{130, 110, 150, 150}, 1},
        {{150, 150, 140, 140}, 2},                                   // lower pair smaller, M3 not below M2
        {{160, 160, 150, 150}, 2},       {{150, 150, 150, 150}, 0},  // equal sums
        {{65535, 65535, 65535, 100}, 3}, {{200, 200, 250, 150}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pvs_chardir_means_winner(c.m), c.winner) << c.m[0] << " " << c.m[2];
}

// Part-recognition string from first candidates (double-byte codes as given) with one score each.
PVS_STRING make(const std::vector<uint16_t>& codes, int score)
{
    PVS_STRING s{};
    s.char_num = static_cast<int32_t>(codes.size());
    for (size_t k = 0; k < codes.size(); ++k) {
        s.ch[k].cand_num = 1;
        pvs_char_set_code(&s.ch[k], 0, codes[k]);
        pvs_char_set_score(&s.ch[k], 0, static_cast<uint16_t>(score));
    }
    return s;
}

std::vector<uint16_t> ascii(const std::string& t)
{
    return std::vector<uint16_t>(t.begin(), t.end());
}

constexpr uint16_t kMark = 0x81A7;
constexpr uint16_t kKanji = 0x93FA;     // a level-1 kanji
constexpr uint16_t kKatakana = 0x8341;  // small-range katakana
constexpr uint16_t kHiragana = 0x82A0;

TEST(VcardJudge, Table)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> codes;
        int score;
        int passed;
    };
    std::vector<uint16_t> mark_digits = {'T', 'e', 'l', kMark, '1', '2', '3'};
    std::vector<uint16_t> mark_far = {kMark, 'a'};
    std::vector<uint16_t> mark_then_far_digit = {'a', kMark, 'b', 'c', 'd', '1', 'e'};
    const Case cases[] = {
        {"empty", {}, 100, 1},
        {"postal mark first", {kMark, '1', '0', '0'}, 300, 0},
        {"digit after the mark", mark_digits, 300, 0},
        {"digit 4 places after the mark", mark_then_far_digit, 100, 1},
        {"latin 20 letters at 120", ascii("abcdefghijklmnopqrst"), 120, 1},
        {"three kanji, low average", {kKanji, kKanji, kKanji}, 100, 0},
        {"three kanji, high average", {kKanji, kKanji, kKanji}, 200, 1},
        {"two kanji short", {kKanji, kKanji}, 100, 1},
        {"kanji run of 4 in latin", {'a', 'b', 'c', 'd', 'e', 'f', 'g', kKanji, kKanji, kKanji, kKanji}, 150, 0},
        {"kanji run of 3 in latin", {'a', 'b', 'c', 'd', 'e', 'f', 'g', kKanji, kKanji, kKanji}, 150, 1},
        {"katakana run of 4", {'a', 'b', 'c', 'd', 'e', 'f', kKatakana, kKatakana, kKatakana, kKatakana}, 150, 0},
        {"mostly hiragana", {kHiragana, kHiragana, 'a', kHiragana, kKanji, kHiragana, kKanji}, 160, 0},
        {"mostly hiragana, high average", {kHiragana, kHiragana, 'a', kHiragana, kKanji, kHiragana, kKanji}, 171, 1},
        {"digits outnumber", {'1', '2', '3', '4', '5', '6', '7', kKanji, kHiragana}, 100, 1},
        {"japanese exactly 70 percent",
         {kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, 'a', 'b', 'c'},
         150,
         1},
        {"japanese 80 percent",
         {kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, 'a', 'b'},
         150,
         0},
        {"digits do not count in the share",
         {kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, kHiragana, 'a', 'b', '1', '2',
          '3'},
         150,
         0},
    };
    for (const Case& c : cases) {
        PVS_STRING strings[6] = {};
        strings[2] = make(c.codes, c.score);
        int passed = -1;
        ASSERT_EQ(pvs_vcard_judge(strings, 2, &passed), 0) << c.name;
        EXPECT_EQ(passed, c.passed) << c.name;
    }
}

TEST(VcardJudge, UnscoredBracketsAndRefusals)
{
    // Brackets of score 0 do not lower the average of the double-byte characters.
    PVS_STRING s = make({0x8179, kKanji, kKanji, kKanji, kKanji, 0x817A}, 200);
    pvs_char_set_score(&s.ch[0], 0, 10);
    pvs_char_set_score(&s.ch[5], 0, 10);
    EXPECT_EQ(pvs_string_average_score(&s, 1), 200);
    PVS_STRING strings[6] = {};
    strings[0] = s;
    int passed = -1;
    ASSERT_EQ(pvs_vcard_judge(strings, 0, &passed), 0);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(pvs_vcard_judge(strings, 6, &passed), static_cast<int32_t>(0x80002250u));
    EXPECT_EQ(pvs_vcard_judge(nullptr, 0, &passed), static_cast<int32_t>(0x80002150u));
    EXPECT_EQ(pvs_vcard_judge(strings, 0, nullptr), static_cast<int32_t>(0x80002150u));
}

TEST(VcardJudge, AverageAndShare)
{
    PVS_STRING s = make({'a', kKanji, kKanji, 'b'}, 100);
    pvs_char_set_score(&s.ch[2], 0, 103);
    EXPECT_EQ(pvs_string_average_score(&s, 0), 101);  // 403 / 4 rounded
    EXPECT_EQ(pvs_string_average_score(&s, 1), 102);  // 203 / 2 rounded up
    EXPECT_EQ(pvs_string_double_share(&s), 50);
    PVS_STRING none = make({'a'}, 0);
    EXPECT_EQ(pvs_string_average_score(&none, 0), 65535);
}

}  // namespace
