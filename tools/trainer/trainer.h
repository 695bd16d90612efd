// The phases of vantrel-train, in the order main() runs them:
//   fonts        phase_fonts.cpp        which faces train and which are held out
//   sample pools phase_pools.cpp        classes, pools of lines, rendering and sorting the samples
//   training     phase_training.cpp     class models of each dictionary
//   calibration  phase_calibration.cpp  rank tables and bias (first phase; second phase with the line recogniser)
//   assembly     phase_assembly.cpp     dictionary images, checked and written
//   evaluation   phase_evaluation.cpp   reading the held-out and calibration samples
//   report       phase_report.cpp       cache key, cache, timing and the report file
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "charsets.h"
#include "model.h"
#include "options.h"
#include "pipeline.h"
#include "recognition/pvs_dic.h"
#include "recognition/pvs_rcog.h"
#include "render/font_registry.h"
#include "samples.h"

namespace vantrel::train {

inline constexpr DicId kDics[] = {DicId::Latin, DicId::CardJp, DicId::BigJe};

// Size pairs: shapes that only height and offset tell apart.
inline constexpr const char32_t* kSizePairs[] = {U"oO",   U"cC",   U"sS",   U"vV",   U"wW",   U"xX",   U"zZ",   U"ぁあ",
                                                 U"ぃい", U"ぅう", U"ぇえ", U"ぉお", U"っつ", U"ゃや", U"ゅゆ", U"ょよ",
                                                 U"ァア", U"ィイ", U"ゥウ", U"ェエ", U"ォオ", U"ッツ", U"ャヤ", U"ュユ",
                                                 U"ョヨ", U"ヵカ", U"ヶケ", U"ゎわ", U"ヮワ"};

// The presets reading the Latin and card dictionaries run a second pass against the baselines.
inline bool twoPass(DicId id)
{
    return id != DicId::BigJe;
}

// When each phase ended, for the report's time line.
struct Timing {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start, plan, samples, draft, second, end;
};

// ---- fonts (phase_fonts.cpp) ----

// Font lists, sorted as the registry lists them; reserved fonts are never in the registry.
struct FontLists {
    std::vector<render::FontInfo> jpTrain, jpHeld, laTrain, laTrainIt, laHeld, laHeldIt;
    // Further faces of the Latin training families (condensed, light, bold italic).
    std::vector<render::FontInfo> laFurther, laFurtherIt;
    // Faces of further Latin families, for the Latin dictionary alone.
    std::vector<render::FontInfo> laWider, laWiderIt;
    // Upright monospaced faces, for the Latin dictionary alone, and those that only measure it.
    std::vector<render::FontInfo> laMono, laMonoHeld;
    // Every list, in the order the settings report names the fonts.
    std::vector<const std::vector<render::FontInfo>*> all() const
    {
        return {&jpTrain,   &jpHeld,      &laTrain, &laTrainIt, &laHeld, &laHeldIt,
                &laFurther, &laFurtherIt, &laWider, &laWiderIt, &laMono, &laMonoHeld};
    }
};
FontLists trainingFonts(const Options& o);
std::vector<std::string> fontIds(const std::vector<render::FontInfo>& fonts);

// ---- sample pools (phase_pools.cpp) ----

struct Pool {
    const char* name;
    std::vector<render::FontInfo> fonts;
    std::vector<uint32_t> classes;  // class indexes this pool renders
    int reps;
    bool spaced;
    int pxMin, pxMax;
    int role;                 // 0 train (+1 calibration rep), 2 evaluation
    const LinePreset* lines;  // preset whose line recogniser cuts the calibration lines again
    bool alternate = false;   // letters in their alternate form (only fonts that have one); the Latin dictionary's
    bool context = false;     // card-like lines: they train the Japanese-English models alone
    bool latinAlone = false;  // lines that train the Latin dictionary alone and calibrate nothing
    bool pairShapes = false;  // lines that train the Japanese-English shape models of the Latin size pairs alone
    bool clean = false;       // lines printed without the photo degradations
    bool vertical = false;    // vertical lines: their vertical classes train the Japanese-English group 22 alone
    bool cardShapes = false;  // Japanese among digits: the card dictionary's shape models of those and '-' alone
    bool enlarged = false;    // lines drawn larger as the line cut draws a string under 26 pixels across
    bool ligatures = false;   // ligatures among small letters: the ligatures' samples alone train
    bool hairlines = false;   // thin strokes thinned further, by a random share of the stem width
};

struct Job {
    LineJob line;
    const Pool* pool;
    int role;  // 0 train, 1 calibration, 2 evaluation
};

constexpr int kTrain = 0, kCalib = 1, kEval = 2;

// The classes and every line to render. Jobs point into pools: a plan stays where it was filled.
struct Plan {
    std::vector<ClassDef> defs;
    std::vector<uint32_t> verticalClasses;
    std::vector<Pool> pools;
    size_t cardLinePools = 0, mixedCalibPool = 0;  // the pools of lines as Japanese cards hold Latin
    std::vector<Job> jobs;
    Plan() = default;
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};
void planLines(const Options& o, const FontLists& fonts, Plan& plan);

// The rendered samples, sorted by what they train, calibrate or measure.
struct Samples {
    std::vector<Sample> train, calib, eval;
    std::vector<Sample> contextTrain;       // training samples of the card-like lines (Japanese-English models only)
    std::vector<Sample> latinTrain;         // training samples of Latin classes out of card-like lines
    std::vector<Sample> latinFurtherTrain;  // ... of the lines that train the Latin dictionary alone (and
                                            // the further counts of the alternate letters)
    std::vector<Sample> enlargedTrain;      // ... of the lines drawn larger, for the small-print templates
    std::vector<std::string> fontNames;     // fonts of the held-out samples, which the report names
    std::vector<std::string> jpTrainNames;
    // The calibration split of the ASCII lines in Japanese training fonts, measured per font, and
    // of the upright Latin lines and the lines with alternate letters (the Latin settings are chosen
    // on them), and of the Japanese lines (the Japanese-English settings are chosen on them).
    std::vector<Sample> calibJpAscii, calibLatin, calibLatinItalic, calibAlternate, calibJp;
    // The lines as Japanese cards hold Latin (held-out) and the training faces' mixed lines.
    std::vector<Sample> evalCardLines, calibMixed;
    // Members of the Latin size pairs, by class, and their training samples in lines as Japanese
    // cards hold Latin.
    std::vector<char> latinPair;
    std::vector<Sample> pairTrain;
    std::vector<Sample> verticalTrain, verticalEval;  // samples of the vertical classes
    std::vector<Sample> cardShapeTrain;               // Japanese and hyphen samples of the lines among digits
    int lost = 0;                                     // characters lost in rendering or binarisation
};
void harvestSamples(const Options& o, const FontLists& fonts, const Plan& plan, Samples& out);

// ---- training (phase_training.cpp) ----

struct Models {
    std::vector<ClassModel> models;                   // the common models (every line but the card-like ones)
    std::vector<ClassModel> jePlain;                  // Japanese-English models without the card-like lines (the draft)
    std::vector<ClassModel> jeModels;                 // Japanese-English
    std::vector<ClassModel> latinModels, latinPlain;  // Latin; the draft's when latinPlainDraft
    bool latinPlainDraft = false;
    std::vector<ClassModel> smallPrint;      // Latin small-print templates (groups 24-31)
    std::vector<ClassModel> cardModels;      // card
    std::vector<uint8_t> order, latinOrder;  // first-stage orders: shared, Latin (empty: the shared one)
    int missing = 0;                         // classes without a model

