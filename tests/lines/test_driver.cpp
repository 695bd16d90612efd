// The line driver: stage order, empty and set-aside lines, single pass, vertical lines, long lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lines_fixture.h"
#include "recognition/pvs_binarize.h"

using linetest::Band;
using linetest::Rig;

namespace {

std::vector<uint8_t> dic()
{
    return linetest::tiny_dictionary({'a', 'b', 'c', 'd'});
}

Band letters(int n, int pitch = 14, int w = 9, int H = 24)
{
    Band b(n * pitch + 8, H);
    for (int k = 0; k < n; ++k)
        b.ink(4 + pitch * k, 3 + (k % 3), w, H - 8);
    return b;
}

// The characters of the line other than inserted spaces.
std::vector<const PVS_CHAR*> marks_of(Rig& rig)
{
    std::vector<const PVS_CHAR*> marks;
    for (int k = 0; k < rig.work().char_num; ++k) {
        const PVS_CHAR& ch = rig.work().ch[k];
        if (ch.cand_num == 0 || pvs_char_code(&ch, 0) != 0x20) marks.push_back(&ch);
    }
    return marks;
}

bool ascending(const std::vector<uint16_t>& v)
{
    for (size_t k = 1; k < v.size(); ++k)
        if (v[k] <= v[k - 1]) return false;
    return true;
}

TEST(LineDriver, EmptyLineEndsAfterPreparation)
{
    Rig rig(linetest::kLatin, dic());
    Band b(120, 20);
    ASSERT_EQ(rig.run(linetest::grey_of(b), 120, 20), 0);
    EXPECT_EQ(rig.stages(), (std::vector<uint16_t>{256, 512, 768}));
    EXPECT_EQ(rig.work().char_num, 0);
    EXPECT_EQ(rig.p->line.state, 0);
}

TEST(LineDriver, StagesRunInOrder)
{
    Rig rig(linetest::kLatin, dic());
    Band b = letters(8);
    ASSERT_EQ(rig.run(linetest::grey_of(b), b.W, b.H), 0);
    const std::vector<uint16_t> st = rig.stages();
    EXPECT_TRUE(ascending(st));
    ASSERT_GE(st.size(), 5u);
    EXPECT_EQ((std::vector<uint16_t>(st.begin(), st.begin() + 4)), (std::vector<uint16_t>{256, 512, 768, 1024}));
    EXPECT_EQ(st.back(), 2560);
    EXPECT_EQ(rig.work().char_num, 8);
    // Binarisation takes three steps, one character one step.
    int bin_steps = 0, pass_steps = 0;
    for (uint16_t s : rig.states) {
        bin_steps += (s & 0xFF00) == 512;
        pass_steps += (s & 0xFF00) == 1024;
    }
    EXPECT_EQ(bin_steps, 3);
    EXPECT_EQ(pass_steps, 9);  // eight characters and the call that finds no more ink
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(rig.work().ch[k].x, 4 + 14 * k) << k;
        EXPECT_EQ(rig.work().ch[k].width, 9) << k;
        EXPECT_EQ(rig.work().ch[k].y, 3 + (k % 3)) << k;  // line-image rows
        EXPECT_EQ(rig.work().ch[k].cut_id, 0) << k;
    }
}

