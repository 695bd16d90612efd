// Bars told apart by their feet on clean lines: a tail to the right alone draws an l, a flag
// at the top left with no foot a 1; other drawings keep their readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_lines.h"
#include "line_codes.h"
#include "lines_fixture.h"

namespace {

// Twelve-row glyphs, 9 columns each, on one band: l with a tail to the right, 1 with a slanted
// flag and no foot, 1 with a flag and a foot both ways, a plain stem, I with bars both ways, t
// with its arm, l with a flat bar and a tail, a stem with a foot to the left alone.
const std::vector<std::string> kFeet = {
    "..###.......###......###......##.....######.....##....######......##....",
    "....#......####.....####......##.......##.......##.......##.......##....",
    "....#.....##.##....##.##......##.......##.....######.....##.......##....",
    "....#.....#..##.......##......##.......##.......##.......##.......##....",
    "....#........##.......##......##.......##.......##.......##.......##....",
    "....#........##.......##......##.......##.......##.......##.......##....",
    "....#........##.......##......##.......##.......##.......##.......##....",
    "....#........##.......##......##.......##.......##.......##.......##....",
    "....#........##.......##......##.......##.......##.......##.......##....",
    "....#........##.......##......##.......##.......##.......##.......##....",
    "....##.......##.......##......##.......##.......##.......##....#####....",
    ".....###.....##.....######....##.....######......####.....####..........",
};

struct Box {
    int x, w;
};

PVS_CHAR box_of(int x, int w, int H)
{
    PVS_CHAR c{};
    c.x = x;
    c.width = w;
    c.y = 0;
    c.height = H;
    return c;
}

std::vector<uint8_t> band_of(const std::vector<std::string>& rows)
{
    std::vector<uint8_t> band;
    for (const std::string& r : rows)
        for (char ch : r)
            band.push_back(ch == '#' ? 0 : 1);
    return band;
}

TEST(BarFeet, DrawingOfEachGlyph)
{
    const std::vector<uint8_t> band = band_of(kFeet);
    const int W = static_cast<int>(kFeet[0].size()), H = static_cast<int>(kFeet.size());
    const int32_t want[] = {PVS_BAR_TAIL_RIGHT, PVS_BAR_FLAG_ONLY, PVS_BAR_AS_READ,    PVS_BAR_AS_READ,
                            PVS_BAR_AS_READ,    PVS_BAR_AS_READ,   PVS_BAR_TAIL_RIGHT, PVS_BAR_AS_READ};
    for (int g = 0; g < 8; ++g) {
        const PVS_CHAR c = box_of(9 * g, 9, H);
        EXPECT_EQ(pvs_bar_foot(band.data(), W, H, &c), want[g]) << "glyph " << g;
    }
    // Too short a box to judge its foot, and a box out of the band.
    const PVS_CHAR low{0, {}, {}, {}, 0, -1, 0, 2, 9, PVS_BAR_FOOT_MIN_HEIGHT - 1, 0, 0, 0, 0};
    EXPECT_EQ(pvs_bar_foot(band.data(), W, H, &low), PVS_BAR_AS_READ);
    const PVS_CHAR out = box_of(W - 4, 9, H);
    EXPECT_EQ(pvs_bar_foot(band.data(), W, H, &out), PVS_BAR_AS_READ);
}

struct FeetCase {
    const char* name;
    int glyph;
    const char* reads;  // candidates in order
    const char* want;   // candidates after
    bool drawn;
};

class BarFeetCorrection : public ::testing::TestWithParam<FeetCase> {};

TEST_P(BarFeetCorrection, Candidates)
{
    const FeetCase& t = GetParam();
    const std::vector<uint8_t> band = band_of(kFeet);
    const int W = static_cast<int>(kFeet[0].size()), H = static_cast<int>(kFeet.size());
    PVS_STRING s{};
    s.char_num = 1;
    s.ch[0] = box_of(9 * t.glyph, 9, H);
    s.ch[0].reserved = -1;
    const std::string reads = t.reads;
    s.ch[0].cand_num = static_cast<int>(reads.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        pvs_char_set_code(&s.ch[0], static_cast<int>(i), static_cast<uint8_t>(reads[i]));
        pvs_char_set_score(&s.ch[0], static_cast<int>(i), static_cast<uint16_t>(100 + 10 * i));
    }
    ASSERT_EQ(pvs_corr_bar_feet(band.data(), W, H, &s), 0);
    std::string got;
    for (int i = 0; i < s.ch[0].cand_num; ++i)
        got += static_cast<char>(pvs_char_code(&s.ch[0], i));
    EXPECT_EQ(got, t.want);
    EXPECT_EQ(s.ch[0].reserved == PVS_CHAR_DRAWN, t.drawn);
    EXPECT_EQ(pvs_char_score(&s.ch[0], 0), 100);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, BarFeetCorrection,
                         ::testing::Values(FeetCase{"TailedOneIsL", 0, "1lI", "lI", true},
                                           FeetCase{"TailedBarUnlistedLComesFirst", 0, "|", "l|", true},
                                           FeetCase{"TailedLStaysAndLosesTheOne", 6, "l1", "l", true},
                                           FeetCase{"FlagWithoutFootIsOne", 1, "lI1i", "1", true},
                                           FeetCase{"FlaggedOneStaysAndLosesTheBars", 1, "1l|", "1", true},
                                           FeetCase{"FootBothWaysStays", 2, "l1", "l1", false},
                                           FeetCase{"PlainStemStays", 3, "1l", "1l", false},
                                           FeetCase{"SerifedCapitalStays", 4, "I1l", "I1l", false},
                                           FeetCase{"ArmAtTheTopStays", 5, "l1t", "l1t", false},
                                           FeetCase{"FootToTheLeftStays", 7, "1l", "1l", false},
                                           FeetCase{"OtherLettersAreNotJudged", 0, "t", "t", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarFeet, Errors)
{
    PVS_STRING s{};
    uint8_t band[4] = {1, 1, 1, 1};
    EXPECT_LT(pvs_corr_bar_feet(nullptr, 2, 2, &s), 0);
    EXPECT_LT(pvs_corr_bar_feet(band, 2, 2, nullptr), 0);
    s.char_num = PVS_CHARS + 1;
    EXPECT_LT(pvs_corr_bar_feet(band, 2, 2, &s), 0);
}

// Rendered clean lines of a training face whose l ends in a tail to the right: an l beside a
// digit stays an l.
TEST(BarFeet, TailedLOfAMonospacedFaceBesideDigits)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const char* texts[] = {"noell2@hollowmere.com", "bell4 wall7", "lily.l5@field.net"};
    for (const char* text : texts) {
        const std::vector<uint16_t> want = linetest::codes_of(text);
        for (int size = 40; size <= 56; size += 8) {
            const std::vector<uint16_t> got = linetest::read_codes(rig, text, "dejavu-sans-mono", size, 0.0);
            const std::string where = std::string(text) + " " + std::to_string(size) + " px";
            ASSERT_EQ(got.size(), want.size()) << where;
            for (size_t k = 0; k < want.size(); ++k)
                if (want[k] == 'l' || want[k] == '1') EXPECT_EQ(got[k], want[k]) << where << ", character " << k;
        }
    }
}

}  // namespace
