// vantrel-train: trains the three recognition dictionaries from rendered, degraded
// and engine-binarised text lines, checks them and measures them on held-out fonts.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "charsets.h"
#include "check.h"
#include "dic_writer.h"
#include "model.h"
#include "options.h"
#include "pipeline.h"
#include "recognition/pvs_dic.h"
#include "recognition/pvs_rcog.h"
#include "render/font.h"
#include "render/font_registry.h"
#include "render/page.h"
#include "render/rng.h"
#include "trainer_source_hash.h"

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::train;

namespace {

// FNV-1a 64.
struct Hash {
  uint64_t h = 0xcbf29ce484222325ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 0x100000001b3ull;
    }
  }
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  bool addFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> buf(1 << 20);
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      add(buf.data(), static_cast<size_t>(in.gcount()));
    }
    return true;
  }
  std::string hex() const {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
    return s;
  }
};

struct Pool {
  const char* name;
  std::vector<render::FontInfo> fonts;
  std::vector<uint32_t> classes;  // class indexes this pool renders
  int reps;
  bool spaced;
  int pxMin, pxMax;
  int role;  // 0 train (+1 calibration rep), 2 evaluation
  const LinePreset* lines;  // preset whose line recogniser cuts the calibration lines again
  bool alternate = false;   // letters in their alternate form (only fonts that have one); the Latin dictionary's
  bool context = false;     // card-like lines: they train the Japanese-English models alone
  bool latinAlone = false;  // lines that train the Latin dictionary alone and calibrate nothing
  bool pairShapes = false;  // lines that train the Japanese-English shape models of the Latin size pairs alone
  bool clean = false;       // lines printed without the photo degradations
  bool vertical = false;    // vertical lines: their vertical classes train the Japanese-English group 22 alone
  bool cardShapes = false;  // Japanese among digits: the card dictionary's shape models of those and '-' alone
  bool enlarged = false;    // lines drawn larger as the line cut draws a string under 26 pixels across
};

struct Job {
  LineJob line;
  const Pool* pool;
  int role;  // 0 train, 1 calibration, 2 evaluation
};

constexpr int kTrain = 0, kCalib = 1, kEval = 2;

