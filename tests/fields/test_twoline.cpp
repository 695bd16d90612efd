// Fields over two lines and the removal of short department strings beside other fields.
#include <gtest/gtest.h>

#include "fields/pvs_twoline.h"
#include "post_fixture.h"

namespace {

using posttest::Box;
using posttest::PostEngine;

struct Line {
    std::string text;
    Box box;
    MO_UINT16 category;
    int keyword_len = 0;
};

// Post strings as the category decision leaves them, one detection entry each.
struct Card : PostEngine {
    // The engine must start empty, because each line i is assumed to land at post index i after
    // add_string, and post()[i] is filled from raw()[i] at that same index.
    explicit Card(int preset, const std::vector<Line> &lines) : PostEngine(preset)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            add_string(postcard::to_codes(lines[i].text), lines[i].box);
            // The whole raw detection entry is copied so that the post entry starts with its codes
            // and box. Category and keyword_len are set only after the copy, because the copy
            // would overwrite them.
            std::memcpy(&post()[i], &raw()[i], sizeof(PVS_STRING));
            post()[i].category = lines[i].category;
            post()[i].keyword_len = lines[i].keyword_len;
        }
    }
    // Converts post entry u's codes back to UTF-8, so the tests can compare an entry's text before
    // and after a call.
    std::string text(int u) { return postcard::to_utf8(posttest::codes_of(post()[u])); }
};

// Repeats c n times; chars(3, "課") gives three 課, nine bytes of UTF-8.
std::string chars(int n, const char *c = "あ")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += c;
    return s;
}

// Removing the address category clears the department category of a short department string that
// ends just at the address's left edge on the same line; the other cases keep it.
TEST(TwoLines, ShortDepartmentJustBeforeAnotherFieldLosesItsCategory)
{
    struct Case {
        int dep_chars;
        int dep_right;  // right edge of the department string
        int dep_y;
        MO_UINT16 expect;
    } const cases[] = {
        {6, 579, 300, 0},                    // ends just before the address on its line
        {12, 579, 300, PVS_CAT_DEPARTMENT},  // more than 10 characters
        {6, 250, 300, PVS_CAT_DEPARTMENT},   // too far left
        {6, 579, 400, PVS_CAT_DEPARTMENT},   // another line
        {6, 640, 300, 0},                    // overlaps the start by less than a mean width
    };
    // The department box spans dep_right - 179 to dep_right. With dep_right 579 it covers 400..579
    // and ends 21 pixels before the address's x of 600, while 640 makes it run 41 pixels into the
    // address.
    for (const Case &c : cases) {
        // The address is 20 characters over 600 pixels, 30 pixels per character, starting at x 600
        // on row 300.
        Card k(9, {{chars(20, "東"), {600, 300, 600, 40}, PVS_CAT_ADDRESS},
                   {chars(c.dep_chars, "課"), {c.dep_right - 179, c.dep_y, 180, 40}, PVS_CAT_DEPARTMENT}});
        ASSERT_EQ(mo_post_remove_category(k.h, PVS_CAT_ADDRESS), MO_OK);
        // The case's figures are streamed so that a failure names the case that broke.
        EXPECT_EQ(k.post()[1].category, c.expect) << c.dep_chars << " " << c.dep_right << " " << c.dep_y;
    }
    // a telephone string of 6 characters or fewer takes nothing away
    Card t(9,
           {{"123456", {600, 300, 600, 40}, PVS_CAT_TEL}, {chars(4, "課"), {400, 300, 180, 40}, PVS_CAT_DEPARTMENT}});
    ASSERT_EQ(mo_post_remove_category(t.h, PVS_CAT_TEL), MO_OK);
    EXPECT_EQ(t.post()[1].category, PVS_CAT_DEPARTMENT);
    // A null handle is refused with MO_ERROR_INVALID_HANDLE rather than touching any entries.
    EXPECT_EQ(mo_post_remove_category(nullptr, PVS_CAT_TEL), MO_ERROR_INVALID_HANDLE);
}

