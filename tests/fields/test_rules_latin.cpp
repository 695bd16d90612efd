// Rules for the remaining strings of Latin-script cards: word tails per sub-language, city words,
// capitalised names, addresses by their digits, the tallest name and the e-mail clean-up.
#include <gtest/gtest.h>

#include "fields/pvs_rules_en.h"
#include "post_fixture.h"

namespace {

using posttest::PostEngine;

// Latin-1 text (UTF-8 in the source) as single-byte characters with one candidate each.
void set_text(PVS_STRING *s, const std::string &utf8, MO_UINT16 category = 0, int ref_height = 36)
{
    pvs_string_reset(s);
    s->string_index = 0;
    s->category = category;
    s->ref_height = ref_height;
    std::vector<MO_UINT16> codes;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC3 && i + 1 < utf8.size())
            codes.push_back(static_cast<MO_UINT16>(0xC0 + (utf8[++i] & 0x3F)));
        else
            codes.push_back(c);
    }
    s->char_num = static_cast<MO_INT32>(codes.size());
    for (size_t k = 0; k < codes.size(); ++k)
        postcard::set_char(&s->ch[k], {{codes[k], 90}}, static_cast<int>(k), static_cast<int>(k) * 20, 18, 36);
}

// A post list of 50 records, the first ones holding the texts.
struct List {
    std::vector<PVS_STRING> s;
    MO_INT32 used;
    explicit List(const std::vector<std::string> &texts)
        : s(PVS_LIST_STRINGS), used(static_cast<MO_INT32>(texts.size()))
    {
        for (PVS_STRING &r : s)
            pvs_string_reset(&r);
        for (size_t i = 0; i < texts.size(); ++i) {
            set_text(&s[i], texts[i]);
            s[i].string_index = static_cast<MO_INT32>(i);
        }
    }
    MO_INT32 n() const { return used; }
    // categories and heights of the strings, one under the other
    void stack(const std::vector<MO_UINT16> &given, const std::vector<int> &heights)
    {
        for (size_t i = 0; i < given.size() && i < heights.size() && i < s.size(); ++i) {
            s[i].category = given[i];
            s[i].box_y = static_cast<MO_INT32>(100 * i);
            s[i].box_height = heights[i];
        }
    }
};

TEST(LatinRules, WordTailsBySubLanguage)
{
    struct Case {
        const char *text;
        int sub_lang;
        MO_UINT16 expect;
    } const cases[] = {
        {"Présidente Directrice Générale", 2, PVS_CAT_TITLE},
        {"Compagnie Fromagère du Jura", 2, PVS_CAT_COMPANY},
        {"Bureau des Ventes Export", 2, PVS_CAT_DEPARTMENT},
        {"Società Agricola Valle Verde", 3, PVS_CAT_COMPANY},
        {"Società Agricola Valle Verde", 2, 0},
        {"Technische Direktorin", 1, PVS_CAT_TITLE},
        {"Technisches Büro Süd", 1, PVS_CAT_DEPARTMENT},
        {"Entwicklungsbüro Süd", 1, 0},  // the compare keeps case
        {"Brenner Feinmechanik Gesellschaft", 1, PVS_CAT_COMPANY},
        {"Compañía Olivarera del Sur", 4, PVS_CAT_COMPANY},
        {"Oficina Comercial", 4, PVS_CAT_DEPARTMENT},
        {"Direttore Commerciale", 3, 0},  // the table holds "direttore" in lower case
        {"Ufficio Vendite", 3, PVS_CAT_DEPARTMENT},
        {"Hotel Zentral", 0, 0},  // no tails in English
    };
    for (const Case &c : cases) {
        List l({c.text});
        pvs_post_word_tails(l.s.data(), 1, 0x4000 | 0x0080 | 0x0040, c.sub_lang);
        EXPECT_EQ(l.s[0].category, c.expect) << c.text << " sub-language " << c.sub_lang;
    }
    // a category not requested is not given, and a string with a category keeps it
    List l({"Président", "Président"});
    l.s[1].category = PVS_CAT_NAME;
    pvs_post_word_tails(l.s.data(), 2, PVS_CAT_COMPANY, 2);
    EXPECT_EQ(l.s[0].category, 0);
    EXPECT_EQ(l.s[1].category, PVS_CAT_NAME);
    // a word cut off at the end of the string is not found
    List cut({"Bure"});
    pvs_post_word_tails(cut.s.data(), 1, PVS_CAT_DEPARTMENT, 2);
    EXPECT_EQ(cut.s[0].category, 0);
}

