// Evaluation: how a dictionary reads the held-out and calibration samples, for the report, and
// the optional dump of the Latin and size-pair samples and models.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

#include "trainer.h"

namespace vantrel::train {

// Picks the reading preset at index preset from presetsReading(d.id); only the BigJe dictionary
// reads with PVS_OPT_SINGLE_PASS.
DicReader::DicReader(const Dictionary& d, size_t preset)
    : preset(presetsReading(d.id)[preset]), option(d.id == DicId::BigJe ? PVS_OPT_SINGLE_PASS : 0)
{
    // Fills info and line.layout from the dictionary bytes before ctx is built, because ctx holds
    // pointers to line, last, store, info and work rather than their values.
    pvs_dicread(d.bytes.data(), &info, &line.layout);
    ctx = PVS_RCOG_CTX{option, 0, &line, &last, store.get(), &info, work.get(), nullptr};
}

// Reads one sample and returns false when the preset has no class mask for it or either pass
// reports an error. The class mask comes from vertical first, then italic, then normal. Callers
// reuse one reader across samples, so the candidate count and the store are reset on each call.
bool DicReader::classify(const ClassDef& c, const uint8_t* features, const uint8_t* shape, const uint8_t* shape0)
{
    info.class_mask = c.vertical ? preset.vertical : (c.italic ? preset.italic : preset.normal);
    // Latin-1 letters are read under the sub-language presets.
    info.lang_mask = static_cast<uint16_t>(preset.lang | (c.kind == Kind::Latin1 ? 0x00F0 : 0));
    // A zero mask means this preset reads no class of this kind; callers skip such samples rather
    // than count them as misses.
    if (info.class_mask == 0) return false;
    // Copies the kFeatures bytes into a buffer zero-padded up to PVS_FEATURE_MAX.
    uint8_t f[PVS_FEATURE_MAX] = {};
    std::memcpy(f, features, kFeatures);
    slot.cand_num = 0;
    store->count = 0;
    store->cursor = 0;
    // With a second-pass shape, PVS_OPT_STORE is added so the first pass keeps its results for the
    // second pass to re-score.
    if (pvs_rcog_bayes(f, work->first, 10, shape, &info, work->cand, &slot, shape0 ? option | PVS_OPT_STORE : option,
                       &ctx, 1, &line.layout) != 0)
        return false;
    // The second pass starts from a store count of 1, set here after the first pass.
    if (shape0) {
        store->count = 1;
        if (pvs_rcog_bayes_second(10, shape0, &info, work->cand, &slot, &ctx, 0, &line.layout) != 0) return false;
    }
    return true;
}

// Candidate codes are stored big-endian; an index at or past cand_num yields 0.
uint16_t DicReader::code(int k) const
{
    return k < slot.cand_num ? pvs_be16(work->cand[k].code) : 0;
}
// An index at or past cand_num yields 0xFFFF.
uint16_t DicReader::score(int k) const
{
    return k < slot.cand_num ? pvs_be16(work->cand[k].score) : 0xFFFF;
}

namespace {

// Counts samples and correct reads; pct gives 0 for an empty tally, and 3 correct of 4 gives 75.0.
struct Tally {
    long n = 0, ok = 0;
    void add(bool good)
    {
        ++n;
        ok += good;
    }
    double pct() const { return n ? 100.0 * ok / n : 0.0; }
};

struct Evaluation {
    // One tally per height band for each category name, indexed by the sample's band (0 to 3).
    std::map<std::string, std::array<Tally, 4>> byBand;
    std::map<std::string, std::map<uint16_t, Tally>> byFont;  // font: index into the font names
    std::map<std::pair<uint32_t, uint16_t>, int> confusions;  // (true class, code read) -> count
    std::string text;
};

// Workers claim blocks of 64 samples from a shared atomic counter. Each worker writes only
// results[k] for the samples it claimed, so no locking is needed. The tallies are then merged on
// one thread in sample order and formatted as text.
Evaluation evaluate(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Sample>& eval,
                    const std::vector<std::string>& fontNames, int threads, int confusions,
                    const char* title = "held-out fonts")
{
    Evaluation ev;
    // Maps each size-pair member's engine code to its partner's code in both directions.
    std::map<uint16_t, uint16_t> partner;
    for (const char32_t* p : kSizePairs) {
        partner[engineCode(p[0])] = engineCode(p[1]);
        partner[engineCode(p[1])] = engineCode(p[0]);
    }
    // Samples whose class has no template in this dictionary are skipped, not counted.
    std::set<uint32_t> inDic(d.classes.begin(), d.classes.end());
    std::vector<std::vector<std::pair<std::string, bool>>> results(eval.size());
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        DicReader reader(d);
        for (;;) {
            // With 200 samples, a worker that gets i = 128 reads samples 128 to 191; the next
            // claim returns 192 and covers 192 to 199; later claims are at or past 200, and the
            // worker returns.
            const size_t i = next.fetch_add(64);
            if (i >= eval.size()) return;
            for (size_t k = i; k < std::min(eval.size(), i + 64); ++k) {
                const Sample& s = eval[k];
                if (!inDic.count(s.cls)) continue;
                const ClassDef& c = defs[s.cls];
                // A two-pass preset keeps the first pass's results and re-scores them against the baselines.
                if (!reader.classify(c, s.f, s.shape, twoPass(d.id) && s.has0 ? s.shape0 : nullptr)) continue;
                const uint16_t top = reader.code(0);
                // True if the truth appears anywhere among the slot's candidates, not only at the
                // top.
                bool inTen = false;
                for (int j = 0; j < reader.slot.cand_num; ++j)
                    inTen = inTen || reader.code(j) == c.code;
                const bool good = top == c.code;
                auto& r = results[k];
                // A wrong read is recorded as "#" followed by the decimal code read; the merge
                // step parses it into the confusion table.
                if (!good) r.push_back({"#" + std::to_string(top), false});
                const char* style = c.italic ? "italic " : "";
                if (isJapanese(c.kind) && c.kind != Kind::Symbol && c.kind != Kind::Wide) {
                    r.push_back({"Japanese kanji and kana", good});
                    r.push_back({"Japanese kanji and kana, truth in the candidates", inTen});
                } else if (c.kind == Kind::Symbol || c.kind == Kind::Wide) {
                    r.push_back({"Japanese symbols", good});
                } else if (c.kind == Kind::Letter || (c.kind == Kind::Digit && c.ch != '-')) {
                    r.push_back({std::string(style) + "Latin letters and digits", good});
                    r.push_back({std::string(style) + "Latin letters and digits, truth in the candidates", inTen});
                } else {
                    const char* what = c.kind == Kind::Latin1     ? "Latin-1 letters"
                                       : c.kind == Kind::Ligature ? "ligatures"
                                                                  : "ASCII punctuation";
                    r.push_back({std::string(style) + what, good});
                }
                const auto it = partner.find(c.code);
                // Counted only when the reading is one of the pair's two codes; if the top code is
                // unrelated, the sample does not enter this category. Reading the partner counts
                // as a miss.
                if (it != partner.end() && (top == c.code || top == it->second))
                    r.push_back({"size pairs told apart", good});
            }
        }
    };
    // Each worker builds its own DicReader, since a reader's buffers are rewritten on every
    // classify call.
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    for (size_t k = 0; k < eval.size(); ++k) {
        for (const auto& [name, good] : results[k]) {
            // Entries beginning with '#' are confusions, not categories.
            if (name[0] == '#') {
                ++ev.confusions[{eval[k].cls, static_cast<uint16_t>(std::stoi(name.substr(1)))}];
            } else {
                ev.byBand[name][eval[k].band].add(good);
                // The "truth in the candidates" names contain a comma, so they appear in the band
                // table but not in the per-font table.
                if (name.find(',') == std::string::npos) ev.byFont[name][eval[k].font].add(good);
            }
        }
    }
    std::ostringstream os;
    os << dicFileName(d.id) << " (" << d.classes.size() << " templates, " << d.bytes.size() << " bytes), " << title
       << ":\n";
    for (const auto& [name, bands] : ev.byBand) {
        os << "  " << name << ":";
        Tally all;
        // Sums the four bands into an overall figure for the category.
        for (int b = 0; b < 4; ++b) {
            char buf[64];
            // Prints band name, percentage and sample count, for example "  small 75.0 % (4)" for
            // 3 correct out of 4.
            std::snprintf(buf, sizeof buf, "  %s %.1f %% (%ld)", bandName(b), bands[b].pct(), bands[b].n);
            os << buf;
            all.n += bands[b].n;
            all.ok += bands[b].ok;
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, "  all %.1f %%\n", all.pct());
        os << buf;
        os << "    by font:";
        for (const auto& [font, t] : ev.byFont[name]) {
            // A font index past the end of fontNames is printed as "?".
            std::snprintf(buf, sizeof buf, " %s %.1f %%", font < fontNames.size() ? fontNames[font].c_str() : "?",
                          t.pct());
            os << buf;
        }
        os << "\n";
    }
    // Lists the most frequent confusions only when a positive count is asked for.
    if (confusions > 0) {
        std::vector<std::pair<int, std::pair<uint32_t, uint16_t>>> top;
        for (const auto& [k, n] : ev.confusions)
            top.push_back({n, k});
        // The sort is stable and the map is ordered by (class, code), so ties keep that order.
        std::stable_sort(top.begin(), top.end(), [](auto& a, auto& b) { return a.first > b.first; });
        os << "  most frequent confusions:";
        for (size_t i = 0; i < top.size() && i < static_cast<size_t>(confusions); ++i) {
            const ClassDef& c = defs[top[i].second.first];
            char buf[64];
            // Prints "/" before an italic class, then the true character, ">", the code read in
            // four hex digits and the count; an italic a read as 0123 seven times prints
            // "/a>0123:7".
            std::snprintf(buf, sizeof buf, " %s%s>%04X:%d", c.italic ? "/" : "", toUtf8(c.ch).c_str(),
                          top[i].second.second, top[i].first);
            os << buf;
        }
        os << "\n";
    }
    ev.text = os.str();
    return ev;
}

// The classes the dump covers: the Latin ones and the members of the size pairs.
bool dumped(const ClassDef& c)
{
    // Built once on the first call; it holds both members' engine codes for every size pair.
    static const std::set<uint16_t> pairs = [] {
        std::set<uint16_t> out;
        for (const char32_t* p : kSizePairs)
            out.insert({engineCode(p[0]), engineCode(p[1])});
        return out;
    }();
    // Every non-Japanese class is dumped; a Japanese class is dumped only if its code belongs to a
    // size pair.
    return !isJapanese(c.kind) || pairs.count(c.code) > 0;
}

// One tab-separated line per sample of the dictionary's Latin classes and size-pair members:
// role, font, height band, code, italic, second pass measured, second-pass and first-pass shape
// parameters, the first two candidates with their scores (a two-pass dictionary re-scores
// against the baselines), the truth's place among the candidates (-1 none), whether the line's
// baselines found small letters, and the line's maximum character height.
void dumpSamples(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Sample>& samples,
                 const std::vector<std::string>& names, const char* role, FILE* out)
{
    // A single reader reads the samples one after another, with no threads.
    DicReader reader(d);
    const std::set<uint32_t> inDic(d.classes.begin(), d.classes.end());
    for (const Sample& s : samples) {
        const ClassDef& c = defs[s.cls];
        // Skips classes absent from the dictionary, classes outside the dump and samples the
        // preset cannot read.
        if (!inDic.count(s.cls) || !dumped(c) ||
            !reader.classify(c, s.f, s.shape, twoPass(d.id) && s.has0 ? s.shape0 : nullptr))
            continue;
        int truthAt = -1;
        // Walks the candidates backwards, so truthAt ends at the lowest index where the truth
        // appears, or stays -1.
        for (int j = reader.slot.cand_num - 1; j >= 0; --j)
            if (reader.code(j) == c.code) truthAt = j;
        // Prints the second-pass shape parameters whatever s.has0 says; the has0 column tells
        // whether they were measured.
        std::fprintf(out, "%s\t%s\t%d\t%04X\t%d\t%d\t%d %d %d %d\t%d %d %d %d\t%04X\t%d\t%04X\t%d\t%d\t%d\t%d\n", role,
                     s.font < names.size() ? names[s.font].c_str() : "?", s.band, c.code, c.italic, s.has0, s.shape0[0],
                     s.shape0[1], s.shape0[2], s.shape0[3], s.shape[0], s.shape[1], s.shape[2], s.shape[3],
                     reader.code(0), reader.score(0), reader.code(1), reader.score(1), truthAt, s.small0, s.maxHeight);
    }
}

// Shape models of the Latin classes and size-pair members: code, italic, then (weight, value) x 4
// of each pass.
void dumpModels(const char* role, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models, FILE* out)
{
    // models is indexed in parallel with defs; classes without a valid model are skipped.
    for (uint32_t c = 0; c < defs.size(); ++c) {
        if (!dumped(defs[c]) || !models[c].valid) continue;
        std::fprintf(out, "%s\t%04X\t%d", role, defs[c].code, defs[c].italic);
        // The first-pass parameters are printed, then the second-pass ones, in the same order as
        // the sample dump's shape columns.
        for (uint8_t v : models[c].shape0)
            std::fprintf(out, "\t%d", v);
        for (uint8_t v : models[c].shape)
            std::fprintf(out, "\t%d", v);
        std::fprintf(out, "\n");
    }
}

}  // namespace

