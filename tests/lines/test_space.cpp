// Spaces, baselines, bar corrections and the line-preparation measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "lines_fixture.h"

using linetest::Band;

namespace {

struct Chars {
    PVS_STRING s{};
    uint8_t buffers[PVS_CHARS][PVS_CHAR_BUF_BYTES] = {};
    Chars()
    {
        for (int k = 0; k < PVS_CHARS; ++k)
            s.ch[k].buf = k;
    }
    void add(int x, int w, uint16_t code = 'a', int y = 0, int h = 20, uint16_t attr = 0, uint16_t score = 100)
    {
        PVS_CHAR& c = s.ch[s.char_num];
        c.x = x;
        c.width = w;
        c.y = y;
        c.height = h;
        c.cand_num = 1;
        pvs_char_set_code(&c, 0, code);
        pvs_char_set_score(&c, 0, score);
        c.attr[0] = attr;
        buffers[c.buf][0] = static_cast<uint8_t>(s.char_num + 1);
        ++s.char_num;
    }
    std::string text() const
    {
        std::string t;
        for (int k = 0; k < s.char_num; ++k)
            t += static_cast<char>(pvs_char_code(&s.ch[k], 0));
        return t;
    }
};

TEST(InsertSpace, WideGapsOnly)
{
    // Widths 10, gaps 2 except one of 20, which stays out of G: G = 2, bar 2 x 3 = 6.
    Chars c;
    int x = 0;
    const char* word = "abcdefg";
    for (int k = 0; k < 7; ++k) {
        c.add(x, 10, static_cast<uint16_t>(word[k]));
        x += 10 + (k == 3 ? 20 : 2);
    }
    ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0);
    EXPECT_EQ(c.text(), "abcd efg");
    const PVS_CHAR& sp = c.s.ch[4];
    EXPECT_EQ(sp.x, 46);
    EXPECT_EQ(sp.width, 20);
    EXPECT_EQ(sp.cand_num, 1);
    EXPECT_EQ(sp.reserved, -1);
    EXPECT_EQ(sp.buf, 4);
    EXPECT_EQ(c.buffers[4][0], 0);  // the space's buffer is empty
    EXPECT_EQ(c.buffers[5][0], 5);  // the moved character's buffer content moved with it
}

struct GapCase {
    const char* what;
    std::vector<int> widths, gaps;  // gaps[k] follows character k
    const char* text;
};

class InsertSpaceGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(InsertSpaceGaps, SpacesWhereTheGapIsWide)
{
    const GapCase& g = GetParam();
    Chars c;
    int x = 0;
    for (size_t k = 0; k < g.widths.size(); ++k) {
        c.add(x, g.widths[k], static_cast<uint16_t>('a' + k));
        if (k < g.gaps.size()) x += g.widths[k] + g.gaps[k];
    }
    ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0);
    EXPECT_EQ(c.text(), g.text) << g.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InsertSpaceGaps,
    ::testing::Values(
        // The widest gap stays out of G = 2: bar 2 x (2 + 1) = 6; three fifths of the width 7.2.
        GapCase{"a gap equal to the bar gets none", {12, 12, 12, 12, 12}, {2, 2, 2, 6}, "abcde"},
        GapCase{"one more column gets a space", {12, 12, 12, 12, 12}, {2, 2, 2, 7}, "abcd e"},
        // Nine gaps: the widest two stay out, G = 2 and the bar 6 (with every gap, 7.1).
        GapCase{"the widest eighth of the gaps stays out of the letter gap",
                {20, 20, 20, 20, 20, 20, 20, 20, 20, 20},
                {2, 2, 2, 2, 2, 2, 2, 2, 7},
                "abcdefghi j"},
        // Telephone number 12 345 678: one word gap of 9 stays in G (3.5), bar 9; above three
        // fifths of the width (7.2) the bar is 6.75.
        GapCase{
            "word gaps of a short-word line", {12, 12, 12, 12, 12, 12, 12, 12}, {2, 9, 3, 2, 9, 2, 3}, "ab cde fgh"},
        // Tabular digits: G = 7.8 puts the bar at 17.6, lowered to 13.2 for gaps above three
        // fifths of the width (9.6); a gap of 14 parts the words, the letter gaps of 6 and 7 do not.
        GapCase{"wide letter gaps of tabular digits", {16, 16, 16, 16, 16, 16, 16}, {6, 14, 7, 6, 14, 6}, "ab cde fg"},
        GapCase{"evenly spaced letters get none", {10, 10, 10, 10, 10}, {7, 7, 7, 7}, "abcde"},
        // G = 0, bar 2; a third of the mean width 7.
        GapCase{"a gap of a third of the mean width gets none", {21, 21, 21, 21}, {0, 0, 7}, "abcd"},
        GapCase{"a gap above a third of the mean width gets a space", {21, 21, 21, 21}, {0, 0, 8}, "abc d"}));

