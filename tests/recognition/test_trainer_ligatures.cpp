// Ligature classes of the trainer: which faces draw them, and the box their samples take.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charsets.h"
#include "render/page.h"
#include "samples.h"

using namespace vantrel::train;

namespace {

uint32_t ligatureClass(const std::vector<ClassDef>& defs, const char* letters)
{
    for (uint32_t c = 0; c < defs.size(); ++c)
        if (const char* l = ligatureLetters(defs[c]); l && std::strcmp(l, letters) == 0) return c;
    ADD_FAILURE() << "no ligature class " << letters;
    return 0u;
}

uint32_t letterClass(const std::vector<ClassDef>& defs, char32_t ch)
{
    for (uint32_t c = 0; c < defs.size(); ++c)
        if (defs[c].ch == ch && !defs[c].italic && defs[c].kind == Kind::Letter) return c;
    ADD_FAILURE() << "no class";
    return 0u;
}

struct DrawsCase {
    const char* face;
    const char* letters;
    bool draws;
};

// One glyph of the face's ligatures, or a t after an f or after the face's own ff glyph.
TEST(Ligatures, FacesThatDrawTheClass)
{
    const DrawsCase cases[] = {
        {"dejavu-sans", "ffi", true},      // one glyph
        {"liberation-sans", "fi", false},  // no ligatures in the face
        {"liberation-sans", "ft", true},   // a t after an f: any face with both letters
        {"liberation-sans", "fft", false}, // ... but after ff only where the face joins the two f
        {"dejavu-sans", "fft", true},
        {"noto-serif", "ft", true},
    };
    vantrel::render::FontSet fonts;
    for (const DrawsCase& c : cases) {
        std::string err;
        vantrel::render::Font* font = fonts.get(c.face, &err);
        ASSERT_NE(font, nullptr) << err;
        EXPECT_EQ(drawsLigature(*font, c.letters), c.draws) << c.face << ' ' << c.letters;
    }
}

// The sample of a t after an f takes the ink of both letters, drawn side by side.
TEST(Ligatures, BoxOfLettersSideBySide)
{
    const std::vector<ClassDef> defs = allClasses(false, false);
    vantrel::render::FontSet fonts;
    for (const char* id : {"liberation-sans", "noto-serif", "dejavu-sans"}) {
        std::string err;
        vantrel::render::Font* font = fonts.get(id, &err);
        ASSERT_NE(font, nullptr) << err;
        LineJob job;
        job.seed = 7;
        job.px = 40;
        job.spaced = true;
        job.clean = true;
        job.classes = {ligatureClass(defs, "ft"), letterClass(defs, U'f'), letterClass(defs, U't'),
                       ligatureClass(defs, "fft")};
        if (!drawsLigature(*font, "fft")) job.classes.pop_back();
        GreyLine gl;
        ASSERT_TRUE(renderJobLine(*font, defs, job, &gl)) << id;
        ASSERT_EQ(gl.chars.size(), job.classes.size()) << id;
        const cv::Rect& ft = gl.chars[0].ink;
        const cv::Rect &f = gl.chars[1].ink, &t = gl.chars[2].ink;
        // As wide as the two letters alone, less at most their kerning, and no wider than both.
        EXPECT_GE(ft.width, f.width + t.width - job.px / 4) << id;
        EXPECT_LE(ft.width, f.width + t.width + job.px / 4) << id;
        EXPECT_GE(ft.height, std::max(f.height, t.height) - 1) << id;
        if (gl.chars.size() == 4) {
            EXPECT_GT(gl.chars[3].ink.width, ft.width) << id;
        }
    }
}

}  // namespace
