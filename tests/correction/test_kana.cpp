#include <gtest/gtest.h>

#include "correction_fixture.h"
#include "fields/pvs_corr.h"

using namespace ctest;

namespace {

struct KChar {
    const char *ch;  // first candidate (UTF-8), or "" for a raw code
    int32_t side;    // box width and height
    std::vector<Cand> more = {};
    uint16_t raw = 0;
};

void lay(PVS_STRING &s, const std::vector<KChar> &chars)
{
    Chars cs;
    for (const KChar &k : chars) {
        std::vector<Cand> c{{*k.ch ? code(k.ch) : k.raw, 100}};
        c.insert(c.end(), k.more.begin(), k.more.end());
        cs.push_back(c);
    }
    fill(s, cs);
    for (size_t i = 0; i < chars.size(); ++i) {
        s.ch[i].width = chars[i].side;
        s.ch[i].height = chars[i].side;
    }
}

std::string text(const PVS_STRING &s)
{
    return firsts(s);
}

TEST(CorrKana, LargeAndSmallKanaBySize)
{
    struct Case {
        const char *name;
        std::vector<KChar> chars;
        const char *after;  // UTF-8
    };
    const Case cases[] = {
        // reference (2000 + 1700 + 2000) / 3 = 1900; to small at (1900 * 90 + 50) / 100 = 1710
        {"large tsu inside a katakana word, small enough", {{"カ", 20}, {"ツ", 17}, {"ト", 20}}, "カット"},
        {"large tsu a little too big", {{"カ", 20}, {"ツ", 18}, {"ト", 20}}, "カツト"},
        {"the same character at the string start stays large", {{"ツ", 17}, {"カ", 20}, {"ト", 20}}, "ツカト"},
        {"a small kana at the start becomes large whatever its size", {{"ッ", 5}, {"カ", 20}, {"ト", 20}}, "ツカト"},
        // reference from カ and ト only: 2000; to large at (2000 * 88 + 50) / 100 = 1760
        {"a small kana inside a word as big as the others", {{"カ", 20}, {"ッ", 18}, {"ト", 20}}, "カツト"},
        {"a small kana inside a word, small", {{"カ", 20}, {"ッ", 17}, {"ト", 20}}, "カット"},
        {"hiragana after kanji", {{"山", 20}, {"や", 14}, {"ま", 20}}, "山ゃま"},
        {"hiragana after katakana is not inside a word", {{"カ", 20}, {"よ", 14}, {"ト", 20}}, "カよト"},
        {"one character", {{"ッ", 20}}, "ッ"},
        {"no large kana or kanji", {{"ッ", 20}, {"ャ", 20}}, "ッャ"},
        {"no kana at all", {{"", 20, {}, 'a'}, {"", 20, {}, 'b'}}, "ab"},
        {"a small e takes the large form of its first row", {{"カ", 20}, {"ェ", 20}, {"ト", 20}}, "カエト"},
    };
    for (const Case &c : cases) {
        Engine e;
        PVS_STRING *post = e.post();
        lay(post[3], c.chars);
        ASSERT_EQ(pvs_corr_kana(e.pvs(), 3, 1), 0) << c.name;
        EXPECT_EQ(text(post[3]), sjis(c.after)) << c.name;
    }
}

TEST(CorrKana, BecomingTheOtherFormKeepsTheCandidatesInOrder)
{
    Engine e;
    PVS_STRING *raw = e.raw();
    const uint16_t big = code("ツ");
    const uint16_t small = code("ッ");
    const uint16_t shi = code("シ");
    // among the candidates: lifted, with the score of the one now second minus 1
    lay(raw[0], {{"カ", 20}, {"ツ", 17, {{small, 150}, {shi, 200}}}, {"ト", 20}});
    ASSERT_EQ(pvs_corr_kana(e.pvs(), 0, 0), 0);
    const PVS_CHAR &c = raw[0].ch[1];
    EXPECT_EQ(pvs_char_code(&c, 0), small);
    EXPECT_EQ(pvs_char_score(&c, 0), 99);
    EXPECT_EQ(pvs_char_code(&c, 1), big);
    EXPECT_EQ(pvs_char_score(&c, 1), 100);
    EXPECT_EQ(pvs_char_code(&c, 2), shi);
    // not among them: the code is replaced with score 0, and a second of score 0 becomes 1
    lay(raw[0], {{"カ", 20}, {"ツ", 17, {{shi, 0}}}, {"ト", 20}});
    ASSERT_EQ(pvs_corr_kana(e.pvs(), 0, 0), 0);
    EXPECT_EQ(pvs_char_code(&raw[0].ch[1], 0), small);
    EXPECT_EQ(pvs_char_score(&raw[0].ch[1], 0), 0);
    EXPECT_EQ(pvs_char_score(&raw[0].ch[1], 1), 1);
    EXPECT_EQ(raw[0].ch[1].cand_num, 2);
}

TEST(CorrKana, TwinsTakeTheScriptOfTheirNeighbours)
{
    const struct {
        const char *before, *after;
    } cases[] = {
        {"株式会社力工デ興産", "株式会社カエデ興産"},      // two twins opening a katakana word
        {"ユキワリ情報システ厶", "ユキワリ情報システム"},  // one ending the string after katakana
        {"カエデ工業", "カエデ工業"},                      // one after a katakana word, before a kanji
        {"電力サービス", "電力サービス"},                  // one after a kanji
        {"二八ビル", "二八ビル"},                          // numerals only
        {"力工", "力工"},                                  // no katakana beside
        {"情報システ厶部", "情報システム部"},              // a kanji cards hardly print, after katakana
        {"ミナ卜興産", "ミナト興産"},                      // the same before a kanji
        {"斎藤浩ニ", "斎藤浩二"},                          // a lone katakana twin ending kanji
        {"原ロ直樹", "原口直樹"},                          // one between kanji
        {"ニ宮", "二宮"},                                  // one opening the string before a kanji
        {"テニス部", "テニス部"},                          // inside a katakana word
        {"カ工デ興産", "カエデ興産"},                      // a kanji twin between katakana
        {"ア才イ物産", "アオイ物産"},                      // the same
        {"天才", "天才"},                                  // after a kanji
        {"ト", "ト"},                                      // no neighbour
        {"山ム川", "山ム川"},                              // a katakana whose kanji cards hardly print
    };
    for (const auto &c : cases) {
        Engine e;
        PVS_STRING *post = e.post();
        fill(post[0], plain(c.before));
        pvs_corr_kana_twins(&post[0], 8);
        EXPECT_EQ(text(post[0]), sjis(c.after)) << c.before;
    }
}

TEST(CorrKana, ArgumentChecks)
{
    Engine e;
    EXPECT_EQ(pvs_corr_kana(nullptr, 0, 0), PVS_CORR_ERR_NULL);
    EXPECT_EQ(pvs_corr_kana(e.pvs(), 50, 0), PVS_CORR_ERR_RANGE);
    EXPECT_EQ(pvs_corr_kana(e.pvs(), -1, 1), PVS_CORR_ERR_RANGE);
    e.post()[2].char_num = 101;
    EXPECT_EQ(pvs_corr_kana(e.pvs(), 2, 1), PVS_CORR_ERR_RANGE);
    EXPECT_EQ(pvs_corr_urabe(nullptr, 0), PVS_CORR_ERR_NULL);
    EXPECT_EQ(pvs_corr_urabe(e.pvs(), 50), PVS_CORR_ERR_RANGE);
    EXPECT_EQ(pvs_corr_urabe(e.pvs(), 2), PVS_CORR_ERR_RANGE);
    EngineMemory bare(640, 480, 1);  // lists not laid out
    EXPECT_EQ(pvs_corr_kana(bare.pvs(), 0, 0), PVS_CORR_ERR_NULL);
}

TEST(CorrUrabe, KatakanaBeforeTheKanjiBecomesTheKanji)
{
    constexpr uint16_t TO = 0x8367, NEXT = 0x9594, KANJI = 0x966D;
    struct Case {
        const char *name;
        Chars chars;
        std::vector<Cand> first_after;  // candidates of character 0 afterwards
        uint16_t second_first;
    };
    const Case cases[] = {
        {"kanji among the candidates",
         {{{TO, 100}, {0x8341, 120}, {KANJI, 150}, {0x8343, 200}}, {{NEXT, 100}}},
         {{KANJI, 0}, {TO, 100}, {0x8341, 120}, {0x8343, 200}},
         NEXT},
        {"kanji not among them: the last falls out",
         {{{TO, 100}, {0x8341, 120}}, {{NEXT, 100}}},
         {{KANJI, 0}, {TO, 100}},
         NEXT},
        {"only before that kanji", {{{TO, 100}, {KANJI, 150}}, {{0x8341, 100}}}, {{TO, 100}, {KANJI, 150}}, 0x8341},
        {"one candidate", {{{TO, 100}}, {{NEXT, 100}}}, {{KANJI, 0}}, NEXT},
    };
    for (const Case &c : cases) {
        Engine e;
        fill(e.post()[1], c.chars);
        fill(e.raw()[1], c.chars);
        ASSERT_EQ(pvs_corr_urabe(e.pvs(), 1), 0) << c.name;
        const PVS_CHAR &ch = e.post()[1].ch[0];
        ASSERT_EQ(ch.cand_num, static_cast<int32_t>(c.first_after.size())) << c.name;
        for (size_t k = 0; k < c.first_after.size(); ++k) {
            EXPECT_EQ(pvs_char_code(&ch, static_cast<int>(k)), c.first_after[k].code) << c.name << " " << k;
            EXPECT_EQ(pvs_char_score(&ch, static_cast<int>(k)), c.first_after[k].score) << c.name << " " << k;
        }
        EXPECT_EQ(pvs_char_code(&e.post()[1].ch[1], 0), c.second_first) << c.name;
        EXPECT_EQ(pvs_char_code(&e.raw()[1].ch[0], 0), TO) << c.name << ": the raw list is not touched";
    }
}

}  // namespace
