// Shape models of the trainer: which lines they are measured on and how their spread is taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charsets.h"
#include "model.h"
#include "render/page.h"
#include "samples.h"

using namespace vantrel::train;

namespace {

// Samples of one class with varied features; shape0 (aspect, height, offset, width) given per sample.
Sample sampleOf(uint32_t cls, int k, uint8_t height, uint8_t offset, bool small)
{
    Sample s;
    s.cls = cls;
    for (int i = 0; i < kFeatures; ++i)
        s.f[i] = static_cast<uint8_t>(60 + (i * 7 + k * 13) % 50);
    const uint8_t shape[4] = {20, height, offset, 18};
    for (int p = 0; p < 4; ++p)
        s.shape[p] = s.shape0[p] = shape[p];
    s.has0 = 1;
    s.small0 = small;
    return s;
}

// Index of the upright class of a character.
uint32_t uprightClass(const std::vector<ClassDef>& defs, char32_t ch)
{
    for (uint32_t c = 0; c < defs.size(); ++c)
        if (defs[c].ch == ch && !defs[c].italic) return c;
    ADD_FAILURE() << "no class";
    return 0u;
}

// A spaced line of the upright classes of text.
LineJob spacedJob(const std::vector<ClassDef>& defs, const char32_t* text, int px, uint64_t seed)
{
    LineJob job;
    job.seed = seed;
    job.px = px;
    job.spaced = true;
    for (const char32_t* p = text; *p; ++p)
        job.classes.push_back(uprightClass(defs, *p));
    return job;
}

struct Case {
    const char* name;
    bool italic, smallLines, clamped, pooled;
    int chosen;         // the small-line option names classes: -1 none named (all), 0 not this one, 1 this one
    int clampChosen;    // the open-side spread names classes: -1 none named, 0 not this one, 1 this one
    uint8_t height;     // expected model value of the height
    bool narrowOffset;  // offset weight at the floor spread (2) rather than from the open side
};

TEST(ShapeModels, LinesAndSpreads)
{
    const Case cases[] = {
        {"pooled lines, spread at the clamp by MAD", false, false, false, false, -1, -1, 66, true},
        {"lines with small letters", false, true, false, false, -1, -1, 60, true},
        {"spread from the open side", false, false, true, false, -1, -1, 66, false},
        {"italic keeps every line", true, true, true, false, -1, -1, 66, false},
        {"a size-pair member keeps every line and the MAD", false, true, true, true, -1, -1, 66, true},
        {"a class the option names", false, true, false, false, 1, -1, 60, true},
        {"a class the option leaves out keeps every line", false, true, false, false, 0, -1, 66, true},
        {"a class the open-side spread names", true, false, true, false, -1, 1, 66, false},
        {"a class the open-side spread leaves out keeps the MAD", true, false, true, false, -1, 0, 66, true},
    };
    for (const Case& c : cases) {
        std::vector<ClassDef> defs(1);
        defs[0].ch = U'l';
        defs[0].code = 'l';
        defs[0].italic = c.italic;
        std::vector<Sample> train;
        // 20 samples on lines with small letters (height 60), 24 on lines of capitals (height 66);
        // offsets pile at 0 with a tail of 4-9 (a quarter of them).
        for (int k = 0; k < 44; ++k) {
            const bool small = k < 20;
            train.push_back(sampleOf(0, k, small ? 60 : 66, k % 4 == 3 ? static_cast<uint8_t>(4 + k % 6) : 0, small));
        }
        Settings s;
        s.smallLineShapes = c.smallLines;
        s.clampedSpread = c.clamped;
        if (c.pooled) s.pooledShapes.assign(1, 1);
        if (c.chosen >= 0) s.smallLineClasses.assign(1, static_cast<char>(c.chosen));
        if (c.clampChosen >= 0) s.clampedClasses.assign(1, static_cast<char>(c.clampChosen));
        const std::vector<ClassModel> m = trainModels(defs, train, s);
        ASSERT_TRUE(m[0].valid) << c.name;
        EXPECT_EQ(m[0].shape0[3], c.height) << c.name;
        EXPECT_EQ(m[0].shape0[5], 0) << c.name;  // offset value
        // Weight = shape scale / spread: 96 / 2 at the floor; from the open side the tail widens it.
        if (c.narrowOffset) {
            EXPECT_EQ(m[0].shape0[4], 48) << c.name;
        } else {
            EXPECT_LT(m[0].shape0[4], 24) << c.name;
        }
        // The first-pass model pools every line.
        EXPECT_EQ(m[0].shape[3], 66) << c.name;
    }
}

// A least spread for the named classes: it loosens the weights of the parameters it is given
// for, and only where the samples' own spread is narrower.
TEST(ShapeModels, SpreadFloorOfNamedClasses)
{
    struct FloorCase {
        const char* name;
        bool named;
        double heightFloor, offsetFloor;
        int heightWeight, offsetWeight;  // expected: 96 / spread
    };
    const FloorCase cases[] = {
        {"not named: the plain least spread", false, 3, 3, 48, 48},
        {"offset floor 3", true, 0, 3, 48, 32},
        {"height and offset floor 3", true, 3, 3, 32, 32},
        {"a floor under the plain least spread changes nothing", true, 1.5, 1, 48, 48},
        {"a floor of 4 on the height", true, 4, 0, 24, 48},
    };
    for (const FloorCase& c : cases) {
        std::vector<ClassDef> defs(1);
        defs[0].ch = U'x';
        defs[0].code = 'x';
        std::vector<Sample> train;
        for (int k = 0; k < 30; ++k)
            train.push_back(sampleOf(0, k, 42, 18, true));
        Settings s;
        if (c.named) s.spreadFloors.assign(1, {0, c.heightFloor, c.offsetFloor, 0});
        const std::vector<ClassModel> m = trainModels(defs, train, s);
        ASSERT_TRUE(m[0].valid) << c.name;
        EXPECT_EQ(m[0].shape0[2], c.heightWeight) << c.name;
        EXPECT_EQ(m[0].shape0[4], c.offsetWeight) << c.name;
        EXPECT_EQ(m[0].shape0[0], 48) << c.name;  // aspect: never floored
        EXPECT_EQ(m[0].shape0[3], 42) << c.name;
        EXPECT_EQ(m[0].shape0[5], 18) << c.name;
    }
}

// Clean lines: drawn without blur, noise or JPEG (the ground away from the ink keeps its one
// grey), and binarised with the Latin speck rule, which keeps the dot of an 'i' at 22 px em and
// more (the rule of the other lines drops most of them up to 24 px; at 16 px every rule but none
// at all drops it).
TEST(CleanLines, NoDegradationAndDotsKept)
{
    const std::vector<ClassDef> defs = allClasses(false, false);
    vantrel::render::FontSet fonts;
    int dotted = 0, lines = 0;
    for (const char* id : {"dejavu-sans", "liberation-serif", "freesans", "noto-serif"}) {
        std::string err;
        vantrel::render::Font* font = fonts.get(id, &err);
        ASSERT_NE(font, nullptr) << err;
        for (const int px : {16, 18, 20, 22, 24, 26}) {
            LineJob job = spacedJob(defs, U"xixjo", px, 91 + static_cast<uint64_t>(px));
            job.clean = true;
            GreyLine gl;
            ASSERT_TRUE(renderJobLine(*font, defs, job, &gl)) << id << ' ' << px;
            // The corners lie in the padding, away from every glyph.
            const uint8_t corner = gl.grey[0];
            EXPECT_EQ(gl.grey[gl.W - 1], corner) << id << ' ' << px;
            EXPECT_EQ(gl.grey[(gl.H - 1) * gl.W], corner) << id << ' ' << px;
            EXPECT_EQ(gl.grey[gl.H * gl.W - 1], corner) << id << ' ' << px;
            std::vector<Sample> out;
            harvestLine(*font, defs, job, featureHeader(), out);
            const Sample *x = nullptr, *i = nullptr;
            for (const Sample& s : out) {
                if (defs[s.cls].ch == U'x' && !x) x = &s;
                if (defs[s.cls].ch == U'i') i = &s;
            }
            ASSERT_TRUE(x && i) << id << ' ' << px;
            // With its dot the 'i' stands well above the x-height.
            const bool dot = i->shape[1] >= x->shape[1] + 8;
            ++lines;
            dotted += dot;
            if (px >= 22) {
                EXPECT_TRUE(dot) << id << ' ' << px;
            }
        }
    }
    std::printf("clean Latin lines at 16-26 px em: the 'i' keeps its dot in %d of %d\n", dotted, lines);
}

// Lines drawn larger: a line of small print grows as the line cut draws a string under 26 pixels
// across (30 across the box of ascenders and descenders with two pixels either side), each
// character's ink box scaled with it; a larger em stays as it is.
TEST(EnlargedLines, SmallPrintGrowsWithItsBoxes)
{
    const std::vector<ClassDef> defs = allClasses(false, false);
    vantrel::render::FontSet fonts;
    int drawnLarger = 0;
    for (const char* id : {"dejavu-sans", "liberation-serif"}) {
        std::string err;
        vantrel::render::Font* font = fonts.get(id, &err);
        ASSERT_NE(font, nullptr) << err;
        for (const int px : {16, 20, 40}) {
            LineJob job = spacedJob(defs, U"Qxjoe4", px, 7 + static_cast<uint64_t>(px));
            GreyLine plain, drawn;
            ASSERT_TRUE(renderJobLine(*font, defs, job, &plain)) << id << ' ' << px;
            job.enlarged = true;
            ASSERT_TRUE(renderJobLine(*font, defs, job, &drawn)) << id << ' ' << px;
            const int across =
                font->renderLine(U"bdfhklpqy", px, vantrel::render::Direction::Horizontal).inkBox.height + 4;
            ASSERT_EQ(drawn.chars.size(), plain.chars.size());
            if (across >= 26) {
                EXPECT_EQ(drawn.W, plain.W) << id << ' ' << px;
                EXPECT_EQ(drawn.grey, plain.grey) << id << ' ' << px;
                for (size_t k = 0; k < plain.chars.size(); ++k)
                    EXPECT_EQ(drawn.chars[k].ink, plain.chars[k].ink);
                continue;
            }
            ++drawnLarger;
            EXPECT_EQ(drawn.H, plain.H * 30 / across) << id << ' ' << px;
            EXPECT_EQ(drawn.W, plain.W * 30 / across) << id << ' ' << px;
            for (size_t k = 0; k < plain.chars.size(); ++k) {
                const cv::Rect& a = plain.chars[k].ink;
                const cv::Rect& b = drawn.chars[k].ink;
                EXPECT_TRUE((b & cv::Rect(0, 0, drawn.W, drawn.H)) == b) << id << ' ' << px << ' ' << k;
                // Box edges land on the scaled edges, rounded outwards.
                const double sx = (drawn.W - 1.0) / (plain.W - 1.0), sy = (drawn.H - 1.0) / (plain.H - 1.0);
                EXPECT_NEAR(b.x, a.x * sx, 1.0) << id << ' ' << px << ' ' << k;
                EXPECT_NEAR(b.y + b.height - 1, (a.y + a.height - 1) * sy, 1.0) << id << ' ' << px << ' ' << k;
                EXPECT_NEAR(b.width, a.width * sx, 2.0) << id << ' ' << px << ' ' << k;
            }
            // Every character still yields its sample.
            std::vector<Sample> out;
            EXPECT_EQ(harvestLine(*font, defs, job, featureHeader(), out), 0) << id << ' ' << px;
            EXPECT_EQ(out.size(), plain.chars.size()) << id << ' ' << px;
        }
    }
    EXPECT_GE(drawnLarger, 3);
}

// Full stops also as narrowed copies: each copy is narrower than its glyph, stands on the
// same bottom row, is measured in both passes and carries the copy mark; other classes and
// lines without the option have none.
TEST(NarrowedStops, CopiesOfEachFullStop)
{
    const std::vector<ClassDef> defs = allClasses(false, false);
    vantrel::render::FontSet fonts;
    std::string err;
    vantrel::render::Font* font = fonts.get("dejavu-sans", &err);
    ASSERT_NE(font, nullptr) << err;
    for (const bool narrow : {false, true}) {
        for (const int px : {24, 40}) {
            LineJob job = spacedJob(defs, U"ax.,b.", px, 31 + static_cast<uint64_t>(px));
            job.narrowStops = narrow;
            std::vector<Sample> out;
            harvestLine(*font, defs, job, featureHeader(), out);
            std::vector<const Sample*> stops, copies;
            for (const Sample& s : out) {
                if (s.copy) {
                    copies.push_back(&s);
                    EXPECT_EQ(defs[s.cls].ch, U'.');
                } else if (defs[s.cls].ch == U'.') {
                    stops.push_back(&s);
                }
            }
            ASSERT_EQ(stops.size(), 2u) << px;
            EXPECT_EQ(out.size(), 6 + copies.size()) << px;
            if (!narrow) {
                EXPECT_TRUE(copies.empty()) << px;
                continue;
            }
            ASSERT_EQ(copies.size(), 2u) << px;
            for (size_t i = 0; i < 2; ++i) {
                const Sample& g = *stops[i];
                const Sample& c = *copies[i];
                EXPECT_LT(c.shape[3], g.shape[3]) << px;  // narrower
                EXPECT_LE(c.shape[1], g.shape[1]) << px;  // no taller
                EXPECT_GE(c.shape[2], g.shape[2]) << px;  // its top no higher: the same bottom row
                EXPECT_EQ(c.has0, g.has0) << px;
                if (g.has0) {
                    EXPECT_LT(c.shape0[3], g.shape0[3]) << px;
                }
            }
        }
    }
}

// Clipped copies: the named upright classes, on lines under the height limit, each as narrow
// copies with the right end of the box cut off; italic classes and taller lines give none.
TEST(ClippedCopies, RightEndCutOffNamedUprightClasses)
{
    const std::vector<ClassDef> defs = allClasses(false, false);
    vantrel::render::FontSet fonts;
    std::string err;
    vantrel::render::Font* font = fonts.get("dejavu-sans", &err);
    ASSERT_NE(font, nullptr) << err;
    struct ClipCase {
        const char* name;
        const char32_t* clipped;
        int maxHeight;
        bool italic;
        size_t copies;
    };
    const ClipCase cases[] = {
        {"none named", U"", 256, false, 0},      {"t and f", U"tf", 256, false, 3},
        {"t alone", U"t", 256, false, 2},        {"line too tall", U"tf", 12, false, 0},
        {"italic classes", U"tf", 256, true, 0},
    };
    for (const ClipCase& k : cases) {
        LineJob job = spacedJob(defs, U"taft", 22, 57);
        if (k.italic)
            for (uint32_t& c : job.classes)
                for (uint32_t i = 0; i < defs.size(); ++i)
                    if (defs[i].italic && defs[i].ch == defs[c].ch && defs[i].kind == defs[c].kind) c = i;
        job.clipped = k.clipped;
        job.clippedMaxHeight = k.maxHeight;
        std::vector<Sample> out;
        harvestLine(*font, defs, job, featureHeader(), out);
        std::vector<const Sample*> glyphs, copies;
        for (const Sample& s : out)
            (s.copy ? copies : glyphs).push_back(&s);
        ASSERT_EQ(glyphs.size(), 4u) << k.name;
        ASSERT_EQ(copies.size(), k.copies) << k.name;
        size_t g = 0;
        for (const Sample* c : copies) {
            while (g < glyphs.size() && glyphs[g]->cls != c->cls)
                ++g;
            ASSERT_LT(g, glyphs.size()) << k.name;  // a copy of a named class, in line order
            EXPECT_NE(std::u32string(k.clipped).find(defs[c->cls].ch), std::u32string::npos) << k.name;
            EXPECT_LT(c->shape[3], glyphs[g]->shape[3]) << k.name;  // narrower
            EXPECT_LE(c->shape[1], glyphs[g]->shape[1]) << k.name;  // no taller
            EXPECT_EQ(c->has0, glyphs[g]->has0) << k.name;
            ++g;
        }
    }
}

// What tells 'l' from 'I' against the line: in lines with small letters, measured against 1.5
// x-height, the 'l' of a line of a training face stands taller than its 'I' (ascender over cap
// height), in height and offset together, in most pairs at card heights.
TEST(LineShapes, SmallLTallerThanCapitalIOnItsLine)
{
    const std::vector<ClassDef> defs = allClasses(false, false);
    vantrel::render::FontSet fonts;
    int taller = 0, shorter = 0, pairs = 0;
    for (const char* id :
         {"dejavu-sans", "dejavu-serif", "liberation-sans", "liberation-serif", "noto-sans", "freeserif"}) {
        std::string err;
        vantrel::render::Font* font = fonts.get(id, &err);
        ASSERT_NE(font, nullptr) << err;
        for (const char32_t* text : {U"nlIoe", U"aIlsm", U"xIwlu"}) {
            for (const int px : {28, 36, 44}) {
                const LineJob job = spacedJob(defs, text, px, 7 + static_cast<uint64_t>(px));
                std::vector<Sample> out;
                harvestLine(*font, defs, job, featureHeader(), out);
                const Sample *l = nullptr, *capital = nullptr;
                for (const Sample& s : out) {
                    if (defs[s.cls].ch == U'l') l = &s;
                    if (defs[s.cls].ch == U'I') capital = &s;
                }
                ASSERT_TRUE(l && capital) << id;
                if (!l->has0 || !l->small0) continue;
                const int d = (l->shape0[1] - capital->shape0[1]) + (capital->shape0[2] - l->shape0[2]);
                ++pairs;
                taller += d > 0;
                shorter += d < 0;
            }
        }
    }
    std::printf("'l' above 'I' on its line in %d of %d pairs, below in %d\n", taller, pairs, shorter);
    ASSERT_GE(pairs, 40);
    EXPECT_GE(3 * taller, 2 * pairs);
    EXPECT_LE(8 * shorter, pairs);
}

}  // namespace