// Each case places string a above string b and runs the join for a's category. A join leaves b
// empty and a holding both texts; no join leaves both texts as they were.
TEST(TwoLines, JoinsByCategoryAndLength)
{
    struct Case {
        const char *name;
        int preset;
        Line a, b;
        bool joined;
    } const cases[] = {
        {"TelWithKeywordTried",
         9,
         {"TEL 03-1234", {100, 100, 300, 36}, PVS_CAT_TEL, 3},
         {"567", {100, 140, 100, 36}, 0},
         true},
        {"TelTooLongForTheJoin",
         9,
         {"TEL 03-1234", {100, 100, 300, 36}, PVS_CAT_TEL, 0},
         {"5678", {100, 140, 100, 36}, 0},
         false},
        {"TelNotTried",
         9,
         {"TEL 03-1234-5678-9012", {100, 100, 500, 36}, PVS_CAT_TEL, 3},
         {"5", {100, 140, 40, 36}, 0},
         false},
        {"TelNextLineFar",
         9,
         {"TEL 03-1234", {100, 100, 300, 36}, PVS_CAT_TEL, 3},
         {"567", {100, 300, 100, 36}, 0},
         false},
        {"TitleOverForty",
         9,
         {chars(25, "長"), {100, 100, 900, 36}, PVS_CAT_TITLE},
         {chars(20, "長"), {100, 140, 720, 36}, 0},
         false},
        {"TitleWithinForty",
         9,
         {chars(15, "長"), {100, 100, 540, 36}, PVS_CAT_TITLE},
         {chars(20, "長"), {100, 140, 720, 36}, 0},
         true},
        {"TitleNextIsDepartment",
         9,
         {chars(5, "長"), {100, 100, 180, 36}, PVS_CAT_TITLE},
         {chars(5, "部"), {100, 140, 180, 36}, PVS_CAT_DEPARTMENT},
         false},
        {"DepartmentSecondLine",
         9,
         {"第二営業部", {100, 100, 200, 36}, PVS_CAT_DEPARTMENT},
         {"販売推進課", {100, 140, 200, 36}, 0},
         true},
        {"AddressSecondLine",
         9,
         {"大阪府大阪市淀川区西宮原七丁目1番23号", {290, 600, 900, 34}, PVS_CAT_ADDRESS},
         {"ヤマブキ第3ビル12階", {290, 642, 420, 34}, 0},
         true},
        {"AddressTakesNoTelephoneLine",
         9,
         {"広島県広島市中区紙屋町七ー一六ー一〇", {290, 600, 700, 34}, PVS_CAT_ADDRESS},
         {"叨話082~r727~2185", {290, 642, 560, 34}, 0},
         false},
        {"AddressTakesNoTelephoneLineOfNumerals",
         9,
         {"広島県広島市中区紙屋町一ー一五ー一六", {290, 600, 700, 34}, PVS_CAT_ADDRESS},
         {"黽話〇八二ー九二三ー幺ニミ五", {290, 642, 560, 34}, 0},
         false},
        {"AddressSecondLineOfHouseNumbers",
         9,
         {"広島県広島市中区紙屋町", {290, 600, 440, 34}, PVS_CAT_ADDRESS},
         {"一ー一五ー一六ヤマブキ第3ビル12階", {290, 642, 680, 34}, 0},
         true},
        {"AddressNextIsWholeKeyword",
         9,
         {"大阪府大阪市淀川区西宮原七丁目1番23号", {290, 600, 900, 34}, PVS_CAT_ADDRESS},
         {"サクラビル", {290, 642, 200, 34}, 0x0801},
         true},
        // a stroke of a kanji read as a letter of its own opens the line below
        {"DepartmentTakesNoLineOpeningWithSplitKanji",
         9,
         {"経理部", {100, 100, 120, 36}, PVS_CAT_DEPARTMENT},
         {"i系長", {100, 140, 90, 36}, 0},
         false},
        {"DepartmentTakesNoLineOpeningWithSplitKanjiBar",
         9,
         {"情報システム部", {100, 100, 280, 36}, PVS_CAT_DEPARTMENT},
         {"|系長", {100, 140, 90, 36}, 0},
         false},
        {"DepartmentTakesLineOpeningWithLatinWord",
         9,
         {"情報システム部", {100, 100, 280, 36}, PVS_CAT_DEPARTMENT},
         {"IT推進課", {100, 140, 160, 36}, 0},
         true},
        {"LatinDepartmentTakesLineOpeningWithLetter",
         1,
         {"Sales and", {100, 100, 280, 36}, PVS_CAT_DEPARTMENT},
         {"l系", {100, 140, 60, 36}, 0},
         true},
        {"DepartmentNextNotAligned",
         9,
         {"研究開発本部", {100, 100, 300, 36}, PVS_CAT_DEPARTMENT},
         {"(工学)", {300, 140, 100, 36}, 0},
         false},
        {"AddressNotAligned",
         9,
         {"大阪府大阪市淀川区西宮原七丁目1番23号", {290, 600, 900, 34}, PVS_CAT_ADDRESS},
         {"ヤマブキ第3ビル12階", {700, 642, 420, 34}, 0},
         false},
        {"LatinAddressSecondLine",
         1,
         {"1250 Harbor View Drive, Suite 400", {100, 640, 720, 36}, PVS_CAT_ADDRESS},
         {"Portland, OR 97209", {100, 682, 460, 36}, 0},
         true},
        {"CompanyEndsWithJoint",
         9,
         {"国立大学法人", {100, 100, 300, 40}, PVS_CAT_COMPANY},
         {"北陵大学", {100, 146, 200, 40}, 0},
         true},
        {"CompanyKeywordAtEndIsComplete",
         9,
         {"ミドリノ精機株式会社", {100, 100, 500, 40}, PVS_CAT_COMPANY},
         {"東京支社", {250, 146, 200, 40}, PVS_CAT_DEPARTMENT},
         false},
        {"CompleteCompanyNotToDepartmentBelow",
         9,
         {"朝日台中央病院", {100, 100, 350, 40}, PVS_CAT_COMPANY},
         {"内科", {100, 146, 100, 40}, PVS_CAT_DEPARTMENT},
         false},
        {"FormWordAloneTakesTheName",
         9,
         {"株式会社", {300, 100, 200, 40}, PVS_CAT_COMPANY},
         {"ミドリノ精機", {250, 146, 300, 40}, PVS_CAT_DEPARTMENT},
         true},
        {"CompanyCompleteNotToDepartment",
         9,
         {"株式会社ミドリノ精機", {100, 100, 500, 40}, PVS_CAT_COMPANY},
         {"東京支社", {250, 146, 200, 40}, PVS_CAT_DEPARTMENT},
         false},
        {"UrlBelow",
         9,
         {"https://www.example.", {100, 100, 500, 36}, PVS_CAT_URL},
         {"example/", {100, 140, 200, 36}, 0},
         true},
        {"EmailSplitAfterTheAt",
         1,
         {"rebecca.longname@", {100, 100, 340, 36}, PVS_CAT_EMAIL},
         {"northgate.example", {100, 140, 340, 36}, 0},
         true},
        {"WholeEmailTakesNoWebLine",
         1,
         {"nina@silverline.example", {100, 100, 460, 36}, PVS_CAT_EMAIL},
         {"silverline.example", {100, 140, 360, 36}, 0},
         false},
        {"EmailTakesNoLineOfWords",
         1,
         {"laura@granitepeak.", {100, 100, 360, 36}, PVS_CAT_EMAIL},
         {"W granitepeak.example", {100, 140, 420, 36}, 0},
         false},
        {"WholeUrlTakesNoLine",
         1,
         {"www.harrowfinch.example", {100, 100, 460, 36}, PVS_CAT_URL},
         {"harrowfinch", {100, 140, 220, 36}, 0},
         false},
        {"EmailOnlyToUncategorised",
         9,
         {"a.b@example.", {100, 100, 300, 36}, PVS_CAT_EMAIL},
         {"example", {100, 140, 200, 36}, PVS_CAT_NAME},
         false},
    };
    for (const Case &c : cases) {
        Card k(c.preset, {c.a, c.b});
        // The texts are read before the call, because a join rewrites entry 0 and empties entry 1.
        const std::string a = k.text(0), b = k.text(1);
        ASSERT_EQ(mo_post_reaches_two_lines(k.h, c.a.category), MO_OK) << c.name;
        if (c.joined) {
            // After a join, entry 1 is left with no characters.
            EXPECT_EQ(k.post()[1].char_num, 0) << c.name;
            std::string joined = k.text(0);
            // Spaces are ignored on both sides, because the joined text may gain or lose a space
            // between the two lines.
            std::string squeezed;
            for (char ch : joined)
                if (ch != ' ') squeezed += ch;
            std::string want;
            for (char ch : a + b)
                if (ch != ' ') want += ch;
            EXPECT_EQ(squeezed, want) << c.name;
            EXPECT_EQ(k.post()[0].category, c.a.category) << c.name;
            // the first box grows over the second
            MO_INT32 x[4], y[4];
            // Reads the four corner points of entry 0. y[2] is expected to be the bottom row of
            // b's box, so "567" at y 140 with height 36 gives 140 + 36 - 1 = 175.
            ASSERT_EQ(mo_dtstr_get_point(k.h, 0, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]), MO_OK);
            EXPECT_EQ(y[2], c.b.box.y + c.b.box.h - 1) << c.name;
        } else {
            EXPECT_EQ(k.text(0), a) << c.name;
            EXPECT_EQ(k.text(1), b) << c.name;
        }
    }
}