std::vector<Job> planJobs(const std::vector<Pool>& pools, const std::vector<ClassDef>& defs, const Options& o,
                          const std::string& fontRoot) {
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
        if (font->hasGlyph(alt ? alt : defs[c].ch)) have.push_back(c);
      }
      if (pool.alternate && !anyAlternate) continue;
      // Card-like lines calibrate nothing, so they have no calibration rep.
      const int reps =
          pool.role == kEval || pool.context || pool.latinAlone || pool.pairShapes || pool.vertical || pool.cardShapes
              ? pool.reps
              : pool.reps + 1;
      for (int r = 0; r < reps; ++r) {
        render::Rng rng(o.seed ^ (0x9E3779B97F4A7C15ull * (p + 1)) ^ (0xC2B2AE3D27D4EB4Full * (f + 1)) ^
                        (0x165667B19E3779F9ull * (r + 1)));
        std::vector<uint32_t> order = have;
        for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(static_cast<uint32_t>(i))]);
        const size_t per = pool.spaced ? 10 : 8;
        for (size_t i = 0; i < order.size(); i += per) {
          Job j;
          j.pool = &pool;
          j.role = pool.role == kEval ? kEval : (r == pool.reps ? kCalib : kTrain);
          j.line.font = static_cast<int>(f);
          j.line.seed = rng.next();
          j.line.px = pool.pxMin + static_cast<int>(rng.below(static_cast<uint32_t>(pool.pxMax - pool.pxMin + 1)));
          j.line.spaced = pool.spaced;
          j.line.alternate = pool.alternate;
          j.line.clean = pool.clean;
          j.line.vertical = pool.vertical;
          j.line.enlarged = pool.enlarged;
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
                                         const Options& o, int* lost) {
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
  for (int t = 0; t < o.threads; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  *lost = 0;
  for (int l : lostPer) *lost += l;
  return out;
}

// The presets reading the Latin and card dictionaries run a second pass against the baselines.
bool twoPass(DicId id) { return id != DicId::BigJe; }

struct Dictionary {
  DicId id;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> classes;  // class of each template, in file order
};

// Least spreads (aspect, height, offset, width) by class index: height and offset of the named
// upright ASCII letters at least the given ones, aspect and width of the upright small letters at
// least the given one, the rest the plain least spread.
std::vector<std::array<double, 4>> pixelFloors(const std::vector<ClassDef>& defs, const std::string& chars,
                                               const std::array<double, 2>& spread, double across) {
  std::vector<std::array<double, 4>> floors(defs.size(), {0, 0, 0, 0});
  for (uint32_t c = 0; c < defs.size(); ++c) {
    if (isJapanese(defs[c].kind) || defs[c].italic || defs[c].ch >= 0x80) continue;
    if (chars.find(static_cast<char>(defs[c].ch)) != std::string::npos) floors[c] = {0, spread[0], spread[1], 0};
    if (defs[c].ch >= 'a' && defs[c].ch <= 'z') floors[c][0] = floors[c][3] = across;
  }
  return floors;
}

// Classes that have a template in a dictionary.
std::vector<char> inDictionary(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models) {
  std::vector<char> in(defs.size(), 0);
  for (uint32_t c = 0; c < defs.size(); ++c) in[c] = place(id, defs[c]).group >= 0 && models[c].valid;
  return in;
}

// Template group of a class; `zero` marks the Japanese-English dictionary's Latin classes that
// read as text after a half turn, kept in group 0, which the direction and card-type jobs leave out.
int groupOf(DicId id, const ClassDef& d, uint32_t c, const std::vector<char>& zero) {
  const int g = place(id, d).group;
  return g >= 0 && id == DicId::BigJe && c < zero.size() && zero[c] ? 0 : g;
}

Dictionary assemble(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models,
                    const std::vector<uint8_t>& order, const std::array<uint32_t, 512>& rank,
                    const std::vector<int16_t>& bias, const Settings& settings, const std::string& provenance,
                    const std::vector<char>& zero = {}, const std::vector<ClassModel>& small = {}) {
  Dictionary d{id, {}, {}};
  dic::Image img;
  std::memcpy(img.id.data(), dicIdBytes(id), 4);
  img.word4 = 1;
  const PVS_DIC_HEADER h = featureHeader();
  img.dim = h.dim;
  img.axes = h.axes;
  for (int k = 0; k < 4; ++k) {
    img.dir[k] = h.dir[k];
    img.mesh[k] = h.mesh[k];
    img.cell[k] = h.cell[k];
  }
  img.frame = h.frame;
  img.inner = h.inner;
  img.first_cap = h.first_cap;
  img.first_len = h.first_len;
  img.unused = {kFeatures, static_cast<uint16_t>(settings.rankScale)};
  img.provenance = provenance;
  img.rank = rank;
  const std::vector<char> inDic = inDictionary(id, defs, models);
  // Small print: the upright classes below group 8 also in group g + 24, from their own models.
  auto smallGroup = [&](uint32_t c) {
    const int g = groupOf(id, defs[c], c, zero);
    return c < small.size() && small[c].valid && inDic[c] && g >= 0 && g < 8 ? g + PVS_DIC_SMALL_PRINT : -1;
  };
  auto add = [&](uint32_t c, const ClassModel& m, int g) {
    dic::Template t;
    t.lang = place(id, defs[c]).lang;
    t.shape = twoPass(id) && settings.secondPassShapes ? m.shape0 : m.shape;
    t.code = defs[c].code;
    t.attr = attributeWord(defs[c], m.wide);
    t.bias = bias[c];
    t.mean.assign(m.mean.begin(), m.mean.end());
    t.weight.assign(m.weight.begin(), m.weight.end());
    t.axes.assign(m.axes.begin(), m.axes.end());
    t.order = order;
    img.groups[static_cast<size_t>(g)].push_back(std::move(t));
  };
  for (uint32_t c = 0; c < defs.size(); ++c) {
    if (!inDic[c]) continue;
    add(c, models[c], groupOf(id, defs[c], c, zero));
    if (smallGroup(c) >= 0) add(c, small[c], smallGroup(c));
  }
  for (uint32_t g = 0; g < 32; ++g) {
    for (uint32_t c = 0; c < defs.size(); ++c) {
      if (inDic[c] && (groupOf(id, defs[c], c, zero) == static_cast<int>(g) || smallGroup(c) == static_cast<int>(g)))
        d.classes.push_back(c);
    }
  }
  d.bytes = dic::write(img);
  return d;
}

struct Tally {
  long n = 0, ok = 0;
  void add(bool good) {
    ++n;
    ok += good;
  }
  double pct() const { return n ? 100.0 * ok / n : 0.0; }
};

const char32_t* kSizePairs[] = {U"oO", U"cC", U"sS", U"vV", U"wW", U"xX", U"zZ", U"ぁあ", U"ぃい", U"ぅう", U"ぇえ",
                                U"ぉお", U"っつ", U"ゃや", U"ゅゆ", U"ょよ", U"ァア", U"ィイ", U"ゥウ", U"ェエ", U"ォオ",
                                U"ッツ", U"ャヤ", U"ュユ", U"ョヨ", U"ヵカ", U"ヶケ", U"ゎわ", U"ヮワ"};

struct Evaluation {
  std::map<std::string, std::array<Tally, 4>> byBand;
  std::map<std::string, std::map<uint16_t, Tally>> byFont;  // font: index into the font names
  std::map<std::pair<uint32_t, uint16_t>, int> confusions;  // (true class, code read) -> count
  std::string text;
};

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
  explicit DicReader(const Dictionary& d, size_t preset = 0)
      : preset(presetsReading(d.id)[preset]), option(d.id == DicId::BigJe ? PVS_OPT_SINGLE_PASS : 0) {
    pvs_dicread(d.bytes.data(), &info, &line.layout);
    ctx = PVS_RCOG_CTX{option, 0, &line, &last, store.get(), &info, work.get()};
  }
  // Candidates of a character of class c (in work->cand, slot.cand_num of them); with shape0
  // the first pass's results are re-scored against the baselines. False when the preset
  // cannot read the class.
  bool classify(const ClassDef& c, const uint8_t* features, const uint8_t* shape, const uint8_t* shape0) {
    info.class_mask = c.vertical ? preset.vertical : (c.italic ? preset.italic : preset.normal);
    // Latin-1 letters are read under the sub-language presets.
    info.lang_mask = static_cast<uint16_t>(preset.lang | (c.kind == Kind::Latin1 ? 0x00F0 : 0));
    if (info.class_mask == 0) return false;
    uint8_t f[PVS_FEATURE_MAX] = {};
    std::memcpy(f, features, kFeatures);
    slot.cand_num = 0;
    store->count = 0;
    store->cursor = 0;
    if (pvs_rcog_bayes(f, work->first, 10, shape, &info, work->cand, &slot, shape0 ? option | PVS_OPT_STORE : option,
                       &ctx, 1, &line.layout) != 0)
      return false;
    if (shape0) {
      store->count = 1;
      if (pvs_rcog_bayes_second(10, shape0, &info, work->cand, &slot, &ctx, 0, &line.layout) != 0) return false;
    }
    return true;
  }
  uint16_t code(int k) const { return k < slot.cand_num ? pvs_be16(work->cand[k].code) : 0; }
  uint16_t score(int k) const { return k < slot.cand_num ? pvs_be16(work->cand[k].score) : 0xFFFF; }
};

