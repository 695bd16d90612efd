// Letters of high-contrast type whose hairlines are lost fall into narrow pieces that read as
// letters of their own (d as "rl", n as ":1", m as ":11", w as "tv"); such pieces are read again
// as one letter. Pairs of real letters that the pieces look like (r and l, l and u, v and v, l and
// l) stay two letters in ordinary faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_lines.h"

namespace {

using namespace vantrel::render;

std::string read_line(linetest::Rig& rig, const std::string& text, const char* font, int size,
                      HairlineThinning hairlines = {})
{
    std::string out;
    for (uint16_t c : linetest::read_codes(rig, text, font, size, 0.0, false, 0, 2, hairlines))
        out += c > 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

std::string without_spaces(std::string t)
{
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
}

// Lines of serif faces that may be tuned on, their hairlines thinned to a fifth of their ink,
// whose letters fall into pieces at these sizes.
TEST(LettersInPieces, AreReadAsOneLetter)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const HairlineThinning thin{0.6, 0.2};
    const struct {
        const char* font;
        int size;
        const char* text;
    } cases[] = {
        {"p052", 28, "Marketing Department Cardiff"},
        {"p052", 34, "Web Development Advisor"},
        {"texgyre-bonum", 28, "Chief Hardware Developer"},
        {"texgyre-bonum", 34, "Marketing Department Cardiff"},
        {"texgyre-pagella", 28, "Web Development Advisor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_line(rig, c.text, c.font, c.size, thin), without_spaces(c.text)) << c.font << " " << c.size;
}

// Real pairs that pieces look like (r and l, l and u, v and v, l and l, d and w, v and i) stay
// two letters in ordinary faces.
TEST(LettersInPieces, RealPairsStayApart)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const char* const pairs = "world blue savvy hill";
    const char* const more = "Marked holds bow dwell vivid";
    const struct {
        const char* font;
        int size;
        const char* text;
    } cases[] = {
        {"dejavu-serif", 30, pairs}, {"freeserif", 30, pairs},       {"noto-serif", 22, pairs},
        {"noto-serif", 30, pairs},   {"p052", 22, pairs},            {"p052", 30, pairs},
        {"c059", 30, pairs},         {"dejavu-serif", 22, more},     {"dejavu-serif", 30, more},
        {"freeserif", 22, more},     {"liberation-serif", 22, more}, {"liberation-serif", 30, more},
        {"noto-serif", 30, more},    {"p052", 22, more},             {"c059", 22, more},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_line(rig, c.text, c.font, c.size), without_spaces(c.text)) << c.font << " " << c.size;
}

// Figures of a number in high-contrast type break too (a 0 whose thin top and bottom are lost
// reads as two bars, a 5 as "iEi"): beside the other figures of the line, a pair as wide as one
// figure is read again as one.
TEST(BrokenFigures, AreReadAsOneFigure)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const struct {
        const char* font;
        int size;
        double thinned;
        const char* text;
    } cases[] = {
        {"texgyre-bonum", 30, 0.0, "+1 415 555 0643"},
        {"texgyre-pagella", 22, 0.6, "+1 415 555 0643"},
        {"liberation-serif", 26, 0.6, "+44 20 7946 0949"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_line(rig, c.text, c.font, c.size, HairlineThinning{c.thinned, 0.2}), without_spaces(c.text))
            << c.font << " " << c.size;
}

// Ones and ells beside figures are no broken figure: two ones stand wider than one figure, and
// the letters of a word are read as the line reads them.
TEST(BrokenFigures, OnesAndEllsStay)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const char* const ones = "+1 415 555 0111";
    const char* const both = "Hill 2011 555 0111";
    const struct {
        const char* font;
        int size;
        const char* text;
    } cases[] = {
        {"dejavu-serif", 22, ones}, {"noto-serif", 30, ones},       {"liberation-serif", 22, ones},
        {"p052", 26, ones},         {"c059", 30, ones},             {"dejavu-serif", 30, both},
        {"p052", 22, both},         {"liberation-serif", 30, both}, {"noto-serif", 34, both},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_line(rig, c.text, c.font, c.size), without_spaces(c.text)) << c.font << " " << c.size;
}

// Two figures that touch under blur read as one letter (01 as M); beside the figures of a number a
// box as wide as two of them is read again as two.
TEST(BrokenFigures, TouchingFiguresReadAsTwo)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const struct {
        const char* font;
        int size;
        double blur;
        const char* text;
    } cases[] = {
        {"c059", 26, 2.4, "+1 415 555 0106"},
        {"liberation-sans", 22, 2.4, "+44 20 7946 0141"},
        {"liberation-serif", 22, 1.8, "Fax +1 415 555 0100"},
    };
    for (const auto& c : cases) {
        std::string out;
        for (uint16_t code : linetest::read_codes(rig, c.text, c.font, c.size, c.blur))
            out += code > 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
        EXPECT_EQ(out, without_spaces(c.text)) << c.font << " " << c.size;
    }
}

}  // namespace

namespace {

using namespace vantrel::render;

struct ThinCase {
    double keep;  // share of a hairline's ink kept
    const char* font;
    int size;
    const char* text;
};

void expect_read(const std::vector<ThinCase>& cases)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    for (const ThinCase& c : cases)
        EXPECT_EQ(read_line(rig, c.text, c.font, c.size, HairlineThinning{0.6, c.keep}), without_spaces(c.text))
            << c.font << " " << c.size << " keep " << c.keep;
}

// Clean lines of serif faces that may be tuned on, their hairlines too light for the line's
// threshold but darker than the faint one: letters that fall into fragments the band join leaves
// (h read as l1 or II, m as n1, d as rl, w as tv, r as :-) are joined by the hairlines of the
// line's grey.
TEST(FaintHairlines, JoinTheLettersTheyHold)
{
    expect_read({
        {0.25, "p052", 24, "Chesham Road SG6 0HW"},
        {0.25, "p052", 24, "Sydney 2000 Chadwick"},
        {0.25, "p052", 28, "Cowley Shaw 0800 Dyson"},
        {0.25, "c059", 24, "Dowd Hayward 2080 BD7"},
        {0.25, "caladea", 24, "Chesham Road SG6 0HW"},
        {0.25, "texgyre-bonum", 24, "Sydney 2000 Chadwick"},
        {0.25, "urw-bookman", 24, "Hudson Wyndham CH20 5SW"},
        {0.25, "urw-bookman", 24, "Cowley Shaw 0800 Dyson"},
        {0.15, "libertine", 28, "Sydney 2000 Chadwick"},
        {0.15, "texgyre-bonum", 32, "Hudson Wyndham CH20 5SW"},
        {0.15, "urw-bookman", 32, "Chesham Road SG6 0HW"},
    });
}

// Real pairs that the faint strokes might tie (r and n, c and l, v and v, l and l, I and I, f and
// t, f and i) stay two letters on the same thinned lines, beside letters that are joined.
TEST(FaintHairlines, LeaveRealPairsApart)
{
    expect_read({
        {0.25, "p052", 24, "burn clip savvy hill"},
        {0.25, "c059", 28, "Modern clay 1011 VIII"},
        {0.25, "c059", 28, "tall rivulet fifty loft"},
        {0.25, "caladea", 24, "burn clip savvy hill"},
        {0.15, "p052", 28, "Modern clay 1011 VIII"},
        {0.15, "libertine", 32, "tall rivulet fifty loft"},
        {0.15, "texgyre-bonum", 32, "burn clip savvy hill"},
        {0.15, "caladea", 28, "Modern clay 1011 VIII"},
    });
}

}  // namespace