TEST(LineDriver, SmallFullStopIsReadAsACharacter)
{
    // Two letters with a lone dot between them on the baseline, as in a small e-mail address: a
    // dot filling eight or nine pixels of its 3 x 3 block stays on every line, one of five to
    // seven only on Latin lines, one of four only on Latin lines without smaller lone blots
    // (noise), a smaller one nowhere.
    const struct {
        linetest::Preset preset;
        int w, h;
        bool noise, kept;
    } cases[] = {
        {linetest::kLatin, 3, 3, false, true},     {linetest::kJapanese, 3, 3, false, true},
        {linetest::kLatin, 2, 3, false, true},     {linetest::kLatin, 3, 2, false, true},
        {linetest::kJapanese, 2, 3, false, false}, {linetest::kLatin, 2, 2, false, true},
        {linetest::kLatin, 2, 2, true, false},     {linetest::kJapanese, 2, 2, false, false},
        {linetest::kLatin, 1, 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset.id << ", dot " << c.w << " x " << c.h << ", noise "
                                        << c.noise);
        Rig rig(c.preset, dic());
        Band b(56, 24);
        b.ink(4, 3, 9, 16);
        b.ink(19, 19 - c.h, c.w, c.h);
        b.ink(28, 3, 9, 16);
        if (c.noise) b.ink(48, 10, 1, 1);
        ASSERT_EQ(rig.run(linetest::grey_of(b), b.W, b.H), 0);
        const std::vector<const PVS_CHAR*> marks = marks_of(rig);
        ASSERT_EQ(marks.size(), c.kept ? 3u : 2u);
        if (!c.kept) continue;
        EXPECT_EQ(marks[1]->x, 19);
        EXPECT_EQ(marks[1]->width, c.w);
        EXPECT_EQ(marks[1]->height, c.h);
    }
}

TEST(LineDriver, MarkOnePixelThinAcrossTheLineIsReadAsACharacter)
{
    // Two letters with a bar one pixel thick between them, as the hyphen or underscore of a light
    // face: along a horizontal line, or across a vertical column (its long bar), the bar keeps a
    // character of its own; a bar one pixel thin along the line is no mark of either. Along a line
    // a bar a quarter of the letters' height long is the hairline hyphen of a high-contrast face; a
    // shorter one, or one as short across a column, is no mark.
    const struct {
        linetest::Preset preset;
        bool vertical;
        int y, w, h;  // the bar in the line's band (columns along the line, rows across it)
        bool kept;
    } cases[] = {
        {linetest::kLatin, false, 11, 6, 1, true},     {linetest::kLatin, false, 18, 7, 1, true},
        {linetest::kJapanese, false, 11, 9, 1, true},
        {linetest::kJapanese, true, 4, 1, 12, true},   {linetest::kLatin, false, 8, 1, 6, false},
        {linetest::kLatin, false, 11, 4, 1, true},     {linetest::kLatin, false, 11, 3, 1, false},
        {linetest::kJapanese, true, 4, 1, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset.id << (c.vertical ? ", vertical" : "") << ", bar "
                                        << c.w << " x " << c.h << " at " << c.y);
        Rig rig(c.preset, dic());
        Band b(56, 24);
        b.ink(4, 3, 9, 16);
        b.ink(17, c.y, c.w, c.h);
        b.ink(28, 3, 9, 16);
        std::vector<uint8_t> grey = linetest::grey_of(b);
        int W = b.W, H = b.H;
        if (c.vertical) {
            // the same band as a column read top to bottom: page row = band column
            std::vector<uint8_t> col(grey.size());
            for (int r = 0; r < b.H; ++r)
                for (int k = 0; k < b.W; ++k)
                    col[k * b.H + (b.H - 1 - r)] = grey[r * b.W + k];
            grey = col;
            std::swap(W, H);
        }
        ASSERT_EQ(rig.run(grey, W, H, c.vertical ? 1 : 0), 0);
        const std::vector<const PVS_CHAR*> marks = marks_of(rig);
        ASSERT_EQ(marks.size(), c.kept ? 3u : 2u);
        if (!c.kept) continue;
        EXPECT_GT(marks[1]->cand_num, 0);
        EXPECT_EQ(marks[1]->x, 17);
        EXPECT_EQ(marks[1]->width, c.w);
        EXPECT_EQ(marks[1]->height, c.h);
    }
}