    const std::vector<ClassModel>& of(DicId id) const
    {
        return id == DicId::BigJe ? jeModels : (id == DicId::Latin ? latinModels : cardModels);
    }
    // The drafts read with the shared order, the Latin dictionary with its own (--no-latin-order:
    // the shared one).
    const std::vector<uint8_t>& orderOf(DicId id) const
    {
        return id == DicId::Latin && !latinOrder.empty() ? latinOrder : order;
    }
    const std::vector<ClassModel>& latinDraft() const { return latinPlainDraft ? latinPlain : latinModels; }
};
// Frees the training samples it has used.
void trainDictionaryModels(const Options& o, const Plan& plan, Samples& s, Models& m);

// ---- assembly (phase_assembly.cpp) ----

struct Dictionary {
    DicId id;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> classes;  // class of each template, in file order
};

// Classes that have a template in a dictionary.
std::vector<char> inDictionary(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models);

Dictionary assemble(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models,
                    const std::vector<uint8_t>& order, const std::array<uint32_t, 512>& rank,
                    const std::vector<int16_t>& bias, const Settings& settings, const std::string& provenance,
                    const std::vector<char>& zero = {}, const std::vector<ClassModel>& small = {});

// ---- calibration (phase_calibration.cpp) ----

struct Calibration {
    std::map<DicId, std::array<uint32_t, 512>> rank;
    std::map<DicId, std::vector<int16_t>> bias;
    std::vector<char> zero;  // Japanese-English classes kept in group 0
};
Calibration calibrate(const Options& o, const Plan& plan, const Samples& s, const Models& m, std::ostream& report,
                      Timing& timing);

// ---- evaluation (phase_evaluation.cpp) ----

// The classifier over one dictionary image as a preset's line sees it, for one thread.
struct DicReader {
    PresetMasks preset;
    PVS_DIC_INFO info{};
    PVS_RCOG_LINE line{};
    std::unique_ptr<PVS_RCOG_WORK> work = std::make_unique<PVS_RCOG_WORK>();
    std::unique_ptr<PVS_RCOG_STORE> store = std::make_unique<PVS_RCOG_STORE>();
    PVS_RCOG_BOX last{};
    uint32_t option;
    PVS_RCOG_CTX ctx;
    PVS_CHAR slot{};

