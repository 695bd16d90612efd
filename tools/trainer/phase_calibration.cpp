// Calibration: the rank tables and the bias. The first phase ranks the genuine distances of
// the truth-cut calibration lines; the second has the engine's line recogniser cut those lines
// with draft dictionaries and calibrates again on its boxes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "render/page.h"
#include "trainer.h"

namespace vantrel::train {
namespace {

// Second phase: the engine's line recogniser cuts the calibration lines with the draft
// dictionaries; every box it recognised is kept with its truth.
std::vector<CutSample> harvestCuts(const std::vector<Job>& jobs, const std::vector<ClassDef>& defs, const Options& o,
                                   const Dictionary& latin, const Dictionary& japanese, LineCount* latinCount,
                                   LineCount* japaneseCount)
{
    std::vector<std::vector<CutSample>> out(jobs.size());
    std::vector<LineCount> counts(jobs.size());
    std::atomic<size_t> next{0};
    const PVS_DIC_HEADER header = featureHeader();
    auto worker = [&]() {
        render::FontSet fonts(o.fontRoot);
        std::unique_ptr<LineRecogniser> la, jp;
        for (;;) {
            const size_t i = next++;
            if (i >= jobs.size()) return;
            const Job& j = jobs[i];
            if (j.role != kCalib || !j.pool->lines) continue;
            const bool isLatin = j.pool->lines == &kLatinLines;
            // A sixth of the Japanese calibration lines is plenty for the tables and costs a sixth.
            const bool upright = isLatin || i % 6 == 0;
            // Lines turned upside down, read as the direction job reads them (the Japanese preset).
            const size_t every = static_cast<size_t>(isLatin ? o.turnedLines : 24 * o.turnedLines);
            const bool turned = o.turnedLines > 0 && i % every == 1 % every;
            if (!upright && !turned) continue;
            std::string err;
            render::Font* font = fonts.get(j.pool->fonts[static_cast<size_t>(j.line.font)].id, &err);
            if (!font) continue;
            if (upright) {
                auto& rec = isLatin ? la : jp;
                if (!rec)
                    rec = std::make_unique<LineRecogniser>(*j.pool->lines, (isLatin ? latin : japanese).bytes.data());
                rec->harvest(*font, defs, j.line, header, false, out[i], &counts[i]);
            }
            if (turned) {
                if (!jp) jp = std::make_unique<LineRecogniser>(kJapaneseLines, japanese.bytes.data());
                LineCount none;
                jp->harvest(*font, defs, j.line, header, true, out[i], &none);
            }
            for (CutSample& c : out[i])
                c.line = static_cast<uint32_t>(i);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < o.threads; ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    std::vector<CutSample> all;
    for (size_t i = 0; i < jobs.size(); ++i) {
        LineCount& c = jobs[i].pool->lines == &kLatinLines ? *latinCount : *japaneseCount;
        c.truth += counts[i].truth;
        c.genuine += counts[i].genuine;
        c.miscut += counts[i].miscut;
        all.insert(all.end(), out[i].begin(), out[i].end());
    }
    return all;
}

// How a dictionary reads the recogniser's boxes.
struct CutReading {
    std::vector<int32_t> top;             // per box: class of the first candidate, -1 unread, -2 unknown code
    std::vector<int32_t> score;           // per box: first score
    std::vector<long> falseFirst;         // per class: first candidate of a wrong box or of another class
    std::vector<long> genuine, correct;   // per class: genuine boxes, read correctly
    long miscut = 0, miscutRejected = 0;  // mis-cut boxes, those whose best score is 185 or more
};

// Reads the boxes marked in `which` (all when empty) into r.top and r.score, then counts.
void readCuts(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<CutSample>& cuts,
              const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads, const std::vector<char>& which,
              CutReading& r, size_t preset = 0)
{
    const std::set<uint32_t> inDic(d.classes.begin(), d.classes.end());
    r.top.resize(cuts.size(), -1);
    r.score.resize(cuts.size(), 0xFFFF);
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        DicReader reader(d, preset);
        for (;;) {
            const size_t i = next.fetch_add(64);
            if (i >= cuts.size()) return;
            for (size_t k = i; k < std::min(cuts.size(), i + 64); ++k) {
                const CutSample& s = cuts[k];
                if ((!which.empty() && !which[k]) || !inDic.count(s.cls)) continue;
                if (!reader.classify(defs[s.cls], s.f, s.shape, nullptr)) {
                    r.top[k] = -1;
                    continue;
                }
                const auto it = classOf.find({reader.code(0), defs[s.cls].italic});
                r.top[k] = it == classOf.end() ? -2 : static_cast<int32_t>(it->second);
                r.score[k] = reader.score(0);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    r.falseFirst.assign(defs.size(), 0);
    r.genuine.assign(defs.size(), 0);
    r.correct.assign(defs.size(), 0);
    r.miscut = r.miscutRejected = 0;
    for (size_t k = 0; k < cuts.size(); ++k) {
        const int32_t top = r.top[k];
        if (top == -1) continue;
        const CutSample& s = cuts[k];
        if (s.genuine) {
            ++r.genuine[s.cls];
            if (top == static_cast<int32_t>(s.cls)) {
                ++r.correct[s.cls];
            } else if (top >= 0) {
                ++r.falseFirst[static_cast<size_t>(top)];
            }
        } else {
            ++r.miscut;
            if (r.score[k] >= 185) {
                ++r.miscutRejected;
            } else if (top >= 0) {
                ++r.falseFirst[static_cast<size_t>(top)];
            }
        }
    }
}

std::string describe(const CutReading& r)
{
    long g = 0, c = 0;
    for (size_t i = 0; i < r.genuine.size(); ++i) {
        g += r.genuine[i];
        c += r.correct[i];
    }
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "genuine boxes read correctly %.1f %% (%ld), mis-cut boxes scoring 185 or more %.1f %% (%ld)",
                  g ? 100.0 * c / g : 0.0, g, r.miscut ? 100.0 * r.miscutRejected / r.miscut : 0.0, r.miscut);
    return buf;
}

// Line averages of a dictionary's first scores, as the direction job reads them: upright
// lines and lines turned upside down, Latin and Japanese.
struct TurnedFigures {
    long turnedLatin = 0, turnedLatinLow = 0;  // turned Latin lines, those averaging 115 or less
    std::string text;
};

TurnedFigures turnedFigures(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Job>& jobs,
                            const std::vector<CutSample>& upright, const std::vector<CutSample>& turned,
                            const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads)
{
    // Averages per line: [latin][turned].
    std::vector<int> averages[2][2];
    for (int t = 0; t < 2; ++t) {
        const std::vector<CutSample>& cuts = t ? turned : upright;
        CutReading r;
        readCuts(d, defs, cuts, classOf, threads, {}, r, 1);
        std::map<uint32_t, std::pair<long, long>> sum;
        for (size_t k = 0; k < cuts.size(); ++k) {
            if (r.top[k] == -1 || r.score[k] == 0) continue;
            auto& [total, n] = sum[cuts[k].line];
            total += r.score[k];
            ++n;
        }
        for (const auto& [line, v] : sum)
            averages[jobs[line].pool->lines == &kLatinLines][t].push_back(
                static_cast<int>((v.first + v.second / 2) / v.second));
    }
    TurnedFigures f;
    std::ostringstream os;
    const char* names[2] = {"Japanese", "Latin"};
    for (int latin = 1; latin >= 0; --latin) {
        for (int t = 0; t < 2; ++t) {
            std::vector<int>& a = averages[latin][t];
            if (a.empty()) continue;
            std::sort(a.begin(), a.end());
            const long low = std::count_if(a.begin(), a.end(), [](int v) { return v <= 115; });
            const long over = std::count_if(a.begin(), a.end(), [](int v) { return v > 100; });
            if (latin && t) {
                f.turnedLatin = static_cast<long>(a.size());
                f.turnedLatinLow = low;
            }
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s%s %s lines %zu: median %d, p10 %d, p90 %d, %s %.1f %%",
                          latin == 1 && t == 0 ? "" : "; ", t ? "turned" : "upright", names[latin], a.size(),
                          a[a.size() / 2], a[a.size() / 10], a[a.size() * 9 / 10], t ? "<= 115" : "> 100",
                          100.0 * (t ? low : over) / static_cast<double>(a.size()));
            os << buf;
        }
    }
    f.text = os.str();
    return f;
}

// Latin classes whose templates read turned Latin characters as text: a template is marked
// when whole turned boxes read as it below `score` at least `share` times as often as boxes
// of its own class were turned (and at least 3 times).
std::vector<char> turnedLatinShapes(const Dictionary& d, const std::vector<ClassDef>& defs,
                                    const std::vector<Job>& jobs, const std::vector<CutSample>& turned,
                                    const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads,
                                    int score, double share)
{
    std::vector<CutSample> whole;
    for (const CutSample& c : turned)
        if (c.whole && jobs[c.line].pool->lines == &kLatinLines) whole.push_back(c);
    CutReading r;
    readCuts(d, defs, whole, classOf, threads, {}, r);
    std::vector<long> low(defs.size(), 0), seen(defs.size(), 0);
    for (size_t k = 0; k < whole.size(); ++k) {
        ++seen[whole[k].cls];
        if (r.top[k] >= 0 && r.score[k] < score) ++low[static_cast<size_t>(r.top[k])];
    }
    std::vector<char> zero(defs.size(), 0);
    for (uint32_t c = 0; c < defs.size(); ++c) {
        const Kind k = defs[c].kind;
        zero[c] = (k == Kind::Letter || k == Kind::Digit || k == Kind::Punct) && !defs[c].italic && low[c] >= 3 &&
                  static_cast<double>(low[c]) >= share * static_cast<double>(seen[c]);
    }
    return zero;
}

// Raises, by 8 a round (at most 4 rounds, at most 64), the bias of the Japanese templates that
// are false first candidates far more often than the others (Latin lines read worse with a
// bias on Latin templates), and takes a raise back when the class's own genuine boxes lose
// more than 0.5 % of their correct reading. A raise only makes its own templates worse, so a round reads again just the boxes whose first candidate or
// truth is a raised class.
std::vector<int16_t> tuneBias(const std::function<Dictionary(const std::vector<int16_t>&)>& build,
                              const std::vector<ClassDef>& defs, const std::vector<CutSample>& cuts,
                              const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads,
                              std::string* before, std::string* after)
{
    std::vector<int16_t> bias(defs.size(), 0);
    std::vector<char> raised(defs.size(), 0), frozen(defs.size(), 0);
    CutReading r;
    std::vector<long> correctBefore;
    std::vector<char> which;
    for (int round = 0;; ++round) {
        readCuts(build(bias), defs, cuts, classOf, threads, which, r);
        if (round == 0) *before = describe(r);
        *after = describe(r);
        bool reverted = false;
        for (size_t c = 0; c < defs.size(); ++c) {
            if (!raised[c]) continue;
            if (r.genuine[c] > 0 && 1000 * (correctBefore[c] - r.correct[c]) > 5 * r.genuine[c]) {
                bias[c] = static_cast<int16_t>(bias[c] - 8);
                frozen[c] = 1;
                reverted = true;
            } else {
                raised[c] = 0;
            }
        }
        if (reverted) {
            // Read the taken-back classes' boxes again, then go on.
            which.assign(cuts.size(), 0);
            for (size_t k = 0; k < cuts.size(); ++k)
                which[k] = (r.top[k] >= 0 && raised[static_cast<size_t>(r.top[k])]) || raised[cuts[k].cls];
            std::fill(raised.begin(), raised.end(), 0);
            readCuts(build(bias), defs, cuts, classOf, threads, which, r);
            *after = describe(r);
        }
        if (round == 4) break;
        std::vector<long> nonzero;
        for (size_t c = 0; c < defs.size(); ++c)
            if (isJapanese(defs[c].kind) && r.falseFirst[c] > 0) nonzero.push_back(r.falseFirst[c]);
        if (nonzero.empty()) break;
        std::sort(nonzero.begin(), nonzero.end());
        const long limit = std::max<long>(3, 2 * nonzero[nonzero.size() / 2]);
        int count = 0;
        for (size_t c = 0; c < defs.size(); ++c) {
            if (!isJapanese(defs[c].kind) || frozen[c] || bias[c] >= 64 || r.falseFirst[c] <= limit) continue;
            bias[c] = static_cast<int16_t>(bias[c] + 8);
            raised[c] = 1;
            ++count;
        }
        if (count == 0) break;
        correctBefore = r.correct;
        which.assign(cuts.size(), 0);
        for (size_t k = 0; k < cuts.size(); ++k)
            which[k] = (r.top[k] >= 0 && raised[static_cast<size_t>(r.top[k])]) || raised[cuts[k].cls];
    }
    return bias;
}

}  // namespace

Calibration calibrate(const Options& o, const Plan& plan, const Samples& s, const Models& m, std::ostream& report,
                      Timing& timing)
{
    const Settings& settings = o.settings;
    const std::vector<ClassDef>& defs = plan.defs;
    const std::vector<Job>& jobs = plan.jobs;
    const std::vector<Sample>& calib = s.calib;
    const std::vector<char>& latinPair = s.latinPair;
    const std::vector<ClassModel>& models = m.models;
    const std::vector<ClassModel>& jePlain = m.jePlain;
    const std::vector<ClassModel>& latinDraftModels = m.latinDraft();
    const std::vector<uint8_t>& order = m.order;
    auto modelsOf = [&](DicId id) -> const std::vector<ClassModel>& { return m.of(id); };
    auto orderOf = [&](DicId id) -> const std::vector<uint8_t>& { return m.orderOf(id); };
    // First phase: rank tables from the genuine distances of the truth-cut calibration lines.
    auto genuineDistances = [&](DicId id, auto&& each) {
        const std::vector<char> in = inDictionary(id, defs, modelsOf(id));
        std::vector<int32_t> genuine;
        each([&](uint32_t cls, const uint8_t* f) {
            if (in[cls]) genuine.push_back(secondStageDistance(modelsOf(id)[cls], f));
        });
        return genuine;
    };
    auto genuineRank = [&](DicId id, auto&& each) {
        const std::vector<int32_t> genuine = genuineDistances(id, each);
        return std::make_pair(rankTable(genuine, settings.rankScale), genuine.size());
    };
    const std::vector<int16_t> noBias(defs.size(), 0);
    Calibration cal;
    std::map<DicId, std::array<uint32_t, 512>>& rank = cal.rank;
    std::map<DicId, std::vector<int16_t>>& bias = cal.bias;
    std::vector<char>& zero = cal.zero;
    zero.assign(defs.size(), 0);
    for (DicId id : kDics) {
        rank[id] = genuineRank(id, [&](auto&& add) {
                       for (const Sample& s : calib)
                           add(s.cls, s.f);
                   }).first;
        bias[id] = noBias;
    }
    // The draft that cuts the calibration lines reads with the Japanese-English models without
    // the card-like lines.
    auto draftRank = [&](DicId id, const std::vector<ClassModel>& draft) {
        const std::vector<char> in = inDictionary(id, defs, draft);
        std::vector<int32_t> genuine;
        for (const Sample& s : calib)
            if (in[s.cls]) genuine.push_back(secondStageDistance(draft[s.cls], s.f));
        return rankTable(genuine, settings.rankScale);
    };
    const std::array<uint32_t, 512> draftJeRank = draftRank(DicId::BigJe, jePlain);
    const std::array<uint32_t, 512> draftLatinRank = draftRank(DicId::Latin, latinDraftModels);
    timing.draft = Timing::Clock::now();

    // Second phase: the line recogniser cuts the calibration lines with the drafts; the rank
    // tables are calibrated again on the genuine boxes it cut, and the bias is raised for the
    // templates that read its wrong boxes.
    if (o.secondPhase) {
        const Dictionary draftLatin =
            assemble(DicId::Latin, defs, latinDraftModels, order, draftLatinRank, noBias, settings, "");
        const Dictionary draftJp = assemble(DicId::BigJe, defs, jePlain, order, draftJeRank, noBias, settings, "");
        LineCount la, jp;
        std::fprintf(stderr, "vantrel-train: the line recogniser cuts the calibration lines\n");
        std::vector<CutSample> cuts = harvestCuts(jobs, defs, o, draftLatin, draftJp, &la, &jp), turned;
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "line recogniser on the calibration lines: Latin %ld characters, %ld genuine boxes, %ld mis-cut; "
                      "Japanese %ld characters, %ld genuine boxes, %ld mis-cut\n",
                      la.truth, la.genuine, la.miscut, jp.truth, jp.genuine, jp.miscut);
        report << buf;
        std::map<std::pair<uint16_t, bool>, uint32_t> classOf;
        for (uint32_t c = 0; c < defs.size(); ++c)
            classOf.emplace(std::make_pair(defs[c].code, defs[c].italic), c);
        // Turned boxes are read with the upright presets' masks.
        for (CutSample& c : cuts) {
            if (!c.turned) continue;
            const auto it = classOf.find({defs[c.cls].code, false});
            if (it != classOf.end()) c.cls = it->second;
            turned.push_back(c);
        }
        std::erase_if(cuts, [](const CutSample& c) { return c.turned; });
        for (DicId id : kDics) {
            // Above the knee the ranks climb `slope` times as fast: distances that genuine boxes
            // seldom reach, those of mis-cut boxes and of lines read upside down, rank far above them.
            const bool steep = o.slope != 1 && (id == DicId::BigJe || o.steepAll);
            const std::vector<int32_t> genuine = genuineDistances(id, [&](auto&& add) {
                for (const CutSample& s : cuts)
                    if (s.genuine) add(s.cls, s.f);
            });
            const size_t n = genuine.size();
            double knee = o.knee;
            if (steep && o.kneeQuantile > 0 && n >= 2000) {
                // The knee above the given quantile of the genuine boxes' plain ranks in every height
                // band, so that genuine characters of unseen faces seldom reach the steep part.
                const auto plain = rankTable(genuine, settings.rankScale);
                std::ostringstream bands;
                knee = 0;
                for (int b = 0; b < 4; ++b) {
                    std::vector<int32_t> ranks;
                    for (int32_t w : genuineDistances(id, [&](auto&& add) {
                             for (const CutSample& s : cuts)
                                 if (s.genuine && s.band == b) add(s.cls, s.f);
                         }))
                        ranks.push_back(static_cast<int32_t>(std::upper_bound(plain.begin() + 1, plain.end(),
                                                                              static_cast<uint32_t>(std::max(w, 0))) -
                                                             plain.begin()) -
                                        1);
                    if (ranks.size() < 200) continue;
                    std::sort(ranks.begin(), ranks.end());
                    const int32_t at =
                        ranks[static_cast<size_t>(o.kneeQuantile * static_cast<double>(ranks.size() - 1))];
                    bands << ' ' << bandName(b) << ' ' << at << " (" << ranks.size() << ")";
                    knee = std::max(knee, static_cast<double>(at));
                }
                report << dicFileName(id) << ": genuine boxes' plain rank at quantile " << o.kneeQuantile
                       << " by height band:" << bands.str() << "; knee " << knee << "\n";
            }
            if (n >= 2000 && o.recalibrate)
                rank[id] = rankTable(genuine, settings.rankScale, steep ? knee : 511, steep ? o.slope : 1);
            if (id == DicId::BigJe && !turned.empty()) {
                if (o.groupZero) {
                    zero = turnedLatinShapes(assemble(id, defs, modelsOf(id), order, rank[id], noBias, settings, ""),
                                             defs, jobs, turned, classOf, o.threads, o.zeroScore, o.zeroShare);
                    report << dicFileName(id) << ": group 0 (Latin shapes that read as text after a half turn):";
                    for (uint32_t c = 0; c < defs.size(); ++c)
                        if (zero[c]) report << ' ' << toUtf8(defs[c].ch);
                    report << "\n";
                }
                for (double slope : {1.0, steep ? o.slope : 1.0}) {
                    const auto t = slope == 1 ? rankTable(genuine, settings.rankScale) : rank[id];
                    const TurnedFigures f =
                        turnedFigures(assemble(id, defs, modelsOf(id), order, t, noBias, settings, "", zero), defs,
                                      jobs, cuts, turned, classOf, o.threads);
                    report << dicFileName(id) << " lines by the direction job's reading, knee "
                           << (slope == 1 ? 511 : knee) << " slope " << slope << ": " << f.text << "\n";
                    if (!steep) break;
                }
            }
            std::fprintf(stderr, "vantrel-train: bias of %s\n", dicFileName(id));
            std::string before, after;
            // The calibration boxes were measured in one pass against the maximum character height: the
            // card dictionary's bias is tuned with the common shape models, which were measured so too.
            if (o.tuneBias)
                bias[id] = tuneBias(
                    [&](const std::vector<int16_t>& b) {
                        return assemble(id, defs, id == DicId::CardJp ? models : modelsOf(id), orderOf(id), rank[id], b,
                                        settings, "", zero);
                    },
                    defs, cuts, classOf, o.threads, &before, &after);
            int biased = 0;
            for (int16_t b : bias[id])
                biased += b > 0;
            report << dicFileName(id) << ": rank table from " << (n >= 2000 ? n : 0) << " genuine recogniser boxes; "
                   << biased << " templates biased\n  before: " << before << "\n  after:  " << after << "\n";
        }
    }
    // Raises the bias of every class that `named` picks to at least n (n 0: none).
    auto raise = [&](DicId id, int n, auto&& named) {
        for (uint32_t c = 0; c < defs.size() && n > 0; ++c)
            if (named(defs[c], c)) bias[id][c] = static_cast<int16_t>(std::max<int>(bias[id][c], n));
    };
    auto asciiIn = [](const std::string& chars) {
        return [&chars](const ClassDef& d, uint32_t) {
            return d.ch < 0x80 && chars.find(static_cast<char>(d.ch)) != std::string::npos;
        };
    };
    // Some faces draw 'I' and '|' as their 'l' (a plain bar of the same height): with
    // --latin-bar-bias the much rarer shapes in card text take a bias, so that such a bar reads as 'l'.
    raise(DicId::Latin, o.latinBarBias, [](const ClassDef& d, uint32_t) { return d.ch == U'I' || d.ch == U'|'; });
    // Marks that card text hardly holds, which the bars and strokes of letters and digits of unseen
    // faces read as ('1' and 'I' as ']', 'J' as '}', 'S' as '$'), take a bias (--latin-rare-bias, 0 none).
    raise(DicId::Latin, o.latinRareBias, asciiIn(o.latinRareChars));
    // Named Latin classes that absorb the bars of unseen faces take a bias (--latin-class-bias).
    raise(DicId::Latin, o.latinClassBias, asciiIn(o.latinBiasChars));
    // The ligatures' wide shapes absorb odd wide boxes (two digits, a mark and a letter): they take a
    // bias (--ligature-bias), so that a box reads as one only when it is plainly one.
    raise(DicId::Latin, o.ligatureBias, [](const ClassDef& d, uint32_t) { return d.kind == Kind::Ligature; });
    // Card text hardly holds '|', '~', the ditto mark and the kanji 夕, which the Japanese-English
    // dictionary reads for the 'l' and '-' of mail addresses and telephone numbers, the long marks
    // of vertical lines, the two slashes of "https://" and the katakana タ: they take a bias
    // (--je-rare-bias, 0 none).
    raise(DicId::BigJe, o.jeRareBias, [](const ClassDef& d, uint32_t) {
        return !d.italic && std::u32string_view(U"|~\u3003\u5915").find(d.ch) != std::u32string_view::npos;
    });
    // The 'O' of card lines measures as the digit '0' of telephone numbers (height 50, offset 3
    // both), which some faces draw alike: with a bias (--je-capital-o-bias, 0 none) the much more
    // frequent digit keeps its reading.
    raise(DicId::BigJe, o.jeCapitalOBias, [&](const ClassDef& d, uint32_t c) { return latinPair[c] && d.ch == U'O'; });
    // The lines the card preset keeps (telephone numbers, mail and web addresses) hardly hold '~',
    // 'O', 'J', '×' and the radicals that the card dictionary read for their '-', '0' and 'x' and for
    // the left stroke of ル: they take a bias (--card-bias). '|' stays out: it is the long mark of vertical
    // telephone numbers.
    for (const auto& [chars, n] : o.cardBias)
        raise(DicId::CardJp, n, [&](const ClassDef& d, uint32_t) { return chars.find(d.ch) != std::u32string::npos; });
    // Vertical forms that read the kanji one of columns or the turned lines of the direction and
    // card-type jobs (whose vertical mask holds group 22) take a bias (--vertical-bias).
    for (const auto& [chars, n] : o.verticalBias)
        raise(DicId::BigJe, n,
              [&](const ClassDef& d, uint32_t) { return d.vertical && chars.find(d.ch) != std::u32string::npos; });
    return cal;
}

}  // namespace vantrel::train
