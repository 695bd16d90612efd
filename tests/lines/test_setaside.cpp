// The card preset's set-aside test on rendered card lines: kana-and-kanji lines are set
// aside for the second dictionary, telephone, e-mail and URL lines are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "lines_fixture.h"
#include "render/card.h"

namespace {

using namespace vantrel::render;

bool kana_kanji_only(const std::u32string& t) {
  if (t.empty()) return false;
  for (char32_t c : t) {
    const bool kana = (c >= 0x3041 && c <= 0x30FF);
    const bool kanji = (c >= 0x4E00 && c <= 0x9FFF) || c == 0x3005;
    if (!kana && !kanji) return false;
  }
  return true;
}

struct Tally {
  int n = 0, aside = 0;
};

// Result of line preparation: 1 set aside, 0 kept, -1 not measured (no ink, cut refused).
int prepare(linetest::Rig& rig, const Page& page, const LineTruth& line) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const cv::Point2d& q : line.box) {
    x0 = std::min(x0, q.x);
    y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x);
    y1 = std::max(y1, q.y);
  }
  const int W = page.image.cols, H = page.image.rows;
  const int bx0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int by0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int bx1 = std::min(W - 1, static_cast<int>(std::ceil(x1)) + 1);
  const int by1 = std::min(H - 1, static_cast<int>(std::ceil(y1)) + 1);
  PVS_HANDLE* p = rig.p;
  MO_UINT8* buf = nullptr;
  if (pvs_get_work_mem(p, &buf) != 0) return -1;
  MO_INT32 lw = 0, lh = 0, scale = 0, mark = 0;
  if (pvs_ocr_cutimage(page.image.data, W, H, line.colour, bx0, by0, bx1, by0, bx1, by1, bx0, by1, buf, &lw, &lh,
                       &scale, 0, &mark) != 0 || mark != 0)
    return -1;
  if (pvs_ocr_init(p, page.image.data, W, H, buf, bx0, by0, lw, lh, 0, 0, line.colour, scale, mark) != 0) return -1;
  for (int guard = 0; guard < 20 && p->line.state != 0 && (p->line.state & 0xFF00) <= 768; ++guard)
    if (pvs_linerecog(p) < 0) return -1;
  if (p->line.state == 0) return (p->line.work.lang_mask & 1) ? 1 : -1;
  return 0;
}

TEST(SetAside, CardPresetOnRenderedCardLines) {
  linetest::Rig rig(linetest::kCard, linetest::tiny_dictionary({'a'}));
  FontSet fonts;
  std::map<std::string, Tally> kanji, contact;
  Tally all_kanji, all_contact;
  int cards = 0;
  for (uint64_t seed = 1; seed <= 80; ++seed) {
    const std::vector<FontInfo> held = availableFonts(Script::Japanese, FontUse::HeldOut);
    const std::vector<FontInfo> train = availableFonts(Script::Japanese, FontUse::Training);
    const std::vector<FontInfo>& pool = seed % 2 ? held : train;
    if (pool.empty()) continue;
    // Cards at the size of the drivers' photos (longer side 1600). The seed's font, or the next one of the pool that has every glyph of the card.
    Card card;
    Page page;
    bool made = false;
    for (size_t k = 0; k < pool.size() && !made; ++k) {
      const std::string font = pool[(seed / 2 + k) % pool.size()].id;
      std::string error;
      if (!makeCard(CardStyle::Japanese, seed * 7919, 1600, 960, font, fonts, &card, &error)) continue;
      if (seed % 4 >= 2) card.pageSpec.degradation = photoDegradation(seed, 0.0, 0.0);
      made = renderPage(card.pageSpec, fonts, &page, &error);
    }
    if (!made) continue;
    ++cards;
    for (const LineTruth& line : page.lines) {
      const std::u32string text = fromUtf8(line.text);
      const bool is_kanji = kana_kanji_only(text);
      const bool is_contact = line.field == "TEL" || line.field == "FAX" || line.field == "E-MAIL" || line.field == "URL";
      if (!is_kanji && !is_contact) continue;
      const int r = prepare(rig, page, line);
      if (r < 0) continue;
      Tally& t = is_kanji ? kanji[line.font] : contact[line.font];
      Tally& a = is_kanji ? all_kanji : all_contact;
      ++t.n;
      ++a.n;
      t.aside += r;
      a.aside += r;
      if (is_contact && r == 1) std::printf("  contact line set aside: %s (%s)\n", line.text.c_str(), line.font.c_str());
      if (is_kanji && r == 0) std::printf("  kana-kanji line kept: %s (%s, %d px)\n", line.text.c_str(), line.font.c_str(), line.pixelSize);
    }
  }
  ASSERT_GE(cards, 40);
  ASSERT_GT(all_kanji.n, 100);
  ASSERT_GT(all_contact.n, 100);
  for (const auto& [font, t] : kanji)
    std::printf("set aside, kana-kanji lines, %s: %d of %d\n", font.c_str(), t.aside, t.n);
  for (const auto& [font, t] : contact)
    std::printf("kept, contact lines, %s: %d of %d\n", font.c_str(), t.n - t.aside, t.n);
  const double aside = 100.0 * all_kanji.aside / all_kanji.n;
  const double kept = 100.0 * (all_contact.n - all_contact.aside) / all_contact.n;
  std::printf("kana-kanji lines set aside: %.2f %% of %d; contact lines kept: %.2f %% of %d\n", aside, all_kanji.n,
              kept, all_contact.n);
  // Short titles such as 課長 at 34 px are kept: the left part of 課 is a column run of its
  // own whose strokes are at most 3 rows thick, so it has one row run and is not merged with
  // the right part; the line then has more narrow runs than full-size ones. Measured 97.2 %.
  EXPECT_GE(aside, 97.0);
  EXPECT_GE(kept, 99.0);
}

}  // namespace
