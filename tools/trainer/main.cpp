// vantrel-train: trains the three recognition dictionaries from rendered, degraded
// and engine-binarised text lines, checks them and measures them on held-out fonts.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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
#include "recognition/pvs_dic.h"
#include "recognition/pvs_rcog.h"
#include "render/font_registry.h"
#include "render/page.h"
#include "render/rng.h"
#include "trainer_source_hash.h"

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::train;

namespace {

struct Options {
  std::string out, cache, report, fontRoot = render::defaultFontRoot();
  int threads = 2;
  int repsJp = 4, repsLatin = 8, repsEval = 1, confusions = 0;
  bool level2 = true, quick = false, latinOnly = false;
  uint64_t seed = 20261212;
  Settings settings;
};

void usage() {
  std::fprintf(stderr,
               "usage: vantrel-train --out DIR [--cache DIR] [--report FILE] [--threads N]\n"
               "                     [--reps-jp N] [--reps-latin N] [--reps-eval N] [--level1-only] [--quick]\n"
               "                     [--seed N] [--font-root DIR]\n");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--out") {
      if (!value(o.out)) return false;
    } else if (a == "--cache") {
      if (!value(o.cache)) return false;
    } else if (a == "--report") {
      if (!value(o.report)) return false;
    } else if (a == "--font-root") {
      if (!value(o.fontRoot)) return false;
    } else if (a == "--threads" || a == "--reps-jp" || a == "--reps-latin" || a == "--reps-eval" || a == "--seed" ||
               a == "--confusions") {
      if (!value(v)) return false;
      const long long n = std::stoll(v);
      if (n < 0) return false;
      if (a == "--threads") o.threads = static_cast<int>(std::max(1LL, n));
      if (a == "--reps-jp") o.repsJp = static_cast<int>(n);
      if (a == "--reps-latin") o.repsLatin = static_cast<int>(n);
      if (a == "--reps-eval") o.repsEval = static_cast<int>(n);
      if (a == "--seed") o.seed = static_cast<uint64_t>(n);
      if (a == "--confusions") o.confusions = static_cast<int>(n);
    } else if (a == "--level1-only") {
      o.level2 = false;
    } else if (a == "--shape-scale" || a == "--beta") {
      if (!value(v)) return false;
      const double x = std::stod(v);
      if (a == "--shape-scale") o.settings.shapeScale = x;
      if (a == "--beta") o.settings.beta = x;
    } else if (a == "--latin-only") {
      o.latinOnly = true;
    } else if (a == "--quick") {
      o.quick = true;
    } else {
      return false;
    }
  }
  return !o.out.empty();
}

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
      for (uint32_t c : pool.classes)
        if (font->hasGlyph(defs[c].ch)) have.push_back(c);
      const int reps = pool.role == kEval ? pool.reps : pool.reps + 1;
      for (int r = 0; r < reps; ++r) {
        render::Rng rng(o.seed ^ (0x9E3779B97F4A7C15ull * (p + 1)) ^ (0xC2B2AE3D27D4EB4Full * (f + 1)) ^
                        (0x165667B19E3779F9ull * (r + 1)));
        std::vector<uint32_t> order = have;
        for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.below(static_cast<uint32_t>(i))]);
        const size_t per = pool.spaced ? 10 : 8;
        for (size_t i = 0; i < order.size(); i += per) {
          Job j;
          j.pool = &pool;
          j.role = pool.role == kEval ? kEval : (r == reps - 1 ? kCalib : kTrain);
          j.line.font = static_cast<int>(f);
          j.line.seed = rng.next();
          j.line.px = pool.pxMin + static_cast<int>(rng.below(static_cast<uint32_t>(pool.pxMax - pool.pxMin + 1)));
          j.line.spaced = pool.spaced;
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

struct Dictionary {
  DicId id;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> classes;  // class of each template, in file order
};

Dictionary assemble(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models,
                    const std::vector<uint8_t>& order, const std::vector<Sample>& calib, const Settings& settings,
                    const std::string& provenance) {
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
  std::vector<char> inDic(defs.size(), 0);
  for (uint32_t c = 0; c < defs.size(); ++c) {
    const Placement pl = place(id, defs[c]);
    if (pl.group < 0 || !models[c].valid) continue;
    const ClassModel& m = models[c];
    dic::Template t;
    t.lang = pl.lang;
    t.shape = m.shape;
    t.code = defs[c].code;
    t.attr = attributeWord(defs[c], m.wide);
    t.bias = 0;
    t.mean.assign(m.mean.begin(), m.mean.end());
    t.weight.assign(m.weight.begin(), m.weight.end());
    t.axes.assign(m.axes.begin(), m.axes.end());
    t.order = order;
    img.groups[static_cast<size_t>(pl.group)].push_back(std::move(t));
    inDic[c] = 1;
  }
  std::vector<int32_t> genuine;
  for (const Sample& s : calib)
    if (inDic[s.cls]) genuine.push_back(secondStageDistance(models[s.cls], s.f));
  img.rank = rankTable(std::move(genuine), settings.rankScale);
  for (uint32_t g = 0; g < 32; ++g) {
    for (uint32_t c = 0; c < defs.size(); ++c) {
      const Placement pl = place(id, defs[c]);
      if (inDic[c] && pl.group == static_cast<int>(g)) d.classes.push_back(c);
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
  std::map<std::pair<uint32_t, uint16_t>, int> confusions;  // (true class, code read) -> count
  std::string text;
};

Evaluation evaluate(const Dictionary& d, const std::vector<ClassDef>& defs, const std::vector<Sample>& eval,
                    int threads, int confusions) {
  Evaluation ev;
  PVS_DIC_INFO info{};
  PVS_RCOG_LINE line{};
  pvs_dicread(d.bytes.data(), &info, &line.layout);
  const PresetMasks preset = presetsReading(d.id)[0];
  std::map<uint16_t, uint16_t> partner;
  for (const char32_t* p : kSizePairs) {
    partner[engineCode(p[0])] = engineCode(p[1]);
    partner[engineCode(p[1])] = engineCode(p[0]);
  }
  std::set<uint32_t> inDic(d.classes.begin(), d.classes.end());
  std::vector<std::vector<std::pair<std::string, bool>>> results(eval.size());
  std::atomic<size_t> next{0};
  auto worker = [&]() {
    auto work = std::make_unique<PVS_RCOG_WORK>();
    auto store = std::make_unique<PVS_RCOG_STORE>();
    PVS_RCOG_BOX last{};
    PVS_DIC_INFO local = info;
    PVS_RCOG_LINE ln = line;
    const uint32_t option = d.id == DicId::BigJe ? PVS_OPT_SINGLE_PASS : 0;
    PVS_RCOG_CTX ctx{option, 0, &ln, &last, store.get(), &local, work.get()};
    PVS_CHAR slot{};
    for (;;) {
      const size_t i = next.fetch_add(64);
      if (i >= eval.size()) return;
      for (size_t k = i; k < std::min(eval.size(), i + 64); ++k) {
        const Sample& s = eval[k];
        if (!inDic.count(s.cls)) continue;
        const ClassDef& c = defs[s.cls];
        local.class_mask = c.italic ? preset.italic : preset.normal;
        // Latin-1 letters are read under the sub-language presets.
        local.lang_mask = static_cast<uint16_t>(preset.lang | (c.kind == Kind::Latin1 ? 0x00F0 : 0));
        if (local.class_mask == 0) continue;
        uint8_t f[PVS_FEATURE_MAX] = {};
        std::memcpy(f, s.f, kFeatures);
        slot.cand_num = 0;
        if (pvs_rcog_bayes(f, work->first, 10, s.shape, &local, work->cand, &slot, option, &ctx, 1, &ln.layout) != 0) {
          continue;
        }
        const uint16_t top = slot.cand_num > 0 ? pvs_be16(work->cand[0].code) : 0;
        bool inTen = false;
        for (int j = 0; j < slot.cand_num; ++j) inTen = inTen || pvs_be16(work->cand[j].code) == c.code;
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
      }
    }
  }
  std::ostringstream os;
  os << dicFileName(d.id) << " (" << d.classes.size() << " templates, " << d.bytes.size() << " bytes), held-out fonts:\n";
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

bool writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool writeText(const fs::path& p, const std::string& s) {
  return writeFile(p, std::vector<uint8_t>(s.begin(), s.end()));
}

const DicId kDics[] = {DicId::Latin, DicId::CardJp, DicId::BigJe};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    if (!parse(argc, argv, o)) {
      usage();
      return 2;
    }
  } catch (const std::exception&) {
    usage();
    return 2;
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

  std::ostringstream settingsText;
  settingsText << "vantrel-train format 1; seed " << o.seed << "; reps jp " << o.repsJp << " latin " << o.repsLatin
               << " eval " << o.repsEval << "; level2 " << o.level2 << "; quick " << o.quick << "; D 90 A 12 M 64 N 60 K 200 L 32 mesh 5 cell 7"
               << "; beta " << settings.beta << " shape " << settings.shapeScale << " rank " << settings.rankScale
               << "; fonts:";
  Hash key;
  key.add(std::string(VANTREL_TRAINER_SOURCE_HASH));
  for (const auto* list : {&jpTrain, &jpHeld, &laTrain, &laTrainIt, &laHeld, &laHeldIt}) {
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
  std::vector<uint32_t> jpClasses, asciiClasses, latinClasses, italicClasses;
  for (uint32_t c = 0; c < defs.size(); ++c) {
    const ClassDef& d = defs[c];
    if (isJapanese(d.kind)) {
      if (!o.latinOnly) jpClasses.push_back(c);
    }
    else if (d.italic) italicClasses.push_back(c);
    else {
      latinClasses.push_back(c);
      if (d.kind != Kind::Latin1) asciiClasses.push_back(c);
    }
  }
  const int repsLa = o.repsLatin, repsJp = o.repsJp;
  std::vector<Pool> pools = {
      {"Japanese lines", jpTrain, jpClasses, repsJp, false, 17, 58, kTrain},
      {"ASCII lines in Japanese fonts", jpTrain, asciiClasses, repsJp, true, 16, 50, kTrain},
      {"Latin lines", laTrain, latinClasses, repsLa, true, 16, 50, kTrain},
      {"italic Latin lines", laTrainIt, italicClasses, repsLa, true, 16, 50, kTrain},
      {"held-out Japanese lines", jpHeld, jpClasses, o.repsEval, false, 17, 58, kEval},
      {"held-out Latin lines", laHeld, latinClasses, std::max(1, o.repsEval * repsLa / 4), true, 16, 50, kEval},
      {"held-out italic Latin lines", laHeldIt, italicClasses, std::max(1, o.repsEval * repsLa / 4), true, 16, 50, kEval},
  };
  const std::vector<Job> jobs = planJobs(pools, defs, o, o.fontRoot);
  const auto tPlan = std::chrono::steady_clock::now();
  int lost = 0;
  auto perJob = runJobs(jobs, defs, o, &lost);
  std::vector<Sample> train, calib, eval;
  for (size_t i = 0; i < jobs.size(); ++i) {
    auto& dst = jobs[i].role == kTrain ? train : (jobs[i].role == kCalib ? calib : eval);
    dst.insert(dst.end(), perJob[i].begin(), perJob[i].end());
    std::vector<Sample>().swap(perJob[i]);
  }
  const auto t1 = std::chrono::steady_clock::now();

  const std::vector<ClassModel> models = trainModels(defs, train, settings);
  const std::vector<uint8_t> order = firstStageOrder(train, defs.size());
  int missing = 0;
  for (const auto& m : models) missing += !m.valid;

  std::ostringstream report;
  report << "Recognition dictionaries, " << settingsText.str() << "\n";
  report << "classes " << defs.size() << " (without a model: " << missing << "), lines " << jobs.size()
         << ", training samples " << train.size() << ", calibration " << calib.size() << ", held-out " << eval.size()
         << ", characters lost in rendering or binarisation " << lost << "\n";
  bool ok = true;
  for (DicId id : kDics) {
    const Dictionary d = assemble(id, defs, models, order, calib, settings, settingsText.str());
    std::string err;
    if (!checkDictionary(d.id, d.bytes, &err)) {
      std::fprintf(stderr, "vantrel-train: %s: %s\n", dicFileName(id), err.c_str());
      ok = false;
      continue;
    }
    const Evaluation ev = evaluate(d, defs, eval, o.threads, o.confusions);
    report << ev.text;
    if (!writeFile(fs::path(o.out) / dicFileName(id), d.bytes)) ok = false;
  }
  const auto t2 = std::chrono::steady_clock::now();
  char timing[200];
  std::snprintf(timing, sizeof timing, "time: plan %.1f s, samples %.1f s, models, assembly and measurement %.1f s, %d threads\n",
                std::chrono::duration<double>(tPlan - t0).count(), std::chrono::duration<double>(t1 - tPlan).count(),
                std::chrono::duration<double>(t2 - t1).count(),
                o.threads);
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