TEST(LineDriver, SinglePassOption)
{
    Rig rig(linetest::kJapanese, dic());
    Band b = letters(6, 26, 22, 26);
    ASSERT_EQ(rig.run(linetest::grey_of(b), b.W, b.H), 0);
    int first_pass_calls = 0;
    for (uint16_t s : rig.states)
        first_pass_calls += (s & 0xFF00) == 1024;
    EXPECT_EQ(first_pass_calls, 1);
    EXPECT_EQ(rig.p->line.lr.pass, 1);
    EXPECT_EQ(rig.p->line.lr.pitch_flag, 1);
    EXPECT_EQ(rig.p->line.lr.score_limit, 185);
    EXPECT_EQ(rig.p->line.lr.pitch, rig.p->line.rcog.max_height);
    EXPECT_EQ(rig.work().char_num, 6);
}

TEST(LineDriver, VerticalLineIsTurnedAndReadOnce)
{
    linetest::Preset vert = linetest::kCard;
    vert.id = 5;
    vert.vert = 0x2f;
    Rig rig(vert, dic());
    // Five blocks down a 24-wide column.
    Band b(24, 5 * 26 + 6);
    for (int k = 0; k < 5; ++k)
        b.ink(2, 4 + 26 * k, 20, 20);
    ASSERT_EQ(rig.run(linetest::grey_of(b), b.W, b.H, 1), 0);
    EXPECT_EQ(rig.p->line.lr.bin_w, b.H);
    EXPECT_EQ(rig.p->line.lr.bin_h, b.W);
    EXPECT_EQ(rig.work().char_num, 5);
    EXPECT_EQ(rig.p->line.lr.pass, 1);
    EXPECT_EQ(rig.p->line.rcog.unusable, 1);
}

TEST(LineDriver, NoisyColumnOfLightStrokesReadWithoutItsPaperNoise)
{
    // Five hollow squares of two-pixel strokes, grey 140, down a 28-wide column of paper 185 with
    // noise of +-12 greys (a photographed card in a light face): the noise the windows take for
    // ink is cleared, and the column reads five characters where the squares stand.
    const int W = 28, H = 5 * 28 + 8;
    std::vector<uint8_t> grey(static_cast<size_t>(W * H), 185);
    for (int k = 0; k < 5; ++k)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (y < 2 || y >= 18 || x < 2 || x >= 18) grey[(6 + 28 * k + y) * W + 4 + x] = 140;
    uint32_t seed = 12345;
    for (uint8_t& v : grey) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>(v + static_cast<int>((seed >> 16) % 25) - 12);
    }
    Rig rig(linetest::kJapanese, dic());
    ASSERT_EQ(rig.run(grey, W, H, 1), 0);
    const std::vector<const PVS_CHAR*> marks = marks_of(rig);
    ASSERT_EQ(marks.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(marks[k]->x, 6 + 28 * k, 1) << k;
        EXPECT_NEAR(marks[k]->width, 20, 2) << k;
    }
}

TEST(LineDriver, MoreThanHundredCharactersGiveTheNotice)
{
    Rig rig(linetest::kLatin, dic());
    Band b(110 * 8 + 8, 20);
    for (int k = 0; k < 110; ++k)
        b.ink(4 + 8 * k, 3, 5, 14);
    const int32_t rc = rig.run(linetest::grey_of(b), b.W, b.H);
    EXPECT_EQ(rc, PVS_NOTICE_LONG_LINE);
    EXPECT_EQ(rig.work().char_num, 100);
    // Exactly 100 characters leave no ink behind: no notice.
    Band c(100 * 8 + 8, 20);
    for (int k = 0; k < 100; ++k)
        c.ink(4 + 8 * k, 3, 5, 14);
    EXPECT_EQ(rig.run(linetest::grey_of(c), c.W, c.H), 0);
    EXPECT_EQ(rig.work().char_num, 100);
}