    // preset: index into presetsReading (1: the Japanese-English direction and card-type jobs).
    explicit DicReader(const Dictionary& d, size_t preset = 0);
    // Candidates of a character of class c (in work->cand, slot.cand_num of them); with shape0
    // the first pass's results are re-scored against the baselines. False when the preset
    // cannot read the class.
    bool classify(const ClassDef& c, const uint8_t* features, const uint8_t* shape, const uint8_t* shape0);
    uint16_t code(int k) const;
    uint16_t score(int k) const;
};

// The report's measurements of one dictionary; with `dump`, its samples and models there too.
std::string measure(const Dictionary& d, const Options& o, const FontLists& fonts, const Plan& plan, const Samples& s,
                    const Models& m, FILE* dump);

// Assembles, checks, measures and writes the three dictionaries; false when one failed.
bool buildDictionaries(const Options& o, const FontLists& fonts, const Plan& plan, const Samples& s, const Models& m,
                       const Calibration& cal, const std::string& provenance, std::ostream& report);

// ---- report (phase_report.cpp) ----

inline constexpr const char* kReportName = "recognition-dictionaries.txt";

// The provenance every dictionary carries (settings and fonts) and the cache key over it, the
// trainer's sources and the font files; false when a font file cannot be read.
bool provenanceAndKey(const Options& o, const FontLists& fonts, std::string* provenance, std::string* key);
// Copies a complete cached output to --out; false when there is none.
bool takeFromCache(const Options& o, const std::string& key);
void keepInCache(const Options& o, const std::string& key);
// The report's line on classes, lines and samples.
std::string sampleSummary(const Plan& plan, const Samples& s, const Models& m);
std::string timingLine(const Timing& t, int threads);
bool writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);
bool writeText(const std::filesystem::path& p, const std::string& s);

}  // namespace vantrel::train
