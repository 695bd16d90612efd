// Spaces, baselines, bar corrections and the line-preparation measures.
#include <gtest/gtest.h>

#include <cstring>

#include "lines_fixture.h"

using linetest::Band;

namespace {

struct Chars {
  PVS_STRING s{};
  uint8_t buffers[PVS_CHARS][PVS_CHAR_BUF_BYTES] = {};
  Chars() {
    for (int k = 0; k < PVS_CHARS; ++k) s.ch[k].buf = k;
  }
  void add(int x, int w, uint16_t code = 'a', int y = 0, int h = 20, uint16_t attr = 0, uint16_t score = 100) {
    PVS_CHAR& c = s.ch[s.char_num];
    c.x = x;
    c.width = w;
    c.y = y;
    c.height = h;
    c.cand_num = 1;
    pvs_char_set_code(&c, 0, code);
    pvs_char_set_score(&c, 0, score);
    c.attr[0] = attr;
    buffers[c.buf][0] = static_cast<uint8_t>(s.char_num + 1);
    ++s.char_num;
  }
  std::string text() const {
    std::string t;
    for (int k = 0; k < s.char_num; ++k) t += static_cast<char>(pvs_char_code(&s.ch[k], 0));
    return t;
  }
};

TEST(InsertSpace, WideGapsOnly) {
  // Widths 10, gaps 2 except one of 20: G = (2*5 + 20) / 6 = 5, threshold 2 x 6 = 12.
  Chars c;
  int x = 0;
  const char* word = "abcdefg";
  for (int k = 0; k < 7; ++k) {
    c.add(x, 10, static_cast<uint16_t>(word[k]));
    x += 10 + (k == 3 ? 20 : 2);
  }
  ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0);
  EXPECT_EQ(c.text(), "abcd efg");
  const PVS_CHAR& sp = c.s.ch[4];
  EXPECT_EQ(sp.x, 46);
  EXPECT_EQ(sp.width, 20);
  EXPECT_EQ(sp.cand_num, 1);
  EXPECT_EQ(sp.reserved, -1);
  EXPECT_EQ(sp.buf, 4);
  EXPECT_EQ(c.buffers[4][0], 0);  // the space's buffer is empty
  EXPECT_EQ(c.buffers[5][0], 5);  // the moved character's buffer content moved with it
}

TEST(InsertSpace, GapEqualToTheThresholdGetsNone) {
  // Gaps 2, 2, 2, 8: G = 14 / 4 = 3, threshold 2 x (3 + 1) = 8.
  Chars c;
  const int xs[] = {0, 12, 24, 36, 54};
  for (int k = 0; k < 5; ++k) c.add(xs[k], 10);
  ASSERT_EQ(pvs_insertspace(&c.s, 0, c.buffers), 0);
  EXPECT_EQ(c.s.char_num, 5);
}

TEST(InsertSpace, NeverTwoSpacesSideBySideAndNoticeAtHundred) {
  Chars c;
  int x = 0;
  for (int k = 0; k < 100; ++k) {
    c.add(x, 4, 'x');
    x += 4 + (k % 10 == 9 ? 30 : 1);
  }
  EXPECT_EQ(pvs_insertspace(&c.s, 0, c.buffers), PVS_NOTICE_SPACE_OVERFLOW);
  EXPECT_EQ(c.s.char_num, 100);
  const std::string t = c.text();
  EXPECT_EQ(t.find("  "), std::string::npos);
  EXPECT_EQ(t.substr(0, 11), "xxxxxxxxxx ");
}

TEST(Baseline, UnusableWithoutBaselineLetters) {
  Chars c;
  for (int k = 0; k < 5; ++k) c.add(k * 12, 10, 'a', 2, 18, 0x0100);
  int32_t flag = 0, stats[PVS_BL_STATS], off[100], xs[100];
  ASSERT_EQ(pvs_same_baseline(&flag, stats, off, xs, &c.s), 0);
  EXPECT_EQ(flag, 1);
}