TEST(LatinRules, CityWordsAnyCandidateNoLetterBeside)
{
    PostEngine e(1);
    List l({"Eugene, OR 97401", "Lo{n}don Bridge", "Tokyoite", "1 TOKYO", "Suite 400"});
    // "London" with its "n" only as second candidate; "Suite" in upper case still matches
    set_text(&l.s[1], "Lomdon Bridge");
    pvs_char_set_code(&l.s[1].ch[2], 1, 'n');
    l.s[1].ch[2].cand_num = 2;
    ASSERT_EQ(pvs_post_city_words(l.s.data(), l.n(), pvs_post_srch(e.pvs())), PVS_OK);
    EXPECT_EQ(l.s[0].category, 0);
    EXPECT_EQ(l.s[1].category, PVS_CAT_ADDRESS);
    EXPECT_EQ(pvs_char_code(&l.s[1].ch[2], 0), 'n');
    EXPECT_EQ(l.s[1].keyword_len, 6);
    EXPECT_EQ(l.s[2].category, 0);  // a letter follows the word
    EXPECT_EQ(l.s[3].category, PVS_CAT_ADDRESS);
    EXPECT_EQ(l.s[4].category, PVS_CAT_ADDRESS);
}

TEST(LatinRules, CapitalisedTwoWordNames)
{
    struct Case {
        const char *text;
        bool name;
    } const cases[] = {
        {"Oliver Pembroke", true},
        {"PRIYA NATARAJAN", true},
        {"Rebecca J. Alvarez", false},
        {"Al Smith", false},
        {"oliver Pembroke", false},
        {"Partner", true},
        {"Head of Operations", false},
        {"E", false},
        {"KIM", false},  // too short to stay a name
    };
    for (const Case &c : cases) {
        List l({c.text});
        pvs_post_capital_name(l.s.data(), 1);
        EXPECT_EQ(l.s[0].category == PVS_CAT_NAME, c.name) << c.text;
    }
    List l({"Oliver Pembroke", "Marketing"});
    pvs_post_capital_name(l.s.data(), 2);
    EXPECT_EQ(l.s[0].category, PVS_CAT_NAME);  // the longest
    EXPECT_EQ(l.s[1].category, 0);
}

TEST(LatinRules, AddressesByDigitsAndTheNextLines)
{
    List l({"1250 Harbor View Drive, Suite 400", "Portland, OR 97209", "Unit Seven Wexcombe Estate",
            "Trading Park Northside", "Bristol BS1 9ZZ", "Customer Insights Group", "Hello"});
    pvs_post_latin_address(l.s.data(), l.n());
    EXPECT_EQ(l.s[0].category, PVS_CAT_ADDRESS);  // more than one digit
    EXPECT_EQ(l.s[1].category, PVS_CAT_ADDRESS);
    EXPECT_EQ(l.s[2].category, PVS_CAT_ADDRESS);  // two lines on, digits in the second half
    EXPECT_EQ(l.s[3].category, PVS_CAT_ADDRESS);  // the next line has digits in its second half
    EXPECT_EQ(l.s[5].category, 0);
    EXPECT_EQ(l.s[6].category, 0);
    // a line set apart above the address by a blank band is of another block
    List far({"Field Operations Team", "1379 Whitfield Lane", "Boston, MA 02110"});
    far.stack({0, 0, 0}, {30, 30, 30});
    far.s[1].box_y = far.s[0].box_y + 30 + 120;
    far.s[2].box_y = far.s[1].box_y + 30 + 18;
    pvs_post_latin_address(far.s.data(), far.n());
    EXPECT_EQ(far.s[0].category, 0);
    EXPECT_EQ(far.s[1].category, PVS_CAT_ADDRESS);
    List near({"Field Operations Team", "1379 Whitfield Lane", "Boston, MA 02110"});
    near.stack({0, 0, 0}, {30, 30, 30});
    near.s[1].box_y = near.s[0].box_y + 30 + 40;  // a line and a third apart
    near.s[2].box_y = near.s[1].box_y + 30 + 18;
    pvs_post_latin_address(near.s.data(), near.n());
    EXPECT_EQ(near.s[0].category, PVS_CAT_ADDRESS);
}

