// The digits after the postal mark read again on a rendered card line, through template group 1
// of the Japanese card dictionary, and the guards of that re-read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "fields/pvs_rules_jp.h"
#include "mo_api.h"
#include "recognition/pvs_dic.h"
#include "render/page.h"
#include "post_card.h"

namespace {

using namespace vantrel::render;

std::vector<MO_UINT8> read_resource(const std::string &name)
{
    std::ifstream f(std::string(VANTREL_RESOURCE_DIR) + "/" + name, std::ios::binary);
    return std::vector<MO_UINT8>(std::istreambuf_iterator<char>(f), {});
}

struct Bounds {
    int x0, y0, x1, y1;
};

Bounds bounds_of(const Quad &q)
{
    const auto [x0, y0, x1, y1] = quadBounds(q);
    return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
            static_cast<int>(std::ceil(y1))};
}

// A card engine with the Japanese card dictionary in the second slot, then the preset of the
// second pass, as the drivers leave it.
struct CardEngine {
    EngineMemory mem;
    std::vector<MO_UINT8> card = read_resource("pvsdicbig_card_jp.dic");
    std::vector<MO_UINT8> word = read_resource("nc.a");
    PVS_HANDLE *p = mem.pvs();

    explicit CardEngine(bool card_first = true)
    {
        EXPECT_FALSE(card.empty());
        EXPECT_EQ(pvs_dic_validate(card.data(), card.size()), 0);
        if (card_first) {
            EXPECT_EQ(mo_set_language(mem.h, 8, card.data(), word.data(), nullptr), MO_OK);
        }
        EXPECT_EQ(mo_set_language(mem.h, 9, card.data(), word.data(), nullptr), MO_OK);
        EXPECT_EQ(mo_ocr_all_init(mem.h, 0), MO_OK);
    }

    // A blank page of the given size under the engine, for the re-reads to cut from.
    void blank_page(int width, int height)
    {
        page.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 235);
        mo_ptr_set(&p->image.page, page.data());
        p->image.page_width = width;
        p->image.page_height = height;
    }
    std::vector<MO_UINT8> page;
};

// An empty string record of the second pass over the page box b.
PVS_STRING boxed_string(const Bounds &b)
{
    PVS_STRING s{};
    pvs_string_reset(&s);
    s.string_index = 0;
    s.scale = PVS_SCALE_ONE;
    s.colour = 1;
    s.lang_id = 9;
    s.box_x = b.x0;
    s.box_y = b.y0;
    s.box_width = b.x1 - b.x0 + 1;
    s.box_height = b.y1 - b.y0 + 1;
    s.length = s.box_width;
    s.ref_height = s.box_height;
    return s;
}

// String record of the mark and three stand-in characters over the rendered line.
PVS_STRING mark_string(const LineTruth &line, const Bounds &b)
{
    PVS_STRING s = boxed_string(b);
    s.char_num = 4;
    const Bounds mark = bounds_of(line.chars[0].box);
    const int rest = mark.x1 + 1 - b.x0;
    const int step = (s.box_width - rest) / 3;
    const MO_UINT16 codes[4] = {0x81A7, 'I', 'A', 'l'};
    for (int k = 0; k < 4; ++k) {
        PVS_CHAR &c = s.ch[k];
        c.cand_num = 1;
        c.reserved = -1;
        c.cut_id = 0;
        c.buf = k;
        pvs_char_set_code(&c, 0, codes[k]);
        pvs_char_set_score(&c, 0, 150);
        c.x = k == 0 ? mark.x0 - b.x0 : rest + (k - 1) * step;
        c.width = k == 0 ? mark.x1 - mark.x0 + 1 : step;
        c.height = s.box_height;
    }
    return s;
}

