// Touching letter pairs blurred together in training fonts are read as two letters: r and o, r and
// n, that the whole projection reads as one m, and i and n, that the forced cut's widest box reads
// as one h; the "//" of a web address on a Japanese line is read as two slashes rather than the
// ditto mark; an f whose hook touches the next letter is read with its hook; lines of monospaced type
// read their i, l and w right, also where letters fall into pieces, and proportional lines are
// never taken for monospaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "card_lines.h"

namespace {

using namespace vantrel::render;

// The same as text, '?' for a code outside ASCII.
std::string read_line(linetest::Rig& rig, const std::string& text, const char* font, int size, double blur)
{
    std::string out;
    for (uint16_t c : linetest::read_codes(rig, text, font, size, blur))
        out += c > 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out.empty() ? "?none" : out;
}

long count_code(const std::vector<uint16_t>& codes, uint16_t c)
{
    return std::count(codes.begin(), codes.end(), c);
}

long count_of(const std::string& t, char letter)
{
    return static_cast<long>(std::count(t.begin(), t.end(), letter));
}
long count_m(const std::string& t)
{
    return count_of(t, 'm');
}

struct PairCase {
    const char* font;
    int size;
    double blur;
    const char* text;
    char merged;  // what the touching pair is read as when it is read as one letter
};

// Lines whose r and o (or r and n) touch once blurred, that the whole projection reads as m, and
// lines whose i and n touch, that the forced cut's widest box reads as h with a doubtful score
// while the box of the i alone reads well.
TEST(TouchingPairs, AreNotReadAsOneLetter)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const PairCase cases[] = {
        {"freeserif", 36, 0.0, "Hammond Bromley", 'm'}, {"freeserif", 36, 0.8, "Hammond Bromley", 'm'},
        {"freeserif", 28, 1.2, "Toronto Road", 'm'},    {"freeserif", 32, 0.8, "Toronto Road", 'm'},
        {"p052", 28, 1.2, "Mirror Homes Ltd", 'm'},     {"dejavu-serif", 32, 1.6, "Toronto Road", 'm'},
        {"p052", 26, 0.8, "Wellington", 'h'},           {"p052", 30, 0.0, "Wellington", 'h'},
        {"p052", 30, 0.0, "daniel.lindqvist", 'h'},     {"p052", 36, 1.2, "daniel.lindqvist", 'h'},
        {"p052", 36, 0.8, "billing office", 'h'},
    };
    for (const PairCase& c : cases) {
        const std::string got = read_line(rig, c.text, c.font, c.size, c.blur);
        EXPECT_LE(count_of(got, c.merged), count_of(c.text, c.merged))
            << c.font << " " << c.size << " px, blur " << c.blur << ": " << got;
    }
}

// A genuine m keeps its reading: it is split only when both pieces read better than the m.
TEST(TouchingPairs, GenuineMStaysWhole)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    for (const char* text : {"Summit Drive", "Commerce Park", "Hammond Bromley"})
        for (int size : {32, 40}) {
            const std::string got = read_line(rig, text, "dejavu-serif", size, 0.0);
            EXPECT_EQ(count_m(got), count_m(text)) << size << " px: " << got;
        }
}

struct HookCase {
    int size;
    double blur;
    const char* text;
    const char* word;  // what must be read, spaces dropped
};

// An f whose hook touches the next letter's dot or arch (fi, ffi of a bold serif face held out of
// training): the thinnest column lies inside the f, and the piece ending before the next stem is
// read instead, so the f is not read as i and the i as f.
TEST(TouchingPairs, HookedFKeepsItsArch)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const HookCase cases[] = {
        {34, 0.8, "www.kestrelfinch.example", "kestrelfinch"},
        {36, 0.8, "www.kestrelfinch.example", "kestrelfinch"},
        {36, 0.0, "Chief Officer", "Officer"},
        {38, 0.8, "Chief Officer", "Officer"},
    };
    for (const HookCase& c : cases) {
        const std::string got = read_line(rig, c.text, "caladea-bold", c.size, c.blur);
        EXPECT_NE(got.find(c.word), std::string::npos) << c.size << " px, blur " << c.blur << ": " << got;
    }
}

struct DittoCase {
    const char* text;
    std::vector<const char*> fonts;
    long slashes, dittos;
};