TEST(LatinRules, StreetLineJustOverAnAddressLine)
{
    // street lines with one digit over a city line taken as the address; a telephone line to the
    // right comes between them in the list
    struct Case {
        const char *street;
        int gap;  // page pixels between the lines
        int x;    // left edge of the street line
        MO_UINT16 expect;
    } const cases[] = {
        {"8 Riffle Court", 18, 100, PVS_CAT_ADDRESS},
        {"Flat 4, Harbor Court", 18, 100, PVS_CAT_ADDRESS},
        {"8 Riffle Court", 120, 100, 0},          // a blank band between
        {"8 Riffle Court", 18, 900, 0},           // beside the address, not over it
        {"785 rairfax ,\\venue", 18, 100, PVS_CAT_ADDRESS},  // no capital read, a house number
        {"785 rairfax ,\\venue", 120, 100, 0},
        {"Harbor Court", 18, 100, 0},             // no number
        {"ext 785 only", 18, 100, 0},              // no capital, no number opening it
        {"ii.l 2 \\`l:iti::", 18, 100, 0},      // read as junk
    };
    for (const Case &c : cases) {
        List l({c.street, "Phone +1 415 555 0610", "Oakland, CA 94612"});
        l.stack({0, PVS_CAT_TEL, PVS_CAT_ADDRESS}, {30, 30, 30});
        for (int i = 0; i < 3; ++i) {
            l.s[i].box_x = i == 1 ? 900 : 100;
            l.s[i].box_width = 400;
        }
        l.s[0].box_x = c.x;
        l.s[1].box_y = l.s[0].box_y;
        l.s[2].box_y = l.s[0].box_y + 30 + c.gap;
        pvs_post_latin_address(l.s.data(), l.n());
        EXPECT_EQ(l.s[0].category, c.expect) << c.street << " gap " << c.gap << " x " << c.x;
    }
}

TEST(LatinRules, TallestNameAndUpperCaseStart)
{
    List l({"Northgate Analytics", "rebecca alvarez", "Senior Scientist", "Kim Li"});
    l.s[0].ref_height = 40;
    l.s[2].ref_height = 60;
    l.s[3].ref_height = 80;  // too short to be a name
    pvs_post_tallest_name(l.s.data(), l.n());
    EXPECT_EQ(l.s[2].category, PVS_CAT_NAME);
    EXPECT_EQ(l.s[0].category, 0);
    // A small string drawn larger (30 line pixels at scale 682: 20 page pixels) counts as cut.
    List e({"Northgate Analytics", "Senior Scientist"});
    e.s[0].ref_height = 30;
    e.s[0].scale = 682;
    e.s[1].ref_height = 24;
    pvs_post_tallest_name(e.s.data(), e.n());
    EXPECT_EQ(e.s[1].category, PVS_CAT_NAME);
    EXPECT_EQ(e.s[0].category, 0);
    List m({"rebecca alvarez", "x"});
    m.s[0].category = PVS_CAT_NAME;
    pvs_post_tallest_name(m.s.data(), m.n());
    EXPECT_EQ(pvs_char_code(&m.s[0].ch[0], 0), 'R');
}

TEST(LatinRules, EmailLabelsAndSpaces)
{
    List l({"Email: o.pembroke@kestrelfinch.example", "E-mail address: a@b.example", ".x@y.example",
            "www. kestrel .example", "12 Harbor Road"});
    l.s[0].category = PVS_CAT_EMAIL;
    l.s[1].category = PVS_CAT_EMAIL;
    l.s[2].category = PVS_CAT_EMAIL;
    l.s[3].category = PVS_CAT_URL;
    l.s[4].category = PVS_CAT_ADDRESS;
    for (int k = 0; k < l.s[4].char_num; ++k)
        pvs_char_set_score(&l.s[4].ch[k], 0, 170);
    pvs_post_clean_email(l.s.data(), l.n(), 0x9114);
    auto text = [&](int i) {
        std::string t;
        for (int k = 0; k < l.s[i].char_num; ++k)
            t += static_cast<char>(pvs_char_code(&l.s[i].ch[k], 0));
        return t;
    };
    EXPECT_EQ(text(0), "o.pembroke@kestrelfinch.example");
    EXPECT_EQ(text(1), "E-mailaddress:a@b.example");  // the space before "@" stands too far in
    EXPECT_EQ(text(2), "x@y.example");
    EXPECT_EQ(text(3), "www.kestrel.example");
    EXPECT_EQ(l.s[4].category, 0);
    // without option bit 0x1000 the spaces stay
    List m({"Email: a@b.example"});
    m.s[0].category = PVS_CAT_EMAIL;
    pvs_post_clean_email(m.s.data(), 1, 0x10114);
    EXPECT_EQ(m.s[0].char_num, 18);
}

}  // namespace