bool digit_or_hyphen(MO_UINT16 c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

TEST(PostalReread, MarkAndSevenDigitsReadThroughTheDigitGroup)
{
    FontSet fonts;
    CardEngine e;
    int lines = 0, exact = 0;
    for (const char *font : {"ipaexg", "ipag", "vlgothic"}) {
        LineSpec postal;
        postal.text = "〒141-0031";
        postal.font = font;
        postal.pixelSize = 40;
        Page page;
        std::string error;
        if (!renderLinePage(postal, 24, 235, Degradation{}, fonts, &page, &error)) continue;
        ++lines;
        const LineTruth &line = page.lines[0];
        const Bounds b = bounds_of(line.box);
        PVS_STRING s = mark_string(line, b);
        mo_ptr_set(&e.p->image.page, page.image.data);
        e.p->image.page_width = page.image.cols;
        e.p->image.page_height = page.image.rows;
        e.p->line.vertical = 0;
        // about four marks of room: the widest row, three pieces
        const MO_INT32 room = pvs_post_postal_room(&s, 0);
        EXPECT_GE(room, 300) << font;
        EXPECT_LT(room, 1000) << font;

        PVS_PRESET_GROUP saved{};
        const PVS_PRESET_GROUP before = e.p->preset;
        ASSERT_EQ(pvs_post_digit_preset(e.p, &saved), 0);
        EXPECT_EQ(e.p->preset.lang_mask, 0x1000);
        EXPECT_EQ(e.p->preset.class_mask, 2u);
        MO_INT32 replaced = 0;
        const MO_INT32 rc = pvs_post_zip_reread(e.p, &s, &replaced);
        pvs_post_restore_preset(e.p, &saved);
        ASSERT_EQ(rc, 0) << font;
        EXPECT_EQ(std::memcmp(&before, &e.p->preset, sizeof before), 0) << "preset put back";
        ASSERT_EQ(replaced, 1) << font;
        EXPECT_EQ(s.category, PVS_CAT_ZIPCODE);
        EXPECT_EQ(s.keyword_len, 2);
        EXPECT_EQ(pvs_char_code(&s.ch[0], 0), 0x81A7);
        std::string text;
        for (int k = 1; k < s.char_num; ++k) {
            text += static_cast<char>(pvs_char_code(&s.ch[k], 0));
            for (int c = 0; c < s.ch[k].cand_num; ++c)
                EXPECT_TRUE(digit_or_hyphen(pvs_char_code(&s.ch[k], c))) << font << " char " << k << " cand " << c;
        }
        std::printf("%s: %s\n", font, text.c_str());
        if (text == "141-0031") ++exact;
        EXPECT_EQ(s.box_x, b.x0);
        EXPECT_EQ(s.box_width, b.x1 - b.x0 + 1);
    }
    EXPECT_GE(lines, 2);
    // pieces cut through a character now and then, which may read it twice
    EXPECT_GE(exact, lines - 1);
}

TEST(PostalReread, EmptySecondSlotLeavesThePresetAlone)
{
    CardEngine e(false);
    PVS_PRESET_GROUP saved{};
    const PVS_PRESET_GROUP before = e.p->preset;
    EXPECT_EQ(pvs_post_digit_preset(e.p, &saved), 1);
    EXPECT_EQ(std::memcmp(&before, &e.p->preset, sizeof before), 0);
}

TEST(PostalReread, GuardsAgainstZeroDivisorsAndPagesEdges)
{
    CardEngine e;
    e.blank_page(200, 80);
    LineTruth line;
    line.chars.resize(1);
    line.chars[0].box = {cv::Point2d(150, 20), cv::Point2d(170, 20), cv::Point2d(170, 60), cv::Point2d(150, 60)};
    // a string at the right edge of the page: the widened box stays on the page
    PVS_STRING s = mark_string(line, {150, 20, 199, 60});
    MO_INT32 replaced = 0;
    PVS_PRESET_GROUP saved{};
    ASSERT_EQ(pvs_post_digit_preset(e.p, &saved), 0);
    EXPECT_EQ(pvs_post_zip_reread(e.p, &s, &replaced), 0);
    EXPECT_EQ(s.box_x, 150);
    EXPECT_EQ(s.box_width, 50);
    // a mark without width, or a string without scale, is not measured
    PVS_STRING z = mark_string(line, {150, 20, 199, 60});
    z.ch[0].width = 0;
    EXPECT_EQ(pvs_post_postal_room(&z, 0), -1);
    EXPECT_EQ(pvs_post_zip_reread(e.p, &z, &replaced), 0);
    EXPECT_EQ(replaced, 0);
    z.ch[0].width = 20;
    z.scale = 0;
    EXPECT_EQ(pvs_post_zip_reread(e.p, &z, &replaced), 0);
    EXPECT_EQ(replaced, 0);
    // an area code measured against a zero reference height is left alone
    PVS_STRING t = mark_string(line, {150, 20, 199, 60});
    pvs_char_set_code(&t.ch[0], 0, '(');
    pvs_char_set_code(&t.ch[1], 0, '0');
    pvs_char_set_code(&t.ch[2], 0, '3');
    pvs_char_set_code(&t.ch[3], 0, ')');
    t.ref_height = 0;
    const PVS_STRING copy = t;
    EXPECT_EQ(pvs_post_area_code_reread(e.p, &t), 0);
    EXPECT_EQ(std::memcmp(&copy, &t, sizeof t), 0);
    pvs_post_restore_preset(e.p, &saved);
    // a room of 1000 or more selects no row
    PVS_STRING wide = mark_string(line, {150, 20, 199, 60});
    wide.box_width = 400;
    EXPECT_GE(pvs_post_postal_room(&wide, 0), 1000);
    EXPECT_EQ(pvs_post_zip_reread(e.p, &wide, &replaced), 0);
    EXPECT_EQ(replaced, 0);
}

// A vertical code in kanji numerals split after its first numeral ("〒七"): the digit group
// cannot read kanji numerals, so the pieces keep their own reading and make a postal code.
TEST(PostalReread, KanjiNumeralsKeepTheirReading)
{
    FontSet fonts;
    CardEngine e;
    LineSpec postal;
    postal.text = "〒七三〇";
    postal.font = "ipag";
    postal.pixelSize = 40;
    postal.direction = Direction::Vertical;
    Page page;
    std::string error;
    ASSERT_TRUE(renderLinePage(postal, 24, 235, Degradation{}, fonts, &page, &error)) << error;
    mo_ptr_set(&e.p->image.page, page.image.data);
    e.p->image.page_width = page.image.cols;
    e.p->image.page_height = page.image.rows;
    e.p->line.vertical = 1;
    const LineTruth &line = page.lines[0];
    PVS_STRING s = mark_string(line, bounds_of(line.box));
    const MO_UINT16 numerals[3] = {0x8EB5, 0x8E4F, 0x815A};  // 七三〇
    for (int k = 1; k < 4; ++k)
        pvs_char_set_code(&s.ch[k], 0, numerals[k - 1]);
    PVS_PRESET_GROUP saved{};
    ASSERT_EQ(pvs_post_digit_preset(e.p, &saved), 0);
    MO_INT32 replaced = 0;
    EXPECT_EQ(pvs_post_zip_reread(e.p, &s, &replaced), 0);
    pvs_post_restore_preset(e.p, &saved);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(s.category, PVS_CAT_ZIPCODE);
    ASSERT_EQ(s.char_num, 4);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(pvs_char_code(&s.ch[k], 0), numerals[k - 1]) << k;
}

}  // namespace

