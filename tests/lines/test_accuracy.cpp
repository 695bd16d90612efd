// Character accuracy of line recognition on card lines rendered with held-out fonts,
// clean and photo-like, per dictionary, character-height band and font.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "lines_fixture.h"
#include "render/card.h"

namespace {

using namespace vantrel::render;

std::vector<uint8_t> load(const char* name) {
  std::ifstream in(std::string(VANTREL_RESOURCE_DIR) + name, std::ios::binary);
  std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (img.empty() || pvs_dic_validate(img.data(), img.size()) != 0) img.clear();
  return img;
}

// Engine codes of a UTF-8 text (CP932, single bytes as 0x00nn); spaces dropped when asked.
std::vector<uint16_t> codes_of(const std::string& utf8, bool keep_spaces) {
  std::vector<uint16_t> out;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  for (char32_t c : fromUtf8(utf8)) {
    if (c == U' ' || c == U'\u3000') {
      if (keep_spaces && c == U' ') out.push_back(0x20);
      continue;
    }
    std::string one = toUtf8(std::u32string(1, c));
    char buf[8];
    char* in = one.data();
    size_t il = one.size(), ol = sizeof buf;
    char* o = buf;
    if (iconv(cd, &in, &il, &o, &ol) == static_cast<size_t>(-1)) {
      out.push_back(0xFFFF);
      continue;
    }
    const size_t n = sizeof buf - ol;
    out.push_back(n == 1 ? static_cast<uint8_t>(buf[0])
                         : static_cast<uint16_t>((static_cast<uint8_t>(buf[0]) << 8) | static_cast<uint8_t>(buf[1])));
  }
  iconv_close(cd);
  return out;
}

int edits(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

struct Score {
  long chars = 0, errs = 0, in_cands = 0, aligned = 0;
  double acc() const { return chars ? 100.0 * (1.0 - static_cast<double>(errs) / chars) : 0.0; }
};

const char* band_of(int h) { return h < 24 ? "16-23" : h < 32 ? "24-31" : h < 48 ? "32-47" : "48-64"; }

struct Tally {
  std::map<std::string, Score> by_band, by_font;
  Score all;
  long gaps = 0, gaps_found = 0, false_spaces = 0, latin_chars = 0;
};

void measure(linetest::Rig& rig, const Page& page, const LineTruth& line, bool latin, Tally* run) {
  const std::vector<uint16_t> truth = codes_of(line.text, latin);
  if (truth.empty()) return;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const cv::Point2d& q : line.box) {
    x0 = std::min(x0, q.x);
    y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x);
    y1 = std::max(y1, q.y);
  }
  const int W = page.image.cols, H = page.image.rows;
  const int bx0 = std::max(0, static_cast<int>(std::floor(x0)) - 2);
  const int by0 = std::max(0, static_cast<int>(std::floor(y0)) - 2);
  const int bx1 = std::min(W - 1, static_cast<int>(std::ceil(x1)) + 2);
  const int by1 = std::min(H - 1, static_cast<int>(std::ceil(y1)) + 2);
  PVS_HANDLE* p = rig.p;
  MO_UINT8* buf = nullptr;
  MO_INT32 lw = 0, lh = 0, scale = 0, mark = 0;
  if (pvs_get_work_mem(p, &buf) != 0 ||
      pvs_ocr_cutimage(page.image.data, W, H, line.colour, bx0, by0, bx1, by0, bx1, by1, bx0, by1, buf, &lw, &lh,
                       &scale, 0, &mark) != 0 ||
      pvs_ocr_init(p, page.image.data, W, H, buf, bx0, by0, lw, lh, 0, 0, line.colour, scale, mark) != 0)
    return;
  for (int guard = 0; guard < 5000 && p->line.state != 0; ++guard)
    if (pvs_ocr_divprocessing(p) < 0) break;
  const PVS_STRING& s = p->line.work;
  std::vector<uint16_t> got;
  std::vector<const PVS_CHAR*> slots;
  for (int k = 0; k < s.char_num; ++k) {
    const uint16_t c = s.ch[k].cand_num > 0 ? pvs_char_code(&s.ch[k], 0) : 0;
    if (c == 0x20 && !latin) continue;
    got.push_back(c);
    slots.push_back(&s.ch[k]);
  }
  const int e = edits(got, truth);
  const int height = lh;
  for (Score* sc : {&run->all, &run->by_band[band_of(height)], &run->by_font[line.font]}) {
    sc->chars += static_cast<long>(truth.size());
    sc->errs += e;
    if (got.size() == truth.size()) {
      for (size_t k = 0; k < truth.size(); ++k) {
        ++sc->aligned;
        for (int c = 0; c < slots[k]->cand_num; ++c)
          if (pvs_char_code(slots[k], c) == truth[k]) {
            ++sc->in_cands;
            break;
          }
      }
    }
  }
  if (latin) {
    // Word gaps and false spaces, from the texts without spaces aligned when their lengths agree.
    std::vector<uint16_t> t2, g2;
    std::vector<bool> tgap, ggap;
    for (uint16_t c : truth) {
      if (c == 0x20) {
        if (!tgap.empty()) tgap.back() = true;
      } else {
        t2.push_back(c);
        tgap.push_back(false);
      }
    }
    for (uint16_t c : got) {
      if (c == 0x20) {
        if (!ggap.empty()) ggap.back() = true;
      } else {
        g2.push_back(c);
        ggap.push_back(false);
      }
    }
    if (t2.size() == g2.size()) {
      for (size_t k = 0; k < t2.size(); ++k) {
        ++run->latin_chars;
        if (tgap[k]) {
          ++run->gaps;
          run->gaps_found += ggap[k];
        } else {
          run->false_spaces += ggap[k];
        }
      }
    }
  }
}

