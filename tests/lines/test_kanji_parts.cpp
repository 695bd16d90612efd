// Kanji and kana whose parts stand apart on Japanese lines (さ, 埼, 京, 情 of faces held out of
// training; ワ in columns): the narrow left part is not read as a letter, digit or mark with the
// rest read as a near kanji, while letters and digits of the same lines keep their readings.
// Kanji heavier than any trained weight read as they stand too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "card_lines.h"
#include "line_codes.h"

namespace {

using namespace vantrel::render;

using linetest::codes_of;

bool contains(const std::vector<uint16_t>& line, const std::vector<uint16_t>& word)
{
    return std::search(line.begin(), line.end(), word.begin(), word.end()) != line.end();
}

struct Case {
    const char* font;
    int size;
    double blur;
    const char* text;
    const char* word;     // what the reading must hold
    bool column = false;  // drawn as a column
};

TEST(KanjiParts, ReadAsOneCharacterOnJapaneseLines)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    const Case cases[] = {
        // さ as two narrow pieces (I and 3, i and $).
        {"mplus1", 21, 0.0, "埼玉県さいたま市", "埼玉県さいたま市"},
        {"mplus1", 18, 0.5, "埼玉県さいたま市", "埼玉県さいたま市"},
        {"mplus1-bold", 30, 0.0, "埼玉県さいたま市", "埼玉県さいたま市"},
        {"mplus1-bold", 25, 0.5, "埼玉県さいたま市", "さいたま"},
        // 京 as a comma and a near kanji.
        {"motoya-cedar", 20, 0.0, "京都府京都市中京区烏丸通1-22-18", "京都府京都市中京区烏丸通1-22-18"},
        // 情 as a bracket and 青.
        {"motoya-cedar", 24, 0.0, "カエデ情報システム株式会社", "情報システ"},
        // Columns: ワ as 冖 over ノ. Its place across a column gives no offset to weigh against the
        // models' (read at the offset of 0 a column gives, it is rejected whole).
        {"vlgothic", 32, 0.0, "ユキワリ工業株式会社", "ユキワリ工業株式会社", true},
        {"migmix-1p", 32, 0.0, "キワリ", "キワリ", true},
        {"mplus1", 32, 0.0, "ユキワリ製作所有限会社", "ユキワリ製作所", true},
        {"mplus2", 36, 0.0, "ユキワリ興産株式会社", "ユキワリ興産", true},
    };
    for (const Case& c : cases) {
        const std::vector<uint16_t> got = linetest::read_codes(rig, c.text, c.font, c.size, c.blur, c.column);
        EXPECT_TRUE(contains(got, codes_of(c.word)))
            << c.text << " " << c.font << " " << c.size << " px, blur " << c.blur << (c.column ? ", column" : "");
    }
}

// Kana and kanji of a reading (codes from the first hiragana on).
long kana_or_kanji(const std::vector<uint16_t>& codes)
{
    return std::count_if(codes.begin(), codes.end(), [](uint16_t c) { return c >= 0x829F; });
}

// Pairs of narrow letters or digits fill a square too: none is read as one kana or kanji.
TEST(KanjiParts, LetterAndDigitPairsStayApart)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    const char* texts[] = {"TEL 03-5412-7788", "3-16-14 第3ビル7F", "info@kaede-jp.com", "FAX 011-264-9931"};
    for (const char* font : {"mplus1", "mplus2", "mplus1-bold", "motoya-cedar"})
        for (int size : {18, 21, 30, 36})
            for (double blur : {0.0, 0.6})
                for (const char* text : texts) {
                    const std::vector<uint16_t> got = linetest::read_codes(rig, text, font, size, blur);
                    EXPECT_EQ(kana_or_kanji(got), kana_or_kanji(codes_of(text)))
                        << text << " " << font << " " << size << " px, blur " << blur;
                }
}

// Kanji of a heavier weight than any the dictionaries learn from (training bold faces made heavier
// by thickening their strokes on the page): names and titles set large and small read as they
// stand, not as letters or near kanji.
TEST(HeavyLines, NamesAndTitlesReadAsTheyStand)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    struct Case {
        const char* font;
        const char* text;
        int size, grow;
    };
    const Case cases[] = {
        // names set large: 田 read as letters (B, 8, 1 3) or as a near kanji
        {"noto-sans-cjk-bold", "山田花子", 92, 2},
        {"migmix-2p-bold", "山田花子", 92, 2},
        {"migmix-1p-bold", "山田花子", 92, 2},
        {"noto-sans-cjk-bold", "上田健一", 92, 2},
        // titles: 締 of a long title set large, 締 and 長 of short ones
        {"noto-sans-cjk-bold", "代表取締役", 92, 2},
        {"migmix-2p-bold", "代表取締役", 92, 2},
        {"migmix-1p-bold", "代表取締役", 92, 2},
        {"noto-sans-cjk-bold", "取締役", 32, 1},
        {"noto-sans-cjk-bold", "部長", 32, 1},
        {"migmix-2p-bold", "部長", 32, 1},
    };
    for (const Case& c : cases)
        for (int margin : {0, 4, 8})
            EXPECT_EQ(linetest::read_codes(rig, c.text, c.font, c.size, 0.0, false, c.grow, margin), codes_of(c.text))
                << c.text << " " << c.font << " " << c.size << " px grown by " << c.grow << ", margin " << margin;
}

}  // namespace
