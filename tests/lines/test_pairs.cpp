// Touching letter pairs blurred together in training fonts are read as two letters: r and o, r and
// n, that the whole projection reads as one m, and i and n, that the forced cut's widest box reads
// as one h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "card_lines.h"

namespace {

using namespace vantrel::render;

std::vector<uint8_t> latin_dictionary() {
  std::ifstream in(std::string(VANTREL_RESOURCE_DIR) + "/pvsdicbig_l.dic", std::ios::binary);
  std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (img.empty() || pvs_dic_validate(img.data(), img.size()) != 0) img.clear();
  return img;
}

// First candidates of a rendered line, spaces dropped.
std::string read_line(linetest::Rig& rig, const std::string& text, const char* font, int size, double blur) {
  FontSet fonts;
  LineSpec line;
  line.text = text;
  line.font = font;
  line.pixelSize = size;
  Degradation d;
  d.blur = blur;
  Page page;
  std::string error;
  if (!renderLinePage(line, 32, 235, d, fonts, &page, &error) || page.lines.empty()) return "?render";
  linetest::LineStart ls;
  if (!linetest::start_line(rig.p, page, page.lines[0], 2, &ls)) return "?start";
  for (int guard = 0; guard < 5000 && rig.p->line.state != 0; ++guard)
    if (pvs_linerecog(rig.p) < 0) return "?error";
  std::string out;
  const PVS_STRING& s = rig.p->line.work;
  for (int k = 0; k < s.char_num; ++k) {
    const uint16_t c = s.ch[k].cand_num > 0 ? pvs_char_code(&s.ch[k], 0) : 0;
    if (c != ' ') out += c > 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  return out;
}

long count_of(const std::string& t, char letter) { return static_cast<long>(std::count(t.begin(), t.end(), letter)); }
long count_m(const std::string& t) { return count_of(t, 'm'); }

struct PairCase {
  const char* font;
  int size;
  double blur;
  const char* text;
  char merged;  // what the touching pair is read as when it is read as one letter
};

// Lines whose r and o (or r and n) touch once blurred, that the whole projection reads as m, and
// lines whose i and n touch, that the forced cut's widest box reads as h with a doubtful score
// while the box of the i alone reads well.
TEST(TouchingPairs, AreNotReadAsOneLetter) {
  const std::vector<uint8_t> dic = latin_dictionary();
  if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
  linetest::Rig rig(linetest::kLatin, dic);
  const PairCase cases[] = {
      {"freeserif", 36, 0.0, "Hammond Bromley", 'm'}, {"freeserif", 36, 0.8, "Hammond Bromley", 'm'},
      {"freeserif", 28, 1.2, "Toronto Road", 'm'},    {"freeserif", 32, 0.8, "Toronto Road", 'm'},
      {"p052", 28, 1.2, "Mirror Homes Ltd", 'm'},     {"dejavu-serif", 32, 1.6, "Toronto Road", 'm'},
      {"p052", 26, 0.8, "Wellington", 'h'},           {"p052", 30, 0.0, "Wellington", 'h'},
      {"p052", 30, 0.0, "daniel.lindqvist", 'h'},     {"p052", 36, 1.2, "daniel.lindqvist", 'h'},
      {"p052", 36, 0.8, "billing office", 'h'},
  };
  for (const PairCase& c : cases) {
    const std::string got = read_line(rig, c.text, c.font, c.size, c.blur);
    EXPECT_LE(count_of(got, c.merged), count_of(c.text, c.merged))
        << c.font << " " << c.size << " px, blur " << c.blur << ": " << got;
  }
}

// A genuine m keeps its reading: it is split only when both pieces read better than the m.
TEST(TouchingPairs, GenuineMStaysWhole) {
  const std::vector<uint8_t> dic = latin_dictionary();
  if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
  linetest::Rig rig(linetest::kLatin, dic);
  for (const char* text : {"Summit Drive", "Commerce Park", "Hammond Bromley"})
    for (int size : {32, 40}) {
      const std::string got = read_line(rig, text, "dejavu-serif", size, 0.0);
      EXPECT_EQ(count_m(got), count_m(text)) << size << " px: " << got;
    }
}

}  // namespace
