// Stem letters told apart by their drawing: dots over stems, flat top bars, flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lines_fixture.h"

namespace {

// A band drawn from rows of text ('#' ink, '+' hidden ink, anything else background), one
// character box per glyph: the columns between blank columns.
struct Drawn {
    int W = 0, H = 0;
    std::vector<uint8_t> band;
    PVS_STRING s{};
    explicit Drawn(const std::vector<std::string>& rows)
    {
        H = static_cast<int>(rows.size());
        W = static_cast<int>(rows[0].size());
        band.assign(static_cast<size_t>(W * H), 1);
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                band[r * W + c] = rows[r][c] == '#' ? 0 : rows[r][c] == '+' ? 2 : 1;
        auto column_ink = [&](int c) {
            for (int r = 0; r < H; ++r)
                if (band[r * W + c] != 1) return true;
            return false;
        };
        for (int c = 0; c < W;) {
            if (!column_ink(c)) {
                ++c;
                continue;
            }
            int e = c;
            while (e < W && column_ink(e))
                ++e;
            int top = H, bottom = -1;
            for (int r = 0; r < H; ++r)
                for (int k = c; k < e; ++k)
                    if (band[r * W + k] != 1) {
                        top = std::min(top, r);
                        bottom = std::max(bottom, r);
                    }
            PVS_CHAR& ch = s.ch[s.char_num++];
            ch.x = c;
            ch.width = e - c;
            ch.y = top;
            ch.height = bottom - top + 1;
            c = e;
        }
    }
    // Gives character k the candidates (in order, scores 100, 110, ...).
    void read(int k, const std::string& codes)
    {
        PVS_CHAR& c = s.ch[k];
        c.cand_num = static_cast<int>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            pvs_char_set_code(&c, static_cast<int>(i), static_cast<uint8_t>(codes[i]));
            pvs_char_set_score(&c, static_cast<int>(i), static_cast<uint16_t>(100 + 10 * i));
            c.attr[i] = static_cast<uint16_t>(i + 1);
        }
    }
    std::string text() const
    {
        std::string t;
        for (int k = 0; k < s.char_num; ++k)
            t += static_cast<char>(pvs_char_code(&s.ch[k], 0));
        return t;
    }
};

// Ten-row glyphs, 8 columns each: i of a monospaced face, l of one (flat bar to the left, a
// foot), 1 with a slanted flag, a plain stem, an exclamation mark, I with bars both ways, a
// colon, the l with its bar hidden by a cut, a 1 with a flat flag and no foot, an a with an
// umlaut.
const std::vector<std::string> kGlyphs = {
    "...##....####.......##......##......##...######..........++++....####...##..##..",
    "...##......##......###......##......##.....##..............##.....###...........",
    "...........##.....####......##......##.....##......##......##......##....####...",
    ".####......##....##.##......##......##.....##......##......##......##.......##..",
    "...##......##.......##......##......##.....##..............##......##....#####..",
    "...##......##.......##......##......##.....##..............##......##...##..##..",
    "...##......##.......##......##.............##......##......##......##...##..##..",
    "...##......##.......##......##......##.....##......##......##......##...##..##..",
    "...##......##.......##......##......##.....##..............##......##....######.",
    ".######..######..######.....##...........######..........######....##...........",
};

TEST(StemShape, DrawingOfEachGlyph)
{
    Drawn d(kGlyphs);
    ASSERT_EQ(d.s.char_num, 10);
    const int32_t want[] = {PVS_STEM_DOTTED, PVS_STEM_TOP_BAR, PVS_STEM_OTHER,   PVS_STEM_OTHER, PVS_STEM_OTHER,
                            PVS_STEM_OTHER,  PVS_STEM_OTHER,   PVS_STEM_TOP_BAR, PVS_STEM_OTHER, PVS_STEM_OTHER};
    for (int k = 0; k < d.s.char_num; ++k)
        EXPECT_EQ(pvs_stem_shape(d.band.data(), d.W, d.H, &d.s.ch[k]), want[k]) << "glyph " << k;
}

struct StemCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> reads;  // candidates of each box, in order
    const char* want;
};