// The "//" of a web address, which the whole projection or the forced cut of these training faces
// reads as one ditto mark, gives two slashes; a ditto mark between kanji stays whole, also in a
// face that draws it as two slanted strokes.
TEST(TouchingPairs, SlashPairsAndDittoMarksOnJapaneseLines)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    const DittoCase cases[] = {
        {"https://www.aoi.example/", {"noto-sans-cjk", "noto-serif-cjk", "migmix-1p", "migmix-2p-bold"}, 3, 0},
        {"東京〃大阪", {"ipag", "noto-sans-cjk", "migmix-1p"}, 0, 1},
    };
    for (const DittoCase& c : cases)
        for (const char* font : c.fonts)
            for (int size : {28, 38, 44}) {
                const std::vector<uint16_t> got = linetest::read_codes(rig, c.text, font, size, 0.0);
                EXPECT_EQ(count_code(got, '/'), c.slashes) << c.text << " " << font << " " << size << " px";
                EXPECT_EQ(count_code(got, PVS_CODE_DITTO), c.dittos) << c.text << " " << font << " " << size << " px";
            }
}

// Lines of monospaced type: a letter read in two pieces within one cell is read whole (w, not
// "uu" or "vJ"), an i is read by its dot and a monospaced l by its flat top bar, not as 1.
std::string without_spaces(const std::string& t)
{
    std::string out;
    for (char c : t)
        if (c != ' ') out += c;
    return out;
}

struct MonoCase {
    const char* font;
    int size;
    double blur;
    const char* text;
};

// Each line read exactly (spaces dropped) with the Latin dictionary.
void expect_read_exactly(const std::vector<MonoCase>& cases)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    for (const MonoCase& c : cases)
        EXPECT_EQ(read_line(rig, c.text, c.font, c.size, c.blur), without_spaces(c.text))
            << c.font << " " << c.size << " px, blur " << c.blur;
}

// Lines in the monospaced training faces read exactly.
TEST(MonospacedLines, ReadExactly)
{
    expect_read_exactly({
        {"dejavu-sans-mono", 32, 0.0, "International Sales"},
        {"dejavu-sans-mono", 26, 0.0, "www.bramblewood.example"},
        {"pt-mono", 32, 0.0, "1433 Harbor View Drive"},
        {"noto-sans-mono-medium", 32, 0.0, "Bristol BS1 9ZZ"},
        {"b612-mono", 32, 0.0, "Springfield Williams"},
        {"go-mono", 32, 0.0, "Chief Financial Planning"},
    });
}

// Addresses full of w, m and @, whose letters the cut takes in pieces within their cells, read
// exactly in monospaced training faces: the pieces are grouped by the cells and joined.
TEST(MonospacedLines, AddressesWithLettersInPieces)
{
    expect_read_exactly({
        {"dejavu-sans-mono-bold", 28, 0.0, "www.wildmeadow.example"},
        {"dejavu-sans-mono-bold", 28, 0.8, "sales@mwmw-networks.example"},
        {"dejavu-sans-mono", 34, 0.0, "w.mcwilliams@warmwell.example"},
        {"b612-mono", 28, 0.0, "info@maplewood.example"},
        {"b612-mono", 34, 0.8, "sales@mwmw-networks.example"},
        {"go-mono", 24, 0.0, "m.wainwright@wavecomm.example"},
        {"go-mono", 34, 0.0, "www.newmarket-widgets.example"},
        {"pt-mono", 24, 0.8, "info@maplewood.example"},
        {"noto-sans-mono-semibold", 28, 0.0, "https://www.summerwood.example/"},
    });
}

// Lines of proportional training faces, narrow pairs (li, il, ll) and wide letters among them,
// never stand in monospaced cells once read.
TEST(MonospacedLines, ProportionalLinesHaveNoCells)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const char* fonts[] = {"dejavu-sans",      "dejavu-serif", "liberation-sans-bold", "liberation-serif", "freesans",
                           "freeserif",        "noto-sans",    "noto-serif",           "c059",             "p052",
                           "urw-bookman-bold", "noto-sans-bold"};
    const char* texts[] = {"www.millwood-lumber.example", "Wilmington Mill Road", "william@willowmill.example",
                           "Illinois Hill Lane", "Oliver Vogt"};
    for (const char* font : fonts)
        for (const char* text : texts)
            for (int size : {24, 32}) {
                linetest::read_codes(rig, text, font, size, 0.8);
                const PVS_STRING& s = rig.p->line.work;
                ASSERT_GT(s.char_num, 0) << font << " " << text;
                EXPECT_EQ(pvs_cell_pitch(&s, 0, s.char_num - 1), 0) << font << " " << size << " px: " << text;
            }
}

// Proportional faces whose 1 has a flat flag keep their digits beside letters.
TEST(MonospacedLines, FlatFlaggedOnesOfProportionalFacesStay)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    for (const char* text : {"Bristol BS1 9ZZ", "Floor 11 Suite 12"})
        EXPECT_EQ(read_line(rig, text, "urw-gothic", 32, 0.0), without_spaces(text)) << text;
}

}  // namespace