namespace {

TEST(PostalReread, JapaneseRulesNeedOptionBit0x80)
{
    CardEngine e;
    std::vector<PVS_STRING> list(2);
    LineTruth line;
    line.chars.resize(1);
    line.chars[0].box = {cv::Point2d(100, 20), cv::Point2d(120, 20), cv::Point2d(120, 60), cv::Point2d(100, 60)};
    list[0] = mark_string(line, {100, 20, 199, 60});
    list[1] = list[0];
    const PVS_STRING before = list[0];
    PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.mem.h));
    MO_INT32 count = 2;
    EXPECT_EQ(pvs_post_multi_conv_unknown_jpn(nullptr, 0xFFFF, &count, 50, s, e.p), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_multi_conv_unknown_jpn(list.data(), 0xFFFF, &count, 1, s, e.p), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_multi_conv_unknown_jpn(list.data(), 0xFFFF, &count, 51, s, e.p), PVS_ERR_POST_RANGE);
    // the card preset has no bit 0x80: nothing changes
    ASSERT_EQ(mo_set_language(e.mem.h, 8, e.card.data(), e.word.data(), nullptr), MO_OK);
    EXPECT_EQ(pvs_post_multi_conv_unknown_jpn(list.data(), 0xFFFF, &count, 50, s, e.p), PVS_OK);
    EXPECT_EQ(std::memcmp(&before, &list[0], sizeof before), 0);
    // under the second-pass preset the mark string becomes a postal code and the preset comes back
    ASSERT_EQ(mo_set_language(e.mem.h, 9, e.card.data(), e.word.data(), nullptr), MO_OK);
    e.blank_page(300, 80);
    const PVS_PRESET_GROUP preset = e.p->preset;
    list[1].category = PVS_CAT_NAME;
    EXPECT_EQ(pvs_post_multi_conv_unknown_jpn(list.data(), 0xFFFF & ~PVS_CAT_NAME, &count, 50, s, e.p), PVS_OK);
    EXPECT_EQ(std::memcmp(&preset, &e.p->preset, sizeof preset), 0);
    EXPECT_EQ(list[0].category, PVS_CAT_ZIPCODE);
    EXPECT_EQ(list[1].category, PVS_CAT_NAME);
}

}  // namespace