Evaluation evaluate(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Sample>& eval,
                    const std::vector<std::string>& fontNames, int threads, int confusions,
                    const char* title = "held-out fonts") {
  Evaluation ev;
  std::map<uint16_t, uint16_t> partner;
  for (const char32_t* p : kSizePairs) {
    partner[engineCode(p[0])] = engineCode(p[1]);
    partner[engineCode(p[1])] = engineCode(p[0]);
  }
  std::set<uint32_t> inDic(d.classes.begin(), d.classes.end());
  std::vector<std::vector<std::pair<std::string, bool>>> results(eval.size());
  std::atomic<size_t> next{0};
  auto worker = [&]() {
    DicReader reader(d);
    for (;;) {
      const size_t i = next.fetch_add(64);
      if (i >= eval.size()) return;
      for (size_t k = i; k < std::min(eval.size(), i + 64); ++k) {
        const Sample& s = eval[k];
        if (!inDic.count(s.cls)) continue;
        const ClassDef& c = defs[s.cls];
        // A two-pass preset keeps the first pass's results and re-scores them against the baselines.
        if (!reader.classify(c, s.f, s.shape, twoPass(d.id) && s.has0 ? s.shape0 : nullptr)) continue;
        const uint16_t top = reader.code(0);
        bool inTen = false;
        for (int j = 0; j < reader.slot.cand_num; ++j) inTen = inTen || reader.code(j) == c.code;
        const bool good = top == c.code;
        auto& r = results[k];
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
          r.push_back({std::string(style) + (c.kind == Kind::Latin1 ? "Latin-1 letters" : "ASCII punctuation"), good});
        }
        const auto it = partner.find(c.code);
        if (it != partner.end() && (top == c.code || top == it->second)) r.push_back({"size pairs told apart", good});
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  for (size_t k = 0; k < eval.size(); ++k) {
    for (const auto& [name, good] : results[k]) {
      if (name[0] == '#') {
        ++ev.confusions[{eval[k].cls, static_cast<uint16_t>(std::stoi(name.substr(1)))}];
      } else {
        ev.byBand[name][eval[k].band].add(good);
        if (name.find(',') == std::string::npos) ev.byFont[name][eval[k].font].add(good);
      }
    }
  }
  std::ostringstream os;
  os << dicFileName(d.id) << " (" << d.classes.size() << " templates, " << d.bytes.size() << " bytes), " << title << ":\n";
  for (const auto& [name, bands] : ev.byBand) {
    os << "  " << name << ":";
    Tally all;
    for (int b = 0; b < 4; ++b) {
      char buf[64];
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
      std::snprintf(buf, sizeof buf, " %s %.1f %%", font < fontNames.size() ? fontNames[font].c_str() : "?", t.pct());
      os << buf;
    }
    os << "\n";
  }
  if (confusions > 0) {
    std::vector<std::pair<int, std::pair<uint32_t, uint16_t>>> top;
    for (const auto& [k, n] : ev.confusions) top.push_back({n, k});
    std::stable_sort(top.begin(), top.end(), [](auto& a, auto& b) { return a.first > b.first; });
    os << "  most frequent confusions:";
    for (size_t i = 0; i < top.size() && i < static_cast<size_t>(confusions); ++i) {
      const ClassDef& c = defs[top[i].second.first];
      char buf[64];
      std::snprintf(buf, sizeof buf, " %s%s>%04X:%d", c.italic ? "/" : "", toUtf8(c.ch).c_str(), top[i].second.second, top[i].first);
      os << buf;
    }
    os << "\n";
  }
  ev.text = os.str();
  return ev;
}

// Second phase: the engine's line recogniser cuts the calibration lines with the draft
// dictionaries; every box it recognised is kept with its truth.
std::vector<CutSample> harvestCuts(const std::vector<Job>& jobs, const std::vector<ClassDef>& defs, const Options& o,
                                   const Dictionary& latin, const Dictionary& japanese, LineCount* latinCount,
                                   LineCount* japaneseCount) {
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
        if (!rec) rec = std::make_unique<LineRecogniser>(*j.pool->lines, (isLatin ? latin : japanese).bytes.data());
        rec->harvest(*font, defs, j.line, header, false, out[i], &counts[i]);
      }
      if (turned) {
        if (!jp) jp = std::make_unique<LineRecogniser>(kJapaneseLines, japanese.bytes.data());
        LineCount none;
        jp->harvest(*font, defs, j.line, header, true, out[i], &none);
      }
      for (CutSample& c : out[i]) c.line = static_cast<uint32_t>(i);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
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
  std::vector<int32_t> top;            // per box: class of the first candidate, -1 unread, -2 unknown code
  std::vector<int32_t> score;          // per box: first score
  std::vector<long> falseFirst;        // per class: first candidate of a wrong box or of another class
  std::vector<long> genuine, correct;  // per class: genuine boxes, read correctly
  long miscut = 0, miscutRejected = 0; // mis-cut boxes, those whose best score is 185 or more
};

// Reads the boxes marked in `which` (all when empty) into r.top and r.score, then counts.
void readCuts(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<CutSample>& cuts,
              const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads,
              const std::vector<char>& which, CutReading& r, size_t preset = 0) {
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
  for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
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

std::string describe(const CutReading& r) {
  long g = 0, c = 0;
  for (size_t i = 0; i < r.genuine.size(); ++i) {
    g += r.genuine[i];
    c += r.correct[i];
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "genuine boxes read correctly %.1f %% (%ld), mis-cut boxes scoring 185 or more %.1f %% (%ld)",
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
                            const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads) {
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
      averages[jobs[line].pool->lines == &kLatinLines][t].push_back(static_cast<int>((v.first + v.second / 2) / v.second));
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
      std::snprintf(buf, sizeof buf, "%s%s %s lines %zu: median %d, p10 %d, p90 %d, %s %.1f %%", latin == 1 && t == 0 ? "" : "; ",
                    t ? "turned" : "upright", names[latin], a.size(), a[a.size() / 2], a[a.size() / 10],
                    a[a.size() * 9 / 10], t ? "<= 115" : "> 100", 100.0 * (t ? low : over) / static_cast<double>(a.size()));
      os << buf;
    }
  }
  f.text = os.str();
  return f;
}

// Latin classes whose templates read turned Latin characters as text: a template is marked
// when whole turned boxes read as it below `score` at least `share` times as often as boxes
// of its own class were turned (and at least 3 times).
std::vector<char> turnedLatinShapes(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Job>& jobs,
                                    const std::vector<CutSample>& turned,
                                    const std::map<std::pair<uint16_t, bool>, uint32_t>& classOf, int threads,
                                    int score, double share) {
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
                              std::string* before, std::string* after) {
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

bool writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool writeText(const fs::path& p, const std::string& s) {
  return writeFile(p, std::vector<uint8_t>(s.begin(), s.end()));
}

// The classes the dump covers: the Latin ones and the members of the size pairs.
bool dumped(const ClassDef& c) {
  static const std::set<uint16_t> pairs = [] {
    std::set<uint16_t> out;
    for (const char32_t* p : kSizePairs) out.insert({engineCode(p[0]), engineCode(p[1])});
    return out;
  }();
  return !isJapanese(c.kind) || pairs.count(c.code) > 0;
}

// One tab-separated line per sample of the dictionary's Latin classes and size-pair members:
// role, font, height band, code, italic, second pass measured, second-pass and first-pass shape
// parameters, the first two candidates with their scores (a two-pass dictionary re-scores
// against the baselines), the truth's place among the candidates (-1 none), whether the line's
// baselines found small letters, and the line's maximum character height.
void dumpSamples(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Sample>& samples,
                 const std::vector<std::string>& names, const char* role, FILE* out) {
  DicReader reader(d);
  const std::set<uint32_t> inDic(d.classes.begin(), d.classes.end());
  for (const Sample& s : samples) {
    const ClassDef& c = defs[s.cls];
    if (!inDic.count(s.cls) || !dumped(c) ||
        !reader.classify(c, s.f, s.shape, twoPass(d.id) && s.has0 ? s.shape0 : nullptr))
      continue;
    int truthAt = -1;
    for (int j = reader.slot.cand_num - 1; j >= 0; --j)
      if (reader.code(j) == c.code) truthAt = j;
    std::fprintf(out, "%s\t%s\t%d\t%04X\t%d\t%d\t%d %d %d %d\t%d %d %d %d\t%04X\t%d\t%04X\t%d\t%d\t%d\t%d\n", role,
                 s.font < names.size() ? names[s.font].c_str() : "?", s.band, c.code, c.italic, s.has0, s.shape0[0],
                 s.shape0[1], s.shape0[2], s.shape0[3], s.shape[0], s.shape[1], s.shape[2], s.shape[3], reader.code(0),
                 reader.score(0), reader.code(1), reader.score(1), truthAt, s.small0, s.maxHeight);
  }
}

// Shape models of the Latin classes and size-pair members: code, italic, then (weight, value) x 4
// of each pass.
void dumpModels(const char* role, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models, FILE* out) {
  for (uint32_t c = 0; c < defs.size(); ++c) {
    if (!dumped(defs[c]) || !models[c].valid) continue;
    std::fprintf(out, "%s\t%04X\t%d", role, defs[c].code, defs[c].italic);
    for (uint8_t v : models[c].shape0) std::fprintf(out, "\t%d", v);
    for (uint8_t v : models[c].shape) std::fprintf(out, "\t%d", v);
    std::fprintf(out, "\n");
  }
}

const DicId kDics[] = {DicId::Latin, DicId::CardJp, DicId::BigJe};

}  // namespace

int main(int argc, char** argv) {
  Options o = defaultOptions();
  std::string why;
  switch (parseOptions(argc, argv, o, &why)) {
    case Parsed::Help:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case Parsed::Refused:
      std::fprintf(stderr, "vantrel-train: %s\n%s", why.c_str(), usageText().c_str());
      return 2;
    case Parsed::Run:
      break;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const Settings settings = o.settings;

  // Fonts, sorted as the registry lists them; reserved fonts are never in the registry.
  using render::FontUse;
  using render::Script;
  auto fontsOf = [&](Script s, FontUse u, int italic) {
    std::vector<render::FontInfo> out;
    for (const auto& f : render::availableFonts(s, u, o.fontRoot))
      if (italic < 0 || f.italic == (italic == 1)) out.push_back(f);
    if (o.quick && out.size() > 2) out.resize(2);
    return out;
  };
  const auto jpTrain = fontsOf(Script::Japanese, FontUse::Training, -1);
  const auto jpHeld = fontsOf(Script::Japanese, FontUse::HeldOut, -1);
  const auto laTrain = fontsOf(Script::Latin, FontUse::Training, 0);
  const auto laTrainIt = fontsOf(Script::Latin, FontUse::Training, 1);
  const auto laHeld = fontsOf(Script::Latin, FontUse::HeldOut, 0);
  const auto laHeldIt = fontsOf(Script::Latin, FontUse::HeldOut, 1);
  // Further faces of the Latin training families (condensed, light, bold italic).
  const auto laFurther = o.latinFurther ? fontsOf(Script::Latin, FontUse::FurtherTraining, 0) : std::vector<render::FontInfo>{};
  const auto laFurtherIt = o.latinFurther ? fontsOf(Script::Latin, FontUse::FurtherTraining, 1) : std::vector<render::FontInfo>{};

  std::ostringstream settingsText;
  settingsText << settingsReport(o) << "; fonts:";
  Hash key;
  key.add(std::string(VANTREL_TRAINER_SOURCE_HASH));
  for (const auto* list : {&jpTrain, &jpHeld, &laTrain, &laTrainIt, &laHeld, &laHeldIt, &laFurther, &laFurtherIt}) {
    for (const auto& f : *list) {
      settingsText << ' ' << f.id;
      if (!key.addFile(render::fontPath(f, o.fontRoot))) {
        std::fprintf(stderr, "vantrel-train: cannot read %s\n", render::fontPath(f, o.fontRoot).c_str());
        return 1;
      }
    }
  }
  key.add(settingsText.str());
  const std::string reportName = "recognition-dictionaries.txt";

  fs::create_directories(o.out);
  if (!o.cache.empty()) {
    const fs::path dir = fs::path(o.cache) / ("dic-" + key.hex());
    bool complete = fs::exists(dir / reportName);
    for (DicId id : kDics) complete = complete && fs::exists(dir / dicFileName(id));
    if (complete) {
      for (DicId id : kDics) fs::copy_file(dir / dicFileName(id), fs::path(o.out) / dicFileName(id), fs::copy_options::overwrite_existing);
      fs::copy_file(dir / reportName, fs::path(o.out) / reportName, fs::copy_options::overwrite_existing);
      if (!o.report.empty() && fs::path(o.report) != fs::path(o.out) / reportName)
        fs::copy_file(dir / reportName, o.report, fs::copy_options::overwrite_existing);
      std::printf("vantrel-train: dictionaries %s taken from the cache\n", key.hex().c_str());
      return 0;
    }
  }

  const std::vector<ClassDef> defs = allClasses(o.level2, o.quick);
  std::vector<uint32_t> jpClasses, kanjiKanaClasses, asciiClasses, latinClasses, italicClasses, verticalClasses;
  for (uint32_t c = 0; c < defs.size(); ++c) {
    const ClassDef& d = defs[c];
    if (d.vertical) {
      if (!o.latinOnly) verticalClasses.push_back(c);
    } else if (isJapanese(d.kind)) {
      if (!o.latinOnly) jpClasses.push_back(c);
      if (!o.latinOnly && d.kind != Kind::Symbol && d.kind != Kind::Wide) kanjiKanaClasses.push_back(c);
    }
    else if (d.italic) italicClasses.push_back(c);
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
    for (int k = 0; k < copies; ++k) alternateClasses.push_back(c);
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
  std::vector<Pool> pools = {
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
      {"address lines in Japanese fonts", contextFonts(jpTrain, o.repsAddresses), addressClasses, o.repsAddresses, true,
       16, 50, kTrain, nullptr, false, true},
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
    pools.push_back({"further Japanese lines", jpTrain, kanjiKanaClasses, reps, false, lo, hi, kTrain, nullptr, false, true});
  // Further lines of the Latin training faces (the upright ones at small sizes, where most
  // losses are) and lines of further faces of their families train the Latin dictionary alone and calibrate nothing (after the other pools, whose lines stay as
  // they were): the other dictionaries' Latin models stay as they were.
  const int alone = o.repsLatinAlone;
  pools.push_back({"further Latin lines", alone ? laTrain : std::vector<render::FontInfo>{}, latinClasses, alone, true, 16,
                   o.latinAloneMaxPx, kTrain, nullptr, false, false, true});
  pools.push_back({"further italic Latin lines", alone ? laTrainIt : std::vector<render::FontInfo>{}, italicClasses, alone,
                   true, 16, 50, kTrain, nullptr, false, false, true});
  pools.push_back({"further Latin lines with alternate letters",
                   alone && o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{}, alternateClasses, alone, true,
                   16, 50, kTrain, nullptr, true, false, true});
  pools.push_back({"Latin lines in further faces", laFurther, latinClasses, repsLa + alone, true, 16, 50, kTrain, nullptr,
                   false, false, true});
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
  pools.push_back({"ASCII lines for the pairs", o.jeCardPairs ? laTrain : std::vector<render::FontInfo>{}, asciiClasses,
                   o.repsPairAscii, true, 16, 50, kTrain, nullptr, false, false, false, true});
  pools.push_back({"Japanese lines with ASCII for the pairs", o.jeCardPairs ? jpTrain : std::vector<render::FontInfo>{},
                   mixedClasses, o.repsPairMixed, false, 17, 58, kTrain, nullptr, false, false, false, true});
  const size_t cardLinePools = pools.size();
  pools.push_back({"held-out ASCII lines", laHeld, asciiClasses, 2 * std::max(1, o.repsEval), true, 16, 50, kEval, nullptr});
  pools.push_back({"held-out ASCII lines in Japanese fonts", jpHeld, asciiClasses, 2 * std::max(1, o.repsEval), true, 16,
                   50, kEval, nullptr});
  pools.push_back({"held-out Japanese lines with ASCII", jpHeld, mixedClasses, 2 * std::max(1, o.repsEval), false, 17, 58,
                   kEval, nullptr});
  pools.push_back({"Japanese lines with ASCII", jpTrain, mixedClasses, 1, false, 17, 58, kEval, nullptr});
  const size_t mixedCalibPool = pools.size() - 1;
  // Upright Latin lines printed clean at small sizes (last, so that the other pools' lines stay as
  // they were), whose crisp strokes and dots the photo degradations
  // of the other lines never leave.
  pools.push_back({"clean Latin lines", o.repsLatinClean ? laTrain : std::vector<render::FontInfo>{}, latinClasses,
                   o.repsLatinClean, true, 16, o.latinCleanMaxPx, kTrain, nullptr, false, false, true});
  pools.back().clean = true;
  pools.push_back({"clean Latin lines with alternate letters",
                   o.repsLatinClean && o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{}, alternateClasses,
                   o.repsLatinClean, true, 16, o.latinCleanMaxPx, kTrain, nullptr, true, false, true});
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
  pools.push_back({"vertical lines", verticalFonts(jpTrain), columnClasses, o.repsVertical, false, 17, 58, kTrain, nullptr});
  pools.push_back({"held-out vertical lines", verticalFonts(jpHeld), columnClasses, 2 * std::max(1, o.repsEval), false, 17,
                   58, kEval, nullptr});
  for (size_t p = verticalPools; p < pools.size(); ++p) pools[p].vertical = true;
  // The lines the card preset keeps hold kanji and kana among digits (addresses with their
  // numbers), and its second pass measures them against the digits' baselines; lines of the
  // kanji, kana and wide marks with about three digits or hyphens in eight measure them so.
  {
    const std::vector<uint32_t> digits = classesOf(U"0123456789-");
    std::vector<uint32_t> classes;
    for (uint32_t c : jpClasses)
      if (defs[c].kind != Kind::Symbol) classes.push_back(c);
    const size_t n = classes.size();
    for (size_t k = 0; k < 3 * n / 5 && !digits.empty(); ++k) classes.push_back(digits[k % digits.size()]);
    pools.push_back({"Japanese lines among digits", o.repsCardJp > 0 ? jpTrain : std::vector<render::FontInfo>{}, classes,
                     o.repsCardJp, false, 17, 58, kTrain, nullptr});
    pools.back().cardShapes = true;
  }
  // Upright Latin lines of small print drawn larger as the line cut draws a string under 26 pixels
  // across (last, so that the other pools' lines stay as they were): the classifier reads such
  // strings enlarged, their blur with them, as no other training line shows them.
  pools.push_back({"Latin lines drawn larger", o.repsLatinEnlarged ? laTrain : std::vector<render::FontInfo>{},
                   latinClasses, o.repsLatinEnlarged, true, 16, o.latinEnlargedMaxPx, kTrain, nullptr, false, false, true});
  pools.back().enlarged = true;
  pools.push_back({"Latin lines with alternate letters drawn larger",
                   o.repsLatinEnlarged && o.alternateCopies > 0 ? laTrain : std::vector<render::FontInfo>{},
                   alternateClasses, o.repsLatinEnlarged, true, 16, o.latinEnlargedMaxPx, kTrain, nullptr, true, false, true});
  pools.back().enlarged = true;
  const std::vector<Job> jobs = planJobs(pools, defs, o, o.fontRoot);
  const auto tPlan = std::chrono::steady_clock::now();
  int lost = 0;
  std::fprintf(stderr, "vantrel-train: rendering %zu lines\n", jobs.size());
  auto perJob = runJobs(jobs, defs, o, &lost);
  std::vector<Sample> train, calib, eval;
  std::vector<Sample> contextTrain;  // training samples of the card-like lines (Japanese-English models only)
  std::vector<Sample> latinTrain;  // training samples of Latin classes out of card-like lines
  std::vector<Sample> latinFurtherTrain;  // ... of the lines that train the Latin dictionary alone (and
                                          // the further counts of the alternate letters)
  std::vector<Sample> enlargedTrain;  // ... of the lines drawn larger, for the small-print templates
  std::vector<std::string> fontNames;
  // Index of a held-out job's font among fontNames, which the report names.
  auto fontIndex = [&](const Job& job) {
    const std::string& id = job.pool->fonts[static_cast<size_t>(job.line.font)].id;
    const auto at = std::find(fontNames.begin(), fontNames.end(), id);
    if (at != fontNames.end()) return static_cast<uint16_t>(at - fontNames.begin());
    fontNames.push_back(id);
    return static_cast<uint16_t>(fontNames.size() - 1);
  };
  // The calibration split of the ASCII lines in Japanese training fonts, measured per font, and
  // of the upright Latin lines and the lines with alternate letters (the Latin settings are chosen
  // on them), and of the Japanese lines (the Japanese-English settings are chosen on them).
  std::vector<Sample> calibJpAscii, calibLatin, calibLatinItalic, calibAlternate, calibJp;
  // The lines as Japanese cards hold Latin (held-out) and the training faces' mixed lines.
  std::vector<Sample> evalCardLines, calibMixed;
  // Training samples of the Latin size pairs' members in lines as Japanese cards hold Latin.
  std::vector<char> latinPair(defs.size(), 0);
  for (uint32_t c = 0; c < defs.size(); ++c)
    for (const char32_t* pair : kSizePairs)
      latinPair[c] |= !isJapanese(defs[c].kind) && !defs[c].italic &&
                      (defs[c].ch == pair[0] || defs[c].ch == pair[1]);
  std::vector<Sample> pairTrain;
  std::vector<Sample> verticalTrain, verticalEval;  // samples of the vertical classes
  std::vector<Sample> cardShapeTrain;  // Japanese and hyphen samples of the lines among digits
  std::vector<std::string> jpTrainNames;
  for (const auto& f : jpTrain) jpTrainNames.push_back(f.id);
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].pool->cardShapes) {
      for (const Sample& s : perJob[i])
        if (((isJapanese(defs[s.cls].kind) && defs[s.cls].kind != Kind::Symbol) || defs[s.cls].ch == U'-') && s.has0)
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
      for (Sample& s : perJob[i]) s.font = index;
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
  const auto t1 = std::chrono::steady_clock::now();

  std::fprintf(stderr, "vantrel-train: class models\n");
  double h2 = 0;
  const std::vector<ClassModel> models = trainModels(defs, train, settings, &h2);
  // The Japanese-English dictionary has no italic templates: its presets read italic Latin
  // text with the upright ones, whose models there learn from both faces. The classes of the
  // card-like lines learn from those lines too; without them (`jePlain`) the draft that cuts
  // the calibration lines is the one the other dictionaries have always been calibrated on.
  auto japaneseEnglishModels = [&](const std::vector<Sample>& cards) {
    std::vector<ClassModel> je = models;
    std::vector<char> held(defs.size(), 0);
    for (const Sample& s : cards) held[s.cls] = 1;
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
      if (!defs[c].italic && !defs[c].vertical && !isJapanese(defs[c].kind) && place(DicId::BigJe, defs[c]).group >= 0)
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
  const std::vector<ClassModel> jePlain = japaneseEnglishModels({});
  std::vector<ClassModel> jeModels = contextTrain.empty() ? jePlain : japaneseEnglishModels(contextTrain);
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
      if ((defs[c].ch != pair[0] && defs[c].ch != pair[1]) || (!isJapanese(defs[c].kind) && !latinPair[c])) continue;
      // The offset of an 'o' between the tall strokes of an address ('/', '@') strays; the 'O'
      // weighs its own offset enough to keep the two apart.
      if (defs[c].ch == U'o') continue;
      const auto& factor = isJapanese(defs[c].kind) ? o.jeKanaPairWeights : o.jePairWeights;
      for (int p = 0; p < 4; ++p)
        jeModels[c].shape[2 * p] = static_cast<uint8_t>(std::clamp(std::lround(jeModels[c].shape[2 * p] * factor[p]), 0L, 128L));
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
      latinSettings.smallLineClasses[c] = !isJapanese(defs[c].kind) && defs[c].ch < 0x80 &&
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
      if (!isJapanese(defs[c].kind) && (defs[c].ch == pair[0] || defs[c].ch == pair[1])) latinSettings.pooledShapes[c] = 1;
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
  const bool latinPlainDraft = !latinFurtherTrain.empty() || o.latinShapeScale > 0 || o.latinItalicShapeScale > 0 ||
                               o.latinWidthShapeScale > 0;
  const std::vector<ClassModel> latinPlain =
      latinPlainDraft ? trainModels(defs, latinTrain, latinSettings, &h2) : std::vector<ClassModel>{};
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
  const std::vector<ClassModel> latinModels = trainModels(defs, latinTrain, common(latinSettings), &h2);
  const std::vector<uint8_t> latinOrder = o.latinOrder ? firstStageOrder(latinTrain, defs.size()) : std::vector<uint8_t>{};
  // Small-print templates: from every Latin sample and the lines drawn larger.
  std::vector<ClassModel> smallPrint;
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
  const std::vector<ClassModel>& latinDraftModels = latinPlainDraft ? latinPlain : latinModels;
  // The card dictionary's kanji, kana and wide marks take their second-pass shape models from the
  // lines among digits (--reps-card-jp), the rest of their models from the common lines. The
  // symbols keep theirs: so measured, the ditto mark took the two slashes of "https://". The
  // hyphen takes the model of those lines too, where it stands between digits as in telephone
  // numbers and addresses: the flatter hyphens of some faces read as the kanji 一 otherwise.
  std::vector<ClassModel> cardModels = models;
  if (!cardShapeTrain.empty()) {
    Settings cardSettings = settings;
    if (o.cardJpShapeScale > 0) cardSettings.shapeScale = o.cardJpShapeScale;
    const std::vector<ClassModel> amongDigits = trainModels(defs, cardShapeTrain, cardSettings, &h2);
    for (uint32_t c = 0; c < defs.size(); ++c)
      if (amongDigits[c].valid && cardModels[c].valid) cardModels[c].shape0 = amongDigits[c].shape0;
  }
  std::vector<Sample>().swap(cardShapeTrain);
  auto modelsOf = [&](DicId id) -> const std::vector<ClassModel>& {
    return id == DicId::BigJe ? jeModels : (id == DicId::Latin ? latinModels : cardModels);
  };
  const std::vector<uint8_t> order = firstStageOrder(train, defs.size());
  // The drafts read with the shared order, the Latin dictionary with its own (--no-latin-order:
  // the shared one).
  auto orderOf = [&](DicId id) -> const std::vector<uint8_t>& {
    return id == DicId::Latin && !latinOrder.empty() ? latinOrder : order;
  };
  int missing = 0;
  for (uint32_t c = 0; c < defs.size(); ++c)
    missing += defs[c].vertical ? o.repsVertical > 0 && o.verticalForms.find(defs[c].ch) != std::u32string::npos && !jeModels[c].valid
                                : !models[c].valid;

  std::ostringstream report;
  report << "Recognition dictionaries, " << settingsText.str() << "\n";
  report << "classes " << defs.size() << " (without a model: " << missing << "), lines " << jobs.size()
         << ", training samples " << train.size() << " (vertical forms " << verticalTrain.size() << "), calibration " << calib.size() << ", held-out " << eval.size()
         << ", characters lost in rendering or binarisation " << lost << "\n";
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
  std::map<DicId, std::array<uint32_t, 512>> rank;
  std::map<DicId, std::vector<int16_t>> bias;
  std::vector<char> zero(defs.size(), 0);  // Japanese-English classes kept in group 0
  for (DicId id : kDics) {
    rank[id] = genuineRank(id, [&](auto&& add) {
                 for (const Sample& s : calib) add(s.cls, s.f);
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
  const auto tDraft = std::chrono::steady_clock::now();

  // Second phase: the line recogniser cuts the calibration lines with the drafts; the rank
  // tables are calibrated again on the genuine boxes it cut, and the bias is raised for the
  // templates that read its wrong boxes.
  if (o.secondPhase) {
    const Dictionary draftLatin = assemble(DicId::Latin, defs, latinDraftModels, order, draftLatinRank, noBias, settings, "");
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
    for (uint32_t c = 0; c < defs.size(); ++c) classOf.emplace(std::make_pair(defs[c].code, defs[c].italic), c);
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
            ranks.push_back(static_cast<int32_t>(std::upper_bound(plain.begin() + 1, plain.end(), static_cast<uint32_t>(std::max(w, 0))) - plain.begin()) - 1);
          if (ranks.size() < 200) continue;
          std::sort(ranks.begin(), ranks.end());
          const int32_t at = ranks[static_cast<size_t>(o.kneeQuantile * static_cast<double>(ranks.size() - 1))];
          bands << ' ' << bandName(b) << ' ' << at << " (" << ranks.size() << ")";
          knee = std::max(knee, static_cast<double>(at));
        }
        report << dicFileName(id) << ": genuine boxes' plain rank at quantile " << o.kneeQuantile << " by height band:"
               << bands.str() << "; knee " << knee << "\n";
      }
      if (n >= 2000 && o.recalibrate)
        rank[id] = rankTable(genuine, settings.rankScale, steep ? knee : 511, steep ? o.slope : 1);
      if (id == DicId::BigJe && !turned.empty()) {
        if (o.groupZero) {
          zero = turnedLatinShapes(assemble(id, defs, modelsOf(id), order, rank[id], noBias, settings, ""), defs, jobs,
                                   turned, classOf, o.threads, o.zeroScore, o.zeroShare);
          report << dicFileName(id) << ": group 0 (Latin shapes that read as text after a half turn):";
          for (uint32_t c = 0; c < defs.size(); ++c)
            if (zero[c]) report << ' ' << toUtf8(defs[c].ch);
          report << "\n";
        }
        for (double slope : {1.0, steep ? o.slope : 1.0}) {
          const auto t = slope == 1 ? rankTable(genuine, settings.rankScale) : rank[id];
          const TurnedFigures f = turnedFigures(assemble(id, defs, modelsOf(id), order, t, noBias, settings, "", zero), defs,
                                                jobs, cuts, turned, classOf, o.threads);
          report << dicFileName(id) << " lines by the direction job's reading, knee " << (slope == 1 ? 511 : knee)
                 << " slope " << slope << ": " << f.text << "\n";
          if (!steep) break;
        }
      }
      std::fprintf(stderr, "vantrel-train: bias of %s\n", dicFileName(id));
      std::string before, after;
      // The calibration boxes were measured in one pass against the maximum character height: the
      // card dictionary's bias is tuned with the common shape models, which were measured so too.
      if (o.tuneBias)
        bias[id] = tuneBias([&](const std::vector<int16_t>& b) {
                            return assemble(id, defs, id == DicId::CardJp ? models : modelsOf(id), orderOf(id), rank[id], b,
                                            settings, "", zero);
                          },
                          defs, cuts, classOf, o.threads, &before, &after);
      int biased = 0;
      for (int16_t b : bias[id]) biased += b > 0;
      report << dicFileName(id) << ": rank table from " << (n >= 2000 ? n : 0)
             << " genuine recogniser boxes; " << biased << " templates biased\n  before: " << before
             << "\n  after:  " << after << "\n";
    }
  }
  // Raises the bias of every class that `named` picks to at least n (n 0: none).
  auto raise = [&](DicId id, int n, auto&& named) {
    for (uint32_t c = 0; c < defs.size() && n > 0; ++c)
      if (named(defs[c], c)) bias[id][c] = static_cast<int16_t>(std::max<int>(bias[id][c], n));
  };
  auto asciiIn = [](const std::string& chars) {
    return [&chars](const ClassDef& d, uint32_t) { return d.ch < 0x80 && chars.find(static_cast<char>(d.ch)) != std::string::npos; };
  };
  // Some faces draw 'I' and '|' as their 'l' (a plain bar of the same height): with
  // --latin-bar-bias the much rarer shapes in card text take a bias, so that such a bar reads as 'l'.
  raise(DicId::Latin, o.latinBarBias, [](const ClassDef& d, uint32_t) { return d.ch == U'I' || d.ch == U'|'; });
  // Marks that card text hardly holds, which the bars and strokes of letters and digits of unseen
  // faces read as ('1' and 'I' as ']', 'J' as '}', 'S' as '$'), take a bias (--latin-rare-bias, 0 none).
  raise(DicId::Latin, o.latinRareBias, asciiIn(o.latinRareChars));
  // Named Latin classes that absorb the bars of unseen faces take a bias (--latin-class-bias).
  raise(DicId::Latin, o.latinClassBias, asciiIn(o.latinBiasChars));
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
    raise(DicId::BigJe, n, [&](const ClassDef& d, uint32_t) { return d.vertical && chars.find(d.ch) != std::u32string::npos; });
  const auto tSecond = std::chrono::steady_clock::now();

  bool ok = true;
  FILE* dump = o.dump.empty() ? nullptr : std::fopen(o.dump.c_str(), "w");
  if (!o.dump.empty() && !dump) std::fprintf(stderr, "vantrel-train: cannot write %s\n", o.dump.c_str());
  for (DicId id : kDics) {
    const Dictionary d = assemble(id, defs, modelsOf(id), orderOf(id), rank[id], bias[id], settings, settingsText.str(), zero,
                                  id == DicId::Latin ? smallPrint : std::vector<ClassModel>{});
    std::string err;
    if (!checkDictionary(d.id, d.bytes, &err)) {
      std::fprintf(stderr, "vantrel-train: %s: %s\n", dicFileName(id), err.c_str());
      ok = false;
      continue;
    }
    const Evaluation ev = evaluate(d, defs, eval, fontNames, o.threads, o.confusions);
    report << ev.text;
    std::vector<std::string> laNames;
    for (const auto& fi : laTrain) laNames.push_back(fi.id);
    // The Japanese-English dictionary's Latin settings are chosen on the ASCII lines and the
    // lines of Japanese with ASCII of the Japanese training faces, and measured on such lines of
    // the held-out faces.
    if (id == DicId::BigJe) {
      report << evaluate(d, defs, evalCardLines, fontNames, o.threads, o.confusions,
                         "held-out ASCII lines and Japanese lines with ASCII")
                    .text;
      if (!verticalEval.empty())
        report << evaluate(d, defs, verticalEval, fontNames, o.threads, o.confusions,
                           "vertical forms of held-out vertical lines")
                      .text;
      report << evaluate(d, defs, calibJpAscii, jpTrainNames, o.threads, o.confusions,
                         "calibration lines of ASCII in Japanese training fonts")
                    .text;
      report << evaluate(d, defs, calibMixed, fontNames, o.threads, o.confusions,
                         "lines of Japanese with ASCII in Japanese training fonts")
                    .text;
      report << evaluate(d, defs, calibLatin, laNames, o.threads, o.confusions, "calibration lines of Latin training fonts")
                    .text;
    }
    if (id == DicId::Latin) {
      report << evaluate(d, defs, calibLatin, laNames, o.threads, o.confusions, "calibration lines of Latin training fonts")
                    .text;
      std::vector<std::string> laItalicNames;
      for (const auto& fi : laTrainIt) laItalicNames.push_back(fi.id);
      report << evaluate(d, defs, calibLatinItalic, laItalicNames, o.threads, o.confusions,
                         "calibration lines of italic Latin training fonts")
                    .text;
      report << evaluate(d, defs, calibAlternate, laNames, o.threads, o.confusions,
                         "calibration lines of alternate letters in Latin training fonts")
                    .text;
    }
    // The Japanese calibration lines of the training faces, on which the Japanese-English
    // settings are chosen (the held-out faces only measure).
    if (id == DicId::BigJe)
      report << evaluate(d, defs, calibJp, jpTrainNames, o.threads, o.confusions,
                         "calibration lines of Japanese in Japanese training fonts")
                    .text;
    if (dump && id == DicId::Latin) {
      dumpSamples(d, defs, eval, fontNames, "eval", dump);
      dumpSamples(d, defs, calibLatin, laNames, "calib", dump);
      dumpSamples(d, defs, calibAlternate, laNames, "calib-alternate", dump);
      dumpModels("model", defs, modelsOf(id), dump);
    }
    if (dump && id == DicId::BigJe) {
      dumpSamples(d, defs, eval, fontNames, "je-eval", dump);
      dumpSamples(d, defs, calibJpAscii, jpTrainNames, "je-calib", dump);
      dumpSamples(d, defs, calibJp, jpTrainNames, "je-calib-jp", dump);
      dumpSamples(d, defs, calibLatin, laNames, "je-calib-latin", dump);
      dumpSamples(d, defs, evalCardLines, fontNames, "je-eval-card", dump);
      dumpSamples(d, defs, calibMixed, fontNames, "je-calib-mixed", dump);
      dumpModels("je-model", defs, modelsOf(id), dump);
    }
    if (!writeFile(fs::path(o.out) / dicFileName(id), d.bytes)) ok = false;
  }
  if (dump) std::fclose(dump);
  const auto t2 = std::chrono::steady_clock::now();
  char timing[256];
  std::snprintf(timing, sizeof timing,
                "time: plan %.1f s, samples %.1f s, models %.1f s, second phase %.1f s, assembly and measurement "
                "%.1f s, %d threads; processor time %.0f s\n",
                std::chrono::duration<double>(tPlan - t0).count(), std::chrono::duration<double>(t1 - tPlan).count(),
                std::chrono::duration<double>(tDraft - t1).count(), std::chrono::duration<double>(tSecond - tDraft).count(),
                std::chrono::duration<double>(t2 - tSecond).count(), o.threads,
                static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
  report << timing;
  std::fputs(report.str().c_str(), stdout);
  if (!ok) return 1;
  writeText(fs::path(o.out) / reportName, report.str());
  if (!o.report.empty()) writeText(o.report, report.str());
  if (!o.cache.empty()) {
    const fs::path dir = fs::path(o.cache) / ("dic-" + key.hex());
    const fs::path tmp = fs::path(o.cache) / ("tmp-" + key.hex());
    std::error_code ec;
    fs::create_directories(tmp, ec);
    for (DicId id : kDics) fs::copy_file(fs::path(o.out) / dicFileName(id), tmp / dicFileName(id), fs::copy_options::overwrite_existing, ec);
    fs::copy_file(fs::path(o.out) / reportName, tmp / reportName, fs::copy_options::overwrite_existing, ec);
    fs::remove_all(dir, ec);
    fs::rename(tmp, dir, ec);
  }
  return 0;
}