TEST(Baseline, TallAndSmallLetters) {
  Chars c;
  c.add(0, 10, 'H', 0, 20, 0x5);   // tall on the baseline: bottom 20
  c.add(12, 10, 'x', 8, 12, 0x6);  // small: top 8, bottom 20
  c.add(24, 10, 'p', 8, 17, 0xA);  // small with a descender
  c.add(36, 10, 'k', 0, 20, 0x5);
  int32_t flag = 0, stats[PVS_BL_STATS], off[100], xs[100];
  ASSERT_EQ(pvs_same_baseline(&flag, stats, off, xs, &c.s), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(stats[PVS_BL_BASE], 20);
  EXPECT_EQ(stats[PVS_BL_TALL_H], 20);
  EXPECT_EQ(stats[PVS_BL_SMALL_H], 15);  // (12 + 17 + 1) / 2
  EXPECT_EQ(stats[PVS_BL_N_TALL], 2);
  EXPECT_EQ(stats[PVS_BL_N_DESC], 1);
  EXPECT_EQ(stats[PVS_BL_DESC], 25);
  EXPECT_EQ(xs[3], 36);
}

struct BarCase {
  const char* what;
  uint16_t prev, code, second;
  int w, h, vertical;
  uint16_t want;
};

TEST(BarCorrection, Table) {
  // Maximum character height 40: a middle dot is at most 40/8 + 40/4 + 1 = 16 long.
  const BarCase cases[] = {
      {"short square bar becomes the middle dot", 0, 0x815B, 0x88EA, 8, 8, 0, 0x8145},
      {"long bar after katakana becomes the long-vowel bar", 0x8341, 0x88EA, 0x815B, 30, 4, 0, 0x815B},
      {"long bar elsewhere on a horizontal line is the kanji one", 0x82A0, 0x815B, 0x88EA, 30, 4, 0, 0x88EA},
      {"kanji one standing tall on a vertical line stays", 0x8341, 0x88EA, 0x815B, 4, 30, 1, 0x88EA},
  };
  for (const BarCase& c : cases) {
    linetest::Rig rig(linetest::kJapanese, linetest::tiny_dictionary({'a'}));
    PVS_HANDLE* p = rig.p;
    p->line.rcog.max_height = 40;
    p->line.vertical = c.vertical;
    PVS_STRING& s = p->line.work;
    s.char_num = 2;
    s.lang_mask = 0x0001;
    s.ch[0] = {};
    s.ch[0].cand_num = 1;
    pvs_char_set_code(&s.ch[0], 0, c.prev);
    PVS_CHAR& b = s.ch[1];
    b = {};
    b.cand_num = 3;
    pvs_char_set_code(&b, 0, c.code);
    pvs_char_set_score(&b, 0, 90);
    pvs_char_set_code(&b, 1, c.second);
    pvs_char_set_score(&b, 1, 95);
    pvs_char_set_code(&b, 2, 'z');
    b.x = 20;
    b.width = c.w;
    b.height = c.h;
    ASSERT_EQ(pvs_corr_custom(p), 0) << c.what;
    EXPECT_EQ(pvs_char_code(&b, 0), c.want) << c.what;
    if (c.want != c.code) {
      EXPECT_EQ(pvs_char_score(&b, 0), 0) << c.what;
      EXPECT_EQ(pvs_char_code(&b, 1), c.code) << c.what;
    }
    EXPECT_EQ(b.cand_num, 3) << c.what;
  }
}

TEST(BarCorrection, VerticalBarsMerge) {
  linetest::Rig rig(linetest::kJapanese, linetest::tiny_dictionary({'a'}));
  PVS_HANDLE* p = rig.p;
  p->line.rcog.max_height = 40;
  p->line.vertical = 1;
  PVS_STRING& s = p->line.work;
  s.lang_mask = 0x0100;
  s.char_num = 3;
  const int xs[] = {0, 12, 40};
  for (int k = 0; k < 3; ++k) {
    s.ch[k] = {};
    s.ch[k].buf = k;
    s.ch[k].cand_num = 1;
    pvs_char_set_code(&s.ch[k], 0, k < 2 ? 0x815B : 0x82A0);
    s.ch[k].x = xs[k];
    s.ch[k].width = 10;
    s.ch[k].y = k;
    s.ch[k].height = 20;
  }
  ASSERT_EQ(pvs_corr_custom(p), 0);
  ASSERT_EQ(s.char_num, 2);
  EXPECT_EQ(s.ch[0].width, 22);
  EXPECT_EQ(s.ch[0].y, 0);
  EXPECT_EQ(s.ch[0].height, 21);
  EXPECT_EQ(pvs_char_code(&s.ch[1], 0), 0x82A0);
  EXPECT_EQ(s.ch[2].buf, 1);  // the freed buffer stays owned by one slot
}

TEST(Prepare, SideProjectionAndHeights) {
  Band b(40, 20);
  int32_t top = 0, h = 0;
  ASSERT_EQ(pvs_sideproj(&top, &h, b.data(), 40, 20), 0);
  EXPECT_EQ(top, -1);
  b.ink(3, 4, 10, 12);
  b.ink(20, 6, 4, 4);
  ASSERT_EQ(pvs_sideproj(&top, &h, b.data(), 40, 20), 0);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(h, 12);
  int32_t m = 0;
  ASSERT_EQ(pvs_get_max_char_height(&m, b.data(), 40, 20), 0);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(pvs_sideproj(&top, &h, b.data(), 4, 20), static_cast<int32_t>(0x80002213u));
}

TEST(Prepare, ItalicDetection) {
  Band upright(80, 24), slanted(80, 24);
  for (int k = 0; k < 6; ++k) {
    upright.ink(5 + 12 * k, 0, 2, 24);
    for (int r = 0; r < 24; ++r) slanted.ink(5 + 12 * k + (23 - r) / 4, r, 2, 1);
  }
  int32_t flag = -1;
  ASSERT_EQ(pvs_italic(&flag, upright.data(), 80, 24), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(pvs_italic(&flag, slanted.data(), 80, 24), 0);
  EXPECT_EQ(flag, 1);
}

TEST(Prepare, EdgeRunsOnlyAbove32Rows) {
  for (int H : {32, 33, 48}) {
    Band b(60, H);
    b.ink(10, H - 2, 20, 2);       // a run touching the bottom edge
    b.ink(5, 4, 40, H - 12);       // the text
    std::vector<uint8_t> before = b.px;
    ASSERT_EQ(pvs_remove_edge_runs(b.data(), 60, H), 0);
    const bool removed = b.px[(H - 1) * 60 + 15] == 1;
    EXPECT_EQ(removed, H > 32) << H;
    EXPECT_EQ(b.px[10 * 60 + 15], 0) << H;  // the text stays
  }
}

TEST(Prepare, CardTestSquaresVersusNarrowLetters) {
  std::vector<uint8_t> scratch(5000);
  Band squares(400, 30), letters(400, 30);
  for (int k = 0; k < 10; ++k) {
    squares.ink(5 + 34 * k, 0, 28, 30);
    letters.ink(5 + 16 * k, 8, 10, 22);
  }
  int32_t aside = -1;
  ASSERT_EQ(pvs_card_test(&aside, squares.data(), 400, 30, scratch.data()), 0);
  EXPECT_EQ(aside, 1);
  ASSERT_EQ(pvs_card_test(&aside, letters.data(), 400, 30, scratch.data()), 0);
  EXPECT_EQ(aside, 0);
  Band one(400, 30);
  one.ink(5, 0, 28, 30);
  ASSERT_EQ(pvs_card_test(&aside, one.data(), 400, 30, scratch.data()), 0);
  EXPECT_EQ(aside, 1);  // fewer than 2 column runs
}

}  // namespace
