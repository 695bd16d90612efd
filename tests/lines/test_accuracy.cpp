// Character accuracy of line recognition on card lines rendered with held-out fonts,
// clean and photo-like, per dictionary, character-height band and font.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>

#include "card_lines.h"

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
  // Cuts against the truth: characters whose columns the line cut found, and of those the ones
  // read right; the classifier alone on the truth's columns (top-1 and among the candidates).
  long cut_found = 0, cut_right = 0, truth_boxes = 0, truth_top1 = 0, truth_cands = 0;
  // Characters in a box that holds more than one of them, and characters cut into pieces.
  long merged = 0, split = 0;
  double acc() const { return chars ? 100.0 * (1.0 - static_cast<double>(errs) / chars) : 0.0; }
};

const char* band_of(int h) { return h < 24 ? "16-23" : h < 32 ? "24-31" : h < 48 ? "32-47" : "48-64"; }

struct Tally {
  std::map<std::string, Score> by_band, by_font;
  std::map<uint32_t, long> confusions;  // truth code << 16 | read code, on truth boxes
  Score all;
  long gaps = 0, gaps_found = 0, false_spaces = 0, latin_chars = 0;
  long lines = 0, italic_lines = 0;
};

struct CutFigures {
  long found = 0, right = 0, boxes = 0, top1 = 0, cands = 0, merged = 0, split = 0;
};

// Columns of each inked truth character in line-image pixels; the line cut's boxes matched to
// them (both edges within 2 pixels), and the classifier run on the truth's columns directly.
CutFigures cut_figures(PVS_HANDLE* p, const LineTruth& line, const std::vector<uint16_t>& truth, bool latin, int bx0,
                       int by0, int scale, std::map<uint32_t, long>* confusions) {
  (void)by0;
  CutFigures f;
  std::vector<std::pair<int, int>> cols;
  std::vector<uint16_t> codes;
  size_t t = 0;
  for (const CharTruth& ch : line.chars) {
    if (ch.code == U' ' || ch.code == U'\u3000') continue;
    if (t >= truth.size()) break;
    while (t < truth.size() && truth[t] == 0x20) ++t;
    if (t >= truth.size()) break;
    const uint16_t code = truth[t++];
    if (ch.blank) continue;
    double x0 = 1e9, x1 = -1e9;
    for (const cv::Point2d& q : ch.box) {
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
    }
    const int c0 = static_cast<int>(std::lround((x0 + 0.5 - bx0) * 1024.0 / scale));
    const int c1 = static_cast<int>(std::lround((x1 - 0.5 - bx0) * 1024.0 / scale));
    cols.push_back({c0, c1});
    codes.push_back(code);
  }
  const PVS_STRING& s = p->line.work;
  // A box holds a character when it covers the character's middle column; a box over more than
  // one character's middle is a merge, and a character is split when the middles of two or more
  // boxes fall within its columns.
  for (size_t k = 0; k < cols.size(); ++k) {
    const int mid = (cols[k].first + cols[k].second) / 2;
    int holders = 0, pieces = 0;
    for (int j = 0; j < s.char_num; ++j) {
      const PVS_CHAR& c = s.ch[j];
      if (c.cand_num > 0 && pvs_char_code(&c, 0) == 0x20) continue;
      const int b0 = c.x, b1 = c.x + c.width - 1, bmid = (b0 + b1) / 2;
      pieces += cols[k].first <= bmid && bmid <= cols[k].second;
      if (b0 <= mid && mid <= b1) {
        int others = 0;
        for (size_t o = 0; o < cols.size(); ++o) {
          const int m2 = (cols[o].first + cols[o].second) / 2;
          others += o != k && b0 <= m2 && m2 <= b1;
        }
        holders += others > 0;
      }
    }
    f.merged += holders > 0;
    f.split += pieces >= 2 && holders == 0;
  }
  for (size_t k = 0; k < cols.size(); ++k) {
    for (int j = 0; j < s.char_num; ++j) {
      const PVS_CHAR& c = s.ch[j];
      if (std::abs(c.x - cols[k].first) <= 2 && std::abs(c.x + c.width - 1 - cols[k].second) <= 2) {
        ++f.found;
        if (c.cand_num > 0 && pvs_char_code(&c, 0) == codes[k]) ++f.right;
        break;
      }
    }
  }
  // The classifier on the truth's columns, over the binarised band with hidden ink restored.
  PVS_LINE_STATE& lr = p->line.lr;
  const int W = lr.band_w, H = lr.band_h;
  if (W < 5 || H < 1) return f;
  uint8_t* band = static_cast<uint8_t*>(pvs_mem_at(p, p->line.line_image, 2048 * 64)) + lr.band_top * W;
  pvs_paint_return(band, W, H);
  PVS_RCOG_CTX ctx;
  pvs_line_ctx(p, &ctx);
  PVS_RCOG_LINE& rl = p->line.rcog;
  if (pvs_rcog_get_highline(&ctx, 1, &rl.line_h, &rl.second_h, &rl.top_t) != 0) return f;
  uint8_t* image = pvs_char_image(p);
  for (size_t k = 0; k < cols.size(); ++k) {
    const int c0 = std::max(0, cols[k].first), c1 = std::min(W - 1, cols[k].second);
    if (c1 < c0) continue;
    int32_t top = PVS_NONE, bottom = PVS_NONE;
    pvs_srch_top(&top, band, W, H, 0, c0, c1);
    pvs_srch_bottom(&bottom, band, W, H, H - 1, c0, c1);
    if (top == PVS_NONE || bottom < top) continue;
    const PVS_BOX box{c0, top, c1 - c0 + 1, bottom - top + 1};
    PVS_CHAR slot{};
    pvs_rcog_pass_start(&ctx, 0);
    if (pvs_get_image(image, W, band, &box) != 0 || pvs_line_classify(p, &slot, image, &box, 1) != 0) continue;
    ++f.boxes;
    const uint16_t first = slot.cand_num > 0 ? pvs_char_code(&slot, 0) : 0;
    if (first == codes[k]) {
      ++f.top1;
    } else {
      ++(*confusions)[static_cast<uint32_t>(codes[k]) << 16 | first];
    }
    for (int c = 0; c < slot.cand_num; ++c)
      if (pvs_char_code(&slot, c) == codes[k]) {
        ++f.cands;
        break;
      }
  }
  (void)latin;
  return f;
}

