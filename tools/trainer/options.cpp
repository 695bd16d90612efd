/*
 * Turns one table of option rows into each use the trainer makes of its command line: defaults,
 * parsing, usage text and the settings report. Each row built in buildTable holds a flag, a value
 * name, default strings, help, a set callback, an optional unset callback and a note writer; small
 * builders such as count, toggle and biasList fill these for the common field types.
 * defaultOptions runs each row's unset and then feeds its defaults through the same set that
 * parseOptions uses, so defaults pass the same checks and clamps as given values. Rows run in
 * table order, which is also the order of the settings report, so a row whose set touches another
 * field depends on where that field's own row stands.
 */
#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <set>
#include <sstream>

#include "render/font.h"
#include "render/font_registry.h"

namespace vantrel::train {
namespace {

using Note = std::function<void(const Options&, std::ostream&)>;
// Upper bound of count when none is passed, so the clamp then only raises values below least.
constexpr long long kNoMost = std::numeric_limits<long long>::max();

// A count: a whole number from 0, clamped to [least, most].
Option count(const char* flag, int Options::*field, const char* fallback, const char* help, Note note = {},
             long long least = 0, long long most = kNoMost)
{
    return {flag,
            "N",
            {fallback},
            help,
            [=](Options& o, const std::string& v) {
                // std::stoll throws on text with no leading number or on overflow, and
                // parseOptions turns that into a refusal. A negative value is refused rather than
                // clamped, while a value outside [least, most] is clamped: with most 64, "100"
                // stores 64, and --threads (least 1) turns "0" into 1.
                const long long n = std::stoll(v);
                if (n < 0) return false;
                o.*field = static_cast<int>(std::clamp(n, least, most));
                return true;
            },
            {},
            std::move(note)};
}

Option number(const char* flag, double Options::*field, const char* fallback, const char* help, Note note = {})
{
    return {flag,
            "X",
            {fallback},
            help,
            [=](Options& o, const std::string& v) {
                // No range check: whatever std::stod reads is stored, and its exceptions reach the
                // caller.
                o.*field = std::stod(v);
                return true;
            },
            {},
            std::move(note)};
}

Option text(const char* flag, std::string Options::*field, const char* value, std::vector<std::string> fallback,
            const char* help, Note note = {})
{
    return {flag,
            value,
            std::move(fallback),
            help,
            [=](Options& o, const std::string& v) {
                // Stored verbatim, an empty value included, which several CHARS fields read as
                // none.
                o.*field = v;
                return true;
            },
            {},
            std::move(note)};
}

// A switch that sets `field` to `on`; without it the field is !on.
Option toggle(const char* flag, bool Options::*field, bool on, const char* help, Note note = {})
{
    // The empty value name keeps parseOptions from consuming a following argument. Toggles carry
    // no default strings, so the field's default comes only from unset, that is !on: --level1-only
    // has on false, so level2 starts true and the flag turns it off. Notes print these bools as 0
    // or 1, as in "; level2 1".
    return {flag,
            "",
            {},
            help,
            [=](Options& o, const std::string&) {
                o.*field = on;
                return true;
            },
            [=](Options& o) { o.*field = !on; },
            std::move(note)};
}

// A row without a flag: fixed text of the settings report.
Option fixed(std::string text)
{
    // The empty flag keeps the row out of parseOptions' lookup and out of usageText; with no set,
    // unset or defaults, defaultOptions leaves the settings alone and only settingsReport uses the
    // row.
    return {"", "", {}, "", {}, {}, [text = std::move(text)](const Options&, std::ostream& os) { os << text; }};
}

// CHARS:N, CHARS not empty and N from 0 (at most `most` counts).
bool charsAndBias(const std::string& v, std::string* chars, int* n, long long most = 64)
{
    // rfind takes the last colon, so CHARS may hold colons itself: "a:b:5" gives chars "a:b" and N
    // 5.
    const size_t colon = v.rfind(':');
    // Refuses a value with no colon, an empty CHARS (":5") or an empty N ("ab:").
    if (colon == std::string::npos || colon == 0 || colon + 1 == v.size()) return false;
    // A non-numeric N throws from std::stoll; parseOptions catches that and refuses the value.
    const long long b = std::stoll(v.substr(colon + 1));
    if (b < 0) return false;
    *chars = v.substr(0, colon);
    *n = static_cast<int>(std::min(most, b));
    return true;
}

// A repeatable CHARS:N list; N 0 adds nothing.
Option biasList(const char* flag, std::vector<std::pair<std::u32string, int>> Options::*field, long long most,
                std::vector<std::string> fallback, const char* help, Note note)
{
    // repeat is true, so the first value given on the command line makes parseOptions call unset,
    // dropping the defaults, and each later value appends. defaultOptions also runs unset before
    // adding the default strings.
    Option row{flag,
               "CHARS:N",
               std::move(fallback),
               help,
               [=](Options& o, const std::string& v) {
                   std::string chars;
                   int n = 0;
                   // The bound is the row's own most, such as 512 for --vertical-bias, not
                   // charsAndBias' 64.
                   if (!charsAndBias(v, &chars, &n, most)) return false;
                   // A bias of 0 is accepted but adds no entry, so giving "X:0" once empties the
                   // list of its defaults and adds nothing.
                   if (n > 0) (o.*field).emplace_back(render::fromUtf8(chars), n);
                   return true;
               },
               [=](Options& o) { (o.*field).clear(); },
               std::move(note),
               true};
    return row;
}

// A:H:O:W, each from 0 to 8.
Option pairWeights(const char* flag, std::array<double, 4> Options::*field, const char* help, Note note)
{
    // The default "1:1:3:1" goes through this same parser in defaultOptions.
    return {flag,
            "A:H:O:W",
            {"1:1:3:1"},
            help,
            [=](Options& o, const std::string& v) {
                std::array<double, 4>& w = o.*field;
                char tail = 0;
                // The trailing %c catches text after the fourth number: "1:1:3:1" makes sscanf
                // return 4, "1:1:3:1x" returns 5 and is refused, as is any value with fewer than
                // four numbers. The numbers land in the field before the range check runs.
                if (std::sscanf(v.c_str(), "%lf:%lf:%lf:%lf%c", &w[0], &w[1], &w[2], &w[3], &tail) != 4) return false;
                // Written as a negated range test so that a NaN weight, which fails every
                // comparison, is refused too.
                for (double x : w)
                    if (!(x >= 0 && x <= 8)) return false;
                return true;
            },
            {},
            std::move(note)};
}

// Writes each (characters, bias) as LABEL CHARS N.
void biasText(std::ostream& os, const std::vector<std::pair<std::u32string, int>>& list, const char* label)
{
    // An empty list writes nothing. Each entry repeats the label, so two entries give "; card bias
    // of AB 64; card bias of CD 32", with each character written back as UTF-8.
    for (const auto& [chars, n] : list) {
        os << label;
        for (char32_t ch : chars)
            os << toUtf8(ch);
        os << ' ' << n;
    }
}

// Builds the table that optionTable keeps. Rows with an empty note write nothing to the settings
// report themselves; several such rows (--latin-x-classes, --latin-rare-classes,
// --latin-clean-max-px, --latin-enlarged-max-px, --latin-clipped-max-px) have their value printed
// by a neighbouring row's note instead. Notes run only in settingsReport, after every set, so a
// note may read a field that a later row sets.
std::vector<Option> buildTable()
{
    using O = Options;
    // The seven rows before the format line carry no note, so output paths, the cache, threads and
    // the confusion count never enter the settings report.
    std::vector<Option> t = {
      // Where things go; none of these changes the dictionaries.
      text("--out", &O::out, "DIR", {}, "where the dictionaries and their report are written (required)"),
      text("--cache", &O::cache, "DIR", {}, "keeps the output under DIR/dic-KEY and takes it from there when the key matches"),
      text("--report", &O::report, "FILE", {}, "a copy of the report"),
      text("--dump", &O::dump, "FILE", {}, "one line per Latin and size-pair sample and model, tab-separated"),
      text("--font-root", &O::fontRoot, "DIR", {render::defaultFontRoot()}, "where the font files are"),
      count("--threads", &O::threads, "2", "worker threads", {}, 1),
      count("--confusions", &O::confusions, "0", "the most frequent confusions the report lists per measurement"),

      // The rest, in the order of the settings report.
      fixed("vantrel-train format 1"),
      {"--seed", "N", {"20261212"}, "seed of every line's random choices",
       [](O& o, const std::string& v) {
         // Same rule as count, but stored as uint64_t with no clamp, so any non-negative long long
         // is kept.
         const long long n = std::stoll(v);
         if (n < 0) return false;
         o.seed = static_cast<uint64_t>(n);
         return true;
       },
       {}, [](const O& o, std::ostream& os) { os << "; seed " << o.seed; }},
      count("--reps-jp", &O::repsJp, "4", "line sets per Japanese training font",
            [](const O& o, std::ostream& os) { os << "; reps jp " << o.repsJp; }),
      count("--reps-latin", &O::repsLatin, "8", "line sets per Latin training font",
            [](const O& o, std::ostream& os) { os << " latin " << o.repsLatin; }),
      count("--reps-eval", &O::repsEval, "1", "line sets per held-out font",
            [](const O& o, std::ostream& os) { os << " eval " << o.repsEval; }),
      toggle("--level1-only", &O::level2, false, "no JIS level-2 kanji",
             [](const O& o, std::ostream& os) { os << "; level2 " << o.level2; }),
      toggle("--quick", &O::quick, true, "a small set of classes and at most two fonts per list (for tests)",
             [](const O& o, std::ostream& os) { os << "; quick " << o.quick; }),
      fixed("; D 90 A 12 M 64 N 60 K 200 L 32 mesh 5 cell 7"),
      {"--beta", "X", {"3"}, "residual variance of the MQDF weights: X times the mean minor eigenvalue",
       [](O& o, const std::string& v) {
         // Writes straight into the nested settings with no range check.
         o.settings.beta = std::stod(v);
         return true;
       },
       {}, [](const O& o, std::ostream& os) { os << "; beta " << o.settings.beta; }},
      {"--shape-scale", "X", {"96"}, "shape weight: X / sigma",
       [](O& o, const std::string& v) {
         o.settings.shapeScale = std::stod(v);
         return true;
       },
       {}, [](const O& o, std::ostream& os) { os << " shape " << o.settings.shapeScale; }},
      number("--latin-shape-scale", &O::latinShapeScale, "0", "shape weight scale of the upright Latin classes (0: --shape-scale)",
             [](const O& o, std::ostream& os) {
               // A scale of 0 or below means the fallback and is left out of the report;
               // std::lround prints 72.4 as 72, so two scales that round alike give the same
               // report text.
               if (o.latinShapeScale > 0) os << "; Latin shape " << std::lround(o.latinShapeScale);
             }),
      number("--latin-italic-shape-scale", &O::latinItalicShapeScale, "72",
             "shape weight scale of the italic Latin classes (0: --shape-scale)",
             [](const O& o, std::ostream& os) {
               if (o.latinItalicShapeScale > 0) os << "; italic Latin shape " << std::lround(o.latinItalicShapeScale);
             }),
      number("--latin-width-shape-scale", &O::latinWidthShapeScale, "72",
             "shape weight scale of the aspect and width of the upright Latin classes outside the size pairs (0: as the rest)",
             [](const O& o, std::ostream& os) {
               if (o.latinWidthShapeScale > 0)
                 os << "; upright Latin aspect and width shape " << std::lround(o.latinWidthShapeScale);
             }),
      toggle("--latin-further-faces", &O::latinFurther, true,
             "further faces of the Latin training families (condensed, light, bold italic) train the Latin dictionary",
             [](const O& o, std::ostream& os) {
               if (o.latinFurther) os << "; further Latin faces";
             }),
      toggle("--no-ligatures", &O::ligatures, false,
             "no templates of the Latin dictionary for the ligatures of the upright Latin faces (ff, fi, fl, ffi, "
             "ffl) and the t after an f or ff",
             [](const O& o, std::ostream& os) {
               if (o.ligatures) os << "; ligatures";
             }),
      count("--ligature-bias", &O::ligatureBias, "32",
            "bias of the ligature templates, whose wide shapes absorb odd wide boxes (at most 64)",
            [](const O& o, std::ostream& os) {
              // The bias shows only when ligatures are on and the bias is non-zero, so it extends
              // the "; ligatures" note of the row just above.
              if (o.ligatures && o.ligatureBias) os << ", bias " << o.ligatureBias;
            },
            0, 64),
      count("--reps-latin-wider", &O::repsLatinWider, "0",
            "line sets of every face of the wider Latin families, and of their alternate letters, for the Latin "
            "dictionary alone",
            [](const O& o, std::ostream& os) {
              if (o.repsLatinWider) os << "; wider Latin faces " << o.repsLatinWider;
            }),
      count("--reps-latin-mono", &O::repsLatinMono, "0",
            "line sets of the letters of every upright monospaced Latin face, for the Latin dictionary alone (they "
            "cost the road cards' i, l, 1 and one-storey a)",
            [](const O& o, std::ostream& os) {
              if (o.repsLatinMono) os << "; monospaced Latin faces " << o.repsLatinMono;
            }),
      count("--reps-latin-alone", &O::repsLatinAlone, "0", "further line sets of every Latin face for the Latin dictionary alone",
            [](const O& o, std::ostream& os) { os << "; Latin alone " << o.repsLatinAlone; }),
      count("--latin-alone-max-px", &O::latinAloneMaxPx, "30", "... the upright ones at em sizes of 16 to N pixels (16-64)",
            [](const O& o, std::ostream& os) { os << " upright to " << o.latinAloneMaxPx << " px"; }, 16, 64),
      count("--reps-latin-clean", &O::repsLatinClean, "0",
            "line sets of every upright Latin face without degradation, for the Latin dictionary alone (at most 32)",
            [](const O& o, std::ostream& os) {
              // The size printed here comes from --latin-clean-max-px, whose own row follows with
              // no note, so the size appears only when clean line sets are asked for.
              if (o.repsLatinClean) os << "; clean Latin " << o.repsLatinClean << " to " << o.latinCleanMaxPx << " px";
            },
            0, 32),
      count("--latin-clean-max-px", &O::latinCleanMaxPx, "26", "... at em sizes of 16 to N pixels (16-64)", {}, 16, 64),
      count("--reps-latin-hairline", &O::repsLatinHairline, "0",
            "line sets of every upright Latin face of thin strokes, printed clean with those strokes thinner or broken, "
            "for the Latin dictionary alone (at most 16)",
            [](const O& o, std::ostream& os) {
              if (o.repsLatinHairline) os << "; Latin hairlines " << o.repsLatinHairline;
            },
            0, 16),
      count("--reps-latin-enlarged", &O::repsLatinEnlarged, "2",
            "line sets of every upright Latin face drawn larger as the line cut draws small strings (at most 32)",
            [](const O& o, std::ostream& os) {
              if (o.repsLatinEnlarged)
                os << "; Latin drawn larger " << o.repsLatinEnlarged << " to " << o.latinEnlargedMaxPx << " px";
            },
            0, 32),
      count("--latin-enlarged-max-px", &O::latinEnlargedMaxPx, "22", "... at em sizes of 16 to N pixels (16-24)", {}, 16, 24),
      {"--latin-enlarged-binarise", "N", {"1"},
       "... binarised as the line recogniser binarises them (0: as lines of their own size)",
       [](O& o, const std::string& v) {
         const long long n = std::stoll(v);
         if (n < 0) return false;
         // Any non-zero count turns the switch on: "1" and "5" both give true, "0" gives false,
         // and a negative value is refused.
         o.latinEnlargedBinarise = n != 0;
         return true;
       },
       {},
       [](const O& o, std::ostream& os) {
         if (o.repsLatinEnlarged && o.latinEnlargedBinarise) os << " binarised as read";
       }},
      count("--latin-small-print", &O::latinSmallPrint, "1",
            "1: small-print templates of the Latin dictionary (groups 24-31) from every Latin sample and the lines drawn "
            "larger; 0: none",
            [](const O& o, std::ostream& os) {
              if (o.latinSmallPrint) os << "; Latin small print " << o.latinSmallPrint;
            },
            0, 1),
      number("--latin-small-print-shape-scale", &O::latinSmallPrintShapeScale, "72",
             "... their height and offset weights scale / sigma (0: as the common ones)",
             [](const O& o, std::ostream& os) {
               if (o.latinSmallPrint && o.latinSmallPrintShapeScale > 0)
                 os << " shape " << std::lround(o.latinSmallPrintShapeScale);
             }),
      {"--first-pass-shapes", "", {}, "two-pass dictionaries take their shape models from the first pass",
       [](O& o, const std::string&) {
         // A hand-written switch: unset sets secondPassShapes true and defaultOptions runs it, so
         // second-pass is the default and the note always prints one of the two words.
         o.settings.secondPassShapes = false;
         return true;
       },
       [](O& o) { o.settings.secondPassShapes = true; },
       [](const O& o, std::ostream& os) { os << (o.settings.secondPassShapes ? " second-pass" : " first-pass"); }},
      {"--latin-small-line-shapes", "", {}, "upright Latin second-pass shape models from lines with small letters, every class",
       [](O& o, const std::string&) {
         // Clearing the class list makes the shapes cover every class. The later
         // --latin-small-line-classes row applies its default "l1L" afterwards, so the defaults
         // end with shapes on for those three classes; on the command line the later of the two
         // options wins.
         o.latinSmallLineShapes = true;
         o.latinSmallLineChars.clear();
         return true;
       },
       {},
       [](const O& o, std::ostream& os) {
         if (o.latinSmallLineShapes) os << "; upright Latin shapes on small-letter lines";
       }},
      {"--latin-small-line-classes", "CHARS", {"l1L"},
       "... for these ASCII classes only (they also take --latin-clamped-spread); empty: none",
       [](O& o, const std::string& v) {
         // The class list also drives the switch: an empty value turns the shapes off, any other
         // turns them on.
         o.latinSmallLineChars = v;
         o.latinSmallLineShapes = !v.empty();
         return true;
       },
       {},
       [](const O& o, std::ostream& os) {
         if (!o.latinSmallLineChars.empty()) os << " for " << o.latinSmallLineChars;
       }},
      toggle("--latin-clamped-spread", &O::latinClampedSpread, true, "Latin shape spreads at a clamp bound from the open side",
             [](const O& o, std::ostream& os) {
               if (o.latinClampedSpread) os << "; Latin spreads from the open side";
             }),
      {"--latin-x-spread", "H:O", {"3:3"},
       "least spread of the height and offset of the Latin x-height letters in the common templates (0: the plain one)",
       [](O& o, const std::string& v) {
         // Both numbers must be read, as in "3:3", or the value is refused; neither is
         // range-checked.
         return std::sscanf(v.c_str(), "%lf:%lf", &o.latinXSpread[0], &o.latinXSpread[1]) == 2;
       },
       {},
       [](const O& o, std::ostream& os) {
         // std::to_string prints six decimals, so 3 shows as "3.000000"; the class list comes from
         // latinXChars, which the next row sets.
         if (o.latinXSpread[0] > 0 || o.latinXSpread[1] > 0)
           os << "; Latin spreads of " << o.latinXChars << " at least " << std::to_string(o.latinXSpread[0]) << " "
              << std::to_string(o.latinXSpread[1]);
       }},
      text("--latin-x-classes", &O::latinXChars, "CHARS", {"aemnru"}, "... the x-height letters"),
      number("--latin-across-spread", &O::latinAcrossSpread, "4",
             "least spread of the aspect and width of the upright small letters in the common templates (0: the plain one)",
             [](const O& o, std::ostream& os) {
               if (o.latinAcrossSpread > 0)
                 os << "; Latin small letters' aspect and width spreads at least " << std::to_string(o.latinAcrossSpread);
             }),
      text("--latin-italic-clamped-spread", &O::latinItalicClamped, "CHARS", {},
           "italic classes whose spreads come from the open side (\"*\": all)",
           [](const O& o, std::ostream& os) {
             if (!o.latinItalicClamped.empty()) os << "; italic Latin spreads from the open side for " << o.latinItalicClamped;
           }),
      count("--latin-bar-bias", &O::latinBarBias, "0", "bias of the Latin 'I' and '|', which some faces draw as their 'l' (at most 64)",
            [](const O& o, std::ostream& os) {
              if (o.latinBarBias) os << "; Latin bar bias " << o.latinBarBias;
            },
            0, 64),
      {"--latin-class-bias", "CHARS:N", {}, "bias N (at most 64) of the named Latin classes, both designs",
       [](O& o, const std::string& v) { return charsAndBias(v, &o.latinBiasChars, &o.latinClassBias); },
       {},
       [](const O& o, std::ostream& os) {
         // The row has no default and no unset, so the bias stays 0 and the chars empty unless
         // given; given twice, the later value wins, with N capped at 64.
         if (o.latinClassBias) os << "; Latin bias of " << o.latinBiasChars << " " << o.latinClassBias;
       }},
      count("--latin-rare-bias", &O::latinRareBias, "32", "bias of the Latin marks that card text hardly holds (at most 64)",
            [](const O& o, std::ostream& os) {
              if (o.latinRareBias) os << "; Latin bias of " << o.latinRareChars << " " << o.latinRareBias;
            },
            0, 64),
      text("--latin-rare-classes", &O::latinRareChars, "CHARS", {"|[]{}^!$\\`~<>"}, "... those marks"),
      toggle("--no-latin-narrow-stops", &O::latinNarrowStops, false,
             "the Latin '.' models do not learn from narrowed copies of the full stops",
             [](const O& o, std::ostream& os) {
               if (o.latinNarrowStops) os << "; narrowed Latin full stops";
             }),
      text("--latin-clipped-classes", &O::latinClipped, "CHARS", {"tf"},
           "upright Latin classes that also learn from copies with the box's right end cut off",
           [](const O& o, std::ostream& os) {
             if (!o.latinClipped.empty())
               os << "; Latin " << o.latinClipped << " also with the right end cut off under " << o.latinClippedMaxPx
                  << " px";
           }),
      {"--latin-clipped-max-px", "N", {"32"}, "... on lines whose maximum character height is under N",
       [](O& o, const std::string& v) {
         // Unlike count, std::stoi keeps any int, negatives included; the value shows only through
         // the note of --latin-clipped-classes.
         o.latinClippedMaxPx = std::stoi(v);
         return true;
       },
       {}, {}},
      count("--je-rare-bias", &O::jeRareBias, "64",
            "bias of the Japanese-English '|', '~', ditto mark and 夕, rare on cards (at most 64)",
            [](const O& o, std::ostream& os) {
              if (o.jeRareBias) os << "; Japanese-English bias of | ~ ditto and 5915 " << o.jeRareBias;
            },
            0, 64),
      pairWeights("--je-pair-weights", &O::jePairWeights,
                  "factors (0-8) of the Japanese-English shape weights of the Latin size pairs' members",
                  [](const O& o, std::ostream& os) {
                    // Each factor is printed with the stream's default formatting, so the defaults
                    // give "; Japanese-English pair weights 1 1 3 1".
                    os << "; Japanese-English pair weights";
                    for (double x : o.jePairWeights) os << ' ' << x;
                  }),
      pairWeights("--je-kana-pair-weights", &O::jeKanaPairWeights, "... of the kana size pairs' members",
                  [](const O& o, std::ostream& os) {
                    os << ", kana";
                    for (double x : o.jeKanaPairWeights) os << ' ' << x;
                  }),
      biasList("--card-bias", &O::cardBias, 64, {"~\u3003\u5915\u4e3f\u4e85\u4e36:64", "OJ\u00d7:32"},
               "bias N (at most 64) of card-dictionary shapes that its card preset's lines hardly hold; repeatable",
               [](const O& o, std::ostream& os) { biasText(os, o.cardBias, "; card bias of "); }),
      toggle("--no-je-card-pairs", &O::jeCardPairs, false,
             "the Japanese-English Latin size pairs' shape models not from card-like lines",
             [](const O& o, std::ostream& os) {
               if (o.jeCardPairs) os << "; Japanese-English Latin pairs from card-like lines";
             }),
      count("--reps-pair-ascii", &O::repsPairAscii, "4", "... ASCII lines per Latin training face (at most 16)",
            [](const O& o, std::ostream& os) {
              if (o.jeCardPairs) os << ", ASCII " << o.repsPairAscii;
            },
            0, 16),
      count("--reps-pair-mixed", &O::repsPairMixed, "2", "... lines of Japanese with ASCII per Japanese training face (at most 16)",
            [](const O& o, std::ostream& os) {
              if (o.jeCardPairs) os << " mixed " << o.repsPairMixed;
            },
            0, 16),
      count("--je-capital-o-bias", &O::jeCapitalOBias, "10",
            "bias of the Japanese-English 'O', which measures as the digit '0' in card lines (at most 64)",
            [](const O& o, std::ostream& os) {
              if (o.jeCardPairs) os << ", bias of O " << o.jeCapitalOBias;
            },
            0, 64),
      toggle("--first-phase-only", &O::secondPhase, false,
             "no second phase (the line recogniser's cuts neither calibrate the rank tables nor tune the bias)",
             [](const O& o, std::ostream& os) {
               if (o.secondPhase) os << "; second phase";
             }),
      toggle("--no-recalibration", &O::recalibrate, false, "the second phase keeps the first phase's rank tables",
             [](const O& o, std::ostream& os) {
               if (!o.recalibrate) os << " no-recalibration";
             }),
      toggle("--no-bias", &O::tuneBias, false, "the second phase tunes no bias",
             [](const O& o, std::ostream& os) {
               if (!o.tuneBias) os << " no-bias";
             }),
      {"", "", {}, "", {}, {}, [](const O& o, std::ostream& os) { os << " rank " << o.settings.rankScale; }},
      {"--knee", "X", {"70"}, "rank tables: the rank above which ranks climb --slope times as fast (sets --knee-quantile 0)",
       [](O& o, const std::string& v) {
         // Giving --knee resets kneeQuantile to 0. The --knee-quantile row follows, so its default
         // 0 is applied after this one; on the command line "--knee-quantile 0.9 --knee 60" ends
         // with quantile 0, while the reverse order keeps 0.9.
         o.knee = std::stod(v);
         o.kneeQuantile = 0;
         return true;
       },
       {}, [](const O& o, std::ostream& os) { os << " knee " << o.knee; }},
      number("--knee-quantile", &O::kneeQuantile, "0",
             "the knee at this quantile of the genuine boxes' ranks in every height band (0: --knee)",
             [](const O& o, std::ostream& os) { os << " quantile " << o.kneeQuantile; }),
      number("--slope", &O::slope, "8", "how many times as fast ranks climb above the knee",
             [](const O& o, std::ostream& os) { os << " slope " << o.slope; }),
      toggle("--steep-all", &O::steepAll, true, "the slope for every dictionary, not only the Japanese-English one",
             [](const O& o, std::ostream& os) {
               if (o.steepAll) os << " all";
             }),
      toggle("--no-group-zero", &O::groupZero, false,
             "no Japanese-English Latin shapes in group 0 (those that read as text after a half turn)",
             [](const O& o, std::ostream& os) {
               if (o.groupZero) os << " group 0";
             }),
      {"--zero-score", "X", {"50"}, "... when turned boxes read as them below this score",
       [](O& o, const std::string& v) {
         // Read as a double and truncated toward zero: "50.9" stores 50, and the note prints "50".
         o.zeroScore = static_cast<int>(std::stod(v));
         return true;
       },
       {},
       [](const O& o, std::ostream& os) {
         if (o.groupZero) os << " below " << std::to_string(o.zeroScore);
       }},
      number("--zero-share", &O::zeroShare, "0.5", "... at least this share of their own class's turned boxes",
             [](const O& o, std::ostream& os) {
               if (o.groupZero) os << " share " << std::to_string(o.zeroShare);
             }),
      count("--turned-lines", &O::turnedLines, "1", "one Latin calibration line in N is also read upside down (0: none)",
            [](const O& o, std::ostream& os) { os << " turned lines " << o.turnedLines; }),
      toggle("--no-italic-je", &O::italicJe, false, "the Japanese-English Latin models learn from upright faces only",
             [](const O& o, std::ostream& os) {
               if (o.italicJe) os << "; italic in je";
             }),
      count("--alternates", &O::alternateCopies, "1",
            "copies of each alternate letter per line set in the alternate pool (0: no pool)",
            [](const O& o, std::ostream& os) { os << "; alternates " << o.alternateCopies; }),
      count("--alternate-weight", &O::alternateWeight, "3", "times each alternate letter counts in the Latin models (1-16)",
            [](const O& o, std::ostream& os) { os << " weight " << o.alternateWeight; }, 1, 16),
      toggle("--no-latin-order", &O::latinOrder, false, "the Latin dictionary takes the shared first-stage order",
             [](const O& o, std::ostream& os) {
               if (!o.latinOrder) os << "; shared first-stage order";
             }),
      count("--reps-numbers", &O::repsNumbers, "8", "card-like lines of telephone numbers per font",
            [](const O& o, std::ostream& os) { os << "; numbers " << o.repsNumbers; }),
      count("--reps-addresses", &O::repsAddresses, "4", "card-like lines of mail and web addresses per font",
            [](const O& o, std::ostream& os) { os << " addresses " << o.repsAddresses; }),
      count("--reps-vertical", &O::repsVertical, "12",
            "vertical line sets per Japanese training font for the vertical forms (0: none; at most 64)",
            [](const O& o, std::ostream& os) {
              if (o.repsVertical) os << "; vertical " << o.repsVertical;
            },
            0, 64),
      {"--vertical-forms", "CHARS", {"ー〜…‥「」『』〈〉《》"}, "the vertical forms that group 22 holds",
       [](O& o, const std::string& v) {
         // Decoded from UTF-8, so each multibyte character of the default becomes one form; the
         // value's byte count is not the number of forms.
         o.verticalForms = render::fromUtf8(v);
         return true;
       },
       {},
       [](const O& o, std::ostream& os) {
         // With no vertical line sets the forms are left out of the report entirely.
         if (!o.repsVertical) return;
         os << " of ";
         for (char32_t ch : o.verticalForms) os << toUtf8(ch);
       }},
      biasList("--vertical-bias", &O::verticalBias, 512, {"…‥「」『』〈〉《》:128"},
               "bias N (at most 512) of the named vertical forms; repeatable",
               [](const O& o, std::ostream& os) {
                 if (o.repsVertical) biasText(os, o.verticalBias, ", bias of ");
               }),
      count("--reps-card-jp", &O::repsCardJp, "3",
            "line sets per Japanese training font of kanji, kana and wide marks among digits, for the card dictionary's "
            "shape models (0: none; at most 16)",
            [](const O& o, std::ostream& os) {
              if (o.repsCardJp) os << "; card Japanese shapes among digits " << o.repsCardJp;
            },
            0, 16),
      number("--card-jp-shape-scale", &O::cardJpShapeScale, "64", "... their shape weights scale / sigma (0: --shape-scale)",
             [](const O& o, std::ostream& os) {
               if (o.repsCardJp) os << " shape " << std::lround(o.cardJpShapeScale);
             }),
      {"--jp-extra", "REPS:MIN-MAX", {"2:26-34", "1:42-58"},
       "further lines of kanji and kana per Japanese font for the Japanese-English models, at em sizes MIN-MAX pixels; "
       "repeatable",
       [](O& o, const std::string& v) {
         // sscanf must fill exactly three fields: a trailing character fills the fourth, makes it
         // return 4 and refuses the value. "2:26-34" passes with reps 2 and em sizes 26 to 34.
         int reps = 0, lo = 0, hi = 0;
         char tail = 0;
         // Accepted ranges: reps 0 to 16, MIN at least 8, MAX from MIN to 64, so "1:30-20" is
         // refused.
         if (std::sscanf(v.c_str(), "%d:%d-%d%c", &reps, &lo, &hi, &tail) != 3 || reps < 0 || reps > 16 || lo < 8 ||
             hi < lo || hi > 64)
           return false;
         // Reps 0 is accepted but adds nothing, as a zero bias does in biasList.
         if (reps > 0) o.jpExtra.push_back({reps, lo, hi});
         return true;
       },
       [](O& o) { o.jpExtra.clear(); },
       [](const O& o, std::ostream& os) {
         // The label is written even when the list is empty.
         os << "; further Japanese";
         for (const auto& [reps, lo, hi] : o.jpExtra) os << ' ' << reps << " at " << lo << '-' << hi << " px";
       },
       true},
      toggle("--latin-only", &O::latinOnly, true, "only the Latin classes (no Japanese or vertical lines)",
             [](const O& o, std::ostream& os) {
               if (o.latinOnly) os << "; Latin only";
             }),
  };
    return t;
}

}  // namespace

const std::vector<Option>& optionTable()
{
    // A function-local static, built on the first call and once only under C++11 rules; the rows
    // live for the whole program, so parseOptions can keep pointers to them.
    static const std::vector<Option> table = buildTable();
    return table;
}

Options defaultOptions()
{
    Options o;
    // Rows run in table order, so where one row's set touches another field, such as --knee
    // clearing kneeQuantile, the later row's default is the one that sticks.
    for (const Option& row : optionTable()) {
        // Empties a repeatable row's list, or puts a switch at its state when not given, before
        // any default goes in.
        if (row.unset) row.unset(o);
        // A refused default is reported on stderr and skipped, and the loop goes on; exceptions
        // from set are not caught here.
        for (const std::string& v : row.defaults)
            if (!row.set(o, v))
                std::fprintf(stderr, "vantrel-train: the default %s of %s is refused\n", v.c_str(), row.flag.c_str());
    }
    return o;
}

Parsed parseOptions(int argc, const char* const* argv, Options& o, std::string* why)
{
    // Rows already given, keyed by their address in the static table, so only the first value of a
    // repeatable option drops its defaults.
    std::set<const Option*> given;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --help wins wherever it stands, even before --out is checked; options read before it
        // have already changed o.
        if (a == "--help") return Parsed::Help;
        // "--" must be the last argument: anything after it is refused as an operand.
        if (a == "--") {
            if (i + 1 < argc) {
                *why = std::string("no operands are taken: ") + argv[i + 1];
                return Parsed::Refused;
            }
            break;
        }
        // The non-empty test keeps report-only rows from matching, for example an empty argument.
        const auto row = std::find_if(optionTable().begin(), optionTable().end(),
                                      [&](const Option& r) { return !r.flag.empty() && r.flag == a; });
        if (row == optionTable().end()) {
            *why = (a.rfind("-", 0) == 0 ? "unknown option " : "no operands are taken: ") + a;
            return Parsed::Refused;
        }
        std::string v;
        if (!row->value.empty()) {
            if (i + 1 >= argc) {
                *why = a + " takes " + row->value;
                return Parsed::Refused;
            }
            // The next argument is taken as the value whatever it looks like, so "--out --cache"
            // sets out to "--cache".
            v = argv[++i];
        }
        // insert().second is true only the first time this row is seen.
        if (row->repeat && given.insert(&*row).second) row->unset(o);
        bool ok = false;
        // Catches the number-parsing exceptions thrown from set, so "--threads abc" is refused
        // instead of ending the program.
        try {
            ok = row->set(o, v);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            *why = "refused: " + a + " " + v;
            return Parsed::Refused;
        }
    }
    // Checked only after every argument is read, so --out may stand anywhere.
    if (o.out.empty()) {
        *why = "--out is required";
        return Parsed::Refused;
    }
    return Parsed::Run;
}

