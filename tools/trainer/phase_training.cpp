// Training: the class models of each dictionary from the sorted samples.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "trainer.h"

namespace vantrel::train {
namespace {

// Least spreads (aspect, height, offset, width) by class index: height and offset of the named
// upright ASCII letters at least the given ones, aspect and width of the upright small letters at
// least the given one, the rest the plain least spread.
std::vector<std::array<double, 4>> pixelFloors(const std::vector<ClassDef>& defs, const std::string& chars,
                                               const std::array<double, 2>& spread, double across)
{
    std::vector<std::array<double, 4>> floors(defs.size(), {0, 0, 0, 0});
    for (uint32_t c = 0; c < defs.size(); ++c) {
        if (isJapanese(defs[c].kind) || defs[c].italic || defs[c].ch >= 0x80) continue;
        if (chars.find(static_cast<char>(defs[c].ch)) != std::string::npos) floors[c] = {0, spread[0], spread[1], 0};
        if (defs[c].ch >= 'a' && defs[c].ch <= 'z') floors[c][0] = floors[c][3] = across;
    }
    return floors;
}

}  // namespace

void trainDictionaryModels(const Options& o, const Plan& plan, Samples& s, Models& m)
{
    const Settings& settings = o.settings;
    const std::vector<ClassDef>& defs = plan.defs;
    const std::vector<uint32_t>& verticalClasses = plan.verticalClasses;
    const std::vector<char>& latinPair = s.latinPair;
    // The phase frees these sample sets as it is done with them.
    std::vector<Sample>& train = s.train;
    std::vector<Sample>& contextTrain = s.contextTrain;
    std::vector<Sample>& pairTrain = s.pairTrain;
    std::vector<Sample>& verticalTrain = s.verticalTrain;
    std::vector<Sample>& latinTrain = s.latinTrain;
    std::vector<Sample>& latinFurtherTrain = s.latinFurtherTrain;
    std::vector<Sample>& enlargedTrain = s.enlargedTrain;
    std::vector<Sample>& cardShapeTrain = s.cardShapeTrain;
    std::fprintf(stderr, "vantrel-train: class models\n");
    double h2 = 0;
    m.models = trainModels(defs, train, settings, &h2);
    const std::vector<ClassModel>& models = m.models;
    // The Japanese-English dictionary has no italic templates: its presets read italic Latin
    // text with the upright ones, whose models there learn from both faces. The classes of the
    // card-like lines learn from those lines too; without them (`jePlain`) the draft that cuts
    // the calibration lines is the one the other dictionaries have always been calibrated on.
    auto japaneseEnglishModels = [&](const std::vector<Sample>& cards) {
        std::vector<ClassModel> je = models;
        std::vector<char> held(defs.size(), 0);
        for (const Sample& s : cards)
            held[s.cls] = 1;
        if (!cards.empty()) {
            std::vector<Sample> subset;
            for (const std::vector<Sample>* set : {static_cast<const std::vector<Sample>*>(&train), &cards})
                for (const Sample& s : *set)
                    if (held[s.cls]) subset.push_back(s);
            const std::vector<ClassModel> withCards = trainModels(defs, subset, settings, &h2);
            for (uint32_t c = 0; c < defs.size(); ++c)
                if (held[c] && withCards[c].valid) je[c] = withCards[c];
        }
        if (!o.italicJe) return je;
        std::map<uint16_t, uint32_t> upright;
        for (uint32_t c = 0; c < defs.size(); ++c)
            if (!defs[c].italic && !defs[c].vertical && !isJapanese(defs[c].kind) &&
                place(DicId::BigJe, defs[c]).group >= 0)
                upright[defs[c].code] = c;
        std::vector<Sample> both;
        for (const std::vector<Sample>* set : {static_cast<const std::vector<Sample>*>(&train), &cards}) {
            for (const Sample& s : *set) {
                const auto it = upright.find(defs[s.cls].code);
                if (it == upright.end() || isJapanese(defs[s.cls].kind)) continue;
                both.push_back(s);
                both.back().cls = it->second;
            }
        }
        const std::vector<ClassModel> mixed = trainModels(defs, both, settings, &h2);
        for (const auto& [code, c] : upright)
            if (mixed[c].valid) je[c] = mixed[c];
        return je;
    };
    m.jePlain = japaneseEnglishModels({});
    const std::vector<ClassModel>& jePlain = m.jePlain;
    std::vector<ClassModel>& jeModels = m.jeModels;
    jeModels = contextTrain.empty() ? jePlain : japaneseEnglishModels(contextTrain);
    // The Latin size pairs' shape models from lines as Japanese cards hold Latin (--je-card-pairs):
    // lines with Latin-1 letters, whose accents raise the maximum character height, measure their
    // capitals smaller than any line of a Japanese card.
    if (o.jeCardPairs) {
        const std::vector<ClassModel> cardPairs = trainModels(defs, pairTrain, settings, &h2);
        for (uint32_t c = 0; c < defs.size(); ++c)
            if (latinPair[c] && cardPairs[c].valid) jeModels[c].shape = cardPairs[c].shape;
    }
    std::vector<Sample>().swap(pairTrain);
    // Only height and offset tell the members of a size pair apart: their weights take the factors
    // of --je-pair-weights and --je-kana-pair-weights (the draft keeps its own).
    for (uint32_t c = 0; c < defs.size(); ++c) {
        for (const char32_t* pair : kSizePairs) {
            if ((defs[c].ch != pair[0] && defs[c].ch != pair[1]) || (!isJapanese(defs[c].kind) && !latinPair[c]))
                continue;
            // The offset of an 'o' between the tall strokes of an address ('/', '@') strays; the 'O'
            // weighs its own offset enough to keep the two apart.
            if (defs[c].ch == U'o') continue;
            const auto& factor = isJapanese(defs[c].kind) ? o.jeKanaPairWeights : o.jePairWeights;
            for (int p = 0; p < 4; ++p)
                jeModels[c].shape[2 * p] =
                    static_cast<uint8_t>(std::clamp(std::lround(jeModels[c].shape[2 * p] * factor[p]), 0L, 128L));
        }
    }
    std::vector<Sample>().swap(contextTrain);
    // Group 22: the vertical forms from the vertical lines. A column has no top line to measure an
    // offset against, so their shape models leave it out.
    {
        const std::vector<ClassModel> vertical = trainModels(defs, verticalTrain, settings, &h2);
        for (uint32_t c : verticalClasses) {
            if (!vertical[c].valid || o.verticalForms.find(defs[c].ch) == std::u32string::npos) continue;
            jeModels[c] = vertical[c];
            jeModels[c].shape[4] = 0;
        }
    }
    // The Latin dictionary reads Latin cards, whose shapes the card-like lines of the others do not help.
    Settings latinSettings = settings;
    latinSettings.smallLineShapes = o.latinSmallLineShapes;
    latinSettings.clampedSpread = o.latinClampedSpread;
    // --latin-small-line-classes names the classes that the small-line models and the open-side
    // spread apply to.
    if (!o.latinSmallLineChars.empty()) {
        latinSettings.smallLineClasses.assign(defs.size(), 0);
        for (uint32_t c = 0; c < defs.size(); ++c)
            latinSettings.smallLineClasses[c] =
                !isJapanese(defs[c].kind) && defs[c].ch < 0x80 &&
                o.latinSmallLineChars.find(static_cast<char>(defs[c].ch)) != std::string::npos;
    }
    // Italic classes whose spreads come from the open side, the upright ones keeping theirs.
    if (!o.latinItalicClamped.empty()) {
        latinSettings.clampedSpread = true;
        latinSettings.clampedClasses.assign(defs.size(), 0);
        for (uint32_t c = 0; c < defs.size(); ++c)
            latinSettings.clampedClasses[c] =
                defs[c].italic && !isJapanese(defs[c].kind) &&
                (o.latinItalicClamped == "*" ||
                 (defs[c].ch < 0x80 && o.latinItalicClamped.find(static_cast<char>(defs[c].ch)) != std::string::npos));
    }
    // Small letters measured against capitals, and capitals with looser spreads, read 'c' as 'C'
    // on cards: the members of a size pair keep the models of every line.
    latinSettings.pooledShapes.assign(defs.size(), 0);
    for (uint32_t c = 0; c < defs.size(); ++c)
        for (const char32_t* pair : kSizePairs)
            if (!isJapanese(defs[c].kind) && (defs[c].ch == pair[0] || defs[c].ch == pair[1]))
                latinSettings.pooledShapes[c] = 1;
    // Least height and offset spreads of the upright x-height letters of the common templates, and
    // least aspect and width spreads of their small letters, which a line's whole pixels widen; the
    // draft that cuts the calibration lines and the small-print templates keep the plain ones.
    const std::vector<std::array<double, 4>> xFloors =
        pixelFloors(defs, o.latinXChars, o.latinXSpread, o.latinAcrossSpread);
    auto common = [&](Settings s) {
        s.spreadFloors = xFloors;
        return s;
    };
    // The draft that cuts the calibration lines reads with the Latin models of the lines and the
    // shape weights the other dictionaries are calibrated with, so that they stay as they were.
    const bool latinPlainDraft = m.latinPlainDraft = !latinFurtherTrain.empty() || o.latinShapeScale > 0 ||
                                                     o.latinItalicShapeScale > 0 || o.latinWidthShapeScale > 0;
    m.latinPlain = latinPlainDraft ? trainModels(defs, latinTrain, latinSettings, &h2) : std::vector<ClassModel>{};
    // Other shape weights for the upright and the italic Latin classes; the members of a size pair,
    // which only height and offset tell apart, keep theirs.
    if (o.latinShapeScale > 0 || o.latinItalicShapeScale > 0) {
        latinSettings.shapeScale = o.latinShapeScale > 0 ? o.latinShapeScale : settings.shapeScale;
        latinSettings.italicShapeScale = o.latinItalicShapeScale;
        latinSettings.pairShapeScale = settings.shapeScale;
    }
    latinSettings.widthShapeScale = o.latinWidthShapeScale;
    latinTrain.insert(latinTrain.end(), latinFurtherTrain.begin(), latinFurtherTrain.end());
    std::vector<Sample>().swap(latinFurtherTrain);
    m.latinModels = trainModels(defs, latinTrain, common(latinSettings), &h2);
    m.latinOrder = o.latinOrder ? firstStageOrder(latinTrain, defs.size()) : std::vector<uint8_t>{};
    // Small-print templates: from every Latin sample and the lines drawn larger.
    std::vector<ClassModel>& smallPrint = m.smallPrint;
    if (o.latinSmallPrint && !enlargedTrain.empty()) {
        enlargedTrain.insert(enlargedTrain.end(), latinTrain.begin(), latinTrain.end());
        // Looser height and offset models: the baselines of blurred small print stray further.
        Settings small = latinSettings;
        if (o.latinSmallPrintShapeScale > 0) small.shapeScale = o.latinSmallPrintShapeScale;
        smallPrint = trainModels(defs, enlargedTrain, small, &h2);
        for (uint32_t c = 0; c < defs.size(); ++c)
            if (defs[c].italic || isJapanese(defs[c].kind)) smallPrint[c].valid = false;
    }
    std::vector<Sample>().swap(enlargedTrain);
    std::vector<Sample>().swap(latinTrain);
    // The card dictionary's kanji, kana and wide marks take their second-pass shape models from the
    // lines among digits (--reps-card-jp), the rest of their models from the common lines. The
    // symbols keep theirs: so measured, the ditto mark took the two slashes of "https://". The
    // hyphen takes the model of those lines too, where it stands between digits as in telephone
    // numbers and addresses: the flatter hyphens of some faces read as the kanji 一 otherwise.
    std::vector<ClassModel>& cardModels = m.cardModels;
    cardModels = models;
    if (!cardShapeTrain.empty()) {
        Settings cardSettings = settings;
        if (o.cardJpShapeScale > 0) cardSettings.shapeScale = o.cardJpShapeScale;
        const std::vector<ClassModel> amongDigits = trainModels(defs, cardShapeTrain, cardSettings, &h2);
        for (uint32_t c = 0; c < defs.size(); ++c)
            if (amongDigits[c].valid && cardModels[c].valid) cardModels[c].shape0 = amongDigits[c].shape0;
    }
    std::vector<Sample>().swap(cardShapeTrain);
    m.order = firstStageOrder(train, defs.size());
    int& missing = m.missing;
    missing = 0;
    for (uint32_t c = 0; c < defs.size(); ++c)
        missing += defs[c].vertical ? o.repsVertical > 0 && o.verticalForms.find(defs[c].ch) != std::u32string::npos &&
                                          !jeModels[c].valid
                                    : !models[c].valid;
}

}  // namespace vantrel::train