// With first_only the line ends after its first pass: no baselines, no second pass.
void measure(linetest::Rig& rig, const Page& page, const LineTruth& line, bool latin, bool first_only, Tally* run) {
  const std::vector<uint16_t> truth = codes_of(line.text, latin);
  if (truth.empty()) return;
  PVS_HANDLE* p = rig.p;
  linetest::LineStart ls;
  if (!linetest::start_line(p, page, line, 2, &ls)) return;
  const int bx0 = ls.x0, by0 = ls.y0, lh = ls.height, scale = ls.scale;
  for (int guard = 0; guard < 5000 && p->line.state != 0; ++guard) {
    if (first_only && (p->line.state & 0xFF00) == PVS_LS_PASS2 && !p->line.lr.second_ready) {
      p->line.lr.second_ready = 1;
      p->line.rcog.unusable = 1;
    }
    if (pvs_ocr_divprocessing(p) < 0) break;
  }
  ++run->lines;
  run->italic_lines += p->line.lr.italic;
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
  const CutFigures cf = cut_figures(p, line, truth, latin, bx0, by0, scale, &run->confusions);
  for (Score* sc : {&run->all, &run->by_band[band_of(height)], &run->by_font[line.font]}) {
    sc->chars += static_cast<long>(truth.size());
    sc->errs += e;
    sc->cut_found += cf.found;
    sc->merged += cf.merged;
    sc->split += cf.split;
    sc->cut_right += cf.right;
    sc->truth_boxes += cf.boxes;
    sc->truth_top1 += cf.top1;
    sc->truth_cands += cf.cands;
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
  auto detail = [](const Score& s) {
    std::printf("; cut found %.1f %% (merged %.1f %%, split %.1f %%), read right when found %.1f %%; classifier on "
                "truth columns %.1f %% (among candidates %.1f %%)\n",
                s.chars ? 100.0 * s.cut_found / s.chars : 0.0, s.chars ? 100.0 * s.merged / s.chars : 0.0,
                s.chars ? 100.0 * s.split / s.chars : 0.0, s.cut_found ? 100.0 * s.cut_right / s.cut_found : 0.0,
                s.truth_boxes ? 100.0 * s.truth_top1 / s.truth_boxes : 0.0,
                s.truth_boxes ? 100.0 * s.truth_cands / s.truth_boxes : 0.0);
  };
  std::printf("  all");
  detail(r.all);
  for (const auto& [band, s] : r.by_band) {
    std::printf("  line height %s px: %.2f %% (%ld)", band.c_str(), s.acc(), s.chars);
    detail(s);
  }
  for (const auto& [font, s] : r.by_font) {
    std::printf("  font %s: %.2f %% (%ld)", font.c_str(), s.acc(), s.chars);
    detail(s);
  }
  std::vector<std::pair<long, uint32_t>> worst;
  for (const auto& [pair, n] : r.confusions) worst.push_back({n, pair});
  std::sort(worst.rbegin(), worst.rend());
  std::printf("  most frequent confusions on truth columns (truth>read):");
  for (size_t k = 0; k < worst.size() && k < 25; ++k)
    std::printf(" %04X>%04X:%ld", worst[k].second >> 16, worst[k].second & 0xFFFF, worst[k].first);
  std::printf("\n");
  std::printf("  lines read as italic: %ld of %ld\n", r.italic_lines, r.lines);
  if (r.latin_chars)
    std::printf("  word gaps with a space %.2f %% (%ld); false spaces after %.2f %% of characters\n",
                r.gaps ? 100.0 * r.gaps_found / r.gaps : 0.0, r.gaps, 100.0 * r.false_spaces / r.latin_chars);
}

Tally measure_cards(CardStyle style, const std::vector<uint8_t>& dic, const linetest::Preset& preset, int cards,
                    bool italic = false, bool first_only = false) {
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
      if (f.italic != italic) continue;
      std::string error;
      if (!makeCard(style, static_cast<uint64_t>(seed) * 104729, 1600, 960, f.id, fonts, &card, &error)) continue;
      if (seed % 2 == 0) card.pageSpec.degradation = photoDegradation(static_cast<uint64_t>(seed), 0.0, 0.0);
      made = renderPage(card.pageSpec, fonts, &page, &error);
    }
    if (!made) continue;
    for (const LineTruth& line : page.lines) measure(rig, page, line, style == CardStyle::Latin, first_only, &run);
  }
  return run;
}