namespace {

TEST(LatinRules, WholeStepOverACard)
{
    PostEngine e(17);
    List l({"Compagnie Fromagère du Jura", "Élodie Marchand", "Présidente Directrice Générale",
            "e.marchand@fromagere-jura.example", "39000 Lons", "Tél. 03 53 73 12 40/Fax", "18 rue des Tilleuls"});
    l.s[5].category = PVS_CAT_TEL;
    l.s[0].box_height = 64;
    l.s[1].box_height = 72;
    MO_INT32 count = l.n();
    ASSERT_EQ(
        pvs_post_multi_conv_unknown_eng(l.s.data(), 0x7FFF & ~PVS_CAT_NAME, &count, pvs_post_srch(e.pvs()), e.pvs()),
        0);
    EXPECT_EQ(l.s[2].category, PVS_CAT_TITLE);
    EXPECT_EQ(l.s[3].category, PVS_CAT_EMAIL);
    EXPECT_EQ(l.s[7].category, PVS_CAT_ADDRESS);
    // the telephone string is cut before "/" and a letter
    EXPECT_EQ(l.s[5].char_num, 19);
    EXPECT_EQ(pvs_char_code(&l.s[6].ch[0], 0), '/');
    // the cut part counts, so the address after it stays in the list
    EXPECT_EQ(count, 8);
    MO_INT32 one = 1, none = 0;
    EXPECT_EQ(pvs_post_multi_conv_unknown_eng(nullptr, 0, &one, pvs_post_srch(e.pvs()), e.pvs()), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_multi_conv_unknown_eng(l.s.data(), 0, nullptr, pvs_post_srch(e.pvs()), e.pvs()),
              PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_multi_conv_unknown_eng(l.s.data(), 0, &none, pvs_post_srch(e.pvs()), e.pvs()),
              PVS_ERR_POST_RANGE);
}

}  // namespace