TEST(LineDriver, CardPresetSetsAsideSquareLines)
{
    Rig rig(linetest::kCard, dic());
    Band squares(10 * 34 + 10, 34);
    for (int k = 0; k < 10; ++k)
        squares.ink(5 + 34 * k, 2, 28, 30);
    ASSERT_EQ(rig.run(linetest::grey_of(squares), squares.W, squares.H), 0);
    EXPECT_EQ(rig.work().char_num, 0);
    EXPECT_EQ(rig.work().lang_mask & 1, 1);
    EXPECT_EQ(rig.work().ch[0].cand_num, 10);
    EXPECT_EQ(pvs_char_score(&rig.work().ch[0], 9), 0xFFFF);
    EXPECT_EQ(rig.stages(), (std::vector<uint16_t>{256, 512, 768}));

    Rig latin(linetest::kCard, dic());
    Band b = letters(12, 14, 8, 26);
    ASSERT_EQ(latin.run(linetest::grey_of(b), b.W, b.H), 0);
    EXPECT_EQ(latin.work().char_num, 12);
    EXPECT_EQ(latin.work().lang_mask & 1, 0);
}

// Grey of a band with every pixel moved by up to 6 levels, as a photograph's noise.
std::vector<uint8_t> noisy(const Band& b)
{
    std::vector<uint8_t> g = linetest::grey_of(b);
    uint32_t seed = 7;
    for (uint8_t& v : g) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(v + static_cast<int>((seed >> 24) % 13) - 6);
    }
    return g;
}

TEST(LineDriver, NoisyLineIsReadTwice)
{
    // Only a noisy horizontal line image of Latin cuts, drawn larger or not, is binarised a second
    // time, unless the preset asks for one reading; any other reads once, as it did before the
    // second reading.
    const Band b = letters(8, 14, 9, 30);
    linetest::Preset once = linetest::kLatin;
    once.option |= PVS_OPT_ONE_READING;
    const struct {
        linetest::Preset preset;
        int32_t scale;
        bool noise, twice;
    } cases[] = {
        {linetest::kLatin, 700, true, true},
        {linetest::kCard, 700, true, true},
        {linetest::kLatin, 700, false, false},
        {linetest::kLatin, PVS_SCALE_ONE, true, true},
        {linetest::kLatin, 2048, true, true},
        {linetest::kCard, PVS_SCALE_ONE, true, true},
        {linetest::kLatin, PVS_SCALE_ONE, false, false},
        {linetest::kJapanese, 700, true, false},
        {linetest::kJapanese, PVS_SCALE_ONE, true, false},
        {once, PVS_SCALE_ONE, true, false},
        {once, 700, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset.id << ", scale " << c.scale << ", noise " << c.noise);
        const std::vector<uint8_t> grey = c.noise ? noisy(b) : linetest::grey_of(b);
        Rig rig(c.preset, dic());
        rig.scale_as = c.scale;
        ASSERT_EQ(rig.run(grey, b.W, b.H), 0);
        int bin_starts = 0;
        for (uint16_t s : rig.states)
            bin_starts += s == PVS_LS_BIN;
        EXPECT_EQ(bin_starts, c.twice ? 2 : 1);
        EXPECT_EQ(rig.work().char_num, 8);
        EXPECT_EQ(rig.p->line.lr.reread, 0);
        EXPECT_EQ(rig.p->line.state, 0);
        if (!c.twice) {
            EXPECT_TRUE(ascending(rig.stages()));
        }
    }
}

// Grey of pairs of bars 3 pixels wide and 3 apart whose edges a photograph's blur ramps, with
// noise of up to +-noise levels on every pixel.
std::vector<uint8_t> blurred_bars(int W, int H, int noise)
{
    static const int kEdge[9] = {200, 160, 110, 70, 60, 70, 110, 150, 160};
    std::vector<uint8_t> g(static_cast<size_t>(W * H), 200);
    uint32_t seed = 11;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int k = x % 24;
            int v = y < 4 || y >= H - 4 || k >= 18 ? 200 : kEdge[k < 9 ? k : (k < 12 ? 8 - (k - 9) : 17 - k)];
            seed = seed * 1664525u + 1013904223u;
            if (noise > 0) v += static_cast<int>((seed >> 24) % (2 * noise + 1)) - noise;
            g[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(v);
        }
    return g;
}