// Monospaced type: every character stands in a cell of 20 columns with its ink centred, narrow
// marks and letters 4 columns wide, the others 14; a space of the text is an empty cell and "##"
// a pair of letters read as one box over two cells.
struct Box {
    int x, w;
    char code;
};

std::vector<Box> cell_boxes(const char* cells)
{
    std::vector<Box> out;
    for (int k = 0; cells[k]; ++k) {
        const char ch = cells[k];
        if (ch == ' ') continue;
        if (ch == '#' && cells[k + 1] == '#') {
            out.push_back({20 * k + 3, 34, '#'});
            ++k;
            continue;
        }
        const int w = std::strchr("il1.,:;", ch) ? 4 : 14;
        out.push_back({20 * k + (20 - w) / 2, w, ch});
    }
    return out;
}

void set_boxes(Chars& c, const std::vector<Box>& boxes)
{
    for (const Box& b : boxes)
        c.add(b.x, b.w, static_cast<uint8_t>(b.code));
}

void set_in_cells(Chars& c, const char* cells)
{
    set_boxes(c, cell_boxes(cells));
}

struct CellCase {
    const char* what;
    const char* cells;
    const char* text;
};

class InsertSpaceCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(InsertSpaceCells, WordGapsAreEmptyCells)
{
    const CellCase& g = GetParam();
    Chars c;
    set_in_cells(c, g.cells);
    ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0);
    EXPECT_EQ(c.text(), g.text) << g.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InsertSpaceCells,
    ::testing::Values(CellCase{"narrow letters keep their words", "Austin Office Linnea", "Austin Office Linnea"},
                      CellCase{"a comma stays with its word", "Austin, TX 78701", "Austin, TX 78701"},
                      CellCase{"a full stop ends the line", "Silverleaf Co.", "Silverleaf Co."},
                      CellCase{"digits read inside words", "Fe11x I1ves", "Fe11x I1ves"},
                      CellCase{"two empty cells give one space", "Office  Manager", "Office Manager"},
                      CellCase{"a mail address is one word", "f.ilves@mail.fernhill.com", "f.ilves@mail.fernhill.com"},
                      CellCase{"a pair read as one box fills two cells", "Sta##ing Ltd", "Sta#ing Ltd"}));

// Word gaps at marks, judged by the ink (proportional type): widths and the gap after each box.
struct MarkCase {
    const char* what;
    const char* codes;
    std::vector<int> widths, gaps;
    const char* text;
};

TEST(InsertSpace, NoGapBeforeAMarkThatEndsAWord)
{
    const MarkCase cases[] = {
        {"a full stop at the line's end", "LtdCo.", {12, 6, 10, 12, 12, 4}, {2, 2, 16, 2, 14}, "Ltd Co."},
        {"a comma before a word gap",
         "Austin,TX",
         {12, 12, 10, 6, 4, 12, 4, 12, 12},
         {2, 2, 2, 2, 2, 12, 20, 2},
         "Austin, TX"},
        {"a stop alone between like gaps of an address",
         "host.org",
         {12, 12, 10, 6, 4, 12, 8, 12},
         {2, 2, 2, 10, 10, 2, 2},
         "host.org"},
        {"a mark before another mark may be a letter in pieces",
         "Fernhill;;tamng",
         {12, 12, 12, 12, 12, 4, 4, 4, 4, 4, 6, 12, 18, 12, 12},
         {2, 2, 2, 2, 2, 2, 2, 14, 1, 2, 2, 2, 2, 2},
         "Fernhill ;;tamng"},
    };
    for (const MarkCase& m : cases) {
        Chars c;
        int x = 0;
        for (size_t k = 0; k < m.widths.size(); ++k) {
            c.add(x, m.widths[k], static_cast<uint8_t>(m.codes[k]));
            if (k < m.gaps.size()) x += m.widths[k] + m.gaps[k];
        }
        ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0) << m.what;
        EXPECT_EQ(c.text(), m.text) << m.what;
    }
}