namespace {

// Company and name by their agreement with the card's e-mail and web addresses.
TEST(LatinRules, CompanyAndNameByTheCardsAddresses)
{
    struct Case {
        const char *name;
        std::vector<std::string> texts;
        std::vector<MO_UINT16> given;  // categories set before the step
        std::vector<int> heights;
        MO_UINT16 bits;  // the step: COMPANY or NAME
        int expect_at;   // the string that gets the category, -1 none
    } const cases[] = {
        {"CompanyByWebAddress",
         {"Maple Print Shop", "Greg Wilson", "www.mapleprint.example"},
         {0, 0, PVS_CAT_URL},
         {64, 72, 36},
         PVS_CAT_COMPANY,
         0},
        {"CompanyByMailDomain",
         {"Summit Legal Group", "Karen Doyle", "kdoyle@summitlegal.example"},
         {0, 0, PVS_CAT_EMAIL},
         {64, 72, 36},
         PVS_CAT_COMPANY,
         0},
        {"CompanySmallerThanTheAddress",
         {"Summit Legal Group", "kdoyle@summitlegal.example"},
         {0, PVS_CAT_EMAIL},
         {30, 36},
         PVS_CAT_COMPANY,
         -1},
        {"CompanyAlreadyThere",
         {"Summit Legal Group", "Acme Corp.", "kdoyle@summitlegal.example"},
         {0, PVS_CAT_COMPANY, PVS_CAT_EMAIL},
         {64, 64, 36},
         PVS_CAT_COMPANY,
         -1},
        {"NoAgreement",
         {"Granite Works", "kdoyle@summitlegal.example"},
         {0, PVS_CAT_EMAIL},
         {64, 36},
         PVS_CAT_COMPANY,
         -1},
        {"NameLikeTheLocalPartIsNoCompany",
         {"Karen Doyle", "karen@karendoyle.example"},
         {0, PVS_CAT_EMAIL},
         {64, 36},
         PVS_CAT_COMPANY,
         -1},
        {"NameByLocalPart",
         {"Summit Legal Group", "Karen Doyle", "karen.doyle@summitlegal.example"},
         {0, 0, PVS_CAT_EMAIL},
         {64, 72, 36},
         PVS_CAT_NAME,
         1},
        {"NameAgreeingWithTheDomainIsNot",
         {"Doyle Partners", "doyle@doylepartners.example"},
         {0, PVS_CAT_EMAIL},
         {64, 36},
         PVS_CAT_NAME,
         -1},
        {"NameAlreadyThere",
         {"Karen Doyle", "Karen D.", "karen.doyle@summitlegal.example"},
         {0, PVS_CAT_NAME, PVS_CAT_EMAIL},
         {64, 64, 36},
         PVS_CAT_NAME,
         -1},
        // a company named by its last word like a department
        {"DepartmentLikeTheDomain",
         {"Meridian Group", "Thomas Keller", "tkeller@meridiangroup.example"},
         {PVS_CAT_DEPARTMENT, 0, PVS_CAT_EMAIL},
         {64, 72, 36},
         PVS_CAT_COMPANY,
         0},
        {"DepartmentUnlikeTheDomain",
         {"Claims Department", "rnguyen@blueharbor.example"},
         {PVS_CAT_DEPARTMENT, PVS_CAT_EMAIL},
         {64, 36},
         PVS_CAT_COMPANY,
         -1},
    };
    for (const Case &c : cases) {
        List l(c.texts);
        l.stack(c.given, c.heights);
        const MO_INT32 r = c.bits == PVS_CAT_COMPANY ? pvs_post_company_by_address(l.s.data(), l.n())
                                                     : pvs_post_name_by_address(l.s.data(), l.n());
        ASSERT_EQ(r, 0) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const int want = static_cast<int>(i) == c.expect_at ? c.bits : c.given[i];
            EXPECT_EQ(l.s[i].category, want) << c.name << " string " << i;
        }
    }
    EXPECT_EQ(pvs_post_company_by_address(nullptr, 1), PVS_ERR_POST_NULL);
    List l({"a"});
    EXPECT_EQ(pvs_post_name_by_address(l.s.data(), 51), PVS_ERR_POST_RANGE);
}

}  // namespace

namespace {

// Strings just under or over the card's name become its title or department.
TEST(LatinRules, TitleUnderAndDepartmentOverTheName)
{
    struct Case {
        const char *name;
        int y, height;  // the other string's box; the name stands at y 300, 72 high
        MO_UINT16 request;
        MO_UINT16 expect;
    } const cases[] = {
        {"TitleJustUnder", 382, 40, 0x00C0, PVS_CAT_TITLE},
        {"DepartmentJustOver", 250, 40, 0x00C0, PVS_CAT_DEPARTMENT},
        {"TooFarUnder", 400, 40, 0x00C0, 0},  // 28 pixels: not below half of 40
        {"TitleNotRequested", 382, 40, PVS_CAT_DEPARTMENT, 0},
        {"TallerThanTheName", 382, 90, 0x00C0, 0},  // the name is not 90 % as tall
    };
    for (const Case &c : cases) {
        List l({"Jonas Becker", "Head of Procurement"});
        l.s[0].category = PVS_CAT_NAME;
        l.s[0].box_x = l.s[1].box_x = 120;
        l.s[0].box_width = l.s[1].box_width = 420;
        l.s[0].box_y = 300;
        l.s[0].box_height = 72;
        l.s[1].box_y = c.y;
        l.s[1].box_height = c.height;
        ASSERT_EQ(pvs_post_beside_name(l.s.data(), l.n(), c.request), 0) << c.name;
        EXPECT_EQ(l.s[1].category, c.expect) << c.name;
    }
    List none({"Head of Procurement", "Jonas Becker"});
    ASSERT_EQ(pvs_post_beside_name(none.s.data(), none.n(), 0x00C0), 0);
    EXPECT_EQ(none.s[0].category, 0);  // no name on the card
    EXPECT_EQ(pvs_post_beside_name(nullptr, 1, 0x00C0), PVS_ERR_POST_NULL);
}

}  // namespace