class StemCorrection : public ::testing::TestWithParam<StemCase> {};

TEST_P(StemCorrection, FirstCandidates)
{
    const StemCase& t = GetParam();
    Drawn d(t.rows);
    ASSERT_EQ(d.s.char_num, static_cast<int>(t.reads.size()));
    for (size_t k = 0; k < t.reads.size(); ++k)
        d.read(static_cast<int>(k), t.reads[k]);
    ASSERT_EQ(pvs_corr_stems(d.band.data(), d.W, d.H, &d.s), 0);
    EXPECT_EQ(d.text(), t.want);
}

// Glyphs of kGlyphs by number, -1 an a, side by side.
std::vector<std::string> line_of(const std::vector<int>& glyphs)
{
    const std::vector<std::string> a = {
        "........", "........", "........", "........", ".#####..", "....##..", ".#####..", "##..##..", "##..##..", ".######.",
    };
    std::vector<std::string> rows(10);
    for (int g : glyphs)
        for (int r = 0; r < 10; ++r)
            rows[r] += g < 0 ? a[r] : kGlyphs[r].substr(static_cast<size_t>(8 * g), 8);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StemCorrection,
    ::testing::Values(
        // A dotted stem read as a bar is i; j when the candidates rank j before i.
        StemCase{"DottedOneIsI", line_of({-1, 0, -1}), {"a", "1l", "a"}, "aia"},
        StemCase{"DottedBarIsIEvenUnlisted", line_of({0}), {"l"}, "i"},
        StemCase{"DottedBarTakesJWhenRankedFirst", line_of({0}), {"1jil"}, "j"},
        StemCase{"DottedStemReadAsALetterIsI", line_of({-1, 0, -1}), {"a", "A", "a"}, "aia"},
        // A dot over a bowl (an umlaut) is not an i.
        StemCase{"DotOverABowlStays", line_of({9}), {"a"}, "a"},
        // A 1 with a flat bar and a foot beside a lower-case letter is l; alone, among capitals
        // (a postal code), with a slanted flag or with no foot it stays.
        StemCase{"FlatBarOneBesideLetterIsL", line_of({-1, 1}), {"a", "1I"}, "al"},
        StemCase{"FlatBarOneAloneStays", line_of({1}), {"1"}, "1"},
        StemCase{"FlatBarOneAmongCapitalsStays", line_of({-1, 1, -1}), {"S", "1", "V"}, "S1V"},
        StemCase{"FlatFlagWithoutFootStays", line_of({-1, 8, -1}), {"a", "1", "a"}, "a1a"},
        StemCase{"FlaggedOneStays", line_of({-1, 2, -1}), {"a", "1l", "a"}, "a1a"},
        StemCase{"PlainStemKeepsItsReading", line_of({-1, 3, -1}), {"a", "1", "a"}, "a1a"},
        // Marks and capitals drawn otherwise keep their readings.
        StemCase{"ExclamationStays", line_of({-1, 4}), {"a", "!"}, "a!"},
        StemCase{"CapitalIStays", line_of({-1, 5, -1}), {"a", "1", "a"}, "a1a"},
        StemCase{"FlatBarLStaysL", line_of({-1, 1, -1}), {"a", "l", "a"}, "ala"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StemCorrection, LiftedCandidateKeepsTheFirstScoreAndItsAttributes)
{
    Drawn d(line_of({0}));
    d.read(0, "1!li");
    ASSERT_EQ(pvs_corr_stems(d.band.data(), d.W, d.H, &d.s), 0);
    const PVS_CHAR& c = d.s.ch[0];
    ASSERT_EQ(c.cand_num, 4);
    const char order[] = "i1!l";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pvs_char_code(&c, i), order[i]) << i;
        EXPECT_EQ(pvs_char_score(&c, i), i == 0 ? 100 : 90 + 10 * i) << i;
    }
    EXPECT_EQ(c.attr[0], 4);  // the i's own
    EXPECT_EQ(c.attr[1], 1);
    // Unlisted: it comes first and the list grows by one.
    Drawn e(line_of({0}));
    e.read(0, "1l");
    ASSERT_EQ(pvs_corr_stems(e.band.data(), e.W, e.H, &e.s), 0);
    EXPECT_EQ(e.s.ch[0].cand_num, 3);
    EXPECT_EQ(pvs_char_code(&e.s.ch[0], 2), 'l');
}