TEST(CellPitch, EvenlyPitchedCellsOnly)
{
    struct Case {
        const char* what;
        std::vector<int> xs, widths;
        int32_t pitch;  // doubled pixels
    } const cases[] = {
        {"cells of 20 with narrow letters", {3, 28, 43, 63, 88, 103}, {14, 4, 14, 14, 4, 14}, 40},
        {"a word gap of a whole cell", {3, 23, 63, 83, 103, 123}, {14, 14, 14, 14, 14, 14}, 40},
        {"proportional letters", {0, 14, 20, 38, 46, 68}, {12, 4, 16, 6, 20, 8}, 0},
        {"tabular digits with half-cell spaces",
         {0, 16, 32, 56, 72, 88, 112, 128, 144, 160},
         {14, 14, 14, 14, 14, 14, 14, 14, 14, 14},
         0},
        {"too few characters", {3, 23, 43, 63, 83}, {14, 14, 14, 14, 14}, 0},
    };
    for (const Case& k : cases) {
        Chars c;
        for (size_t i = 0; i < k.xs.size(); ++i)
            c.add(k.xs[i], k.widths[i]);
        EXPECT_EQ(pvs_cell_pitch(&c.s, 0, c.s.char_num - 1), k.pitch) << k.what;
    }
    // A letter read in two pieces costs two short steps, forgiven in a line of 21 steps.
    std::vector<Box> boxes = cell_boxes("Oakshaft Engineering Ltd");
    boxes[0].w = 5;
    boxes.insert(boxes.begin() + 1, Box{12, 5, 'O'});
    Chars split;
    set_boxes(split, boxes);
    EXPECT_EQ(pvs_cell_pitch(&split.s, 0, split.s.char_num - 1), 40) << "a letter in two pieces";
    Chars wide;
    set_in_cells(wide, "Austin TX");
    pvs_char_set_code(&wide.s.ch[2], 0, 0x82A0);
    EXPECT_EQ(pvs_cell_pitch(&wide.s, 0, wide.s.char_num - 1), 0) << "double-byte characters";
}

// The boxes of a line in cells of 20 with the letters at `split` each read as two pieces side by
// side within their cell (a w read as "uu", an @ as two halves).
std::vector<Box> pieced_cells(const char* cells, const std::vector<int>& split)
{
    std::vector<Box> out;
    const std::vector<Box> whole = cell_boxes(cells);
    for (size_t k = 0; k < whole.size(); ++k) {
        const Box& b = whole[k];
        if (std::find(split.begin(), split.end(), static_cast<int>(k)) == split.end()) {
            out.push_back(b);
            continue;
        }
        const int x = b.x - 2, w = b.w + 4;  // a w or @ fills most of its cell
        out.push_back({x, w / 2 - 1, b.code});
        out.push_back({x + w / 2 + 1, w - w / 2 - 1, b.code});
    }
    return out;
}

TEST(CellPitch, LettersInPiecesCountOnePerCell)
{
    struct Case {
        const char* what;
        const char* cells;
        std::vector<int> split;  // letters (spaces left out) read in two pieces
        int32_t pitch;
        const char* spaced;  // the letters after spaces go in, each piece in its cell's letter
    } const cases[] = {
        {"a web address of w's in pieces", "www.silverleaf-software.org", {0, 1, 2, 19}, 40,
         "wwwwww.silverleaf-softwware.org"},
        {"an address whose @ and w fall apart", "l.oyelaran@willow.org", {10, 11, 16}, 40,
         "l.oyelaran@@wwilloww.org"},
        {"a word gap of an empty cell stays", "Wm Wong  www.mwm.io", {0, 2, 6, 7}, 40, "WWm WWong wwwww.mwm.io"},
        {"more pieces than a third of the cells", "wwwwwwwwwwww", {0, 2, 4, 6, 8}, 0, ""},
    };
    for (const Case& k : cases) {
        Chars c;
        set_boxes(c, pieced_cells(k.cells, k.split));
        bool together[PVS_CHARS] = {};
        EXPECT_EQ(pvs_cell_pieces(&c.s, 0, c.s.char_num - 1, together), k.pitch) << k.what;
        if (k.pitch == 0) continue;
        int joined = 0;
        for (int i = 0; i + 1 < c.s.char_num; ++i)
            joined += together[i];
        EXPECT_EQ(joined, static_cast<int>(k.split.size())) << k.what;
        ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0) << k.what;
        EXPECT_EQ(c.text(), k.spaced) << k.what;
    }
    // Proportional letters with narrow pairs stand on no grid, pieces or not.
    Chars prop;
    const int xs[] = {0, 14, 20, 26, 38, 46, 68, 74, 80, 100, 112};
    const int ws[] = {12, 4, 4, 10, 6, 20, 4, 4, 18, 10, 16};
    for (int k = 0; k < 11; ++k)
        prop.add(xs[k], ws[k]);
    EXPECT_EQ(pvs_cell_pitch(&prop.s, 0, prop.s.char_num - 1), 0) << "proportional letters";
}