namespace {

// Without an e-mail match the name is the string beside the card's title or department.
TEST(LatinRules, NameByTheNearestTitleOrDepartment)
{
    struct Case {
        const char *name;
        std::vector<std::string> texts;
        std::vector<MO_UINT16> given;
        std::vector<int> ys;  // boxes one under the other at x 100, 400 wide
        std::vector<int> heights;
        int expect_at;  // the string that becomes NAME, -1 none
    } const cases[] = {
        {"TitleJustBelow", {"Daniel J. Vogt", "Sales Manager"}, {0, PVS_CAT_TITLE}, {320, 420}, {80, 45}, 0},
        {"DepartmentJustAbove",
         {"Finance Department", "Daniel J. Vogt"},
         {PVS_CAT_DEPARTMENT, 0},
         {300, 360},
         {40, 80},
         1},
        // 90 pixels under an 80-pixel string: beyond 80 %, within 130 % with nothing nearer
        {"TitleWithinTheFarReach", {"Daniel J. Vogt", "Sales Manager"}, {0, PVS_CAT_TITLE}, {320, 490}, {80, 45}, 0},
        {"TitleTooFar", {"Daniel J. Vogt", "Sales Manager"}, {0, PVS_CAT_TITLE}, {320, 520}, {80, 45}, -1},
        // a string between them is nearer to the title: only the near reach counts
        {"OtherStringNearer",
         {"Daniel J. Vogt", "Grace Notes", "Sales Manager"},
         {0, PVS_CAT_COMPANY, PVS_CAT_TITLE},
         {320, 420, 490},
         {80, 40, 45},
         -1},
        // a title below its string wins over a taller string with the title above it
        {"TitleBelowPreferred",
         {"Sales Manager", "Maple Print Shop", "Daniel Vogt", "Sales Manager"},
         {PVS_CAT_TITLE, 0, 0, PVS_CAT_TITLE},
         {100, 160, 400, 470},
         {40, 90, 60, 40},
         2},
        // the department above and nearer than the title below
        {"DepartmentAboveAndNearer",
         {"Finance Department", "Daniel Vogt", "Grace Alvarez", "Sales Manager"},
         {PVS_CAT_DEPARTMENT, 0, 0, PVS_CAT_TITLE},
         {100, 150, 400, 480},
         {40, 60, 60, 40},
         1},
        {"TitleBelowAndNearer",
         {"Finance Department", "Daniel Vogt", "Grace Alvarez", "Sales Manager"},
         {PVS_CAT_DEPARTMENT, 0, 0, PVS_CAT_TITLE},
         {100, 170, 400, 465},
         {40, 60, 60, 40},
         2},
        {"NameAlreadyThere",
         {"Daniel J. Vogt", "Sales Manager", "Grace Alvarez"},
         {0, PVS_CAT_TITLE, PVS_CAT_NAME},
         {320, 420, 600},
         {80, 45, 60},
         -1},
        {"NoNameClass", {"+1 503 555 0145", "Sales Manager"}, {0, PVS_CAT_TITLE}, {320, 420}, {80, 45}, -1},
    };
    for (const Case &c : cases) {
        List l(c.texts);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            l.s[i].category = c.given[i];
            l.s[i].box_x = 100;
            l.s[i].box_width = 400;
            l.s[i].box_y = c.ys[i];
            l.s[i].box_height = c.heights[i];
        }
        ASSERT_EQ(pvs_post_name_by_neighbours(l.s.data(), l.n()), 0) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const int want = static_cast<int>(i) == c.expect_at ? PVS_CAT_NAME : c.given[i];
            EXPECT_EQ(l.s[i].category, want) << c.name << " string " << i;
        }
    }
    EXPECT_EQ(pvs_post_name_by_neighbours(nullptr, 1), PVS_ERR_POST_NULL);
}

}  // namespace

