// Kanji read as a rarely printed one (JIS level 2) are read once more thinned: common kanji of
// weights heavier than the trained ones read as themselves, not as a rare kanji of many strokes,
// while rare kanji that cards do print (in family names) keep their readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_lines.h"
#include "line_codes.h"

namespace {

using linetest::codes_of;

TEST(RareKanji, CommonKanjiOfHeavierWeightsReadAsThemselves)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    struct Case {
        const char* font;
        const char* text;
        int size;
        double blur;
    };
    // Training faces made one pixel heavier on every side; each line read one of its kanji as a
    // rare one before (京 as 亰, 東 as 柬, 事 as 搴, 尋 as 蕁, 務 as 籌, 質 as 贊, 通 as 逋).
    const Case cases[] = {
        {"noto-sans-cjk", "東京都千代田区", 32, 0.5},     {"noto-sans-cjk-bold", "東京都品川区", 24, 0.9},
        {"noto-sans-cjk-bold", "東京都品川区", 32, 0.5},  {"noto-serif-cjk", "商事", 24, 0.5},
        {"noto-serif-cjk-bold", "大阪府大阪市淀川区", 32, 0.5}, {"noto-serif-cjk-bold", "海岸通", 32, 0.5},
        {"vlgothic", "千尋", 32, 0.5},                    {"migmix-1p", "千尋", 32, 0.5},
        {"migmix-2p-bold", "総務部", 32, 0.5},            {"droid-fallback", "品質保証部", 32, 0.5},
        {"droid-fallback", "品質保証部", 32, 0.9},
        // Kanji of black weights whose counters fill in long before their strokes are heavy, read
        // as near kanji or rare ones (部 as 都, 閣 as 闇, 社 as 牡) before.
        {"noto-sans-cjk-bold", "経理部", 40, 0.0},
        {"noto-sans-cjk-bold", "化学工業株式会社", 40, 0.5},
        {"noto-sans-cjk-bold", "神奈川県横浜市中区海岸通", 40, 0.0},
        {"noto-sans-cjk-bold", "松本修平", 32, 0.5},
        {"migmix-2p-bold", "研究開発本部", 40, 0.5},
        {"migmix-2p-bold", "海外営業部", 40, 0.5},
        {"noto-serif-cjk-bold", "神社仏閣", 32, 0.0},
        {"noto-serif-cjk-bold", "高橋千尋", 40, 0.0},
        {"vlgothic", "福祉施設", 26, 0.5},
        {"noto-sans-cjk", "東京都渋谷区神南", 32, 0.0},
        {"mplus1-bold", "技術顧問", 40, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linetest::read_codes(rig, c.text, c.font, c.size, c.blur, false, 1), codes_of(c.text))
            << c.text << " " << c.font << " " << c.size << " px, blur " << c.blur;
}

TEST(RareKanji, FamilyNamesOfRareKanjiKeepThem)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    linetest::Rig rig(linetest::kJapanese, dic);
    const char* const names[] = {"齋藤", "濱田", "澤田", "櫻井", "廣瀬", "邊見", "槇原", "淺野",
                                 "眞鍋", "礒部", "萬田", "藪内", "蘆田", "檜山"};
    const char* const fonts[] = {"ipag", "noto-sans-cjk", "vlgothic", "migmix-1p"};
    // as drawn, and one pixel heavier on every side
    for (const char* font : fonts)
        for (const char* name : names)
            for (int grow : {0, 1})
                EXPECT_EQ(linetest::read_codes(rig, name, font, 32, 0.5, false, grow), codes_of(name))
                    << name << " " << font << " grown by " << grow;
}

}  // namespace