std::string usageText()
{
    std::ostringstream os;
    os << "usage: vantrel-train --out DIR [OPTION]... [--]\n"
          "Trains the three recognition dictionaries, checks them and measures them on held-out fonts.\n";
    for (const Option& row : optionTable()) {
        if (row.flag.empty()) continue;
        // A row with a value shows it after the flag, as in "  --threads N".
        std::string head = "  " + row.flag + (row.value.empty() ? "" : " " + row.value);
        std::string fallback;
        // Several defaults are joined with commas, as in "2:26-34, 1:42-58".
        for (const std::string& v : row.defaults)
            fallback += (fallback.empty() ? "" : ", ") + v;
        // Every switch, whose value name is empty, is shown as "off".
        if (row.value.empty()) fallback = "off";
        if (fallback.empty()) fallback = "none";
        // Help starts at column 32: "  --threads N" is 13 characters and gets 19 spaces, while a
        // head longer than 30 characters puts its help on the next line, indented 32 spaces.
        os << head << (head.size() + 2 <= 32 ? std::string(32 - head.size(), ' ') : "\n" + std::string(32, ' '))
           << row.help << " (default: " << fallback << ")\n";
    }
    // --help has no table row, so its line is written by hand.
    os << "  --help                        this text\n";
    return os.str();
}

std::string settingsReport(const Options& o)
{
    std::ostringstream os;
    // Rows without a note add nothing, so the format row writes first and the report opens with
    // "vantrel-train format 1; seed N; reps jp 4 latin 8 eval 1".
    for (const Option& row : optionTable())
        if (row.note) row.note(o, os);
    return os.str();
}

}  // namespace vantrel::train
