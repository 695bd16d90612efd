// Samples cut by the engine's own line recogniser: rendered lines go through line
// recognition with a draft dictionary, and every box it recognised is compared with
// the truth, giving genuine samples and mis-cut boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "charsets.h"
#include "samples.h"

struct PVS_HANDLE;

namespace vantrel::train {

// Preset of the handle that recognises the lines.
struct LinePreset {
    uint16_t lang_mask;
    int32_t lang_id;
    uint32_t normal, italic, vertical, option;
};
extern const LinePreset kLatinLines;     // preset 1
extern const LinePreset kJapaneseLines;  // preset 9

// A box the recogniser cut: genuine when it matches one character of the truth.
struct CutSample {
    uint32_t cls = 0;  // the character it covers (genuine) or overlaps most
    bool genuine = false;
    uint8_t f[kFeatures] = {};
    uint8_t shape[4] = {};  // against the line state of the pass that cut it last
    uint16_t score = 0;     // the recogniser's first score
    bool turned = false;    // cut from the line turned upside down: no character at all
    bool whole = false;     // covers one character's ink, upright or turned
    uint8_t band = 0;       // maximum character height of the line, as Sample::band
    uint32_t line = 0;      // the line it was cut from
};

struct LineCount {
    long truth = 0, genuine = 0, miscut = 0;
};

// An engine handle with its work memory, set to one preset and dictionary.
class LineRecogniser {
public:
    LineRecogniser(const LinePreset& preset, const uint8_t* dictionary);
    ~LineRecogniser();
    LineRecogniser(const LineRecogniser&) = delete;
    LineRecogniser& operator=(const LineRecogniser&) = delete;

    // Recognises the job's line, upright or turned upside down, and appends a sample for every
    // box it cut.
    void harvest(render::Font& font, const std::vector<ClassDef>& defs, const LineJob& job,
                 const PVS_DIC_HEADER& header, bool turned, std::vector<CutSample>& out, LineCount* count);

private:
    std::vector<uint32_t> block_, work_;
    PVS_HANDLE* p_ = nullptr;
    bool ok_ = false;
};

}  // namespace vantrel::train
