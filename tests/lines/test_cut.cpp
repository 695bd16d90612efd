// Ink searches, trims, ink hiding, cut acceptance and selection, the forced cut's valleys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lines_fixture.h"

using linetest::Band;

namespace {

PVS_CHAR slot_of(uint16_t code, uint16_t score, int w, int h, uint16_t code2 = 0, uint16_t score2 = 0)
{
    PVS_CHAR c{};
    c.cand_num = code2 ? 2 : 1;
    pvs_char_set_code(&c, 0, code);
    pvs_char_set_score(&c, 0, score);
    if (code2) {
        pvs_char_set_code(&c, 1, code2);
        pvs_char_set_score(&c, 1, score2);
    }
    c.width = w;
    c.height = h;
    return c;
}

TEST(InkSearch, Table)
{
    Band b(20, 8);
    b.ink(3, 2, 4, 4);   // columns 3..6, rows 2..5
    b.ink(10, 0, 2, 8);  // columns 10..11, all rows
    int32_t out = 0;
    struct Case {
        const char* what;
        int32_t rc, got, want;
    };
    auto left = [&](int x, int t, int bo, int n) {
        pvs_srch_left(&out, b.data(), 20, x, t, bo, n);
        return out;
    };
    auto right = [&](int x, int t, int bo, int n) {
        pvs_srch_right(&out, b.data(), 20, x, t, bo, n);
        return out;
    };
    auto rev = [&](int x, int t, int bo, int n) {
        pvs_srch_right_rev(&out, b.data(), 20, x, t, bo, n);
        return out;
    };
    auto top = [&](int r, int l, int ri) {
        pvs_srch_top(&out, b.data(), 20, 8, r, l, ri);
        return out;
    };
    auto bottom = [&](int r, int l, int ri) {
        pvs_srch_bottom(&out, b.data(), 20, 8, r, l, ri);
        return out;
    };
    const Case cases[] = {
        {"left finds the first ink column", 0, left(0, 0, 7, 20), 3},
        {"left within rows 0..1 skips the box", 0, left(0, 0, 1, 20), 10},
        {"left limited by count", 0, left(0, 0, 7, 3), PVS_NONE},
        {"right: column before the first empty", 0, right(3, 0, 7, 20), 6},
        {"right: all columns ink gives none", 0, right(3, 0, 7, 4), PVS_NONE},
        {"right: bottom above top gives x - 1", 0, right(5, 4, 3, 5), 4},
        {"right: at the band end gives none", 0, right(20, 0, 7, 5), PVS_NONE},
        {"reverse search", 0, rev(9, 0, 7, 10), 6},
        {"top", 0, top(0, 0, 8), 2},
        {"bottom", 0, bottom(7, 0, 8), 5},
        {"top over the bar", 0, top(0, 0, 19), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(pvs_srch_left(nullptr, b.data(), 20, 0, 0, 7, 5), static_cast<int32_t>(0x80002121u));
    EXPECT_EQ(pvs_srch_left(&out, b.data(), 20, 21, 0, 7, 5), static_cast<int32_t>(0x80002221u));
}

TEST(InkSearch, SlantedColumnsAndRowEdges)
{
    Band b(12, 8);
    // A slanted stroke: row i at column 6 - i / 4.
    for (int i = 0; i < 8; ++i)
        b.ink(6 - i / 4, i, 1, 1);
    int32_t out = 0;
    ASSERT_EQ(pvs_srch_left_italic(&out, b.data(), 12, 8, 0, 13), 0);
    EXPECT_EQ(out, 6);
    ASSERT_EQ(pvs_srch_right_italic(&out, b.data(), 12, 8, 6, 7), 0);
    EXPECT_EQ(out, 6);
    uint16_t edges[64];
    for (uint16_t& e : edges)
        e = 6;
    ASSERT_EQ(pvs_srch_top_kern(&out, b.data(), 12, 8, 0, 0, edges), 0);
    EXPECT_EQ(out, 4);  // rows 4..7 hold the stroke at column 5
    ASSERT_EQ(pvs_srch_bottom_kern(&out, b.data(), 12, 8, 7, 0, edges), 0);
    EXPECT_EQ(out, 7);
}

struct DotCase {
    const char* what;
    int box_w, dot_w, empty_rows;
    bool trimmed;
};

TEST(Trim, DotAboveALetter)
{
    const DotCase cases[] = {
        {"3-pixel dot over a 20-wide box is trimmed", 20, 3, 5, true},
        {"4-pixel dot over a 20-wide box is trimmed", 20, 4, 5, true},
        {"5-pixel dot is kept", 20, 5, 5, false},
        {"dot closer than 5 rows is kept", 20, 3, 4, false},
        {"dot over a narrow box is kept", 12, 3, 5, false},
    };
    for (const DotCase& c : cases) {
        Band b(c.box_w, 40);
        b.ink(2, 0, c.dot_w, 2);
        const int letter = 2 + c.empty_rows;
        b.ink(0, letter, c.box_w, 20);
        int32_t top = 0;
        ASSERT_EQ(pvs_trim_char_top(b.data(), c.box_w, 0, c.box_w - 1, &top, letter + 19), 0) << c.what;
        EXPECT_EQ(top, c.trimmed ? letter : 0) << c.what;
    }
}

TEST(Trim, LineEdges)
{
    // A fragment of the line above in rows 0..1, a gap, then the letter.
    Band b(10, 30);
    b.ink(0, 0, 10, 2);
    b.ink(0, 14, 10, 16);
    int32_t top = 0;
    ASSERT_EQ(pvs_trim_line_top(b.data(), 10, 0, 9, &top, 29), 0);
    EXPECT_EQ(top, 14);
    Band c(10, 32);
    c.ink(0, 0, 10, 20);
    c.ink(0, 30, 10, 2);
    int32_t bottom = 31;
    ASSERT_EQ(pvs_trim_line_bottom(c.data(), 10, 0, 9, 0, &bottom), 0);
    EXPECT_EQ(bottom, 19);
}

TEST(Paint, KernItalicAndReturn)
{
    Band b(10, 8);
    b.ink(0, 0, 10, 8);
    uint16_t edges[64] = {};
    for (int r = 0; r < 8; ++r)
        edges[r] = static_cast<uint16_t>(3 + r / 2);
    int32_t next = 0;
    ASSERT_EQ(pvs_paint_kern(&next, b.data(), 10, 8, edges), 0);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(b.px[0 * 10 + 3], 0);  // row 0 edge 3: nothing painted past it
    EXPECT_EQ(b.px[7 * 10 + 5], 2);  // row 7 edge 6: columns 3..5 hidden
    EXPECT_EQ(b.px[7 * 10 + 6], 0);
    ASSERT_EQ(pvs_paint_return(b.data(), 10, 8), 0);
    for (uint8_t v : b.px)
        EXPECT_EQ(v, 0);
    // A slanted column past the right end is clipped: the next row's first pixels stay ink.
    ASSERT_EQ(pvs_paint_italic(&next, b.data(), 10, 8, 10), 0);
    EXPECT_EQ(b.px[1 * 10 + 0], 0);
    EXPECT_EQ(b.px[0 * 10 + 9], 2);
    EXPECT_EQ(next, 10 - 1 + 1);
}

// Verdicts of the whole projection (limit: the line's score limit) and of the division
// (limit: the band height; the pitch flag is not read).
enum class Check { All, Div, Latin, DivLatin };
struct VerdictCase {
    const char* what;
    Check check;
    uint16_t code;
    uint16_t score;
    int w, h, pitch_flag, limit;
    int32_t verdict;
};

TEST(CutVerdicts, Table)
{
    const VerdictCase cases[] = {
        {"m 35x20 is kept whatever its score", Check::All, 'm', 10, 35, 20, 2, 0, PVS_V_KEEP},
        {"m 30x20 with score 171 is kept", Check::All, 'm', 171, 30, 20, 2, 0, PVS_V_KEEP},
        {"m 30x20 with score 170 is accepted", Check::All, 'm', 170, 30, 20, 2, 0, PVS_V_ACCEPT},
        {"pitch flag 2: 185 is not accepted", Check::All, 'a', 185, 10, 20, 2, 300, PVS_V_KEEP},
        {"pitch flag 2: 184 is accepted", Check::All, 'a', 184, 10, 20, 2, 300, PVS_V_ACCEPT},
        {"pitch flag 1 uses the line's limit", Check::All, 'a', 150, 10, 20, 1, 150, PVS_V_KEEP},
        {"pitch flag 1 below the line's limit", Check::All, 'a', 149, 10, 20, 1, 150, PVS_V_ACCEPT},
        {"narrow W with high score is kept", Check::All, 'W', 200, 18, 20, 2, 0, PVS_V_KEEP},
        {"division: m narrower than high accepted at 125", Check::Div, 'm', 125, 18, 20, 0, 20, PVS_V_ACCEPT},
        {"division: m narrower than high kept at 126", Check::Div, 'm', 126, 18, 20, 0, 20, PVS_V_KEEP},
        {"division: W very wide needs 125", Check::Div, 'W', 150, 35, 20, 0, 20, PVS_V_KEEP},
        {"division: m of ordinary width takes 184", Check::Div, 'm', 184, 30, 20, 0, 20, PVS_V_ACCEPT},
        {"division: tall ^ is kept", Check::Div, '^', 10, 10, 11, 0, 20, PVS_V_KEEP},
        {"division: short ^ is accepted", Check::Div, '^', 10, 10, 10, 0, 20, PVS_V_ACCEPT},
        {"division: other letters, 184 accepted", Check::Div, 'a', 184, 10, 20, 0, 20, PVS_V_ACCEPT},
        {"division: other letters, 185 kept", Check::Div, 'a', 185, 10, 20, 0, 20, PVS_V_KEEP},
        {"Latin whole: 149 accepted", Check::Latin, 'n', 149, 14, 16, 2, 0, PVS_V_ACCEPT},
        {"Latin whole: 150 kept for the selection", Check::Latin, 'n', 150, 14, 16, 2, 0, PVS_V_KEEP},
        {"Latin whole: 185 kept", Check::Latin, 'n', 185, 14, 16, 2, 0, PVS_V_KEEP},
        {"Latin whole: wide m kept whatever its score", Check::Latin, 'm', 10, 35, 20, 2, 0, PVS_V_KEEP},
        {"Latin division: 149 accepted", Check::DivLatin, 'a', 149, 10, 20, 0, 20, PVS_V_ACCEPT},
        {"Latin division: 150 kept for the selection", Check::DivLatin, 'a', 150, 10, 20, 0, 20, PVS_V_KEEP},
        {"Latin division: m narrower than high kept at 126", Check::DivLatin, 'm', 126, 18, 20, 0, 20, PVS_V_KEEP},
        {"Latin division: tall ^ still kept", Check::DivLatin, '^', 10, 10, 11, 0, 20, PVS_V_KEEP},
        {"Latin division: a bar at 119 accepted", Check::DivLatin, 'l', 119, 4, 20, 0, 20, PVS_V_ACCEPT},
        {"Latin division: a bar at 120 kept", Check::DivLatin, 'l', 120, 4, 20, 0, 20, PVS_V_KEEP},
        {"Latin division: t is no bar", Check::DivLatin, 't', 140, 5, 20, 0, 20, PVS_V_ACCEPT},
    };
    // A Latin whole kept only for its doubtful score meets the division and forced cuts as a
    // possible pair; one kept for its width or a score past the limit does not.
    const struct {
        uint16_t code, score;
        int w, h;
        bool doubtful;
    } doubt[] = {
        {'w', 153, 28, 18, true}, {'n', 149, 14, 16, false}, {'n', 185, 14, 16, false}, {'m', 10, 35, 20, false}};
    for (const auto& c : doubt) {
        const PVS_CHAR s = slot_of(c.code, c.score, c.w, c.h);
        int32_t v = -1;
        ASSERT_EQ(pvs_check_allcut_latin(&v, &s, 2, 0), 0);
        EXPECT_EQ(pvs_latin_whole_doubtful(&s, v, 2, 0), c.doubtful) << c.code << " " << c.score;
    }
    for (const VerdictCase& c : cases) {
        const PVS_CHAR s = slot_of(c.code, c.score, c.w, c.h);
        int32_t v = -1;
        const int32_t rc = c.check == Check::All        ? pvs_check_allcut(&v, &s, c.pitch_flag, c.limit)
                           : c.check == Check::Latin    ? pvs_check_allcut_latin(&v, &s, c.pitch_flag, c.limit)
                           : c.check == Check::DivLatin ? pvs_check_divcut_latin(&v, &s, c.limit)
                                                        : pvs_check_divcut(&v, &s, c.limit);
        ASSERT_EQ(rc, 0) << c.what;
        EXPECT_EQ(v, c.verdict) << c.what;
    }
}

TEST(SelectCut, LowestFirstScoreAndTies)
{
    PVS_CHAR cuts[4] = {};
    int32_t chosen = -1;
    ASSERT_EQ(pvs_selcutid(&chosen, cuts), 0);
    EXPECT_EQ(chosen, PVS_CUT_NONE);
    cuts[1] = slot_of('a', 120, 10, 20);
    cuts[3] = slot_of('b', 120, 10, 20);
    ASSERT_EQ(pvs_selcutid(&chosen, cuts), 0);
    EXPECT_EQ(chosen, 1);
    cuts[0] = slot_of('c', 0xFFFF, 10, 20);
    ASSERT_EQ(pvs_selcutid(&chosen, cuts), 0);
    EXPECT_EQ(chosen, 1);
}

TEST(SelectCut, LatinPieceOfAKeptWholeWaitsForTheSelection)
{
    // A wide m kept for the selection (28 x 16 with 28 >= 2h - h/4) against an accepted forced
    // piece: the piece is taken at once only when it scores below the whole.
    const struct {
        int32_t whole_verdict;
        uint16_t whole_score, piece_score;
        bool at_once;
    } cases[] = {
        {PVS_V_KEEP, 31, 56, false},   // the whole m reads better: the selection takes it
        {PVS_V_KEEP, 56, 56, false},   // a tie goes to the selection, which keeps the whole
        {PVS_V_KEEP, 90, 40, true},    // the piece reads better
        {PVS_V_KEEP, 190, 120, true},  // a whole kept for its high score
        {PVS_V_REJECT, 0xFFFF, 120, true},
    };
    for (const auto& c : cases) {
        for (int k : {1, 3}) {
            SCOPED_TRACE(testing::Message()
                         << "whole " << c.whole_score << ", piece " << c.piece_score << ", cut " << k);
            PVS_CHAR cuts[4] = {};
            int32_t verdicts[4] = {c.whole_verdict, PVS_V_REJECT, PVS_V_REJECT, PVS_V_REJECT};
            cuts[0] = slot_of('m', c.whole_score, 28, 16);
            cuts[k] = slot_of('n', c.piece_score, 18, 16);
            verdicts[k] = PVS_V_ACCEPT;
            EXPECT_EQ(pvs_latin_take_at_once(cuts, verdicts, k), c.at_once);
            if (c.at_once) continue;
            int32_t chosen = -1;
            ASSERT_EQ(pvs_selcutid(&chosen, cuts), 0);
            EXPECT_EQ(chosen, 0);
        }
    }
}

TEST(SelectCut, LatinBowlAndBarOfASingleStoreyA)
{
    // A split into a bowl and a bar that rises no higher than the bowl and is at most an eighth
    // taller is a single-storey a; c and l, c and i or c and t rise above the bowl.
    const struct {
        const char* what;
        uint16_t piece, rest;
        int piece_y, piece_h, rest_y, rest_h;
        bool a;
    } cases[] = {
        {"c and a bar of its height", 'c', '1', 7, 19, 7, 19, true},
        {"o and a bar of its height", 'o', 'I', 6, 17, 6, 17, true},
        {"bar an eighth taller", 'c', 'l', 6, 16, 6, 18, true},
        {"bar more than an eighth taller", 'c', 'l', 6, 16, 6, 19, false},
        {"bar rising above the bowl (c and t)", 'c', '1', 4, 10, 3, 10, false},
        {"c and l", 'c', 'l', 4, 19, 0, 23, false},
        {"e and a bar", 'e', '1', 7, 19, 7, 19, false},
        {"c and n", 'c', 'n', 7, 19, 7, 19, false},
    };
    for (const auto& c : cases) {
        PVS_CHAR piece = slot_of(c.piece, 90, 9, c.piece_h), rest = slot_of(c.rest, 120, 3, c.rest_h);
        piece.y = c.piece_y;
        rest.y = c.rest_y;
        EXPECT_EQ(pvs_latin_bowl_and_bar(&piece, &rest), c.a) << c.what;
    }
    PVS_CHAR none{}, bar = slot_of('1', 120, 3, 19);
    EXPECT_FALSE(pvs_latin_bowl_and_bar(&none, &bar));
}

TEST(SelectCut, LatinBoxTakenWithAScoreNearTheDoubt)
{
    // A box taken at once with a first score from 120 meets the other cuts; an m does as a pair.
    const struct {
        uint16_t code, score;
        int32_t verdict;
        bool doubtful;
    } cases[] = {
        {'H', 129, PVS_V_ACCEPT, true},  {'H', 120, PVS_V_ACCEPT, true}, {'H', 119, PVS_V_ACCEPT, false},
        {'m', 130, PVS_V_ACCEPT, false}, {'b', 160, PVS_V_KEEP, false},  {'b', 130, PVS_V_REJECT, false},
    };
    for (const auto& c : cases) {
        const PVS_CHAR whole = slot_of(c.code, c.score, 12, 16);
        EXPECT_EQ(pvs_latin_pair_doubtful(&whole, c.verdict), c.doubtful) << static_cast<char>(c.code) << c.score;
    }
    const PVS_CHAR none{};
    EXPECT_FALSE(pvs_latin_pair_doubtful(&none, PVS_V_ACCEPT));
}

TEST(SelectCut, LatinNarrowerBoxAndItsRest)
{
    // A doubtful box gives way to a narrower one when the piece and its rest read as letters or
    // digits, each with a score below the whole's.
    const struct {
        const char* what;
        uint16_t whole, whole_score, piece, piece_score, rest, rest_score;
        bool better;
    } cases[] = {
        {"t and the start of e read as H", 'H', 129, 't', 33, 'I', 67, true},
        {"i and the start of n read as b", 'b', 125, 'i', 41, 'r', 70, true},
        {"an n read as r and a stem read worse than the whole", 'n', 134, 'r', 42, 'v', 140, false},
        {"a joined r and e read as n, their sum above the whole's", 'n', 143, 'r', 91, 'e', 92, true},
        {"rest equal to the whole", 'H', 129, 't', 60, 'I', 129, false},
        {"piece equal to the whole", 'H', 129, 't', 129, 'I', 60, false},
        {"piece read as a sign", 'n', 140, ':', 30, 'e', 60, false},
        {"rest read as a sign", 'H', 140, 't', 30, '.', 20, false},
        {"digits", 'W', 142, '0', 53, '9', 80, true},
        {"bowl and bar of a single-storey a", 'd', 140, 'c', 50, 'l', 60, false},
    };
    for (const auto& c : cases) {
        PVS_CHAR whole = slot_of(c.whole, c.whole_score, 12, 16), piece = slot_of(c.piece, c.piece_score, 6, 16),
                 rest = slot_of(c.rest, c.rest_score, 6, 16);
        EXPECT_EQ(pvs_latin_pair_reads_better(&whole, &piece, &rest), c.better) << c.what;
    }
    PVS_CHAR none{}, piece = slot_of('t', 33, 6, 16), rest = slot_of('I', 67, 6, 16);
    EXPECT_FALSE(pvs_latin_pair_reads_better(&none, &piece, &rest));
}

// A band of ink drawn as rows ('#' ink), two blank columns each side and a blank row above and
// below, and the box of the drawing read as code with score 60.
std::vector<uint8_t> band_of(const std::vector<std::string>& rows, uint16_t code, PVS_CHAR* box, int* W, int* H)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    *W = w + 4;
    *H = h + 2;
    std::vector<uint8_t> band(static_cast<size_t>(*W * *H), 1);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            band[(r + 1) * *W + x + 2] = rows[r][x] == '#' ? 0 : 1;
    *box = slot_of(code, 60, w, h);
    box->x = 2;
    box->y = 1;
    return band;
}

TEST(SelectCut, LatinBarNeedsAStem)
{
    // A piece read as a bar holds a column of unbroken ink over half its height; the halves of an S
    // (its arcs, broken by the gaps of the other half) hold none.
    const struct {
        const char* what;
        uint16_t code;
        std::vector<std::string> rows;
        bool stem;
    } cases[] = {
        {"a stem", 'l', {"#.", "#.", "#.", "#.", "#.", "#."}, true},
        {"an i, its dot apart", 'i', {".#", "..", ".#", ".#", ".#", ".#"}, true},
        {"a stem of exactly half", 'I', {"#", "#", "#", ".", "#", "."}, true},
        {"the left half of an S", 'I', {".##", "#..", "#..", ".#.", "..#", "...", "#.#", ".##"}, false},
        {"the right half of an S", 'i', {"##.", "..#", "..#", ".#.", "#..", "...", "#..", "##."}, false},
        {"not a bar", 'c', {".##", "#..", "...", "#..", "...", ".##"}, true},
    };
    for (const auto& c : cases) {
        PVS_CHAR box{};
        int W = 0, H = 0;
        const std::vector<uint8_t> band = band_of(c.rows, c.code, &box, &W, &H);
        EXPECT_EQ(pvs_latin_bar_stem(band.data(), W, H, &box), c.stem) << c.what;
    }
}

TEST(SelectCut, BarWithItsDotApartIsAnI)
{
    // A box read as a bar whose ink is a dot, a blank row and a stem at least twice the dot's
    // height reads i first; a plain stem, a broken one, a colon and a mark over a short stub stay.
    const struct {
        const char* what;
        uint16_t code;
        std::vector<std::string> rows;
        uint16_t first;
    } cases[] = {
        {"a one over its dot", '1', {"##", "..", "##", "##", "##", "##", "##", "##"}, 'i'},
        {"an l over its dot", 'l', {".#", "..", ".#", ".#", ".#", ".#"}, 'i'},
        {"a plain stem", 'l', {"#.", "#.", "#.", "#.", "#.", "#."}, 'l'},
        {"a stem broken twice", 'l', {"#", ".", "#", "#", ".", "#", "#", "#"}, 'l'},
        {"a tall mark over a short stub", '1', {"#", "#", "#", "#", ".", "#", "#"}, '1'},
        {"a dot over a stem read as another letter", 'c', {"#", ".", "#", "#", "#", "#"}, 'c'},
    };
    for (const auto& c : cases) {
        PVS_CHAR box{};
        int W = 0, H = 0;
        const std::vector<uint8_t> band = band_of(c.rows, c.code, &box, &W, &H);
        EXPECT_EQ(pvs_dotted_bar(&box, band.data(), W, H), c.first != c.code) << c.what;
        EXPECT_EQ(pvs_char_code(&box, 0), c.first) << c.what;
        if (c.first != c.code) {
            EXPECT_EQ(pvs_char_code(&box, 1), c.code) << c.what;  // the bar stays next
            EXPECT_EQ(pvs_char_score(&box, 0), 60) << c.what;
        }
    }
}

TEST(SelectCut, LatinWholeOfTwoLettersSideBySide)
{
    // Two round letters joined along their sides make a whole at least a quarter wider than high.
    const struct {
        int w, h;
        bool pair;
    } cases[] = {{33, 24, true}, {30, 24, true}, {29, 24, false}, {40, 40, false}, {23, 19, true}, {22, 19, false}};
    for (const auto& c : cases) {
        const PVS_CHAR whole = slot_of('M', 183, c.w, c.h);
        EXPECT_EQ(pvs_latin_side_by_side(&whole), c.pair) << c.w << "x" << c.h;
    }
}

TEST(SelectCut, LatinSureLetter)
{
    // A wider forced box replaces a doubtful one only when read as a letter or digit below the doubt.
    const struct {
        uint16_t code, score;
        bool sure;
    } cases[] = {
        {'w', 59, true}, {'w', 119, true}, {'w', 120, false}, {'7', 80, true}, {':', 30, false}, {'#', 40, false},
    };
    for (const auto& c : cases) {
        const PVS_CHAR box = slot_of(c.code, c.score, 12, 12);
        EXPECT_EQ(pvs_latin_sure_letter(&box), c.sure) << static_cast<char>(c.code) << c.score;
    }
    const PVS_CHAR none{};
    EXPECT_FALSE(pvs_latin_sure_letter(&none));
}

struct JpCase {
    const char* what;
    int aw, ah, dw, dh;
    uint16_t dscore;
    int32_t want;
};

TEST(SelectCut, JapaneseAspect)
{
    const int32_t verdicts[4] = {PVS_V_KEEP, PVS_V_KEEP, PVS_V_REJECT, PVS_V_REJECT};
    const JpCase cases[] = {
        {"square division against a box twice as wide", 40, 20, 20, 20, 184, 1},
        {"the same division scored 185 falls back to the kept whole box", 40, 20, 20, 20, 185, 0},
        {"similar shapes and heights fall back to the kept whole box", 20, 20, 21, 20, 100, 0},
        {"division taller than the whole box", 20, 20, 20, 10, 100, 0},
    };
    for (const JpCase& c : cases) {
        PVS_CHAR cuts[4] = {};
        cuts[0] = slot_of(0x88A0, 150, c.aw, c.ah);
        cuts[1] = slot_of(0x88A1, c.dscore, c.dw, c.dh);
        int32_t chosen = -1;
        ASSERT_EQ(pvs_selcutid_jp(&chosen, cuts, verdicts, 0), 0) << c.what;
        EXPECT_EQ(chosen, c.want) << c.what;
    }
}

struct FallbackCase {
    const char* what;
    int32_t v0, v1, v3;
    uint16_t s1, s3;
    int32_t want;
};

// Shapes too alike for the aspect rule: the verdicts choose, and of an accepted division and
// forced cut the better read.
TEST(SelectCut, JapaneseFallback)
{
    const FallbackCase cases[] = {
        {"accepted whole projection", PVS_V_ACCEPT, PVS_V_ACCEPT, PVS_V_ACCEPT, 40, 30, 0},
        {"forced cut read better", PVS_V_KEEP, PVS_V_ACCEPT, PVS_V_ACCEPT, 50, 40, 3},
        {"division read better", PVS_V_KEEP, PVS_V_ACCEPT, PVS_V_ACCEPT, 40, 50, 1},
        {"equal scores keep the forced cut", PVS_V_KEEP, PVS_V_ACCEPT, PVS_V_ACCEPT, 40, 40, 3},
        {"division kept for the selection only", PVS_V_KEEP, PVS_V_KEEP, PVS_V_ACCEPT, 30, 40, 3},
        {"forced cut kept for the selection only", PVS_V_KEEP, PVS_V_ACCEPT, PVS_V_KEEP, 50, 40, 1},
        {"nothing accepted keeps the whole box", PVS_V_KEEP, PVS_V_KEEP, PVS_V_KEEP, 50, 40, 0},
        {"nothing accepted, whole box rejected", PVS_V_REJECT, PVS_V_KEEP, PVS_V_KEEP, 50, 40, PVS_CUT_NONE},
    };
    for (const FallbackCase& c : cases) {
        PVS_CHAR cuts[4] = {};
        cuts[0] = slot_of(0x88A0, 150, 20, 20);
        cuts[1] = slot_of(0x88A1, c.s1, 20, 20);
        cuts[3] = slot_of(0x88A2, c.s3, 20, 20);
        const int32_t verdicts[4] = {c.v0, c.v1, PVS_V_REJECT, c.v3};
        int32_t chosen = -1;
        ASSERT_EQ(pvs_selcutid_jp(&chosen, cuts, verdicts, 0), 0) << c.what;
        EXPECT_EQ(chosen, c.want) << c.what;
    }
}

struct FcdCase {
    const char* what;
    uint16_t code, score;
    int w, h;
    uint16_t code2, score2;
    int32_t verdict;
};

TEST(CheckFcdcut, UpCharacters)
{
    const FcdCase cases[] = {
        {"n scored 200 on a tall box prevents the forced cut", 'n', 200, 10, 20, 0, 0, PVS_V_REJECT},
        {"n scored 275 does not", 'n', 275, 10, 20, 0, 0, PVS_V_ACCEPT},
        {"n on a wide box does not", 'n', 200, 20, 20, 0, 0, PVS_V_ACCEPT},
        {"second candidate h below 275 prevents it", 'a', 200, 10, 20, 'h', 274, PVS_V_REJECT},
        {"second candidate h at 275 does not", 'a', 200, 10, 20, 'h', 275, PVS_V_ACCEPT},
        {"a sign read first (ff as #) is not refused by an F second", '#', 192, 25, 30, 'F', 244, PVS_V_ACCEPT},
        {"a digit read first still is", '4', 192, 10, 20, 'h', 244, PVS_V_REJECT},
    };
    for (const FcdCase& c : cases) {
        const PVS_CHAR s = slot_of(c.code, c.score, c.w, c.h, c.code2, c.score2);
        int32_t v = PVS_V_ACCEPT;
        ASSERT_EQ(pvs_check_fcdcut(&v, &s, 275), 0) << c.what;
        EXPECT_EQ(v, c.verdict) << c.what;
    }
}

TEST(ForcedCut, ValleysAreSpacedByTheReferenceHeight)
{
    // Ink profile with a dip at every sixth column.
    int32_t ink[100], grey[100], points[10], count = 0;
    for (int j = 0; j < 100; ++j) {
        ink[j] = j % 6 == 0 ? 1 : 8;
        grey[j] = 100;
    }
    const int R = 20;  // span R / 5 + 1 = 5
    ASSERT_EQ(pvs_fcd_srch_hist_valley(100, 20, 7, 100, ink, grey, points, &count, R, 0), 0);
    ASSERT_GE(count, 2);
    for (int k = 1; k < count; ++k)
        EXPECT_EQ(points[k] - points[k - 1], R / 5 + 2);
    EXPECT_GE(points[0] - 7, R / 5 + 1);
    // A dip is a cut point only when its ink count is below R / 2, truncated; with the small-line
    // option and a reference height of 21 or less, below 5R / 8.
    const struct {
        int R, dip, points;
        uint32_t option;
    } cases[] = {{20, 9, 1, 0},
                 {20, 10, 0, 0},
                 {21, 9, 1, 0},
                 {21, 10, 0, 0},
                 {27, 12, 1, 0},
                 {27, 13, 0, 0},
                 {21, 13, 1, PVS_OPT_FCD_SMALL},
                 {21, 14, 0, PVS_OPT_FCD_SMALL},
                 {16, 9, 1, PVS_OPT_FCD_SMALL},
                 {16, 10, 0, PVS_OPT_FCD_SMALL},
                 {22, 10, 1, PVS_OPT_FCD_SMALL},
                 {22, 11, 0, PVS_OPT_FCD_SMALL}};
    for (const auto& c : cases) {
        for (int j = 0; j < 100; ++j)
            ink[j] = j == 50 ? c.dip : 20;
        ASSERT_EQ(pvs_fcd_srch_hist_valley(100, 20, 0, 100, ink, grey, points, &count, c.R, c.option), 0);
        EXPECT_EQ(count, c.points) << "R " << c.R << ", dip " << c.dip << ", option " << c.option;
    }
}

TEST(ForcedCut, SmallLatinLinesTakeNarrowDips)
{
    // A dip of 6 between letters, with the 4 inside the next letter's bowl five columns on: a cut
    // point with the small-line option (span R / 7 + 1 = 4), not with the span R / 5 + 1 = 5.
    int32_t ink[60], grey[60], points[10], count = 0;
    for (int j = 0; j < 60; ++j) {
        ink[j] = 16;
        grey[j] = 100;
    }
    ink[20] = 6;
    ink[25] = 4;
    const struct {
        int R;
        uint32_t option;
        int first;
    } cases[] = {{21, PVS_OPT_FCD_SMALL, 20}, {21, PVS_OPT_LATIN_CUTS, 25}, {24, PVS_OPT_FCD_SMALL, 25}};
    for (const auto& c : cases) {
        ASSERT_EQ(pvs_fcd_srch_hist_valley(60, 20, 0, 60, ink, grey, points, &count, c.R, c.option), 0);
        ASSERT_GE(count, 1) << "R " << c.R << ", option " << c.option;
        EXPECT_EQ(points[0], c.first) << "R " << c.R << ", option " << c.option;
        // The same lines try the boxes of all their cut points.
        EXPECT_EQ(pvs_fcd_small(c.option, c.R), c.first == 20) << "R " << c.R << ", option " << c.option;
    }
}

TEST(ForcedCut, LaplacianOrder)
{
    // Two points near the start, one far; far points first, then by descending value.
    Band b(40, 4);
    b.ink(0, 0, 40, 4);
    std::vector<uint8_t> grey(160, 100);
    for (int r = 0; r < 4; ++r)
        grey[r * 40 + 6] = 200;  // bright valley at 6
    for (int r = 0; r < 4; ++r)
        grey[r * 40 + 30] = 120;  // weaker one at 30
    int32_t pts[3] = {4, 6, 30}, lap[3];
    ASSERT_EQ(pvs_fcd_laporder(40, 4, 0, 20, 3, pts, lap, b.data(), grey.data()), 0);
    EXPECT_EQ(pts[0], 30);
    EXPECT_EQ(pts[1], 6);
    EXPECT_EQ(pts[2], 4);
}

TEST(ForcedCut, WindowOf145ColumnsIsRefused)
{
    linetest::Rig rig(linetest::kCard, linetest::tiny_dictionary({'a', 'b'}));
    PVS_HANDLE* p = rig.p;
    MO_UINT8* line = nullptr;
    ASSERT_EQ(pvs_get_work_mem(p, &line), 0);
    Band b(400, 40);
    b.ink(0, 0, 300, 40);
    p->line.lr = {};
    p->line.lr.band_w = 400;
    p->line.lr.band_h = 40;
    p->line.lr.bin_h = 40;
    p->line.lr.pitch_flag = 2;
    for (PVS_CHAR& c : p->line.lr.cut)
        c.cut_id = PVS_CUT_NONE;
    p->line.rcog.max_height = 40;  // R / 5 + 1 = 9
    int32_t v = -1;
    uint8_t* image = pvs_char_image(p);
    ASSERT_EQ(pvs_forceprojection(p, &v, image, b.data(), 400, 40, 0, 0, 1, 136), 0);
    EXPECT_EQ(v, PVS_V_REJECT);
}

TEST(SelectCut, LatinPiecesEndBeforeTheNextStem)
{
    // Piece ends run from the given column up to the next column inked over half the whole's height;
    // a stem there leaves nothing read and the score as it was.
    linetest::Rig rig(linetest::kLatin, linetest::tiny_dictionary({'a', 'b'}));
    PVS_HANDLE* p = rig.p;
    Band b(40, 20);
    b.ink(0, 0, 3, 20);   // the first letter's stem
    b.ink(3, 2, 3, 2);    // its arm
    b.ink(6, 0, 1, 10);   // a stem of exactly half the height
    b.ink(7, 4, 10, 12);  // the next letter
    PVS_CHAR whole = slot_of('n', 140, 17, 20), piece{};
    int32_t score = 140;
    ASSERT_EQ(pvs_latin_piece_to_stem(p, &piece, &score, b.data(), 40, 20, &whole, 0, 6, 1), 0);
    EXPECT_EQ(score, 140);
    EXPECT_EQ(piece.cand_num, 0);
    EXPECT_EQ(pvs_latin_piece_to_stem(p, &piece, &score, b.data(), 40, 20, &whole, 4, 3, 1), pvs_range(PVS_M_SELECT));
    whole.width = 41;
    EXPECT_EQ(pvs_latin_piece_to_stem(p, &piece, &score, b.data(), 40, 20, &whole, 0, 6, 1), pvs_range(PVS_M_SELECT));
    EXPECT_EQ(pvs_latin_piece_to_stem(p, nullptr, &score, b.data(), 40, 20, &whole, 0, 6, 1),
              pvs_missing(PVS_M_SELECT));
}

// An italic band for the forced cut: ink given in slanted columns (row i of slanted column c
// lies at band column c - i / 4).
struct ItalicRig {
    linetest::Rig rig{linetest::kLatin, linetest::tiny_dictionary({'a', 'b'})};
    Band band{120, 20};
    void slanted(int c0, int c1, int r0, int r1)
    {
        for (int r = r0; r <= r1; ++r)
            band.ink(c0 - r / 4, r, c1 - c0 + 1, 1);
    }
    int32_t cut(int32_t* verdict)
    {
        PVS_HANDLE* p = rig.p;
        // A blank line reads the dictionary in; the band is then set up by hand.
        if (rig.run(std::vector<uint8_t>(120 * 20, 235), 120, 20) != 0) return -1;
        p->line.lr = {};
        p->line.lr.italic = 1;
        p->line.lr.band_top = 1;  // the band neither starts nor ends at the line's edge: no line trims
        p->line.lr.band_w = band.W;
        p->line.lr.band_h = band.H;
        p->line.lr.bin_h = band.H + 2;
        p->line.lr.pitch_flag = 2;
        for (PVS_CHAR& c : p->line.lr.cut)
            c.cut_id = PVS_CUT_NONE;
        p->line.rcog.max_height = band.H;  // R = 20: window 40, valleys R / 5 + 1 = 5 apart
        PVS_RCOG_CTX ctx;
        pvs_line_ctx(p, &ctx);
        if (pvs_rcog_get_highline(&ctx, 1, &p->line.rcog.line_h, &p->line.rcog.second_h, &p->line.rcog.top_t) != 0)
            return -1;
        std::memset(pvs_mem_at(p, p->line.plane1, 2048 * 64), 100, 2048 * 64);
        return pvs_forceprojection(p, verdict, pvs_char_image(p), band.data(), band.W, band.H, 0, 0, 1, 40);
    }
    const PVS_CHAR& result() const { return rig.p->line.lr.cut[3]; }
};

struct Stroke {
    int c0, c1, r0, r1;  // slanted columns, rows
};
struct ItalicCase {
    const char* name;
    std::vector<Stroke> strokes;
    int S, Z, x, w, y, h;
};

TEST(ForcedCut, ItalicBoxes)
{
    const ItalicCase cases[] = {
        // Two slanted letters joined by a one-row bridge: the valley is the bridge's slanted column;
        // the upright box runs from the leftmost column of the bottom rows to the rightmost of the top.
        {"bridged pair", {{20, 29, 0, 19}, {30, 30, 10, 10}, {31, 40, 0, 19}}, 20, 29, 16, 14, 0, 20},
        // A speck in the top rows right of the body: the right-edge scan meets the speck, an empty
        // column, then the body; the box ends at the body and starts at its first row.
        {"speck, gap, body",
         {{28, 29, 0, 1}, {20, 27, 6, 19}, {30, 31, 12, 12}, {32, 41, 0, 19}},
         20,
         29,
         16,
         11,
         6,
         14},
    };
    for (const ItalicCase& k : cases) {
        ItalicRig t;
        for (const Stroke& st : k.strokes)
            t.slanted(st.c0, st.c1, st.r0, st.r1);
        int32_t v = -1;
        ASSERT_EQ(t.cut(&v), 0) << k.name;
        ASSERT_TRUE(v == PVS_V_ACCEPT || v == PVS_V_KEEP) << k.name << " " << v;
        const PVS_CHAR& c = t.result();
        EXPECT_EQ(c.italic_start, k.S) << k.name;
        EXPECT_EQ(c.italic_end, k.Z) << k.name;
        EXPECT_EQ(c.x, k.x) << k.name;
        EXPECT_EQ(c.width, k.w) << k.name;
        EXPECT_EQ(c.y, k.y) << k.name;
        EXPECT_EQ(c.height, k.h) << k.name;
        if (k.y != 0) continue;
        // The cut-out hides the slanted columns Z - 4 .. Z and the next search starts at Z - 3.
        int32_t next = -1;
        ASSERT_EQ(pvs_forcecutout(&next, t.band.data(), t.band.W, t.band.H, c.italic_end, &c, 1), 0);
        EXPECT_EQ(next, k.Z - 4 + 1);
        for (int r = 0; r < 20; ++r) {
            EXPECT_EQ(t.band.px[r * 120 + k.Z - 4 - r / 4], 2) << r;
            EXPECT_EQ(t.band.px[r * 120 + k.Z - r / 4], 2) << r;
            EXPECT_EQ(t.band.px[r * 120 + k.Z + 2 - r / 4], 0) << r;
        }
    }
}

TEST(ForcedCut, ItalicWindowLimits)
{
    // No slanted ink from the start column: end of line; a band narrower than five columns
    // after the first ink: rejected.
    ItalicRig empty;
    int32_t v = -1;
    ASSERT_EQ(empty.cut(&v), 0);
    EXPECT_EQ(v, PVS_V_END);
    ItalicRig late;
    late.slanted(116, 119, 0, 19);
    ASSERT_EQ(late.cut(&v), 0);
    EXPECT_EQ(v, PVS_V_REJECT);
}

}  // namespace