namespace {

PVS_STRING text_string(const std::string &utf8, MO_UINT16 category = 0)
{
    PVS_STRING s{};
    pvs_string_reset(&s);
    s.string_index = 0;
    s.scale = PVS_SCALE_ONE;
    s.lang_id = 9;
    s.category = category;
    s.box_x = 100;
    s.box_y = 20;
    s.box_height = 40;
    s.ref_height = 40;
    s.colour = 1;
    const std::vector<std::uint16_t> codes = postcard::to_codes(utf8);
    s.char_num = static_cast<MO_INT32>(codes.size());
    int x = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        PVS_CHAR &c = s.ch[k];
        c.cand_num = 1;
        c.reserved = -1;
        pvs_char_set_code(&c, 0, codes[k]);
        pvs_char_set_score(&c, 0, 90);
        c.x = x;
        c.width = codes[k] > 0xFF ? 36 : 20;
        c.height = 40;
        x += c.width + 4;
    }
    s.length = x;
    s.box_width = x;
    return s;
}

// A card engine over a blank page of 1000 x 80 and an empty post list.
struct RuleBench {
    CardEngine e;
    std::vector<PVS_STRING> list = std::vector<PVS_STRING>(PVS_LIST_STRINGS);
    RuleBench()
    {
        e.blank_page(1000, 80);
        for (auto &s : list)
            pvs_string_reset(&s);
    }
};