TEST(InsertSpace, NeverTwoSpacesSideBySideAndNoticeAtHundred)
{
    Chars c;
    int x = 0;
    for (int k = 0; k < 100; ++k) {
        c.add(x, 4, 'x');
        x += 4 + (k % 10 == 9 ? 30 : 1);
    }
    EXPECT_EQ(pvs_insertspace(&c.s, 0, c.buffers), PVS_NOTICE_SPACE_OVERFLOW);
    EXPECT_EQ(c.s.char_num, 100);
    const std::string t = c.text();
    EXPECT_EQ(t.find("  "), std::string::npos);
    EXPECT_EQ(t.substr(0, 11), "xxxxxxxxxx ");
}

constexpr uint16_t kFi = PVS_LIGATURE_FIRST + 1, kFfi = PVS_LIGATURE_FIRST + 3;

TEST(Ligatures, CodesStandForTheirLetters)
{
    const std::vector<std::pair<uint16_t, const char*>> cases = {{PVS_LIGATURE_FIRST, "ff"},
                                                                 {kFi, "fi"},
                                                                 {PVS_LIGATURE_FIRST + 2, "fl"},
                                                                 {kFfi, "ffi"},
                                                                 {PVS_LIGATURE_FIRST + 4, "ffl"},
                                                                 {PVS_LIGATURE_FIRST + 5, "ft"},
                                                                 {PVS_LIGATURE_FIRST + 6, "fft"},
                                                                 {PVS_LIGATURE_FIRST - 1, nullptr},
                                                                 {PVS_LIGATURE_FIRST + PVS_LIGATURE_COUNT, nullptr},
                                                                 {'f', nullptr},
                                                                 {0x0000, nullptr},
                                                                 {0x82A0, nullptr}};
    for (const auto& [code, letters] : cases) {
        const char* got = pvs_ligature_letters(code);
        if (!letters)
            EXPECT_EQ(got, nullptr) << std::hex << code;
        else
            EXPECT_STREQ(got, letters) << std::hex << code;
    }
}

struct LigatureCase {
    const char* what;
    std::vector<uint16_t> codes;
    const char* text;
    std::vector<int> xs, widths;  // boxes after the expansion
};

class LigatureExpansion : public ::testing::TestWithParam<LigatureCase> {};

