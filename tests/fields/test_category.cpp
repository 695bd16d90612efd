// Category of one string and of a whole card: company keywords, cuts with their geometry, the
// telephone number without a keyword, postal code before an address, company tails, departments
// and titles, over the built word dictionaries.
#include <gtest/gtest.h>

#include "dictionary/pvs_wordcorr.h"
#include "fields/pvs_address.h"
#include "fields/pvs_category.h"
#include "post_fixture.h"

namespace {

using posttest::PostEngine;

// A post list written straight into the engine: one line of fixture text per string.
struct Card : PostEngine {
    PVS_SRCH_HANDLE *s;
    int n = 0;
    explicit Card(int preset) : PostEngine(preset), s(pvs_post_srch(pvs()))
    {
        EXPECT_EQ(pvs_srch_set_work_area(s, pvs()), 0);
        pvs()->post_cands = preset == 1 ? 10 : (preset == 8 ? 1 : 5);
    }
    PVS_STRING *add(const std::string &text, int y = -1, int height = 36)
    {
        postcard::Card card;
        std::string error;
        EXPECT_TRUE(postcard::parse_card("card t\npage 1600 960\nrun 8\nS 0 0 100 36 : " + text + "\n", &card, &error))
            << error;
        PVS_STRING *str = &post()[n];
        fill(str, {}, n, posttest::Box{100, y < 0 ? 100 + 60 * n : y, 0, height});
        const auto &chars = card.lines[0].text;
        str->char_num = static_cast<MO_INT32>(chars.size());
        for (size_t k = 0; k < chars.size(); ++k)
            postcard::set_char(&str->ch[k], chars[k].cands, static_cast<int>(k), static_cast<int>(k) * 20, 18, 36);
        str->length = str->char_num * 20;
        str->box_width = str->length;
        ++n;
        return str;
    }
    MO_INT32 decide(MO_UINT16 request = 0xFFC0) { return pvs_post_multi_dstng_category(pvs(), n, request, s); }
    int count()
    {
        MO_INT32 c = 0;
        pvs_post_get_str_num(pvs(), &c);
        return c;
    }
    std::string text(int u) { return postcard::to_utf8(posttest::codes_of(post()[u])); }
};

TEST(CategoryOne, LatinCompanyKeywordFromALaterCandidate)
{
    Card c(1);
    PVS_STRING *str = c.add("Acme Robotics I{m|n:130}c.");
    MO_INT32 column = -1, found = 0;
    ASSERT_EQ(pvs_post_category_company_eng(str, c.s, &column, c.pvs(), &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(str->category, PVS_CAT_COMPANY_CUT);
    EXPECT_EQ(column, str->char_num);
    EXPECT_EQ(c.text(0), "Acme Robotics Inc.");
    // the keyword must lie inside the string
    PVS_STRING *shorter = c.add("Inc");
    ASSERT_EQ(pvs_post_category_company_eng(shorter, c.s, &column, c.pvs(), &found), 0);
    EXPECT_EQ(found, 0);
    // joins: a keyword that ends the string stops the join, one inside it does not
    const int guard = 0;
    EXPECT_EQ(pvs_post_check_join_company(c.post(), &guard, 0, c.s, c.pvs()), 0);
    EXPECT_EQ(c.post()[0].category, PVS_CAT_COMPANY);
    c.add("Northgate Corporation of");
    EXPECT_EQ(pvs_post_check_join_company(c.post(), &guard, 2, c.s, c.pvs()), 1);
    c.add("Quiet Waters");
    EXPECT_EQ(pvs_post_check_join_company(c.post(), &guard, 3, c.s, c.pvs()), 1);
    EXPECT_EQ(c.post()[3].category, 0);
    EXPECT_LT(pvs_post_check_join_company(c.post(), nullptr, 3, c.s, c.pvs()), 0);
}

TEST(CategoryOne, LatinCompanyFormReadInAnAddressNamesNoCompany)
{
    // "soft" may read as the form "sarl" by its later candidates: in a mail or web host, after the
    // at sign or a scheme's slashes, it names no company; before them it does.
    const struct {
        const char *text;
        MO_INT32 found;
    } cases[] = {
        {"E mail: l.duffy@silverleaf s{o|a:130}{f|r:130}{t|l:130}ware.net", 0},
        {"https://silverleaf-s{o|a:130}{f|r:130}{t|l:130}ware.net/contact", 0},
        {"Silverleaf S{o|a:130}{f|r:130}{t|l:130}", 1},
        {"Silverleaf S{o|a:130}{f|r:130}{t|l:130} sales@silverleaf.fr", 1},
    };
    for (const auto &k : cases) {
        Card c(1);
        PVS_STRING *str = c.add(k.text);
        MO_INT32 column = -1, found = -1;
        ASSERT_EQ(pvs_post_category_company_eng(str, c.s, &column, c.pvs(), &found), 0) << k.text;
        EXPECT_EQ(found, k.found) << k.text;
        // an address keeps its letters
        if (!k.found) EXPECT_EQ(c.text(0).find("sarl"), std::string::npos) << k.text;
    }
}

TEST(CategoryOne, OneStringInOrder)
{
    struct {
        const char *text;
        MO_UINT16 category;
        MO_INT32 column;
    } cases[] = {
        {"株式会社ミドリノ精機", PVS_CAT_COMPANY, 0},
        {"ミドリノ精機株式会社", PVS_CAT_COMPANY, 6},
        {"みどり銀行", PVS_CAT_COMPANY, 3},  // a whole-string company form without address units
        {"TEL 03-1234-5678", PVS_CAT_TEL, 0},
        {"代表電話番号 03-1234-5678", PVS_CAT_TEL, 2},
        {"m.takahashi@midorino.example", PVS_CAT_EMAIL, 0},
        {"高橋美咲", 0, 0},
    };
    for (const auto &k : cases) {
        Card c(8);
        PVS_STRING *str = c.add(k.text);
        MO_INT32 column = -1;
        ASSERT_EQ(pvs_post_dstng_category(str, 0xE33F, c.s, &column, c.pvs()), 0) << k.text;
        EXPECT_EQ(str->category, k.category) << k.text;
        EXPECT_EQ(column, k.column) << k.text;
    }
    // a Japanese string of 41 characters is never a company by the company list
    for (int filler : {35, 36}) {
        Card c(8);
        std::string text;
        for (int i = 0; i < filler; ++i)
            text += "あ";
        PVS_STRING *str = c.add(text + "NPO法人");
        MO_INT32 column = 0;
        ASSERT_EQ(pvs_post_dstng_category(str, PVS_CAT_COMPANY, c.s, &column, c.pvs()), 0);
        EXPECT_EQ(str->category, filler == 35 ? PVS_CAT_COMPANY : 0) << filler;
    }
}

TEST(CategoryCut, PartsAndTheirGeometry)
{
    Card c(9);
    c.add("first");
    PVS_STRING *str = c.add("TEL03-1234-5678");
    str->box_x = 100;
    str->scale = 2048;
    c.add("last");
    MO_INT32 count = 3, at = 1, flag = 1;
    ASSERT_EQ(pvs_post_multi_dstng_div(c.post(), &count, 50, 0xE33F, c.s, PVS_CAT_TEL, 0, 3, &at, &flag, c.pvs()), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(c.text(1), "TEL");
    EXPECT_EQ(c.text(2), "03-1234-5678");
    EXPECT_EQ(c.text(3), "last");
    EXPECT_EQ(c.post()[1].sep_no, 0);
    EXPECT_EQ(c.post()[2].sep_no, 1);
    EXPECT_EQ(c.post()[2].category, PVS_CAT_TEL);
    // h = 40 + 18 - 1 = 57, d = 60 - 57 = 3, l = 1: split at 58
    EXPECT_EQ(c.post()[1].split_pos, 58);
    EXPECT_EQ(c.post()[1].length, 58);
    EXPECT_EQ(c.post()[2].length, 15 * 20 - 58);
    EXPECT_EQ(c.post()[2].ch[0].x, 1);
    EXPECT_EQ(c.post()[2].box_x, 100 + 116 + 1);
    EXPECT_EQ(c.post()[1].box_width, 116);

    // the cases in which nothing happens
    struct {
        MO_UINT16 own, part;
        MO_INT32 column, negative_x;
    } none[] = {
        {PVS_CAT_DEPARTMENT, PVS_CAT_DEPARTMENT, 3, -1},  // a department stays whole
        {PVS_CAT_ADDRESS, PVS_CAT_ADDRESS, 3, -1},
        {0, PVS_CAT_TEL, 3, 3},  // a character with a negative box x
        {0, PVS_CAT_TEL, 0, -1},
        {0, PVS_CAT_TEL, 15, -1},  // the column must lie inside the string
    };
    for (const auto &k : none) {
        Card d(9);
        PVS_STRING *s2 = d.add("TEL03-1234-5678");
        s2->category = k.own;
        if (k.negative_x >= 0) s2->ch[k.negative_x].x = -2;
        MO_INT32 n2 = 1, pos = 0, cut = 1;
        ASSERT_EQ(pvs_post_multi_dstng_div(d.post(), &n2, 50, 0xE33F, d.s, k.part, 0, k.column, &pos, &cut, d.pvs()),
                  0);
        EXPECT_EQ(n2, 1) << k.own << " " << k.column;
    }
    // a full list is left alone
    Card full(9);
    for (int i = 0; i < PVS_LIST_STRINGS; ++i)
        full.add("TEL03-1234-5678");
    MO_INT32 n3 = PVS_LIST_STRINGS, pos = 0, cut = 0;
    ASSERT_EQ(pvs_post_multi_dstng_div(full.post(), &n3, 50, 0xE33F, full.s, PVS_CAT_TEL, 0, 3, &pos, &cut, full.pvs()),
              0);
    EXPECT_EQ(n3, PVS_LIST_STRINGS);
}

struct Expect {
    const char *text;
    MO_UINT16 category;
};

void check(Card &c, const std::vector<Expect> &want, const char *what)
{
    std::string got;
    for (int u = 0; u < c.count(); ++u)
        got += "[" + c.text(u) + "|" + std::to_string(c.post()[u].category) + "]";
    ASSERT_EQ(c.count(), static_cast<int>(want.size())) << what << " " << got;
    for (size_t u = 0; u < want.size(); ++u) {
        EXPECT_EQ(c.text(static_cast<int>(u)), want[u].text) << what << " " << u;
        EXPECT_EQ(c.post()[u].category, want[u].category) << what << " " << u;
    }
}

TEST(CategoryCard, JapaneseCardStrings)
{
    {
        Card c(9);
        c.add("TEL 03-1234-5678 FAX 03-1234-5679");
        ASSERT_EQ(c.decide(), 0);
        check(c, {{"TEL 03-1234-5678 ", PVS_CAT_TEL}, {"FAX 03-1234-5679", PVS_CAT_FAX}}, "tel and fax");
    }
    {
        Card c(9);
        c.add("〒141-0031 東京都品川区西五反田9-8-7");
        ASSERT_EQ(c.decide(), 0);
        check(c, {{"〒141-0031", PVS_CAT_ZIPCODE}, {" 東京都品川区西五反田9-8-7", PVS_CAT_ADDRESS}}, "postal code");
    }
    {
        // a lone digit before a city is a misread kanji of the address, no postal code: the
        // address keeps its prefecture
        Card c(9);
        c.add("広K県広8市中区紙屋町2-10-5");
        ASSERT_EQ(c.decide(), 0);
        check(c, {{"広K県広8市中区紙屋町2-10-5", PVS_CAT_ADDRESS}}, "digit among the place names");
    }
    {
        // a postal code of three digits still stands before its address
        Card c(9);
        c.add("〒141 東京都品川区西五反田9-8-7");
        ASSERT_EQ(c.decide(), 0);
        check(c, {{"〒141", PVS_CAT_ZIPCODE}, {" 東京都品川区西五反田9-8-7", PVS_CAT_ADDRESS}}, "short postal code");
    }
    {
        // a number without its keyword, after a label string
        Card c(9);
        c.add("お問合せ 03-1234-5678");
        c.add("03-1234-5679");
        ASSERT_EQ(c.decide(), 0);
        // the one string left open is the card's name candidate
        check(c, {{"お問合せ ", PVS_CAT_NAME}, {"03-1234-5678", PVS_CAT_TEL}, {"03-1234-5679", PVS_CAT_TEL}},
              "bare number");
    }
    {
        // a short string with poor scores is not worked on
        Card c(9);
        PVS_STRING *str = c.add("{T:210}{E:210}{L:210}");
        str->category = PVS_CAT_TITLE;
        ASSERT_EQ(c.decide(PVS_CAT_TEL), 0);
        EXPECT_EQ(c.post()[0].category, PVS_CAT_TITLE);
    }
}

TEST(CategoryCard, ColumnNumberWithUprightDashesAndAMisreadLabel)
{
    // In a column the hyphens stand upright and are read as tildes, equals signs, long marks or bars;
    // with its label misread, the number is still found there. Across, those signs end the number.
    struct Case {
        const char *text;
        bool vertical;
        bool tel;
    };
    const Case cases[] = {
        {"榕銛078~012~9771", true, true},
        {"榕銛078=012|9771", true, true},
        {"黽話〇八二ー九二三ー七二三五", true, true},
        {"榕銛078~012~9771", false, false},
        {"〒三三〇ー〇〇一三", true, false},
    };
    for (const Case &k : cases) {
        Card c(9);
        c.pvs()->line.vertical = k.vertical ? 1 : 0;
        c.add(k.text);
        ASSERT_EQ(c.decide(), 0) << k.text;
        bool tel = false;
        for (int u = 0; u < c.count(); ++u)
            if (c.post()[u].category == PVS_CAT_TEL) tel = true;
        EXPECT_EQ(tel, k.tel) << k.text << " " << k.vertical;
    }
}

TEST(CategoryCard, WwwInPiecesSharesTheirBox)
{
    // the three letters put back take the pieces' box between them, leaving no gap that a later
    // cut would take for a space
    Card c(9);
    PVS_STRING *str = c.add("hMp://vr=ー。kotobuki.example/");
    const int left = str->ch[6].x, right = str->ch[9].x + str->ch[9].width;
    ASSERT_TRUE(pvs_post_www_in_pieces(str));
    EXPECT_EQ(c.text(0).substr(0, 11), "hMp://www.k");
    EXPECT_EQ(str->ch[6].x, left);
    for (int k = 6; k < 8; ++k)
        EXPECT_EQ(str->ch[k].x + str->ch[k].width, str->ch[k + 1].x) << k;
    EXPECT_EQ(str->ch[8].x + str->ch[8].width, right);
    // letters alone, or no dot after the label: nothing changes
    for (const char *kept : {"https://vvr.kotobuki.example/", "https://v=ー"}) {
        Card d(9);
        PVS_STRING *other = d.add(kept);
        EXPECT_FALSE(pvs_post_www_in_pieces(other)) << kept;
        EXPECT_EQ(d.text(0), kept);
    }
}

TEST(CategoryCard, CompanyTails)
{
    {
        // every company ends like a department: the first stays the company
        Card c(9);
        c.add("株式会社ミドリノ研究所");
        c.add("株式会社アオバ事業部");
        ASSERT_EQ(c.decide(), 0);
        EXPECT_EQ(c.post()[0].category, PVS_CAT_COMPANY);
        EXPECT_EQ(c.post()[1].category, PVS_CAT_DEPARTMENT);
    }
    {
        // without DEPARTMENT in the request, a turned company has no category
        Card c(9);
        c.add("株式会社ミドリノ精機");
        c.add("ミドリノ精機センター");
        c.post()[1].category = PVS_CAT_COMPANY;
        ASSERT_EQ(c.decide(0xFFC0 & ~PVS_CAT_DEPARTMENT), 0);
        EXPECT_EQ(c.post()[0].category, PVS_CAT_COMPANY);
        EXPECT_EQ(c.post()[1].category, 0);
    }
}

TEST(CategoryCard, DepartmentsAndTitles)
{
    struct {
        const char *text;
        std::vector<Expect> want;
    } cases[] = {
        {"第二営業部 販売推進課", {{"第二営業部 販売推進課", PVS_CAT_DEPARTMENT}}},
        {"課長", {{"課長", PVS_CAT_TITLE}}},
        {"営業部 部長", {{"営業部", PVS_CAT_DEPARTMENT}, {"部長", PVS_CAT_TITLE}}},
        {"課長 高橋美咲", {{"課長", PVS_CAT_TITLE}, {"高橋美咲", PVS_CAT_NAME}}},
    };
    for (const auto &k : cases) {
        Card c(9);
        c.add("株式会社ミドリノ精機");
        c.add(k.text);
        ASSERT_EQ(c.decide(), 0) << k.text;
        std::vector<Expect> want = {{"株式会社ミドリノ精機", PVS_CAT_COMPANY}};
        want.insert(want.end(), k.want.begin(), k.want.end());
        check(c, want, k.text);
    }
}

TEST(CategoryCard, LatinCard)
{
    Card c(1);
    c.add("Northgate Analytics, Inc.");
    c.add("Managing Director");
    c.add("Claims Department");
    c.add("Tel +1 503 555 0147");
    c.add("rebecca@northgate.example");
    ASSERT_EQ(c.decide(), 0);
    check(c,
          {{"Northgate Analytics, Inc.", PVS_CAT_COMPANY},
           {"Managing Director", PVS_CAT_TITLE},
           {"Claims Department", PVS_CAT_DEPARTMENT},
           {"Tel +1 503 555 0147", PVS_CAT_TEL},
           {"rebecca@northgate.example", PVS_CAT_EMAIL}},
          "latin");
}

// Common title and department words decide, and every keyword of a title or department line moves
// its candidates up, not only the one that decided.
TEST(CategoryCard, LatinTitlesAndDepartmentsByEveryKeyword)
{
    Card c(1);
    c.add("Northgate Analytics, Inc.");
    c.add("Sen{l|i:130}or Data Scientist");
    c.add("Customer Support");
    c.add("Field Operations");
    c.add("rebecca@northgate.example");
    ASSERT_EQ(c.decide(), 0);
    check(c,
          {{"Northgate Analytics, Inc.", PVS_CAT_COMPANY},
           {"Senior Data Scientist", PVS_CAT_TITLE},
           {"Customer Support", PVS_CAT_DEPARTMENT},
           {"Field Operations", PVS_CAT_DEPARTMENT},
           {"rebecca@northgate.example", PVS_CAT_EMAIL}},
          "latin keywords");
}

}  // namespace

namespace {

// A company form word stands after a blank: the "co" ending a local part or the "co." of a
// domain is no company keyword, and an address is not cut there.
TEST(CategoryCard, LatinAddressesHoldingCoAreNotCompanies)
{
    Card c(1);
    c.add("Bramblewood Design Co.");
    c.add("marco.castellan@bramblewood.example");
    c.add("info@harbor.co.example");
    ASSERT_EQ(c.decide(), 0);
    check(c,
          {{"Bramblewood Design Co.", PVS_CAT_COMPANY},
           {"marco.castellan@bramblewood.example", PVS_CAT_EMAIL},
           {"info@harbor.co.example", PVS_CAT_EMAIL}},
          "co");
}

}  // namespace
