// The example cards through the harness: every call passes and every string is reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "post_card.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> cards() {
  std::vector<fs::path> out;
  for (const auto &e : fs::directory_iterator(fs::path(VANTREL_SOURCE_DIR) / "tests" / "fields" / "cards"))
    if (e.path().extension() == ".card") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string squeeze(const std::string &s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

TEST(PostCards, ExampleCardsRunThroughBothCalls) {
  const auto files = cards();
  ASSERT_GE(files.size(), 6u);
  for (const auto &f : files) {
    postcard::Card card;
    std::string error;
    ASSERT_TRUE(postcard::load_card(f.string(), &card, &error)) << f << ": " << error;
    const postcard::RunResult r = postcard::run_card(card, VANTREL_RESOURCE_DIR);
    ASSERT_EQ(r.status, 0) << card.id << ": " << r.failed_call;
    for (const postcard::Field &field : r.fields) {
      EXPECT_TRUE(field.has_box) << card.id << ": " << field.text;
      EXPECT_FALSE(field.text.empty()) << card.id;
    }
    const auto scores = postcard::score_card(card, r);
    int expected = 0;
    for (const auto &s : scores) expected += s.expected;
    EXPECT_GT(expected, 0) << card.id;
  }
}

TEST(PostCards, FixtureFormat) {
  postcard::Card card;
  std::string error;
  ASSERT_TRUE(postcard::parse_card("card t\npage 800 600\nrun 8 9\ndir 16\nscore 80\n"
                                   "S 10 20 300 40 c=2 s=120 p1=empty p2=ab : {a|@:118|e:150}b  c\\{\n"
                                   "  = E-MAIL a@b\n  = ?\n",
                                   &card, &error))
      << error;
  ASSERT_EQ(card.lines.size(), 1u);
  const postcard::Line &l = card.lines[0];
  EXPECT_EQ(card.preset1, 8);
  EXPECT_EQ(card.preset2, 9);
  EXPECT_EQ(l.colour, 2);
  EXPECT_TRUE(l.p1_empty);
  EXPECT_TRUE(l.has_p2);
  ASSERT_EQ(l.text.size(), 5u);  // a|@|e, b, one space, c, {
  ASSERT_EQ(l.text[0].cands.size(), 3u);
  EXPECT_EQ(l.text[0].cands[0].score, 120);
  EXPECT_EQ(l.text[0].cands[1].code, '@');
  EXPECT_EQ(l.text[0].cands[1].score, 118);
  EXPECT_EQ(l.text[2].cands[0].code, 0x20);
  EXPECT_EQ(l.text[4].cands[0].code, '{');
  EXPECT_EQ(l.text2.size(), 2u);
  ASSERT_EQ(l.expects.size(), 2u);
  EXPECT_EQ(l.expects[0].category, "E-MAIL");
  EXPECT_EQ(l.expects[0].text, "a@b");
  EXPECT_FALSE(postcard::parse_card("card t\npage 800 600\nrun 8\nS 1 2 3 : x\n", &card, &error));
  EXPECT_FALSE(postcard::parse_card("card t\npage 800 600\nrun 8\nS 1 2 3 4 : {x\n", &card, &error));
  EXPECT_EQ(postcard::label_of(1), "TEL:");
  EXPECT_EQ(postcard::label_of(512), "TITLE:");
  EXPECT_EQ(postcard::label_of(129), "");
  EXPECT_EQ(postcard::to_utf8(postcard::to_codes("高橋 美咲")), "高橋 美咲");
  (void)squeeze;
}

}  // namespace

namespace {

// The second call of the Japanese flow covers the strings that the first call split off.
TEST(PostCards, SplitBeforeTheAddressKeepsItsAddress) {
  postcard::Card card;
  std::string error;
  const std::string path = std::string(VANTREL_SOURCE_DIR) + "/tests/fields/cards/jp-09-split-before-address.card";
  ASSERT_TRUE(postcard::load_card(path, &card, &error)) << error;
  const postcard::RunResult r = postcard::run_card(card, VANTREL_RESOURCE_DIR);
  ASSERT_EQ(r.status, 0) << r.failed_call;
  bool address = false;
  for (const postcard::Field &f : r.fields)
    if (f.category == 8) {
      std::string t;
      for (char c : f.text)
        if (c != ' ') t += c;
      address = address || t == "東京都品川区西五反田9-8-7";
    }
  EXPECT_TRUE(address);
  for (const postcard::Score &s : postcard::score_card(card, r)) {
    if (s.category == "ADDRESS") {
      EXPECT_EQ(s.found, s.expected);
    }
  }
}

}  // namespace