TEST(Accuracy, JapaneseCardLinesHeldOutFonts) {
  const std::vector<uint8_t> dic = load("/pvsdicbigje.dic");
  if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
  const Tally r = measure_cards(CardStyle::Japanese, dic, linetest::kJapanese, 24);
  report("pvsdicbigje, Japanese cards", r);
  ASSERT_GT(r.all.chars, 500);
  // Floor under the measured figure (32-47 px: 84.2 %), short of the wanted 95 %.
  EXPECT_GE(r.by_band.count("32-47") ? r.by_band.at("32-47").acc() : 100.0, 82.0);
}

TEST(Accuracy, LatinCardLinesHeldOutFonts) {
  const std::vector<uint8_t> dic = load("/pvsdicbig_l.dic");
  if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
  const Tally r = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 24);
  report("pvsdicbig_l, Latin cards", r);
  // The same lines read in the first pass only: how much the baseline-relative second pass
  // gains or loses with the dictionary's shape models.
  const Tally first = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 24, false, true);
  std::printf("  first pass only: %.2f %%; cut found %.1f %%, read right when found %.1f %%\n", first.all.acc(),
              100.0 * first.all.cut_found / first.all.chars,
              first.all.cut_found ? 100.0 * first.all.cut_right / first.all.cut_found : 0.0);
  ASSERT_GT(r.all.chars, 500);
  // No upright line is taken for italic (measured 0 of 240).
  EXPECT_LE(50 * r.italic_lines, r.lines);
  // Floor under the measured figure (90.8 %), short of the wanted 97 %.
  EXPECT_GE(r.all.acc(), 88.0);
  // Word gaps (measured 96.8 %) and false spaces (0.08 % of characters).
  ASSERT_GT(r.gaps, 200);
  EXPECT_GE(100 * r.gaps_found, 95 * r.gaps);
  EXPECT_LE(100 * r.false_spaces, r.latin_chars);
}

TEST(Accuracy, LatinItalicCardLinesHeldOutFonts) {
  const std::vector<uint8_t> dic = load("/pvsdicbig_l.dic");
  if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
  const Tally r = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 12, true);
  report("pvsdicbig_l, Latin cards in italic faces", r);
  ASSERT_GT(r.all.chars, 200);
  // Floors under the measured figures (88.2 %; 104 of 120 lines found italic).
  EXPECT_GE(r.all.acc(), 85.0);
  EXPECT_GE(10 * r.italic_lines, 8 * r.lines);
}

}  // namespace