TEST(LineDriver, NoisyLineRestoredUnlessReadOnce)
{
    // A noisy line of the Japanese preset is restored before binarisation; one the preset asks to
    // read once (the trainer's calibration) and a clean one keep the plain binarisation byte for byte.
    const int W = 8 * 24, H = 30;
    linetest::Preset once = linetest::kJapanese;
    once.option |= PVS_OPT_ONE_READING;
    const struct {
        linetest::Preset preset;
        int noise;
        bool restored;
    } cases[] = {
        {linetest::kJapanese, 6, true},
        {once, 6, false},
        {linetest::kJapanese, 0, false},
        {once, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << std::hex << c.preset.option << ", noise " << c.noise);
        const std::vector<uint8_t> grey = blurred_bars(W, H, c.noise);
        std::vector<uint8_t> expect[2];
        for (int restore = 0; restore < 2; ++restore) {
            std::vector<uint8_t> g = grey;
            expect[restore].assign(grey.size(), 1);
            uint16_t step = PVS_LS_BIN;
            int32_t gain = 0;
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(pvs_binarize(g.data(), W, H, expect[restore].data(), &gain, &step, PVS_SPECK_KEEP,
                                       PVS_SCALE_ONE, false, nullptr, restore == 1),
                          0);
        }
        ASSERT_EQ(expect[0] != expect[1], c.noise > 0);  // the restoration matters on this line
        Rig rig(c.preset, dic());
        rig.stop_at = PVS_LS_PREP;
        ASSERT_EQ(rig.run(grey, W, H), 0);
        ASSERT_EQ(rig.p->line.state & 0xFF00, PVS_LS_PREP);
        const auto* bin = static_cast<const uint8_t*>(pvs_mem_at(rig.p, rig.p->line.line_image, W * H));
        ASSERT_NE(bin, nullptr);
        EXPECT_TRUE(std::equal(bin, bin + W * H, expect[c.restored ? 1 : 0].begin()));
    }
}

TEST(LineDriver, ReadingOfTheLowerMeanFirstScoreStays)
{
    // First scores of the slots of each reading (0xFFFF none, 0 candidates for a slot without any).
    const struct {
        std::vector<int> first, second;
        bool first_stays;
    } cases[] = {
        {{100, 120}, {100, 130}, true},
        {{100, 130}, {100, 120}, false},
        {{110}, {100, 120}, true},  // equal means: the first
        {{90, 180}, {140}, true},   // 135 against 140, with a slot more: the lower mean
        {{90, 200}, {140}, false},
        {{100, 0xFFFF}, {120}, true},  // a slot without a score does not count
        {{0xFFFF}, {300}, false},
        {{}, {300}, false},
        {{300}, {}, true},
        {{}, {}, true},
        {{100, -1}, {101}, true},  // nor does a slot without candidates
    };
    auto reading = [](const std::vector<int>& scores) {
        PVS_STRING s{};
        s.char_num = static_cast<int32_t>(scores.size());
        for (size_t k = 0; k < scores.size(); ++k) {
            PVS_CHAR& c = s.ch[k];
            c.cand_num = scores[k] < 0 ? 0 : 1;
            pvs_char_set_score(&c, 0, static_cast<uint16_t>(scores[k] < 0 ? 500 : scores[k]));
        }
        return s;
    };
    for (const auto& c : cases) {
        const PVS_STRING a = reading(c.first), b = reading(c.second);
        EXPECT_EQ(pvs_first_reading_stays(&a, &b), c.first_stays) << c.first.size() << " against " << c.second.size();
    }
}

// A reading of first candidates only, '~' a slot without candidates.
PVS_STRING reading_of(const std::string& text)
{
    PVS_STRING s{};
    s.char_num = static_cast<int32_t>(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        PVS_CHAR& ch = s.ch[k];
        ch.cand_num = text[k] == '~' ? 0 : 1;
        pvs_char_set_code(&ch, 0, static_cast<uint16_t>(static_cast<uint8_t>(text[k])));
    }
    return s;
}