TEST(JapaneseRules, AddressUnitsAndPostalMarksInsideStrings)
{
    RuleBench b;
    CardEngine &e = b.e;
    std::vector<PVS_STRING> &list = b.list;
    list[0] = text_string("品川区西五反田");
    list[1] = text_string("市場調査部");
    list[2] = text_string("本社〒1410031");
    for (int i = 0; i < 3; ++i)
        list[i].string_index = i;
    PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.mem.h));
    MO_INT32 count = 3;
    ASSERT_EQ(pvs_post_multi_conv_unknown_jpn(list.data(), PVS_CAT_ADDRESS | PVS_CAT_ZIPCODE, &count, 50, s, e.p), 0);
    EXPECT_EQ(list[0].category, PVS_CAT_ADDRESS);
    EXPECT_EQ(list[0].keyword_len, 1);
    EXPECT_EQ(list[1].category, 0);  // the unit character stands first
    // cut before the mark, then after the mark and one digit; the short part is a postal code
    ASSERT_EQ(count, 5);
    EXPECT_EQ(list[2].char_num, 2);
    EXPECT_EQ(pvs_char_code(&list[3].ch[0], 0), 0x81A7);
    EXPECT_EQ(list[3].category, PVS_CAT_ZIPCODE);
    EXPECT_EQ(list[3].keyword_len, 2);
    EXPECT_EQ(list[4].char_num, 6);
}

// A string whose city unit is misread still names an address when a place name holding a
// prefecture opens it; a prefecture alone, a prefecture's own body and a string with no prefecture
// end stay open.
TEST(JapaneseRules, PrefectureOpensAnAddressWithoutItsUnit)
{
    struct Case {
        const char *text;
        MO_UINT16 category;
    };
    const Case cases[] = {
        {"石川県金沢怖広坂9-15-12", PVS_CAT_ADDRESS},
        {"東京都渋谷区神南4-6-8", PVS_CAT_ADDRESS},
        {"京都府京都巾中京通3-16-14", PVS_CAT_ADDRESS},
        {"石川県金", 0},
        {"石川県立図書館", 0},
        {"京都大学研究所", 0},
        {"吉岡美穂子様", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        RuleBench b;
        b.list[0] = text_string(c.text);
        PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(b.e.mem.h));
        MO_INT32 count = 1;
        ASSERT_EQ(pvs_post_multi_conv_unknown_jpn(b.list.data(), PVS_CAT_ADDRESS, &count, 50, s, b.e.p), 0);
        EXPECT_EQ(b.list[0].category, c.category);
    }
}

}  // namespace