namespace {

// Department, company and name strings take the strings that continue them.
TEST(LatinRules, JoinsByCategory)
{
    struct Case {
        const char *name;
        MO_UINT16 category;
        int second_x, second_y;  // the first string stands at 100, 100, 40 high
        bool joined;
    } const cases[] = {
        {"DepartmentLineBelow", PVS_CAT_DEPARTMENT, 100, 142, true},
        {"DepartmentLineFar", PVS_CAT_DEPARTMENT, 100, 160, false},
        {"CompanyLineBelow", PVS_CAT_COMPANY, 100, 142, true},
        {"NameBeside", PVS_CAT_NAME, 362, 100, true},
        {"NameNotBelow", PVS_CAT_NAME, 100, 142, false},
        {"TitleIsNotJoined", PVS_CAT_TITLE, 100, 142, false},
    };
    for (const Case &c : cases) {
        PostEngine e(1);
        List l({"Corporate Finance", "Advisory Group"});
        l.s[0].category = c.category;
        for (int i = 0; i < 2; ++i) {
            l.s[i].box_x = i == 0 ? 100 : c.second_x;
            l.s[i].box_y = i == 0 ? 100 : c.second_y;
            l.s[i].box_width = 260;
            l.s[i].box_height = 40;
            l.s[i].length = 260;
        }
        ASSERT_EQ(pvs_post_latin_joins(l.s.data(), l.n(), pvs_post_srch(e.pvs()), e.pvs()), 0) << c.name;
        EXPECT_EQ(l.s[1].char_num == 0, c.joined) << c.name;
        if (c.joined) {
            EXPECT_EQ(l.s[0].char_num, 32) << c.name;  // the texts and a space
        }
    }
}

}  // namespace

namespace {

// Without a COMPANY string the tallest string of company characters becomes one when uncategorised;
// without a URL string a one-word address like the e-mail domain becomes one.
TEST(LatinRules, TallestCompanyAndUrlByTheMailDomain)
{
    struct Case {
        const char *name;
        std::vector<std::string> texts;
        std::vector<MO_UINT16> given;
        std::vector<int> heights;
        bool url;       // the step: URL by the domain, else the tallest company
        int expect_at;  // the string that gets the category, -1 none
    } const cases[] = {
        {"TallestIsTheCompany",
         {"Bluebird Bakery Cafe", "Rosa Diaz", "Tel 503-555-0123"},
         {0, 0, PVS_CAT_TEL},
         {80, 60, 36},
         false,
         0},
        {"TallestIsTheName", {"Bluebird Bakery Cafe", "Rosa Diaz"}, {0, PVS_CAT_NAME}, {40, 60}, false, -1},
        {"CompanyAlreadyThere", {"Bluebird Bakery Cafe", "Acme Corp."}, {0, PVS_CAT_COMPANY}, {80, 40}, false, -1},
        {"DigitsAreNoCompany", {"503-555-0123 ext 4", "Rosa Diaz"}, {0, PVS_CAT_NAME}, {80, 60}, false, -1},
        {"BareDomain", {"silverline.example", "nina@silverline.example"}, {0, PVS_CAT_EMAIL}, {36, 36}, true, 0},
        {"OtherDomain", {"northgate.example", "nina@silverline.example"}, {0, PVS_CAT_EMAIL}, {36, 36}, true, -1},
        {"WordsAreNoAddress",
         {"silverline example", "nina@silverline.example"},
         {0, PVS_CAT_EMAIL},
         {36, 36},
         true,
         -1},
        {"UrlAlreadyThere",
         {"silverline.example", "nina@silverline.example", "www.silverline.example"},
         {0, PVS_CAT_EMAIL, PVS_CAT_URL},
         {36, 36, 36},
         true,
         -1},
    };
    for (const Case &c : cases) {
        List l(c.texts);
        l.stack(c.given, c.heights);
        const MO_INT32 r =
            c.url ? pvs_post_url_by_domain(l.s.data(), l.n()) : pvs_post_tallest_company(l.s.data(), l.n());
        ASSERT_EQ(r, 0) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const int want = static_cast<int>(i) == c.expect_at ? (c.url ? PVS_CAT_URL : PVS_CAT_COMPANY) : c.given[i];
            EXPECT_EQ(l.s[i].category, want) << c.name << " string " << i;
        }
    }
    EXPECT_EQ(pvs_post_tallest_company(nullptr, 1), PVS_ERR_POST_NULL);
    List l({"a"});
    EXPECT_EQ(pvs_post_url_by_domain(l.s.data(), 51), PVS_ERR_POST_RANGE);
}

}  // namespace