// Collects the report sections: held-out fonts for every dictionary, and more sections only for
// BigJe and Latin. Each section runs a separate multithreaded evaluation. The dump is written
// after the report sections, and only for those two dictionaries.
std::string measure(const Dictionary& d, const Options& o, const FontLists& fonts, const Plan& plan, const Samples& s,
                    const Models& m, FILE* dump)
{
    const DicId id = d.id;
    const std::vector<ClassDef>& defs = plan.defs;
    const std::vector<std::string> laNames = fontIds(fonts.laTrain), laItalicNames = fontIds(fonts.laTrainIt);
    const std::vector<std::string>& fontNames = s.fontNames;
    const std::vector<std::string>& jpTrainNames = s.jpTrainNames;
    std::ostringstream report;
    // Each call appends one titled section, naming fonts through the given list.
    auto read = [&](const std::vector<Sample>& samples, const std::vector<std::string>& names, const char* title) {
        report << evaluate(d, defs, samples, names, o.threads, o.confusions, title).text;
    };
    read(s.eval, fontNames, "held-out fonts");
    // The Japanese-English dictionary's Latin settings are chosen on the ASCII lines and the
    // lines of Japanese with ASCII of the Japanese training faces, and measured on such lines of
    // the held-out faces.
    if (id == DicId::BigJe) {
        read(s.evalCardLines, fontNames, "held-out ASCII lines and Japanese lines with ASCII");
        // Skipped when there are no vertical samples, which avoids a section heading with no
        // categories under it.
        if (!s.verticalEval.empty()) read(s.verticalEval, fontNames, "vertical forms of held-out vertical lines");
        read(s.calibJpAscii, jpTrainNames, "calibration lines of ASCII in Japanese training fonts");
        read(s.calibMixed, fontNames, "lines of Japanese with ASCII in Japanese training fonts");
        read(s.calibLatin, laNames, "calibration lines of Latin training fonts");
    }
    if (id == DicId::Latin) {
        read(s.calibLatin, laNames, "calibration lines of Latin training fonts");
        read(s.calibLatinItalic, laItalicNames, "calibration lines of italic Latin training fonts");
        read(s.calibAlternate, laNames, "calibration lines of alternate letters in Latin training fonts");
    }
    // The Japanese calibration lines of the training faces, on which the Japanese-English
    // settings are chosen (the held-out faces only measure).
    if (id == DicId::BigJe) read(s.calibJp, jpTrainNames, "calibration lines of Japanese in Japanese training fonts");
    // The sample rows are written before the model rows, and every row starts with its role label.
    if (dump && id == DicId::Latin) {
        dumpSamples(d, defs, s.eval, fontNames, "eval", dump);
        dumpSamples(d, defs, s.calibLatin, laNames, "calib", dump);
        dumpSamples(d, defs, s.calibAlternate, laNames, "calib-alternate", dump);
        // m.of(id) gives the models of this dictionary, indexed like defs.
        dumpModels("model", defs, m.of(id), dump);
    }
    if (dump && id == DicId::BigJe) {
        dumpSamples(d, defs, s.eval, fontNames, "je-eval", dump);
        dumpSamples(d, defs, s.calibJpAscii, jpTrainNames, "je-calib", dump);
        dumpSamples(d, defs, s.calibJp, jpTrainNames, "je-calib-jp", dump);
        dumpSamples(d, defs, s.calibLatin, laNames, "je-calib-latin", dump);
        dumpSamples(d, defs, s.evalCardLines, fontNames, "je-eval-card", dump);
        dumpSamples(d, defs, s.calibMixed, fontNames, "je-calib-mixed", dump);
        dumpModels("je-model", defs, m.of(id), dump);
    }
    return report.str();
}

}  // namespace vantrel::train