namespace {

// An address string over a rendered line: one character per inked character of the line, its box
// from the line truth, its first reading from reading (scored score).
PVS_STRING address_string(const LineTruth &line, const std::string &reading, int score)
{
    const Bounds b = bounds_of(line.box);
    PVS_STRING s = boxed_string(b);
    s.category = PVS_CAT_ADDRESS;
    const std::vector<std::uint16_t> codes = postcard::to_codes(reading);
    int k = 0;
    for (const CharTruth &t : line.chars) {
        if (t.blank || k >= static_cast<int>(codes.size())) continue;
        const Bounds c = bounds_of(t.box);
        PVS_CHAR &ch = s.ch[k];
        ch.cand_num = 1;
        ch.reserved = -1;
        ch.buf = k;
        pvs_char_set_code(&ch, 0, codes[k]);
        pvs_char_set_score(&ch, 0, score);
        ch.x = c.x0 - b.x0;
        ch.y = c.y0 - b.y0;
        ch.width = c.x1 - c.x0 + 1;
        ch.height = c.y1 - c.y0 + 1;
        ++k;
    }
    s.char_num = k;
    return s;
}

std::string first_readings(const PVS_STRING &s)
{
    std::vector<std::uint16_t> codes;
    for (int k = 0; k < s.char_num; ++k)
        codes.push_back(pvs_char_code(&s.ch[k], 0));
    return postcard::to_utf8(codes);
}

// The house number that ends an across address is read again from the page through the digit
// group: a thin 3 read as 5 and an 8 read as a brace come right, while a house number read with
// confidence, one that holds no hyphen and a string that is no address keep their readings.
TEST(JapaneseRules, HouseNumberOfAnAddressReadAgainThroughTheDigitGroup)
{
    struct Case {
        const char *name;
        const char *printed;
        const char *read;
        int score;
        MO_UINT16 category;
        const char *expect;
    };
    const Case cases[] = {
        {"ThreeAndEightMisread", "石川県金沢市広坂3-8-13", "石川県金沢市広坂5-}-15", 390, PVS_CAT_ADDRESS,
         "石川県金沢市広坂3-8-13"},
        {"LastThreeReadFive", "広島県広島市中区紙屋町7-10-3", "広島県広島市中区紙屋町7-10-5", 390, PVS_CAT_ADDRESS,
         "広島県広島市中区紙屋町7-10-3"},
        {"ConfidentReadingStays", "広島県広島市中区紙屋町7-10-3", "広島県広島市中区紙屋町7-10-5", 0, PVS_CAT_ADDRESS,
         "広島県広島市中区紙屋町7-10-5"},
        {"NoHyphenStays", "石川県金沢市広坂3813", "石川県金沢市広坂5}15", 390, PVS_CAT_ADDRESS,
         "石川県金沢市広坂5}15"},
        {"OtherFieldStays", "石川県金沢市広坂3-8-13", "石川県金沢市広坂5-}-15", 390, PVS_CAT_COMPANY,
         "石川県金沢市広坂5-}-15"},
    };
    FontSet fonts;
    for (const char *font : {"ipaexg", "vlgothic", "takao-gothic"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(font) + " " + c.name);
            LineSpec line;
            line.text = c.printed;
            line.font = font;
            line.pixelSize = 32;
            Page page;
            std::string error;
            ASSERT_TRUE(renderLinePage(line, 24, 235, Degradation{}, fonts, &page, &error)) << error;
            RuleBench b;
            mo_ptr_set(&b.e.p->image.page, page.image.data);
            b.e.p->image.page_width = page.image.cols;
            b.e.p->image.page_height = page.image.rows;
            b.e.p->line.vertical = 0;
            b.list[0] = address_string(page.lines[0], c.read, c.score);
            b.list[0].category = c.category;
            const PVS_PRESET_GROUP before = b.e.p->preset;
            PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(b.e.mem.h));
            MO_INT32 count = 1;
            ASSERT_EQ(pvs_post_multi_conv_unknown_jpn(b.list.data(), PVS_CAT_ADDRESS, &count, 50, s, b.e.p), 0);
            EXPECT_EQ(std::memcmp(&before, &b.e.p->preset, sizeof before), 0) << "preset put back";
            EXPECT_EQ(first_readings(b.list[0]), c.expect);
        }
    }
}

}  // namespace

namespace {

// An address whose city unit was misread still opens with its prefecture.
TEST(JapaneseRules, PrefectureOpensAnAddress)
{
    CardEngine e;
    e.blank_page(1000, 80);
    const struct {
        const char *text;
        MO_UINT16 category;
    } cases[] = {
        {"石川県金沢術広坂九-一五-一二", PVS_CAT_ADDRESS},
        {"神奈川県横浜術西区", PVS_CAT_ADDRESS},
        {"東京都渋谷谷神南", PVS_CAT_ADDRESS},
        {"北海道札幌", PVS_CAT_ADDRESS},
        {"京都府", 0},              // the unit and nothing after it
        {"山本県太", 0},            // four characters
        {"首都圏営業本部", 0},      // the unit second
        {"ABC県営業", 0},           // single-byte name
        {"大阪府X1", 0},            // single-byte after the unit
        {"調査研究県民課", 0},      // the unit too far in
    };
    PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.mem.h));
    for (const auto &c : cases) {
        std::vector<PVS_STRING> list(PVS_LIST_STRINGS);
        for (auto &str : list)
            pvs_string_reset(&str);
        list[0] = text_string(c.text);
        MO_INT32 count = 1;
        ASSERT_EQ(pvs_post_multi_conv_unknown_jpn(list.data(), PVS_CAT_ADDRESS, &count, 50, s, e.p), 0) << c.text;
        EXPECT_EQ(list[0].category, c.category) << c.text;
    }
}

}  // namespace