TEST_P(LigatureExpansion, LettersShareTheGlyphsBox)
{
    const LigatureCase& g = GetParam();
    Chars c;
    int x = 0;
    for (uint16_t code : g.codes) {
        const bool lig = pvs_ligature_letters(code) != nullptr;
        c.add(x, lig ? 31 : 10, code, 3, 20, 0x0005, 120);
        x += (lig ? 31 : 10) + 2;
    }
    ASSERT_EQ(pvs_expand_ligatures(&c.s, c.buffers), 0);
    EXPECT_EQ(c.text(), g.text);
    ASSERT_EQ(c.s.char_num, static_cast<int>(g.xs.size()));
    for (int k = 0; k < c.s.char_num; ++k) {
        const PVS_CHAR& ch = c.s.ch[k];
        EXPECT_EQ(ch.x, g.xs[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(ch.width, g.widths[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(ch.cand_num, 1) << k;
        EXPECT_EQ(pvs_char_score(&ch, 0), 120) << k;
        EXPECT_EQ(ch.y, 3) << k;
        EXPECT_EQ(ch.height, 20) << k;
        EXPECT_EQ(ch.buf, k) << k;  // every slot keeps its own buffer
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LigatureExpansion,
    ::testing::Values(LigatureCase{"no ligature", {'a', 'b'}, "ab", {0, 12}, {10, 10}},
                      LigatureCase{"fi inside a word", {'a', kFi, 'b'}, "afib", {0, 12, 27, 45}, {10, 15, 16, 10}},
                      LigatureCase{"ffi first", {kFfi, 'x'}, "ffix", {0, 10, 20, 33}, {10, 10, 11, 10}},
                      LigatureCase{"two in a row", {kFi, kFi}, "fifi", {0, 15, 33, 48}, {15, 16, 15, 16}}));

TEST(Ligatures, BuffersFollowTheirCharacters)
{
    Chars c;
    c.add(0, 30, kFi);
    c.add(32, 10, 'n');
    ASSERT_EQ(pvs_expand_ligatures(&c.s, c.buffers), 0);
    EXPECT_EQ(c.text(), "fin");
    EXPECT_EQ(c.buffers[0][0], 1);  // both letters carry the ligature's buffer
    EXPECT_EQ(c.buffers[1][0], 1);
    EXPECT_EQ(c.buffers[2][0], 2);  // the moved character's buffer content moved with it
}

TEST(Ligatures, LigatureCandidatesBehindTheFirstAreDropped)
{
    Chars c;
    c.add(0, 10, 'h');
    PVS_CHAR& ch = c.s.ch[0];
    ch.cand_num = 4;
    const uint16_t codes[] = {'h', kFi, 'b', PVS_LIGATURE_FIRST + 2};
    for (int k = 0; k < 4; ++k) {
        pvs_char_set_code(&ch, k, codes[k]);
        pvs_char_set_score(&ch, k, static_cast<uint16_t>(100 + k));
        ch.attr[k] = static_cast<uint16_t>(k);
    }
    ch.exclude = 0x4;  // candidate 2 ('b') stays out of the word search
    ASSERT_EQ(pvs_expand_ligatures(&c.s, c.buffers), 0);
    ASSERT_EQ(ch.cand_num, 2);
    EXPECT_EQ(pvs_char_code(&ch, 0), 'h');
    EXPECT_EQ(pvs_char_code(&ch, 1), 'b');
    EXPECT_EQ(pvs_char_score(&ch, 1), 102);
    EXPECT_EQ(ch.attr[1], 2);
    EXPECT_EQ(ch.exclude, 0x2);
}

TEST(Ligatures, LettersPastTheLastSlotDropOutWithANotice)
{
    Chars c;
    for (int k = 0; k < 99; ++k)
        c.add(k * 12, 10, 'x');
    c.add(99 * 12, 30, kFfi);
    EXPECT_EQ(pvs_expand_ligatures(&c.s, c.buffers), PVS_NOTICE_LONG_LINE);
    EXPECT_EQ(c.s.char_num, 100);
    EXPECT_EQ(c.text().substr(97), "xxf");

    Chars d;
    for (int k = 0; k < 98; ++k)
        d.add(k * 12, 10, 'x');
    d.add(98 * 12, 30, kFi);
    d.add(99 * 12 + 20, 10, 'y');
    EXPECT_EQ(pvs_expand_ligatures(&d.s, d.buffers), PVS_NOTICE_LONG_LINE);
    EXPECT_EQ(d.s.char_num, 100);
    EXPECT_EQ(d.text().substr(97), "xfi");  // the last character was pushed out
    EXPECT_EQ(pvs_expand_ligatures(nullptr, d.buffers), pvs_missing(PVS_M_CORR));
}

TEST(Baseline, UnusableWithoutBaselineLetters)
{
    Chars c;
    for (int k = 0; k < 5; ++k)
        c.add(k * 12, 10, 'a', 2, 18, 0x0100);
    int32_t flag = 0, stats[PVS_BL_STATS], off[100], xs[100];
    ASSERT_EQ(pvs_same_baseline(&flag, stats, off, xs, &c.s), 0);
    EXPECT_EQ(flag, 1);
}

TEST(Baseline, InconsistentClassesLoseTheSmallerOne)
{
    // Small letters whose mean top is not below the tall letters' top: the class with fewer
    // members is dropped, the small letters on a tie.
    struct Case {
        const char* what;
        int tall, small;
        int n_tall, n_small;
    } cases[] = {
        {"more tall letters", 3, 2, 3, 0}, {"more small letters", 2, 3, 0, 3}, {"as many of each", 2, 2, 2, 0}};
    for (const Case& k : cases) {
        Chars c;
        int x = 0;
        for (int i = 0; i < k.tall; ++i, x += 12)
            c.add(x, 10, 'H', 8, 12, 0x5);  // top 8
        for (int i = 0; i < k.small; ++i, x += 12)
            c.add(x, 10, 'x', 4, 16, 0x6);  // top 4, above the tall ones
        int32_t flag = 0, stats[PVS_BL_STATS], off[100], xs[100];
        ASSERT_EQ(pvs_same_baseline(&flag, stats, off, xs, &c.s), 0) << k.what;
        EXPECT_EQ(flag, 0) << k.what;
        EXPECT_EQ(stats[PVS_BL_N_TALL], k.n_tall) << k.what;
        EXPECT_EQ(stats[PVS_BL_N_SMALL], k.n_small) << k.what;
    }
}

TEST(Baseline, TallAndSmallLetters)
{
    Chars c;
    c.add(0, 10, 'H', 0, 20, 0x5);   // tall on the baseline: bottom 20
    c.add(12, 10, 'x', 8, 12, 0x6);  // small: top 8, bottom 20
    c.add(24, 10, 'p', 8, 17, 0xA);  // small with a descender
    c.add(36, 10, 'k', 0, 20, 0x5);
    int32_t flag = 0, stats[PVS_BL_STATS], off[100], xs[100];
    ASSERT_EQ(pvs_same_baseline(&flag, stats, off, xs, &c.s), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(stats[PVS_BL_BASE], 20);
    EXPECT_EQ(stats[PVS_BL_TALL_H], 20);
    EXPECT_EQ(stats[PVS_BL_SMALL_H], 15);  // (12 + 17 + 1) / 2
    EXPECT_EQ(stats[PVS_BL_N_TALL], 2);
    EXPECT_EQ(stats[PVS_BL_N_DESC], 1);
    EXPECT_EQ(stats[PVS_BL_DESC], 25);
    EXPECT_EQ(xs[3], 36);
}

// The working string of a rig set up for the bar corrections (maximum character height 40).
PVS_STRING& bar_string(linetest::Rig& rig, int vertical, uint16_t lang_mask)
{
    rig.p->line.rcog.max_height = 40;
    rig.p->line.vertical = vertical;
    rig.p->line.work.lang_mask = lang_mask;
    return rig.p->line.work;
}

struct BarCase {
    const char* what;
    uint16_t prev, code, second;
    int w, h, vertical;
    uint16_t want;
    uint16_t next = 0;  // the character after the bar (0: none)
};

TEST(BarCorrection, Table)
{
    // Maximum character height 40: a middle dot is at most 40/8 + 40/4 + 1 = 16 long.
    const BarCase cases[] = {
        {"short square bar becomes the middle dot", 0, 0x815B, 0x88EA, 8, 8, 0, 0x8145},
        {"long bar after katakana becomes the long-vowel bar", 0x8341, 0x88EA, 0x815B, 30, 4, 0, 0x815B},
        {"long bar elsewhere on a horizontal line is the kanji one", 0x82A0, 0x815B, 0x88EA, 30, 4, 0, 0x88EA},
        {"kanji one standing tall on a vertical line stays", 0x8341, 0x88EA, 0x815B, 4, 30, 1, 0x88EA},
        {"long bar of a column between kanji numerals is the long-vowel bar", 0x985A, 0x815B, 0x88EA, 30, 4, 1, 0x815B,
         0x93F1},
        {"long bar of a column after a digit", '3', 0x815B, 0x88EA, 30, 4, 1, 0x815B, 0x82A0},
        {"long bar of a column before a double-byte digit", 0x82A0, 0x815B, 0x88EA, 30, 4, 1, 0x815B, 0x8251},
        {"kanji one standing tall between numerals stays", 0x985A, 0x88EA, 0x815B, 4, 30, 1, 0x88EA, 0x93F1},
        {"long bar of a column after katakana stays", 0x8341, 0x815B, 0x88EA, 30, 4, 1, 0x815B, 0x8E52},
        {"lone long bar of a column after kanji is the roman numeral one", 0x8E52, 0x815B, 0x88EA, 30, 4, 1, 0x8754},
        {"long bar of a column between kanji is the roman numeral one", 0x8E52, 0x815B, 0x88EA, 30, 4, 1, 0x8754,
         0x90EC},
        {"long bar between numerals on a horizontal line is the kanji one", 0x985A, 0x815B, 0x88EA, 30, 4, 0, 0x88EA,
         0x93F1},
    };
    for (const BarCase& c : cases) {
        linetest::Rig rig(linetest::kJapanese, linetest::tiny_dictionary({'a'}));
        PVS_HANDLE* p = rig.p;
        PVS_STRING& s = bar_string(rig, c.vertical, 0x0001);
        s.char_num = c.next ? 3 : 2;
        s.ch[0] = {};
        s.ch[0].cand_num = 1;
        pvs_char_set_code(&s.ch[0], 0, c.prev);
        s.ch[2] = {};
        s.ch[2].cand_num = 1;
        pvs_char_set_code(&s.ch[2], 0, c.next);
        s.ch[2].x = 60;
        s.ch[2].width = 20;
        s.ch[2].height = 20;
        PVS_CHAR& b = s.ch[1];
        b = {};
        b.cand_num = 3;
        pvs_char_set_code(&b, 0, c.code);
        pvs_char_set_score(&b, 0, 90);
        pvs_char_set_code(&b, 1, c.second);
        pvs_char_set_score(&b, 1, 95);
        pvs_char_set_code(&b, 2, 'z');
        b.x = 20;
        b.width = c.w;
        b.height = c.h;
        ASSERT_EQ(pvs_corr_custom(p), 0) << c.what;
        EXPECT_EQ(pvs_char_code(&b, 0), c.want) << c.what;
        if (c.want != c.code) {
            EXPECT_EQ(pvs_char_score(&b, 0), 0) << c.what;
            EXPECT_EQ(pvs_char_code(&b, 1), c.code) << c.what;
        }
        EXPECT_EQ(b.cand_num, 3) << c.what;
    }
}

TEST(BarCorrection, VerticalBarsMerge)
{
    linetest::Rig rig(linetest::kJapanese, linetest::tiny_dictionary({'a'}));
    PVS_HANDLE* p = rig.p;
    PVS_STRING& s = bar_string(rig, 1, 0x0100);
    s.char_num = 3;
    const int xs[] = {0, 12, 40};
    for (int k = 0; k < 3; ++k) {
        s.ch[k] = {};
        s.ch[k].buf = k;
        s.ch[k].cand_num = 1;
        pvs_char_set_code(&s.ch[k], 0, k < 2 ? 0x815B : 0x82A0);
        s.ch[k].x = xs[k];
        s.ch[k].width = 10;
        s.ch[k].y = k;
        s.ch[k].height = 20;
    }
    ASSERT_EQ(pvs_corr_custom(p), 0);
    ASSERT_EQ(s.char_num, 2);
    EXPECT_EQ(s.ch[0].width, 22);
    EXPECT_EQ(s.ch[0].y, 0);
    EXPECT_EQ(s.ch[0].height, 21);
    EXPECT_EQ(pvs_char_code(&s.ch[1], 0), 0x82A0);
    EXPECT_EQ(s.ch[2].buf, 1);  // the freed buffer stays owned by one slot
}

struct BarContextCase {
    const char* what;
    const char* text;  // first candidates; what is not a letter or digit parts words
    int at;
    const char* cands;  // the candidates of character at, best first
    int vertical;
    char want;
};

TEST(BarCorrection, HorizontalBarsByTheirWord)
{
    const BarContextCase cases[] = {
        {"inside a lower-case word", "HarborIine", 6, "Ili", 0, 'l'},
        {"last after a lower-case letter", "Tel KestreI", 10, "Il", 0, 'l'},
        {"a sign ends the word", "E-maiI:", 5, "Il", 0, 'l'},
        {"a stroke belongs to its word", "examp|e", 5, "|l", 0, 'l'},
        {"an exclamation mark between lower-case letters", "examp!e", 5, "!il", 0, 'l'},
        {"an exclamation mark ending a word stays", "Hello!", 5, "!l", 0, '!'},
        {"the lower-case bar, not the next lower-case letter", "exampIe", 5, "Iil", 0, 'l'},
        {"between capitals", "SIGN", 1, "lI", 0, 'I'},
        {"first before a capital", "Springfield, lL", 13, "lI", 0, 'I'},
        {"between digits, past a sign", "0l85", 1, "l]1", 0, '1'},
        {"first before a digit", "l0004", 0, "l1", 0, '1'},
        {"last after a digit", "6270l", 4, "lI1", 0, '1'},
        {"first before lower-case letters says nothing", "lnc", 0, "lI", 0, 'l'},
        {"a capital where the other words begin with one", "Customer lnsights Group", 9, "lI", 0, 'I'},
        {"not with a lower-case word in the line", "Head of lnsights", 8, "lI", 0, 'l'},
        {"lower case where the other words begin with it", "Iucia.whitfield@northgate", 0, "Il", 0, 'l'},
        {"a number after a plus sign", "Tel +l 503", 5, "lI1", 0, '1'},
        {"a 1 after capitals stays", "BS1", 2, "1I", 0, '1'},
        {"no other bar among the candidates", "HarborIine", 6, "Iti", 0, 'I'},
        {"vertical lines keep their reading", "HarborIine", 6, "Il", 1, 'I'},
    };
    for (const BarContextCase& c : cases) {
        linetest::Rig rig(linetest::kLatin, linetest::tiny_dictionary({'a'}));
        PVS_HANDLE* p = rig.p;
        PVS_STRING& s = bar_string(rig, c.vertical, 0xff0e);
        s.char_num = 0;
        for (const char* t = c.text; *t; ++t) {
            PVS_CHAR& ch = s.ch[s.char_num++];
            ch = {};
            ch.cand_num = 1;
            pvs_char_set_code(&ch, 0, static_cast<uint8_t>(*t));
        }
        PVS_CHAR& b = s.ch[c.at];
        b.cand_num = static_cast<int32_t>(std::strlen(c.cands));
        for (int k = 0; k < b.cand_num; ++k) {
            pvs_char_set_code(&b, k, static_cast<uint8_t>(c.cands[k]));
            pvs_char_set_score(&b, k, static_cast<uint16_t>(30 + 4 * k));
        }
        ASSERT_EQ(pvs_corr_custom(p), 0) << c.what;
        EXPECT_EQ(pvs_char_code(&b, 0), static_cast<uint8_t>(c.want)) << c.what;
        if (c.want != c.cands[0]) {
            // The bar chosen goes first, its score just under the one it passed.
            EXPECT_EQ(pvs_char_code(&b, 1), static_cast<uint8_t>(c.cands[0])) << c.what;
            EXPECT_EQ(pvs_char_score(&b, 0), pvs_char_score(&b, 1) - 1) << c.what;
        }
    }
}

TEST(Prepare, SideProjectionAndHeights)
{
    Band b(40, 20);
    int32_t top = 0, h = 0;
    ASSERT_EQ(pvs_sideproj(&top, &h, b.data(), 40, 20), 0);
    EXPECT_EQ(top, -1);
    b.ink(3, 4, 10, 12);
    b.ink(20, 6, 4, 4);
    ASSERT_EQ(pvs_sideproj(&top, &h, b.data(), 40, 20), 0);
    EXPECT_EQ(top, 4);
    EXPECT_EQ(h, 12);
    int32_t m = 0;
    ASSERT_EQ(pvs_get_max_char_height(&m, b.data(), 40, 20), 0);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(pvs_sideproj(&top, &h, b.data(), 4, 20), static_cast<int32_t>(0x80002213u));
}

TEST(Prepare, ItalicDetection)
{
    Band upright(80, 24), slanted(80, 24);
    for (int k = 0; k < 6; ++k) {
        upright.ink(5 + 12 * k, 0, 2, 24);
        for (int r = 0; r < 24; ++r)
            slanted.ink(5 + 12 * k + (23 - r) / 4, r, 2, 1);
    }
    int32_t flag = -1;
    ASSERT_EQ(pvs_italic(&flag, upright.data(), 80, 24), 0);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(pvs_italic(&flag, slanted.data(), 80, 24), 0);
    EXPECT_EQ(flag, 1);
}

TEST(Prepare, EdgeRunsOnlyAbove32Rows)
{
    for (int H : {32, 33, 48}) {
        Band b(60, H);
        b.ink(10, H - 2, 20, 2);  // a run touching the bottom edge
        b.ink(5, 4, 40, H - 12);  // the text
        std::vector<uint8_t> before = b.px;
        ASSERT_EQ(pvs_remove_edge_runs(b.data(), 60, H), 0);
        const bool removed = b.px[(H - 1) * 60 + 15] == 1;
        EXPECT_EQ(removed, H > 32) << H;
        EXPECT_EQ(b.px[10 * 60 + 15], 0) << H;  // the text stays
    }
}

TEST(Prepare, CardTestSquaresVersusNarrowLetters)
{
    std::vector<uint8_t> scratch(5000);
    Band squares(400, 30), letters(400, 30);
    for (int k = 0; k < 10; ++k) {
        squares.ink(5 + 34 * k, 0, 28, 30);
        letters.ink(5 + 16 * k, 8, 10, 22);
    }
    int32_t aside = -1;
    ASSERT_EQ(pvs_card_test(&aside, squares.data(), 400, 30, scratch.data()), 0);
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(pvs_card_test(&aside, letters.data(), 400, 30, scratch.data()), 0);
    EXPECT_EQ(aside, 0);
    Band one(400, 30);
    one.ink(5, 0, 28, 30);
    ASSERT_EQ(pvs_card_test(&aside, one.data(), 400, 30, scratch.data()), 0);
    EXPECT_EQ(aside, 1);  // fewer than 2 column runs
}

}  // namespace

namespace {

// Two characters: the first a narrow left part of thin strokes over a box, then its right part,
// the second a full square; H the band height, t the stroke thickness (H / 15).
Band two_part_title(int H)
{
    const int t = H / 15 > 0 ? H / 15 : 1;
    Band b(H * 3, H);
    const int u = H / 10;  // a tenth of the height
    for (int k = 0; k < 3; ++k)
        b.ink(0, k * 2 * u + u / 2, 3 * u, t);  // strokes of the left part
    b.ink(0, 6 * u, 3 * u, t);
    b.ink(0, H - 1 - 3 * u, 3 * u, t);
    b.ink(0, 6 * u, t, 4 * u);  // its box
    b.ink(3 * u - t, 6 * u, t, 4 * u);
    b.ink(4 * u, 0, 6 * u - 1, t);  // right part: a frame over the full height
    b.ink(4 * u, 0, t, H);
    b.ink(10 * u - 1 - t, 0, t, H);
    b.ink(4 * u, H - t, 6 * u - 1, t);
    b.ink(H + H / 8, 0, H - H / 8, H);  // the second character
    return b;
}

}  // namespace

TEST(Prepare, CardTestThinStrokesAtAnyBandHeight)
{
    // The left part's strokes are H / 15 rows thick: at 30 rows 2, at 64 rows 4. Its row runs
    // join it to its right part at both heights, so both lines read as full-size shapes.
    std::vector<uint8_t> scratch(5000);
    for (int H : {30, 34, 64}) {
        Band b = two_part_title(H);
        int32_t aside = -1;
        ASSERT_EQ(pvs_card_test(&aside, b.data(), b.W, H, scratch.data()), 0);
        EXPECT_EQ(aside, 1) << H;
    }
}
