// Sample pools: the classes, the pools of lines that train, calibrate and measure them, the
// jobs that render each line, and the samples sorted by what they are for.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "render/page.h"
#include "render/rng.h"
#include "trainer.h"

namespace vantrel::train {
namespace {

std::vector<Job> planJobs(const std::vector<Pool>& pools, const std::vector<ClassDef>& defs, const Options& o,
                          const std::string& fontRoot)
{
    std::vector<Job> jobs;
    render::FontSet fonts(fontRoot);
    for (size_t p = 0; p < pools.size(); ++p) {
        const Pool& pool = pools[p];
        for (size_t f = 0; f < pool.fonts.size(); ++f) {
            std::string err;
            render::Font* font = fonts.get(pool.fonts[f].id, &err);
            if (!font) {
                std::fprintf(stderr, "vantrel-train: %s\n", err.c_str());
                continue;
            }
            std::vector<uint32_t> have;
            bool anyAlternate = false;
            for (uint32_t c : pool.classes) {
                const char32_t alt = pool.alternate ? alternateForm(defs[c].ch) : 0;
                anyAlternate = anyAlternate || (alt && font->hasGlyph(alt));
                const char* letters = ligatureLetters(defs[c]);
                if (letters ? drawsLigature(*font, letters) : font->hasGlyph(alt ? alt : defs[c].ch)) have.push_back(c);
            }
            if (pool.alternate && !anyAlternate) continue;
            // Card-like lines calibrate nothing, so they have no calibration rep.
            const int reps = pool.role == kEval || pool.context || pool.latinAlone || pool.pairShapes ||
                                     pool.vertical || pool.cardShapes
                                 ? pool.reps
                                 : pool.reps + 1;
            for (int r = 0; r < reps; ++r) {
                render::Rng rng(o.seed ^ (0x9E3779B97F4A7C15ull * (p + 1)) ^ (0xC2B2AE3D27D4EB4Full * (f + 1)) ^
                                (0x165667B19E3779F9ull * (r + 1)));
                std::vector<uint32_t> order = have;
                for (size_t i = order.size(); i > 1; --i)
                    std::swap(order[i - 1], order[rng.below(static_cast<uint32_t>(i))]);
                const size_t per = pool.spaced ? 10 : 8;
                for (size_t i = 0; i < order.size(); i += per) {
                    Job j;
                    j.pool = &pool;
                    j.role = pool.role == kEval ? kEval : (r == pool.reps ? kCalib : kTrain);
                    j.line.font = static_cast<int>(f);
                    j.line.seed = rng.next();
                    j.line.px =
                        pool.pxMin + static_cast<int>(rng.below(static_cast<uint32_t>(pool.pxMax - pool.pxMin + 1)));
                    j.line.spaced = pool.spaced;
                    j.line.alternate = pool.alternate;
                    j.line.clean = pool.clean;
                    j.line.vertical = pool.vertical;
                    j.line.enlarged = pool.enlarged;
                    if (pool.hairlines) {
                        // Strokes under a half to four fifths of the stem width keep a fifth to
                        // three fifths of their ink: gone, broken or whole once binarised.
                        j.line.hairlines.fraction = 0.5 + 0.3 * rng.below(1024) / 1023.0;
                        j.line.hairlines.keep = 0.2 + 0.4 * rng.below(1024) / 1023.0;
                    }
                    j.line.enlargedAsRead = pool.enlarged && o.latinEnlargedBinarise;
                    j.line.narrowStops = o.latinNarrowStops && j.role == kTrain && pool.lines == &kLatinLines;
                    if (j.role == kTrain && pool.lines == &kLatinLines) {
                        j.line.clipped = render::fromUtf8(o.latinClipped);
                        j.line.clippedMaxHeight = o.latinClippedMaxPx;
                    }
                    j.line.classes.assign(order.begin() + static_cast<long>(i),
                                          order.begin() + static_cast<long>(std::min(order.size(), i + per)));
                    jobs.push_back(std::move(j));
                }
            }
        }
    }
    return jobs;
}

std::vector<std::vector<Sample>> runJobs(const std::vector<Job>& jobs, const std::vector<ClassDef>& defs,
                                         const Options& o, int* lost)
{
    std::vector<std::vector<Sample>> out(jobs.size());
    std::vector<int> lostPer(jobs.size(), 0);
    std::atomic<size_t> next{0};
    const PVS_DIC_HEADER header = featureHeader();
    auto worker = [&]() {
        render::FontSet fonts(o.fontRoot);
        for (;;) {
            const size_t i = next++;
            if (i >= jobs.size()) return;
            const Job& j = jobs[i];
            std::string err;
            render::Font* font = fonts.get(j.pool->fonts[static_cast<size_t>(j.line.font)].id, &err);
            if (!font) continue;
            lostPer[i] = harvestLine(*font, defs, j.line, header, out[i]);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    *lost = 0;
    for (int l : lostPer)
        *lost += l;
    return out;
}

// Whether a face draws strokes thin against its stems: at least 4 % of the ink of a line of its
// small letters and digits at 48 pixels lies in strokes under 60 % of the stem width (most sans
// faces of even strokes stay under it, the regular serif faces of the training lists lie above).
bool hasHairlines(const render::FontInfo& info, const std::string& fontRoot)
{
    std::string err;
    const std::unique_ptr<render::Font> font = render::Font::open(info, &err, fontRoot);
    if (!font) return false;
    const render::RenderedLine line =
        font->renderLine(U"abcdefghmnopqrsuvwxy0123456789", 48, render::Direction::Horizontal);
    return render::hairlineShare(line.coverage, 0.6) >= 40;
}

}  // namespace

void planLines(const Options& o, const FontLists& fonts, Plan& plan)
{
    const std::vector<render::FontInfo>& jpTrain = fonts.jpTrain;
    const std::vector<render::FontInfo>& jpHeld = fonts.jpHeld;
    const std::vector<render::FontInfo>& laTrain = fonts.laTrain;
    const std::vector<render::FontInfo>& laTrainIt = fonts.laTrainIt;
    const std::vector<render::FontInfo>& laHeld = fonts.laHeld;
    const std::vector<render::FontInfo>& laHeldIt = fonts.laHeldIt;
    const std::vector<render::FontInfo>& laFurther = fonts.laFurther;
    const std::vector<render::FontInfo>& laFurtherIt = fonts.laFurtherIt;
    plan.defs = allClasses(o.level2, o.quick);
    const std::vector<ClassDef>& defs = plan.defs;
    std::vector<uint32_t> jpClasses, kanjiKanaClasses, asciiClasses, latinClasses, italicClasses, ligatureClasses;
    std::vector<uint32_t>& verticalClasses = plan.verticalClasses;
    for (uint32_t c = 0; c < defs.size(); ++c) {
        const ClassDef& d = defs[c];
        if (d.vertical) {
            if (!o.latinOnly) verticalClasses.push_back(c);
        } else if (isJapanese(d.kind)) {
            if (!o.latinOnly) jpClasses.push_back(c);
            if (!o.latinOnly && d.kind != Kind::Symbol && d.kind != Kind::Wide) kanjiKanaClasses.push_back(c);
        } else if (d.kind == Kind::Ligature)
            ligatureClasses.push_back(c);
        else if (d.italic)
            italicClasses.push_back(c);
        else {
            latinClasses.push_back(c);
            if (d.kind != Kind::Latin1) asciiClasses.push_back(c);
        }
    }
    const int repsLa = o.repsLatin, repsJp = o.repsJp;
    // Small letters with those that have an alternate design repeated: lines of Latin faces that
    // draw them that way.
    std::vector<uint32_t> alternateClasses;
    for (uint32_t c : asciiClasses) {
        const ClassDef& d = defs[c];
        if (d.ch < U'a' || d.ch > U'z') continue;
        const int copies = alternateForm(d.ch) ? o.alternateCopies : 1;
        for (int k = 0; k < copies; ++k)
            alternateClasses.push_back(c);
    }
    // Card-like lines: the small letters and marks of mail and web addresses, and the digits and
    // marks of telephone numbers, so that their shape parameters are measured against such lines.
    auto classesOf = [&](std::u32string_view chars) {
        std::vector<uint32_t> out;
        for (char32_t ch : chars)
            for (uint32_t c : asciiClasses)
                if (defs[c].ch == ch) out.push_back(c);
        return out;
    };
    const std::vector<uint32_t> addressClasses = classesOf(U"abcdefghijklmnopqrstuvwxyz.@/:-_");
    const std::vector<uint32_t> numberClasses = classesOf(U"01234567890123456789--()+./:~,");
    const auto contextFonts = [&](const std::vector<render::FontInfo>& f, int reps) {
        return reps > 0 ? f : std::vector<render::FontInfo>{};
    };
    std::vector<Pool>& pools = plan.pools;
    pools = {
        {"Japanese lines", jpTrain, jpClasses, repsJp, false, 17, 58, kTrain, &kJapaneseLines},
        {"ASCII lines in Japanese fonts", jpTrain, asciiClasses, repsJp, true, 16, 50, kTrain, &kJapaneseLines},
        {"Latin lines", laTrain, latinClasses, repsLa, true, 16, 50, kTrain, &kLatinLines},
        {"italic Latin lines", laTrainIt, italicClasses, repsLa, true, 16, 50, kTrain, &kLatinLines},
        {"held-out Japanese lines", jpHeld, jpClasses, o.repsEval, false, 17, 58, kEval, nullptr},
        {"held-out Latin lines", laHeld, latinClasses, 2 * std::max(1, o.repsEval), true, 16, 50, kEval, nullptr},
        {"held-out italic Latin lines", laHeldIt, italicClasses, 2 * std::max(1, o.repsEval), true, 16, 50, kEval,
         nullptr},
        {"Latin lines with alternate letters", o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{},
         alternateClasses, repsLa, true, 16, 50, kTrain, nullptr, true},
        // Card-like lines train the Japanese-English models alone; no line recogniser cuts them, so
        // the rank tables and the bias stay those of the other lines.
        {"address lines in Japanese fonts", contextFonts(jpTrain, o.repsAddresses), addressClasses, o.repsAddresses,
         true, 16, 50, kTrain, nullptr, false, true},
        {"number lines in Japanese fonts", contextFonts(jpTrain, o.repsNumbers), numberClasses, o.repsNumbers, true, 16,
         50, kTrain, nullptr, false, true},
        {"address lines", contextFonts(laTrain, o.repsAddresses), addressClasses, o.repsAddresses, true, 16, 50, kTrain,
         nullptr, false, true},
        {"number lines", contextFonts(laTrain, o.repsNumbers), numberClasses, o.repsNumbers, true, 16, 50, kTrain,
         nullptr, false, true},
    };
    // Further lines of kanji and kana for the Japanese-English models alone (more samples of the
    // small characters, whose shapes blur and binarisation change most). The symbols stay as they
    // were: with these lines the ditto mark read the two slashes of "https://" as one.
    for (const auto& [reps, lo, hi] : o.jpExtra)
        pools.push_back(
            {"further Japanese lines", jpTrain, kanjiKanaClasses, reps, false, lo, hi, kTrain, nullptr, false, true});
    // Further lines of the Latin training faces (the upright ones at small sizes, where most
    // losses are) and lines of further faces of their families train the Latin dictionary alone and calibrate nothing (after the other pools, whose lines stay as
    // they were): the other dictionaries' Latin models stay as they were.
    const int alone = o.repsLatinAlone;
    pools.push_back({"further Latin lines", alone ? laTrain : std::vector<render::FontInfo>{}, latinClasses, alone,
                     true, 16, o.latinAloneMaxPx, kTrain, nullptr, false, false, true});
    pools.push_back({"further italic Latin lines", alone ? laTrainIt : std::vector<render::FontInfo>{}, italicClasses,
                     alone, true, 16, 50, kTrain, nullptr, false, false, true});
    pools.push_back({"further Latin lines with alternate letters",
                     alone && o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{}, alternateClasses,
                     alone, true, 16, 50, kTrain, nullptr, true, false, true});
    pools.push_back({"Latin lines in further faces", laFurther, latinClasses, repsLa + alone, true, 16, 50, kTrain,
                     nullptr, false, false, true});
    pools.push_back({"italic Latin lines in further faces", laFurtherIt, italicClasses, repsLa + alone, true, 16, 50,
                     kTrain, nullptr, false, false, true});
    // Lines as Japanese cards hold Latin, on which the Japanese-English dictionary is measured
    // (its presets read no Latin-1 letters, whose accents raise a Latin line's maximum character
    // height): ASCII lines of the held-out faces, and lines of kanji and kana with ASCII letters
    // and digits in the held-out Japanese faces and, to choose settings on, in the training ones.
    std::vector<uint32_t> mixedClasses;
    for (uint32_t c : asciiClasses)
        if (defs[c].kind == Kind::Letter || defs[c].kind == Kind::Digit) mixedClasses.push_back(c);
    const size_t asciiCount = mixedClasses.size();
    for (size_t k = 0; k < asciiCount && !kanjiKanaClasses.empty(); ++k)
        mixedClasses.push_back(kanjiKanaClasses[k * kanjiKanaClasses.size() / asciiCount]);
    pools.push_back({"ASCII lines for the pairs", o.jeCardPairs ? laTrain : std::vector<render::FontInfo>{},
                     asciiClasses, o.repsPairAscii, true, 16, 50, kTrain, nullptr, false, false, false, true});
    pools.push_back({"Japanese lines with ASCII for the pairs",
                     o.jeCardPairs ? jpTrain : std::vector<render::FontInfo>{}, mixedClasses, o.repsPairMixed, false,
                     17, 58, kTrain, nullptr, false, false, false, true});
    plan.cardLinePools = pools.size();
    pools.push_back(
        {"held-out ASCII lines", laHeld, asciiClasses, 2 * std::max(1, o.repsEval), true, 16, 50, kEval, nullptr});
    pools.push_back({"held-out ASCII lines in Japanese fonts", jpHeld, asciiClasses, 2 * std::max(1, o.repsEval), true,
                     16, 50, kEval, nullptr});
    pools.push_back({"held-out Japanese lines with ASCII", jpHeld, mixedClasses, 2 * std::max(1, o.repsEval), false, 17,
                     58, kEval, nullptr});
    pools.push_back({"Japanese lines with ASCII", jpTrain, mixedClasses, 1, false, 17, 58, kEval, nullptr});
    plan.mixedCalibPool = pools.size() - 1;
    // Upright Latin lines printed clean at small sizes (last, so that the other pools' lines stay as
    // they were), whose crisp strokes and dots the photo degradations
    // of the other lines never leave.
    pools.push_back({"clean Latin lines", o.repsLatinClean ? laTrain : std::vector<render::FontInfo>{}, latinClasses,
                     o.repsLatinClean, true, 16, o.latinCleanMaxPx, kTrain, nullptr, false, false, true});
    pools.back().clean = true;
    pools.push_back({"clean Latin lines with alternate letters",
                     o.repsLatinClean && o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{},
                     alternateClasses, o.repsLatinClean, true, 16, o.latinCleanMaxPx, kTrain, nullptr, true, false,
                     true});
    pools.back().clean = true;
    // Vertical lines: the vertical forms among twice as many kanji and kana, which set the column's
    // width as on a card and train nothing here.
    std::vector<uint32_t> columnClasses = verticalClasses;
    for (size_t k = 0; k < 2 * verticalClasses.size() && !kanjiKanaClasses.empty(); ++k)
        columnClasses.push_back(kanjiKanaClasses[(k * 7919) % kanjiKanaClasses.size()]);
    const size_t verticalPools = pools.size();
    const auto verticalFonts = [&](const std::vector<render::FontInfo>& f) {
        return o.repsVertical > 0 ? f : std::vector<render::FontInfo>{};
    };
    pools.push_back(
        {"vertical lines", verticalFonts(jpTrain), columnClasses, o.repsVertical, false, 17, 58, kTrain, nullptr});
    pools.push_back({"held-out vertical lines", verticalFonts(jpHeld), columnClasses, 2 * std::max(1, o.repsEval),
                     false, 17, 58, kEval, nullptr});
    for (size_t p = verticalPools; p < pools.size(); ++p)
        pools[p].vertical = true;
    // The lines the card preset keeps hold kanji and kana among digits (addresses with their
    // numbers), and its second pass measures them against the digits' baselines; lines of the
    // kanji, kana and wide marks with about three digits or hyphens in eight measure them so.
    {
        const std::vector<uint32_t> digits = classesOf(U"0123456789-");
        std::vector<uint32_t> classes;
        for (uint32_t c : jpClasses)
            if (defs[c].kind != Kind::Symbol) classes.push_back(c);
        const size_t n = classes.size();
        for (size_t k = 0; k < 3 * n / 5 && !digits.empty(); ++k)
            classes.push_back(digits[k % digits.size()]);
        pools.push_back({"Japanese lines among digits", o.repsCardJp > 0 ? jpTrain : std::vector<render::FontInfo>{},
                         classes, o.repsCardJp, false, 17, 58, kTrain, nullptr});
        pools.back().cardShapes = true;
    }
    // Upright Latin lines of small print drawn larger as the line cut draws a string under 26 pixels
    // across (last, so that the other pools' lines stay as they were): the classifier reads such
    // strings enlarged, their blur with them, as no other training line shows them.
    pools.push_back({"Latin lines drawn larger", o.repsLatinEnlarged ? laTrain : std::vector<render::FontInfo>{},
                     latinClasses, o.repsLatinEnlarged, true, 16, o.latinEnlargedMaxPx, kTrain, nullptr, false, false,
                     true});
    pools.back().enlarged = true;
    pools.push_back({"Latin lines with alternate letters drawn larger",
                     o.repsLatinEnlarged && o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{},
                     alternateClasses, o.repsLatinEnlarged, true, 16, o.latinEnlargedMaxPx, kTrain, nullptr, true,
                     false, true});
    pools.back().enlarged = true;
    // Faces of further families widen the Latin dictionary alone (last, so that the other pools'
    // lines stay as they were): the rank tables, the bias and the other dictionaries stay those of
    // the training faces.
    // Their alternate letters count as the training faces' do, so that a single-storey 'a' keeps its
    // weight in the class.
    const int wider = o.repsLatinWider;
    const auto widerFonts = [&](const std::vector<render::FontInfo>& f) {
        return wider > 0 ? f : std::vector<render::FontInfo>{};
    };
    pools.push_back({"Latin lines in wider faces", widerFonts(fonts.laWider), latinClasses, wider, true, 16, 50, kTrain,
                     nullptr, false, false, true});
    pools.push_back({"italic Latin lines in wider faces", widerFonts(fonts.laWiderIt), italicClasses, wider, true, 16,
                     50, kTrain, nullptr, false, false, true});
    pools.push_back({"Latin lines with alternate letters in wider faces",
                     o.alternateCopies > 0 ? widerFonts(fonts.laWider) : std::vector<render::FontInfo>{},
                     alternateClasses, wider, true, 16, 50, kTrain, nullptr, true, false, true});
    // The ligatures of the upright Latin faces that have them (none with --no-ligatures), for the Latin
    // dictionary alone (last too): each ligature three times among the small letters, which set
    // the line's heights and baselines as a word's do and train nothing here.
    std::vector<uint32_t> ligatures;
    for (int k = 0; k < 3 && o.ligatures; ++k)
        ligatures.insert(ligatures.end(), ligatureClasses.begin(), ligatureClasses.end());
    for (uint32_t c : asciiClasses)
        if (o.ligatures && defs[c].ch >= U'a' && defs[c].ch <= U'z') ligatures.push_back(c);
    pools.push_back(
        {"Latin ligature lines", laTrain, ligatures, repsLa, true, 16, 50, kTrain, nullptr, false, false, true});
    pools.push_back({"Latin ligature lines in wider faces", widerFonts(fonts.laWider), ligatures, wider, true, 16, 50,
                     kTrain, nullptr, false, false, true});
    pools[pools.size() - 2].ligatures = pools.back().ligatures = true;
    // With --reps-latin-mono, the letters of the upright monospaced faces, narrow ones in wide cells,
    // for the Latin dictionary alone (last too); their digits, marks, italics and alternate letters
    // cost the other faces more (a 1 read as l, "al" cut as "<11"). The held-out monospaced faces
    // measure the dictionary in any case.
    std::vector<uint32_t> letterClasses;
    for (uint32_t c : asciiClasses)
        if (defs[c].kind == Kind::Letter) letterClasses.push_back(c);
    pools.push_back({"letter lines in monospaced faces",
                     o.repsLatinMono > 0 ? fonts.laMono : std::vector<render::FontInfo>{}, letterClasses,
                     o.repsLatinMono, true, 16, 50, kTrain, nullptr, false, false, true});
    pools.push_back({"held-out monospaced Latin lines", fonts.laMonoHeld, latinClasses, 2 * std::max(1, o.repsEval),
                     true, 16, 50, kEval, nullptr});
    // Upright Latin faces of thin strokes printed clean with those strokes thinner still or broken,
    // as the binariser leaves a face of high stroke contrast at card sizes, for the Latin
    // dictionary alone (last of all): a letter falls apart at its hairlines ('d' as "rl", 'w' as
    // "vv") and the classifier learns the pieces' union as the letter.
    // The plain bars ('I', 'l', '1', '|', '!') stay out: without their serifs they look alike and
    // only their heights tell them apart, which the lines of every other face teach.
    std::vector<render::FontInfo> hairlineFonts;
    if (o.repsLatinHairline > 0) {
        for (const auto* list : {&laTrain, &laFurther})
            for (const render::FontInfo& f : *list)
                if (hasHairlines(f, o.fontRoot)) hairlineFonts.push_back(f);
        std::fprintf(stderr, "vantrel-train: %zu faces of thin strokes\n", hairlineFonts.size());
    }
    std::vector<uint32_t> hairlineClasses;
    for (uint32_t c : latinClasses)
        if (std::u32string_view(U"Il1|!").find(defs[c].ch) == std::u32string_view::npos) hairlineClasses.push_back(c);
    pools.push_back({"Latin lines with thinned hairlines", hairlineFonts, hairlineClasses, o.repsLatinHairline, true,
                     16, 50, kTrain, nullptr, false, false, true});
    pools.back().clean = true;
    pools.back().hairlines = true;
    plan.jobs = planJobs(pools, defs, o, o.fontRoot);
}

void harvestSamples(const Options& o, const FontLists& fonts, const Plan& plan, Samples& out)
{
    const std::vector<ClassDef>& defs = plan.defs;
    const std::vector<Pool>& pools = plan.pools;
    const std::vector<Job>& jobs = plan.jobs;
    const size_t cardLinePools = plan.cardLinePools, mixedCalibPool = plan.mixedCalibPool;
    int& lost = out.lost;
    std::fprintf(stderr, "vantrel-train: rendering %zu lines\n", jobs.size());
    auto perJob = runJobs(jobs, defs, o, &lost);
    std::vector<Sample>& train = out.train;
    std::vector<Sample>& calib = out.calib;
    std::vector<Sample>& eval = out.eval;
    std::vector<Sample>& contextTrain = out.contextTrain;
    std::vector<Sample>& latinTrain = out.latinTrain;
    std::vector<Sample>& latinFurtherTrain = out.latinFurtherTrain;
    std::vector<Sample>& enlargedTrain = out.enlargedTrain;
    std::vector<std::string>& fontNames = out.fontNames;
    // Index of a held-out job's font among fontNames, which the report names.
    auto fontIndex = [&](const Job& job) {
        const std::string& id = job.pool->fonts[static_cast<size_t>(job.line.font)].id;
        const auto at = std::find(fontNames.begin(), fontNames.end(), id);
        if (at != fontNames.end()) return static_cast<uint16_t>(at - fontNames.begin());
        fontNames.push_back(id);
        return static_cast<uint16_t>(fontNames.size() - 1);
    };
    std::vector<Sample>& calibJpAscii = out.calibJpAscii;
    std::vector<Sample>& calibLatin = out.calibLatin;
    std::vector<Sample>& calibLatinItalic = out.calibLatinItalic;
    std::vector<Sample>& calibAlternate = out.calibAlternate;
    std::vector<Sample>& calibJp = out.calibJp;
    std::vector<Sample>& evalCardLines = out.evalCardLines;
    std::vector<Sample>& calibMixed = out.calibMixed;
    std::vector<char>& latinPair = out.latinPair;
    latinPair.assign(defs.size(), 0);
    for (uint32_t c = 0; c < defs.size(); ++c)
        for (const char32_t* pair : kSizePairs)
            latinPair[c] |=
                !isJapanese(defs[c].kind) && !defs[c].italic && (defs[c].ch == pair[0] || defs[c].ch == pair[1]);
    std::vector<Sample>& pairTrain = out.pairTrain;
    std::vector<Sample>& verticalTrain = out.verticalTrain;
    std::vector<Sample>& verticalEval = out.verticalEval;
    std::vector<Sample>& cardShapeTrain = out.cardShapeTrain;
    out.jpTrainNames = fontIds(fonts.jpTrain);
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].pool->ligatures)
            std::erase_if(perJob[i], [&](const Sample& s) { return !ligatureLetters(defs[s.cls]); });
        if (jobs[i].pool->cardShapes) {
            for (const Sample& s : perJob[i])
                if (((isJapanese(defs[s.cls].kind) && defs[s.cls].kind != Kind::Symbol) || defs[s.cls].ch == U'-') &&
                    s.has0)
                    cardShapeTrain.push_back(s);
            std::vector<Sample>().swap(perJob[i]);
            continue;
        }
        if (jobs[i].pool->vertical) {
            // Held-out samples name their font in the report.
            const uint16_t font = jobs[i].role == kEval ? fontIndex(jobs[i]) : 0;
            for (Sample& s : perJob[i]) {
                if (!defs[s.cls].vertical) continue;
                if (jobs[i].role == kEval) s.font = font;
                (jobs[i].role == kTrain ? verticalTrain : verticalEval).push_back(s);
            }
            std::vector<Sample>().swap(perJob[i]);
            continue;
        }
        if (jobs[i].role == kCalib && jobs[i].pool == &pools[1])
            calibJpAscii.insert(calibJpAscii.end(), perJob[i].begin(), perJob[i].end());
        if (jobs[i].role == kCalib && jobs[i].pool == &pools[2])
            calibLatin.insert(calibLatin.end(), perJob[i].begin(), perJob[i].end());
        if (jobs[i].role == kCalib && jobs[i].pool == &pools[3])
            calibLatinItalic.insert(calibLatinItalic.end(), perJob[i].begin(), perJob[i].end());
        if (jobs[i].role == kCalib && jobs[i].pool->alternate)
            calibAlternate.insert(calibAlternate.end(), perJob[i].begin(), perJob[i].end());
        if (jobs[i].role == kCalib && jobs[i].pool == &pools[0])
            calibJp.insert(calibJp.end(), perJob[i].begin(), perJob[i].end());
        if (jobs[i].role == kEval) {
            // Held-out samples name their font in the report.
            const uint16_t index = fontIndex(jobs[i]);
            for (Sample& s : perJob[i])
                s.font = index;
            if (jobs[i].pool >= &pools[cardLinePools] && jobs[i].pool <= &pools[mixedCalibPool]) {
                auto& dst = jobs[i].pool == &pools[mixedCalibPool] ? calibMixed : evalCardLines;
                dst.insert(dst.end(), perJob[i].begin(), perJob[i].end());
                std::vector<Sample>().swap(perJob[i]);
                continue;
            }
        }
        if (jobs[i].role == kTrain && !jobs[i].pool->context && !jobs[i].pool->pairShapes)
            for (const Sample& s : perJob[i])
                if (!isJapanese(defs[s.cls].kind)) {
                    std::vector<Sample>& to = jobs[i].pool->enlarged && o.latinSmallPrint ? enlargedTrain
                                              : jobs[i].pool->latinAlone                  ? latinFurtherTrain
                                                                                          : latinTrain;
                    to.push_back(s);
                    // An alternate design counts several times, so that the class mean and first axes lie
                    // between the two designs instead of beside the common one.
                    std::vector<Sample>& further = &to == &latinTrain ? latinFurtherTrain : to;
                    if (jobs[i].pool->alternate && alternateForm(defs[s.cls].ch))
                        further.insert(further.end(), static_cast<size_t>(o.alternateWeight - 1), s);
                }
        // The alternate letters train the Latin dictionary alone (Japanese cards hardly hold them) and
        // calibrate nothing: the other dictionaries stay as they were without them.
        if (jobs[i].role == kTrain && (jobs[i].pool == &pools[1] || jobs[i].pool->context || jobs[i].pool->pairShapes))
            for (const Sample& s : perJob[i])
                if (latinPair[s.cls]) pairTrain.push_back(s);
        if (jobs[i].pool->alternate || jobs[i].pool->latinAlone || jobs[i].pool->pairShapes) {
            std::vector<Sample>().swap(perJob[i]);
            continue;
        }
        // Card-like lines train the Japanese-English models alone and calibrate nothing.
        if (jobs[i].pool->context && jobs[i].role != kTrain) {
            std::vector<Sample>().swap(perJob[i]);
            continue;
        }
        auto& dst = jobs[i].role == kTrain ? (jobs[i].pool->context ? contextTrain : train)
                                           : (jobs[i].role == kCalib ? calib : eval);
        // Narrowed copies of glyphs train the Latin dictionary alone.
        std::erase_if(perJob[i], [](const Sample& s) { return s.copy != 0; });
        dst.insert(dst.end(), perJob[i].begin(), perJob[i].end());
        std::vector<Sample>().swap(perJob[i]);
    }
}

}  // namespace vantrel::train