TEST(LineDriver, JunkReadingsAreMarksAndOneStrokeLetters)
{
    // First candidates of a reading ('~' a slot without candidates); junk: four characters or
    // more, more than half of them marks or l I i 1; clear: four or more, at most half.
    const struct {
        const char* text;
        bool junk, clear;
    } cases[] = {
        {"ll:::::::::lt::sr", true, false},
        {"(iliil\\::l:", true, false},
        {"Human Resources", false, true},
        {"https://oakshaft.net/contact", false, true},
        {"Illinois", true, false},  // a word of stems is junk too: read again, it stays unless clear
        {"l:i", false, false},      // too short to tell
        {"a:b:", false, true},      // half: not junk
        {"a:b::", true, false},
        {"l l : :", true, false},   // four characters: spaces do not count
        {"l l :", false, false},
        {"~~~~~ab", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const PVS_STRING s = reading_of(c.text);
        EXPECT_EQ(pvs_reading_junk(&s), c.junk) << c.text;
        EXPECT_EQ(pvs_reading_clear(&s), c.clear) << c.text;
    }
}

TEST(LineDriver, WideReadingsHoldADoubleByteCharacter)
{
    // First codes of a reading, 0 a slot without candidates. A column of kanji read across comes
    // out as junk with kanji and kana among its marks; a line of stems alone as single bytes.
    const struct {
        std::vector<uint16_t> codes;
        bool wide;
    } cases[] = {
        {{'I', 'l', ':', ':', 'I', '-'}, false},
        {{'I', '<', 'E', 0x9DF7, '!', 'G', 'E', 'l'}, true},    // a kanji among the marks
        {{':', ':', 0x8352, 'I', '~'}, true},                  // a katakana
        {{'a', 'e', 0x817C, 'u'}, true},                       // a full-width sign
        {{'l', 0, 'I', ':'}, false},                           // nothing read in the empty slot
        {{}, false},
    };
    for (const auto& c : cases) {
        PVS_STRING s{};
        s.char_num = static_cast<int32_t>(c.codes.size());
        for (size_t k = 0; k < c.codes.size(); ++k) {
            PVS_CHAR& ch = s.ch[k];
            ch.cand_num = c.codes[k] == 0 ? 0 : 1;
            pvs_char_set_code(&ch, 0, c.codes[k] == 0 ? 0x889F : c.codes[k]);
        }
        EXPECT_EQ(pvs_reading_wide(&s), c.wide) << c.codes.size() << " codes";
    }
}

TEST(LineDriver, BrokenLettersAreOddMarksInsideWords)
{
    // First candidates of a reading ('~' a slot without candidates) and its letters in pieces:
    // marks seldom found in card text with a letter, digit or such mark on both sides.
    const struct {
        const char* text;
        int pieces;
    } cases[] = {
        {"144II 1\\rllitftelrl Lane", 1},
        {"Fa:1 +1 5o; ;;; o::;", 4},
        {"O:.c}1n:.d La:1e", 2},  // a colon before a full stop is no piece
        {"Human Resources", 0},
        {"https://oakshaft.net/contact", 0},  // a colon before a slash
        {"Tel: +1 503 555 0127", 0},          // a colon before a space
        {"a.b-c@d.e (f) g, h & i", 0},        // ordinary marks
        {":a", 0},                            // at the ends of the line
        {"a:", 0},
        {"a:~", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const PVS_STRING s = reading_of(c.text);
        EXPECT_EQ(pvs_reading_broken(&s), c.pieces) << c.text;
    }
}

TEST(LineDriver, ErrorsEndTheLine)
{
    Rig rig(linetest::kLatin, dic());
    EXPECT_EQ(pvs_linerecog(nullptr), static_cast<int32_t>(0x80002110u));
    // A source line narrower than 5 columns.
    Band b(120, 20);
    b.ink(10, 2, 6, 10);
    ASSERT_EQ(rig.run(linetest::grey_of(b), 120, 20), 0);
    rig.p->line.state = 256;
    rig.p->image.line_width = 4;
    EXPECT_EQ(pvs_linerecog(rig.p), static_cast<int32_t>(0x80002210u));
}

}  // namespace
