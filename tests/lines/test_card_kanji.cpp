// Kanji and kana of separate parts side by side on lines that the card preset keeps (an address
// after its postal code): the Latin cuts stop at the first empty column, and the whole character
// must still be read, not its left part and a fragment.
#include <gtest/gtest.h>

#include "card_lines.h"

namespace {

using namespace vantrel::render;

struct Case {
    const char* text;
    const char* font;
    int size;
    size_t at;      // index of the kanji among the line's characters (spaces included)
    uint16_t code;  // its engine code
};

// 知 (0x926D): 矢 and 口 with a gap between them, after a postal code that keeps the line.
// ル (0x838B): two strokes apart, the left one narrow enough to read alone as 'j' or 丿 at once.
const Case kCases[] = {
    {"460-0599　愛知県名古屋市中区栄2-14-7", "mplus1", 38, 10, 0x926D},
    {"460-9199　愛知県名古屋市中区栄5-13-26", "mplus2", 38, 10, 0x926D},
    {"460-5099　愛知県名古屋市中区栄5-16-11", "mplus1-bold", 38, 10, 0x926D},
    {"812-3899　福岡県福岡市博多区博多駅前6-20-26　第3ビル10F", "mplus1", 38, 33, 0x838B},
    {"101-9599　東京都千代田区神田錦町2-18-24　サクラビル7F", "mplus1-bold", 38, 32, 0x838B},
    {"231-9299　神奈川県横浜市中区海岸通4-2-24　ヒルズタワー8F", "mplus2", 38, 29, 0x838B},
    {"〒101-7299　東京都千代田区神田錦町3-3-28　第3ビル7F", "motoya-cedar", 36, 31, 0x838B},
};

TEST(CardKanji, SeparatePartsReadWholeUnderTheCardPreset)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_card_jp.dic");
    if (dic.empty()) GTEST_SKIP() << "no built card dictionary";
    linetest::Rig rig(linetest::kCard, dic);
    FontSet fonts;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.font);
        LineSpec line;
        line.text = c.text;
        line.font = c.font;
        line.pixelSize = c.size;
        Page page;
        std::string error;
        ASSERT_TRUE(renderLinePage(line, 32, 235, Degradation{}, fonts, &page, &error)) << error;
        ASSERT_EQ(page.lines.size(), 1u);
        const LineTruth& truth = page.lines[0];
        ASSERT_GT(truth.chars.size(), c.at);
        // The kanji's columns in line-image pixels.
        linetest::LineStart ls;
        ASSERT_TRUE(linetest::start_line(rig.p, page, truth, 2, &ls));
        const auto [x0, y0, x1, y1] = quadBounds(truth.chars[c.at].box);
        const int c0 = static_cast<int>(std::lround((x0 + 0.5 - ls.x0) * 1024.0 / ls.scale));
        const int c1 = static_cast<int>(std::lround((x1 - 0.5 - ls.x0) * 1024.0 / ls.scale));
        for (int guard = 0; guard < 5000 && rig.p->line.state != 0; ++guard)
            ASSERT_GE(pvs_ocr_divprocessing(rig.p), 0);
        const PVS_STRING& s = rig.work();
        ASSERT_GT(s.char_num, 0) << "set aside";
        // One box over the kanji's columns (within 2 pixels), read as the kanji.
        int boxes = 0;
        uint16_t read = 0;
        for (int k = 0; k < s.char_num; ++k) {
            const PVS_CHAR& ch = s.ch[k];
            if (ch.x + ch.width - 1 < c0 || ch.x > c1) continue;
            ++boxes;
            read = ch.cand_num > 0 ? pvs_char_code(&ch, 0) : 0;
            EXPECT_LE(std::abs(ch.x - c0), 2);
            EXPECT_LE(std::abs(ch.x + ch.width - 1 - c1), 2);
        }
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(read, c.code);
    }
}

}  // namespace