// The keyword of a telephone number cut off it stays apart from the address above it.
TEST(TwoLines, AddressTakesNoKeywordCutOffATelephoneNumber)
{
    // Three strings share a row below the address: the label "四話" at x 290..369 and the number at
    // x.
    const struct {
        int x;          // where the number starts
        bool cut_off;   // one detection entry with the keyword
        bool apart;     // the keyword stays apart from the address
    } cases[] = {{380, true, true}, {380, false, true}, {700, false, false}};
    for (const auto &c : cases) {
        Card k(9, {{"広島県広島市中区紙屋町七ー一六ー一〇", {290, 600, 700, 34}, PVS_CAT_ADDRESS},
                   {"四話", {290, 642, 80, 34}, 0},
                   {"082-301-7224", {c.x, 642, 300, 34}, PVS_CAT_TEL}});
        // Giving the number the label's string_index makes the label and the number one detection
        // entry.
        if (c.cut_off) k.post()[2].string_index = k.post()[1].string_index;
        const std::string label = k.text(1);
        ASSERT_EQ(mo_post_reaches_two_lines(k.h, PVS_CAT_ADDRESS), MO_OK);
        // When the label stays apart its text is unchanged; at x 700 the label alone on its side
        // is joined to the address, which leaves it with no characters.
        if (c.apart)
            EXPECT_EQ(k.text(1), label) << c.x;
        else
            EXPECT_EQ(k.post()[1].char_num, 0) << c.x;  // a line of its own with a number continues the address
    }
}

// With direction 32 and page_width 960, pvs_post_line_box returns the column's box turned into a
// horizontal line.
TEST(TwoLines, VerticalPagesAreMeasuredTurned)
{
    PostEngine e(9);
    e.result()->direction = 32;
    e.result()->page_width = 960;
    // The column spans x 800..839 and y 100..399.
    e.add_string(posttest::w("ab"), {800, 100, 40, 300});
    PVS_LINE_BOX b;
    ASSERT_EQ(pvs_post_line_box(e.h, 0, &b), MO_OK);
    // the column's top-right corner becomes the top-left of the turned line
    EXPECT_EQ(b.x[0], 100);
    // The new top y is the page width minus the column's right x: 960 - 839 = 121.
    EXPECT_EQ(b.y[0], 960 - 839);
    // The column's bottom row, 399, becomes the right x.
    EXPECT_EQ(b.x[1], 399);
    // The column width of 40 becomes a height of 40 - 1 = 39 between the top and bottom corners.
    EXPECT_EQ(b.y[3] - b.y[0], 39);
    EXPECT_EQ(mo_post_reaches_two_lines(nullptr, PVS_CAT_TEL), MO_ERROR_INVALID_HANDLE);
}

}  // namespace
