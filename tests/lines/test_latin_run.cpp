// Latin runs on Japanese lines set in a heavy weight: a slash or a round letter touching the next
// letter (/r, co) is read as two single-byte signs, not as one double-byte sign, while kanji after
// Latin text keep their double-byte readings.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "card_lines.h"
#include "line_codes.h"

namespace {

using linetest::codes_of;

size_t double_byte(const std::vector<uint16_t>& codes, size_t from)
{
    size_t n = 0;
    for (size_t i = from; i < codes.size(); ++i)
        n += codes[i] >= 0x100;
    return n;
}

const char* const kBoldFaces[] = {"mplus1-bold", "migmix-1p-bold", "migmix-2p-bold", "noto-sans-cjk-bold"};

TEST(LatinRun, TouchingSignsReadAsSingleByte)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    // co read as one sign, /r and /c as a kana or kanji.
    const char* texts[] = {"http://www.hanamura.co.jp/career/", "info@sakura-tec.co.jp",
                           "https://www.minori.jp/company/access/", "http://www.kotobuki.jp/recruit/"};
    for (const char* text : texts)
        for (const char* font : kBoldFaces)
            for (int size = 16; size <= 22; size += 2) {
                const std::vector<uint16_t> got = linetest::read_codes(rig, text, font, size, 0.0);
                ASSERT_GT(got.size(), 10u) << text << " " << font << " " << size << " px";
                EXPECT_EQ(double_byte(got, 0), 0u) << text << " " << font << " " << size << " px";
            }
}

TEST(LatinRun, KanjiAfterLatinTextStay)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    const std::vector<uint8_t> card = linetest::built_dictionary("/pvsdicbig_card_jp.dic");
    if (dic.empty() || card.empty()) GTEST_SKIP() << "no built Japanese-English or card dictionary";
    linetest::Rig rig(linetest::kJapanese, dic), card_rig(linetest::kCard, card);
    struct Case {
        const char* text;
        size_t latin;  // characters before the kanji
        bool card;     // read under the card preset as well
    };
    const Case cases[] = {
        {"ABC株式会社", 3, false},        {"Vantrel東京支社", 7, false},    {"3F受付", 2, false},
        {"info@sakura.jp担当", 14, true}, {"TEL03-1234-5678内線", 15, true}, {"Ko営業部", 2, false},
        {"co.jp/会社概要", 6, true},      {"A棟", 1, false},                {"7F東館", 2, true},
        {"c/o山田", 3, false},            {"e-mail窓口", 6, true},          {"No.1商店", 4, false},
    };
    for (linetest::Rig* r : {&rig, &card_rig})
        for (const Case& c : cases)
            for (const char* font : kBoldFaces)
                for (int size : {14, 18, 22, 30}) {
                    if (r == &card_rig && !c.card) continue;
                    const std::vector<uint16_t> got = linetest::read_codes(*r, c.text, font, size, 0.0);
                    const size_t kanji = codes_of(c.text).size() - c.latin;
                    const std::string where = std::string(c.text) + " " + font + " " + std::to_string(size) +
                                              " px" + (r == &rig ? "" : ", card preset");
                    ASSERT_GE(got.size(), kanji) << where;
                    // The kanji are not broken into single-byte signs.
                    EXPECT_EQ(double_byte(got, got.size() - kanji), kanji) << where;
                }
}

}  // namespace