void report(const char* name, const Tally& r) {
  std::printf("%s: character accuracy %.2f %% over %ld characters; truth among the candidates %.2f %%\n", name,
              r.all.acc(), r.all.chars, r.all.aligned ? 100.0 * r.all.in_cands / r.all.aligned : 0.0);
  for (const auto& [band, s] : r.by_band)
    std::printf("  line height %s px: %.2f %% (%ld)\n", band.c_str(), s.acc(), s.chars);
  for (const auto& [font, s] : r.by_font) std::printf("  font %s: %.2f %% (%ld)\n", font.c_str(), s.acc(), s.chars);
  if (r.latin_chars)
    std::printf("  word gaps with a space %.2f %% (%ld); false spaces after %.2f %% of characters\n",
                r.gaps ? 100.0 * r.gaps_found / r.gaps : 0.0, r.gaps, 100.0 * r.false_spaces / r.latin_chars);
}

Tally measure_cards(CardStyle style, const std::vector<uint8_t>& dic, const linetest::Preset& preset, int cards) {
  Tally run;
  linetest::Rig rig(preset, dic);
  FontSet fonts;
  const Script script = style == CardStyle::Latin ? Script::Latin : Script::Japanese;
  const std::vector<FontInfo> held = availableFonts(script, FontUse::HeldOut);
  for (int seed = 1; seed <= cards && !held.empty(); ++seed) {
    Card card;
    Page page;
    bool made = false;
    for (size_t k = 0; k < held.size() && !made; ++k) {
      const FontInfo& f = held[(seed + k) % held.size()];
      if (f.italic) continue;
      std::string error;
      if (!makeCard(style, static_cast<uint64_t>(seed) * 104729, 1600, 960, f.id, fonts, &card, &error)) continue;
      if (seed % 2 == 0) card.pageSpec.degradation = photoDegradation(static_cast<uint64_t>(seed), 0.0, 0.0);
      made = renderPage(card.pageSpec, fonts, &page, &error);
    }
    if (!made) continue;
    for (const LineTruth& line : page.lines) measure(rig, page, line, style == CardStyle::Latin, &run);
  }
  return run;
}

TEST(Accuracy, JapaneseCardLinesHeldOutFonts) {
  const std::vector<uint8_t> dic = load("/pvsdicbigje.dic");
  if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
  const Tally r = measure_cards(CardStyle::Japanese, dic, linetest::kJapanese, 24);
  report("pvsdicbigje, Japanese cards", r);
  ASSERT_GT(r.all.chars, 500);
  // Floors under the measured figures (32-47 px: 79.7 %), well short of the wanted 95 %.
  EXPECT_GE(r.by_band.count("32-47") ? r.by_band.at("32-47").acc() : 100.0, 75.0);
}

TEST(Accuracy, LatinCardLinesHeldOutFonts) {
  const std::vector<uint8_t> dic = load("/pvsdicbig_l.dic");
  if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
  const Tally r = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 24);
  report("pvsdicbig_l, Latin cards", r);
  ASSERT_GT(r.all.chars, 500);
  // Floor under the measured figure (74.5 %), well short of the wanted 97 %.
  EXPECT_GE(r.all.acc(), 70.0);
}

}  // namespace