TEST(StemCorrection, Errors)
{
    PVS_STRING s{};
    uint8_t band[4] = {1, 1, 1, 1};
    EXPECT_LT(pvs_corr_stems(nullptr, 2, 2, &s), 0);
    EXPECT_LT(pvs_corr_stems(band, 2, 2, nullptr), 0);
    s.char_num = PVS_CHARS + 1;
    EXPECT_LT(pvs_corr_stems(band, 2, 2, &s), 0);
    // A box out of the band is drawn as nothing.
    PVS_CHAR c{};
    c.x = 1;
    c.width = 5;
    c.height = 1;
    EXPECT_EQ(pvs_stem_shape(band, 2, 2, &c), PVS_STEM_OTHER);
}

}  // namespace

namespace {

// A monospaced i whose box the cut trimmed to its stem (kTrimmedI, its arm, stem and foot) and
// the four rows over it; the box starts under them.
const std::vector<std::string> kTrimmedI = {".####.....", "....##....", "....##....", "....##....",
                                            "....##....", "....##....", "....##....", "..######.."};

struct AboveCase {
    const char* name;
    std::vector<std::string> above;
    bool dot;
    int left = -1, width = 0;  // the box's columns when not the glyph's own
};

std::vector<std::string> trimmed_i(const std::vector<std::string>& above)
{
    std::vector<std::string> rows = above;
    rows.insert(rows.end(), kTrimmedI.begin(), kTrimmedI.end());
    return rows;
}

class BarDotAbove : public ::testing::TestWithParam<AboveCase> {};

TEST_P(BarDotAbove, Found)
{
    const AboveCase& t = GetParam();
    Drawn d(trimmed_i(t.above));
    ASSERT_EQ(d.s.char_num, 1);
    PVS_CHAR& c = d.s.ch[0];
    c.y = 4;
    c.height = static_cast<int>(kTrimmedI.size());
    if (t.left >= 0) {
        c.x = t.left;
        c.width = t.width;
    }
    EXPECT_EQ(pvs_bar_dot_above(d.band.data(), d.W, d.H, &c), t.dot);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BarDotAbove,
    ::testing::Values(AboveCase{"DotOverTheStem", {"....##....", "....##....", "..........", ".........."}, true},
                      AboveCase{"NothingAbove", {"..........", "..........", "..........", ".........."}, false},
                      // A mark wider than two stems, or a second one over the first, is no dot.
                      AboveCase{"WideMarkAbove", {".########.", "..........", "..........", ".........."}, false},
                      AboveCase{"TwoMarksAbove", {"....##....", "..........", "....##....", ".........."}, false},
                      // A blob off the stem's columns is not its dot.
                      AboveCase{"BlobBesideTheStem", {"........#.", "........#.", "..........", ".........."},
                                false},
                      // A stroke of the neighbour that runs on into the box's columns over it.
                      AboveCase{"NeighbourStroke",
                                {"######....", "######....", "..........", ".........."},
                                false,
                                2,
                                6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BarDotAbove, BarReadingBecomesI)
{
    Drawn d(trimmed_i({"....##....", "....##....", "..........", ".........."}));
    PVS_CHAR& c = d.s.ch[0];
    c.y = 4;
    c.height = static_cast<int>(kTrimmedI.size());
    d.read(0, "l1t");
    EXPECT_TRUE(pvs_dot_above_bar(&c, d.band.data(), d.W, d.H));
    EXPECT_EQ(d.text(), "i");
    // So does a letter read for the stem with its arm and foot; a sign keeps its reading.
    d.read(0, "Lxz");
    EXPECT_TRUE(pvs_dot_above_bar(&c, d.band.data(), d.W, d.H));
    EXPECT_EQ(d.text(), "i");
    d.read(0, "!1");
    EXPECT_FALSE(pvs_dot_above_bar(&c, d.band.data(), d.W, d.H));
    EXPECT_EQ(d.text(), "!");
}

}  // namespace
