// Training and measuring samples: rendered lines, degraded like a card photo,
// binarised and measured by the engine's own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charsets.h"
#include "pvs_string.h"
#include "recognition/pvs_dic.h"
#include "render/font.h"
#include "render/page.h"
#include <opencv2/core.hpp>

namespace vantrel::train {

constexpr int kFeatures = 100;

struct Sample {
    uint32_t cls = 0;
    uint8_t f[kFeatures] = {};
    uint8_t shape[4] = {};   // first pass: against the maximum character height
    uint8_t shape0[4] = {};  // second pass: against the baselines (when has0)
    uint8_t has0 = 0;
    uint8_t small0 = 0;     // the second pass measured against the x-height of the line's small letters
    uint8_t band = 0;       // maximum character height of the line: 0 below 24, 1 24-31, 2 32-47, 3 48 and up
    uint8_t maxHeight = 0;  // the line's maximum character height in pixels (at most 255)
    uint8_t wem = 0;        // ink width in hundredths of the em
    uint8_t copy = 0;       // a narrowed or clipped copy of a rendered glyph, not a glyph of the font itself
    uint16_t font = 0;
};

const char* bandName(int band);
// Height band of a line's maximum character height: 0 below 24, 1 24-31, 2 32-47, 3 48 and up.
int bandOf(int maxHeight);

struct LineJob {
    int font = 0;  // index into the job's font list
    uint64_t seed = 0;
    int px = 32;                 // em size in pixels
    bool spaced = false;         // a space between characters (no ligatures, no touching)
    bool alternate = false;      // letters drawn in their alternate form (alternateForm)
    bool narrowStops = false;    // each full stop also as narrowed and shortened copies (Sample::copy)
    std::u32string clipped;      // characters also taken with the right end of their box cut off (Sample::copy)
    int clippedMaxHeight = 256;  // ... on lines whose maximum character height is under this
    bool clean = false;          // printed as on a clean page: no blur, noise, JPEG, contrast or gamma
    render::HairlineThinning hairlines;  // thin strokes thinned further (horizontal lines)
    bool vertical = false;       // a vertical line as line recognition turns it: a quarter turn counter-clockwise
    bool enlarged = false;       // drawn larger as the line cut draws a string under 26 pixels across
    // ... binarised as the line recogniser binarises a string drawn larger (threshold tables moved
    // together; a noisy one both restored and plain, two samples a character), else as a line of its
    // own size
    bool enlargedAsRead = false;
    std::vector<uint32_t> classes;
};

// Alternate design of a letter that some faces draw only this way (the single-storey 'a' as
// U+0251), 0 when there is none.
char32_t alternateForm(char32_t ch);

// A rendered and degraded line of a job (a vertical one turned a quarter counter-clockwise,
// the turned ASCII marks lying upright along it): grey pixels (dark on light) and each character's
// class and ink box in line pixels (empty when the glyph drew nothing).
struct LineChar {
    uint32_t cls;
    cv::Rect ink;
    int inkWidth;  // in the renderer's pixels
};
struct GreyLine {
    std::vector<uint8_t> grey;
    int W = 0, H = 0;
    int32_t scale = PVS_SCALE_ONE;  // page pixels per line pixel x 1024: under that when drawn larger
    std::vector<LineChar> chars;
};
// Whether the face joins the letters into one glyph with its standard ligatures.
bool formsLigature(render::Font& font, const char* letters);
// Whether the face draws the letters of a ligature class: as one glyph, or as a t after an f (or
// after the face's ff glyph), whose bars meet in many faces and which blur joins in others, so
// that the line cut takes them as one box.
bool drawsLigature(render::Font& font, const char* letters);
bool renderJobLine(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job, GreyLine* out);

// Harvests one sample per character of the job's line. Returns the number of
// characters lost (not rendered, not found after binarisation, or too thin).
int harvestLine(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job, const PVS_DIC_HEADER& header,
                std::vector<Sample>& out);

// Feature header of the trained dictionaries.
PVS_DIC_HEADER featureHeader();

}  // namespace vantrel::train
