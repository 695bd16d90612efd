// The trainer's command-line options: one table names each option, its value, its default and
// its help, and says how it sets the settings and what it adds to the settings report.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "model.h"

namespace vantrel::train {

// Every field takes its default from the option table (defaultOptions()).
struct Options {
    std::string out, cache, report, dump, fontRoot;
    int threads{};
    int repsJp{}, repsLatin{}, repsEval{}, confusions{};
    int turnedLines{};       // one Latin calibration line in this many is also read upside down
    double knee{}, slope{};  // rank tables: knee and slope above it
    double kneeQuantile{};   // knee at this quantile of genuine ranks in every height band (0: --knee)
    bool groupZero{};        // Latin shapes that read as text after a half turn go to group 0
    int zeroScore{};         // ... when turned boxes read as them below this score
    double zeroShare{};      // ... at least this share of their own class's turned boxes
    bool steepAll{};         // the slope for every dictionary, not only the Japanese-English one
    bool italicJe{};         // the Japanese-English Latin models learn from italic faces too
    int repsNumbers{};       // card-like lines of telephone numbers per font
    int repsVertical{};      // vertical line sets per Japanese training font for the vertical forms (0: none)
    int repsAddresses{};     // card-like lines of mail and web addresses per font
    // Further Japanese lines per font for the Japanese-English models: reps, least and most em size
    // in pixels.
    std::vector<std::array<int, 3>> jpExtra;
    int alternateCopies{};            // copies of each alternate letter per line set in the alternate pool (0: no pool)
    int alternateWeight{};            // times each alternate letter counts in the Latin models
    bool latinOrder{};                // the Latin dictionary's first-stage order from its own samples
    bool latinSmallLineShapes{};      // upright Latin second-pass shape models from lines with small letters
    std::string latinSmallLineChars;  // ... for these ASCII characters only (empty: every upright class)
    std::string latinItalicClamped;   // italic classes whose spreads come from the open side ("*" all)
    bool latinClampedSpread{};        // Latin shape spreads at a clamp bound from the open side
    // Least spread of the height and offset of the Latin x-height letters in the common templates
    // (0: the plain least spread).
    std::array<double, 2> latinXSpread{};
    std::string latinXChars;
    // Least spread of the aspect and the width of the upright small letters in the common templates
    // (0: the plain least spread).
    double latinAcrossSpread{};
    int latinBarBias{};          // bias of the Latin 'I' and '|', which some faces draw as their 'l'
    std::string latinBiasChars;  // Latin classes (both designs) that take latinClassBias
    int latinClassBias{};
    int latinRareBias{};  // bias of the Latin marks that card text hardly holds (latinRareChars)
    std::string latinRareChars;
    bool latinNarrowStops{};   // the Latin '.' models learn from narrowed copies of the full stops too
    std::string latinClipped;  // upright Latin classes that learn from copies with the box's right end cut off too
    int latinClippedMaxPx{};   // ... on lines whose maximum character height is under this
    int jeRareBias{};          // bias of the Japanese-English '|', '~', ditto mark and 夕, rare on cards
    // Factors of the Japanese-English shape weights (aspect, height, offset, width) of the Latin and
    // of the kana size pairs' members.
    std::array<double, 4> jePairWeights{}, jeKanaPairWeights{};
    // The Japanese-English shape models of the Latin size pairs from lines as Japanese cards hold
    // Latin: ASCII lines (these many further ones per Latin training face) and lines of Japanese
    // with ASCII (these many per Japanese training face), not lines with Latin-1 letters.
    bool jeCardPairs{};
    int repsPairAscii{}, repsPairMixed{};
    int jeCapitalOBias{};  // bias of the Japanese-English 'O', which measures as the digit '0' in card lines
    // Bias of the card dictionary's shapes that the lines its card preset keeps hardly hold (both
    // designs): characters and bias.
    std::vector<std::pair<std::u32string, int>> cardBias;
    // Line sets per Japanese training font of kanji, kana and wide marks among digits and hyphens,
    // from which the card dictionary's shape models of those classes and of the hyphen are measured
    // against the digits' baselines (0: none).
    int repsCardJp{};
    double cardJpShapeScale{};  // ... their shape weights scale / sigma (0: --shape-scale)
    // Bias of the Japanese-English vertical forms (group 22), named by their character.
    std::vector<std::pair<std::u32string, int>> verticalBias;
    // The vertical forms that group 22 holds, named by their character (the vertical lines show all).
    std::u32string verticalForms;
    double latinShapeScale{};        // shape weight scale of the upright Latin classes (0: --shape-scale)
    double latinItalicShapeScale{};  // ... of the italic ones (0: --shape-scale)
    double
        latinWidthShapeScale{};  // ... of the aspect and width of the upright ones outside the size pairs (0: as the rest)
    bool latinFurther{};         // further faces of the training families train the Latin dictionary
    int repsLatinAlone{};        // further line sets of every Latin face for the Latin dictionary alone
    bool ligatures{true};        // ligature glyphs train templates of the Latin dictionary
    int ligatureBias{};          // bias of the ligature templates
    int repsLatinWider{};        // line sets of every face of the wider Latin families (Latin dictionary alone)
    int repsLatinMono{};         // line sets of every monospaced Latin face (Latin dictionary alone)
    int latinAloneMaxPx{};       // ... the upright ones at em sizes of 16 to this many pixels
    int repsLatinHairline{};     // line sets of the upright Latin faces of thin strokes, thinned further (Latin alone)
    int repsLatinClean{};        // line sets of every upright Latin face without degradation, Latin dictionary alone
    int latinCleanMaxPx{};       // ... at em sizes of 16 to this many pixels
    int repsLatinEnlarged{};   // line sets of every upright Latin face drawn larger as the line cut draws small strings
    int latinEnlargedMaxPx{};  // ... at em sizes of 16 to this many pixels
    bool
        latinEnlargedBinarise{};  // ... binarised as the line recogniser binarises them (false: as lines of their own size)
    // Small-print templates of the Latin dictionary (groups 24-31, read on strings drawn larger) from
    // every Latin sample and those lines: 1; 0 none (the lines drawn larger train the common models).
    int latinSmallPrint{};
    double latinSmallPrintShapeScale{};  // ... their height and offset weights scale / sigma (0: as the common ones)
    bool level2{}, quick{}, latinOnly{}, secondPhase{}, recalibrate{}, tuneBias{};
    uint64_t seed{};
    Settings settings;
};

// One row of the option table.
struct Option {
    std::string flag;                   // "--reps-jp"; empty for a row that only writes to the settings report
    std::string value;                  // what it takes, as the usage names it; empty for a switch
    std::vector<std::string> defaults;  // as they would be given; a switch and a value without a default: none
    std::string help;
    // Takes a value (a switch gets an empty one); false refuses it.
    std::function<bool(Options&, const std::string&)> set;
    // The settings without the option: a switch's field when it is not given, a repeatable option's
    // empty list (the first value given replaces the defaults).
    std::function<void(Options&)> unset;
    // Its part of the settings report, which every dictionary carries and the cache key hashes.
    std::function<void(const Options&, std::ostream&)> note;
    bool repeat = false;  // each value given adds to a list
};

// The table, in the order of the settings report.
const std::vector<Option>& optionTable();

// The settings with every option at its default.
Options defaultOptions();

enum class Parsed { Run, Help, Refused };

// Reads the command line into o (which starts from defaultOptions()); on Refused, *why says why.
// "--" ends the options; the trainer takes no operands.
Parsed parseOptions(int argc, const char* const* argv, Options& o, std::string* why);

// The usage with every option, its value and its default.
std::string usageText();

// The settings report: every option's note in table order ("vantrel-train format 1; seed ...").
std::string settingsReport(const Options& o);

}  // namespace vantrel::train
