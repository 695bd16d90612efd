// The example cards through the harness: every call passes and every string is reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "post_card.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> cards()
{
    std::vector<fs::path> out;
    for (const auto &e : fs::directory_iterator(fs::path(VANTREL_SOURCE_DIR) / "tests" / "fields" / "cards"))
        if (e.path().extension() == ".card") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string squeeze(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

TEST(PostCards, ExampleCardsRunThroughBothCalls)
{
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
        for (const auto &s : scores)
            expected += s.expected;
        EXPECT_GT(expected, 0) << card.id;
    }
}

TEST(PostCards, FixtureFormat)
{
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

// The fixture card of that name in tests/fields/cards run through both calls.
void run_named_card(const std::string &name, postcard::Card *card, postcard::RunResult *r)
{
    std::string error;
    ASSERT_TRUE(postcard::load_card(std::string(VANTREL_SOURCE_DIR) + "/tests/fields/cards/" + name, card, &error))
        << error;
    *r = postcard::run_card(*card, VANTREL_RESOURCE_DIR);
    ASSERT_EQ(r->status, 0) << r->failed_call;
}

// The second call of the Japanese flow covers the strings that the first call split off.
TEST(PostCards, SplitBeforeTheAddressKeepsItsAddress)
{
    postcard::Card card;
    postcard::RunResult r;
    ASSERT_NO_FATAL_FAILURE(run_named_card("jp-09-split-before-address.card", &card, &r));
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

// A vertical card of heavy type: a kanji of the address read as a digit and the "www" of the web
// address read in pieces; every field comes out whole.
TEST(PostCards, HeavyVerticalCardKeepsAddressAndWebAddress)
{
    postcard::Card card;
    postcard::RunResult r;
    ASSERT_NO_FATAL_FAILURE(run_named_card("jp-10-web-split-www-vertical.card", &card, &r));
    for (const postcard::Score &s : postcard::score_card(card, r))
        EXPECT_EQ(s.found, s.expected) << s.category;
}

// Reported fields of a card written inline, as "CATEGORY text" lines.
std::vector<std::string> fields_of(const std::string &src)
{
    postcard::Card card;
    std::string error;
    EXPECT_TRUE(postcard::parse_card(src, &card, &error)) << error;
    const postcard::RunResult r = postcard::run_card(card, VANTREL_RESOURCE_DIR);
    EXPECT_EQ(r.status, 0) << r.failed_call;
    std::vector<std::string> out;
    for (const postcard::Field &f : r.fields)
        if (f.category != 0) out.push_back(postcard::label_of(f.category) + " " + f.text);
    return out;
}

bool has(const std::vector<std::string> &fields, const std::string &f)
{
    return std::find(fields.begin(), fields.end(), f) != fields.end();
}

// Each wanted field is among the reported ones.
void expect_fields(const std::vector<std::string> &fields, const std::vector<std::string> &want,
                   const std::string &where = "")
{
    for (const std::string &f : want)
        EXPECT_TRUE(has(fields, f)) << where << ": " << f << " in " << ::testing::PrintToString(fields);
}

// How many reported fields carry the label ("TEL:", "ADDRESS:", ...).
long count_label(const std::vector<std::string> &fields, const std::string &label)
{
    return std::count_if(fields.begin(), fields.end(), [&](const std::string &f) { return f.rfind(label, 0) == 0; });
}

// A card written inline: its run line, its strings and the fields it must report.
struct InlineCard {
    const char *name, *head, *lines;
    std::vector<std::string> want;
    std::string text() const { return std::string("card t\npage 1600 960\n") + head + "dir 16\n" + lines; }
};

// Labels of telephone lines: each label keeps its own number; a one-letter label is read as a label
// only before a number; a zero read as "O" beside the number stays in it.
TEST(PostCards, TelephoneLabelsKeepTheirNumbers)
{
    const InlineCard cases[] = {
        {"JapaneseTelAndFaxWithDots",
         "run 8 9\n",
         "S 100 690 440 36 : Tel. 03-1234-1111\nS 100 740 440 36 : Fax. 03-1234-1112\n",
         {"TEL: 0312341111", "FAX: 0312341112"}},
        {"JapaneseLetterLabels",
         "run 8 9\n",
         "S 100 690 460 36 : T. 06-1234-2222\nS 100 740 460 36 : F. 06-1234-2223\nS 100 790 460 36 : M. 090-1234-2224\n",
         {"TEL: 0612342222", "FAX: 0612342223", "TEL: 09012342224"}},
        {"LatinLetterLabels",
         "run 1\n",
         "S 100 650 500 36 : T. +1 (617) 555-0182\nS 100 692 500 36 : F. +1 (617) 555-0183\n",
         {"TEL: +16175550182", "FAX: +16175550183"}},
        {"LatinGermanLabels",
         "run 16\n",
         "S 100 650 520 36 : Telefon +49 711 555 0100\nS 100 692 520 36 : Telefax +49 711 555 0199\n",
         {"TEL: +497115550100", "FAX: +497115550199"}},
        {"ZeroReadAsLetterAfterLabel",
         "run 8 9\n",
         "S 100 690 520 36 : TEL {O|0:118}45-123-4321\n",
         {"TEL: 0451234321"}},
    };
    for (const InlineCard &c : cases) {
        // a company and a name above the numbers
        const bool japanese = std::string(c.head).find("run 8") != std::string::npos;
        InlineCard card = c;
        const std::string lines = std::string("S 100 80 620 56 : ") +
                                  (japanese ? "ヒカリ電子株式会社\nS 560 320 480 120 : 清水  大輔\n"
                                            : "Foxglove Analytics, Inc.\nS 100 300 520 72 : Priya Natarajan\n") +
                                  c.lines;
        card.lines = lines.c_str();
        std::vector<std::string> got;
        for (const std::string &f : fields_of(card.text()))
            if (f.rfind("TEL:", 0) == 0 || f.rfind("FAX:", 0) == 0) got.push_back(f);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// A telephone label at the start of a name is an initial: the name stays a name.
TEST(PostCards, InitialIsNoTelephoneLabel)
{
    const auto fields = fields_of("card t\npage 1600 900\nrun 1\ndir 16\nS 100 80 700 64 : Foxglove Analytics, Inc.\n"
                                  "S 100 300 520 72 : T. Nakamura\nS 100 382 480 40 : Senior Data Scientist\n"
                                  "S 100 650 500 36 : Tel +1 617 555 0182\n");
    EXPECT_TRUE(has(fields, "NAME: T. Nakamura"));
    EXPECT_EQ(count_label(fields, "TEL:"), 1);
}

// A vertical string that opens with the postal mark gives its code in kanji digits and its address.
TEST(PostCards, VerticalPostalCodeInKanjiDigits)
{
    const auto fields =
        fields_of("card t\npage 960 1600\nrun 8 9\ndir 32\nS 820 120 56 700 : 松風酒造株式会社\n"
                  "S 540 320 120 600 : 前田  誠\nS 320 200 36 1000 : 〒三八〇-〇〇九九  長野県長野市大門町五十番地\n");
    EXPECT_TRUE(has(fields, "ZIPCODE: 3800099"));
    EXPECT_EQ(count_label(fields, "ADDRESS:"), 1);
}

// Company lines: a name that goes on with its form word stays whole; a form opening or ending the
// line with one character misread, or opening it with its first character cut in two, is whole again; a line of smaller letters under a
// company name is not its continuation; a keyword inside a longer word is no keyword.
TEST(PostCards, CompanyNamesAndTheLinesBesideThem)
{
    const InlineCard cases[] = {
        {"FormWordAfterIndustryWord",
         "run 8 9\n",
         "S 100 80 560 56 : 東和化学工業株式会社\nS 560 320 480 120 : 三浦  隆\n",
         {"COMPANY: 東和化学工業株式会社", "NAME: 三浦隆"}},
        {"FormWithItsFirstCharacterMisread",
         "run 8 9\n",
         "S 100 80 560 56 : 肓限会社みどり商事\nS 560 320 480 120 : 三浦  隆\n",
         {"COMPANY: 有限会社みどり商事", "NAME: 三浦隆"}},
        {"FormWithASecondCharacterMisread",
         "run 8 9\n",
         "S 100 80 560 56 : 有眼会社みどり商事\nS 560 320 480 120 : 三浦  隆\n",
         {"COMPANY: 有限会社みどり商事", "NAME: 三浦隆"}},
        {"FormEndingTheLineMisread",
         "run 8 9\n",
         "S 100 80 560 56 : みどり商事有眼会社\nS 560 320 480 120 : 三浦  隆\n",
         {"COMPANY: みどり商事有限会社", "NAME: 三浦隆"}},
        {"FormWithItsFirstCharacterCutInTwo",
         "run 8 9\n",
         "S 100 80 560 56 : (8式会社東和化学\nS 560 320 480 120 : 三浦  隆\n",
         {"COMPANY: 株式会社東和化学", "NAME: 三浦隆"}},
        {"SmallerLineUnderTheCompany",
         "run 1\n",
         "S 100 80 700 64 : Northfield Bank\nS 100 150 460 40 : Commercial Lending\n"
         "S 100 300 460 72 : Grace Liu\nS 100 692 560 36 : grace.liu@northfieldbank.example\n",
         {"COMPANY: Northfield Bank", "NAME: Grace Liu", "E-MAIL: grace.liu@northfieldbank.example"}},
        {"SameSizeLineContinuesTheCompany",
         "run 1\n",
         "S 100 80 700 64 : Northfield Savings\nS 100 150 460 64 : and Loan\n"
         "S 100 300 460 72 : Grace Liu\nS 100 692 560 36 : grace.liu@northfieldbank.example\n",
         {"COMPANY: Northfield Savings and Loan", "NAME: Grace Liu", "E-MAIL: grace.liu@northfieldbank.example"}},
        {"TitleWordInsideADepartment",
         "run 1\n",
         "S 100 80 700 64 : Lakeside University\nS 100 150 560 40 : Faculty of Engineering\n"
         "S 100 300 460 72 : Ingrid Solberg\nS 100 382 360 40 : Professor\nS 100 692 560 36 : isolberg@lakeside.example\n",
         {"COMPANY: Lakeside University", "DEPARTMENT: Faculty of Engineering", "NAME: Ingrid Solberg",
          "TITLE: Professor"}},
    };
    for (const InlineCard &c : cases) {
        expect_fields(fields_of(c.text()), c.want, c.name);
    }
}

// A Latin title and the line of the same size under it: a department by its keyword, or because
// the title ends with its own keyword, stays a line of its own, also when their keywords are read
// with look-alike letters; a line that goes on with a small word, or a title word, continues the title.
TEST(PostCards, TitleAndTheLineUnderIt)
{
    const auto card = [](const char *title, const char *next) {
        return std::string(
                   "S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid Solberg\nS 100 390 460 40 : ") +
               title + "\nS 100 440 460 40 : " + next + "\nS 100 692 560 36 : isolberg@lakeside.example\n";
    };
    const struct {
        const char *name, *title, *next;
        std::vector<std::string> want;
    } cases[] = {
        {"DepartmentUnderACompleteTitle",
         "President",
         "Customer Support",
         {"TITLE: President", "DEPARTMENT: Customer Support"}},
        {"DepartmentWithoutKeywordUnderATitleKeyword",
         "Office Manager",
         "Financial Planning",
         {"TITLE: Office Manager", "DEPARTMENT: Financial Planning"}},
        {"DepartmentKeywordUnderAnOpenTitle",
         "Head of Quality",
         "Testing Division",
         {"TITLE: Head of Quality", "DEPARTMENT: Testing Division"}},
        {"SmallWordGoesOnWithTheTitle", "Senior Partner", "and Founder", {"TITLE: Senior Partner and Founder"}},
        {"TitleWordGoesOnWithTheTitle", "Chief Executive", "Officer", {"TITLE: Chief Executive Officer"}},
        // read with look-alike letters (a stroke for an i or an l, a zero for an o), the keyword
        // still decides each line and its spelling replaces the misread word
        {"LookAlikeTitleOverDepartment",
         "Senlor Archltect",
         "Customer Support",
         {"TITLE: Senior Architect", "DEPARTMENT: Customer Support", "NAME: Ingrid Solberg"}},
        {"LookAlikeDepartmentUnderTitle",
         "Lead Eng1neer",
         "Logist1cs D1vision",
         {"TITLE: Lead Engineer", "DEPARTMENT: Logistics Division", "NAME: Ingrid Solberg"}},
        {"LookAlikePairsMadeOneLetter",
         "Senior Fellovv",
         "Sales Departrnent",
         {"TITLE: Senior Fellow", "DEPARTMENT: Sales Department"}},
        {"LookAlikeZeroForO",
         "Chief Execut1ve 0fficer",
         "Qua1ity Assurance",
         {"TITLE: Chief Executive Officer", "DEPARTMENT: Quality Assurance"}},
    };
    for (const auto &c : cases) {
        const std::string lines = card(c.title, c.next);
        expect_fields(fields_of(InlineCard{c.name, "run 1\n", lines.c_str(), c.want}.text()), c.want, c.name);
    }
}

// A keyword longer than the keyword window is found after another word as well as alone.
TEST(PostCards, LongKeywordAfterAnotherWord)
{
    const struct {
        const char *line, *want;
    } cases[] = {
        {"Vice President", "TITLE: Vice President"},
        {"Senior Consultant", "TITLE: Senior Consultant"},
        {"Lead Architect", "TITLE: Lead Architect"},
        {"Global Accounting", "DEPARTMENT: Global Accounting"},
    };
    for (const auto &c : cases) {
        const std::string lines = std::string("S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid "
                                              "Solberg\nS 100 440 460 40 : ") +
                                  c.line + "\nS 100 692 560 36 : isolberg@lakeside.example\n";
        expect_fields(fields_of(InlineCard{c.line, "run 1\n", lines.c_str(), {c.want}}.text()), {c.want}, c.line);
    }
}

// The words of titles and departments that are names and places too stay in their lines: a family
// name, a town that ends with one, a title keyword inside a longer word.
TEST(PostCards, TitleAndDepartmentWordsInNamesAndPlaces)
{
    const struct {
        const char *name, *lines;
        std::vector<std::string> want;
    } cases[] = {
        {"FamilyName",
         "S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid Field\nS 100 390 460 40 : Office Manager\n",
         {"NAME: Ingrid Field", "TITLE: Office Manager"}},
        {"TownEndingWithAKeyword",
         "S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid Solberg\nS 100 390 460 40 : Project "
         "Manager\nS 100 600 560 36 : 530 Orchard Lane Springfield, IL 62701\n",
         {"TITLE: Project Manager", "ADDRESS: 530 Orchard Lane Springfield, IL 62701"}},
        {"KeywordInsideAWord",
         "S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid Solberg\nS 100 390 460 40 : Chief "
         "Executive\nS 100 440 460 40 : Officer\n",
         {"TITLE: Chief Executive Officer"}},
    };
    for (const auto &c : cases)
        expect_fields(fields_of(InlineCard{c.name, "run 1\n", c.lines, c.want}.text()), c.want, c.name);
}

// Given names, family names and company words that are also towns of the city table: the name and
// the company stay, and the town on the address line still makes it an address.
TEST(PostCards, TownWordsInNamesAndCompanies)
{
    const struct {
        const char *name, *lines;
        std::vector<std::string> want;
    } cases[] = {
        {"GivenName",
         "S 100 80 700 64 : Pinecrest Analytics Inc.\nS 100 300 460 72 : Austin Hale\nS 100 390 460 40 : Data "
         "Engineer\nS 100 600 560 36 : 2200 Main Street Dallas, TX 75201\n",
         {"NAME: Austin Hale", "TITLE: Data Engineer", "ADDRESS: 2200 Main Street Dallas, TX 75201"}},
        {"TwoTownsInTheName",
         "S 100 80 700 64 : Pinecrest Analytics Inc.\nS 100 300 460 72 : Charlotte Phoenix\nS 100 390 460 40 : "
         "Sales Manager\nS 100 600 560 36 : 41 Harbour Road Leeds LS2 7HF\n",
         {"NAME: Charlotte Phoenix", "TITLE: Sales Manager", "ADDRESS: 41 Harbour Road Leeds LS2 7HF"}},
        {"Company",
         "S 100 80 700 64 : Houston Denver LLC\nS 100 300 460 72 : Ingrid Solberg\nS 100 390 460 40 : Project "
         "Manager\nS 100 600 560 36 : 530 Orchard Lane Portland, OR 97201\n",
         {"COMPANY: Houston Denver LLC", "NAME: Ingrid Solberg", "ADDRESS: 530 Orchard Lane Portland, OR 97201"}},
    };
    for (const auto &c : cases)
        expect_fields(fields_of(InlineCard{c.name, "run 1\n", c.lines, c.want}.text()), c.want, c.name);
}

// Contact lines as the recognition often reads them: a label with a misread letter or a wave for
// its hyphen is still a label, an e-mail or web address is written in lower case, a scheme keeps
// its slashes, a country code read "+l" keeps its one, and a fax label read "Fox" or "F:ix" is
// still a fax label.
TEST(PostCards, ContactLinesReadWithCommonMisreadings)
{
    const InlineCard cases[] = {
        {"MailLabelWithCapitalI",
         "run 8 9\n",
         "S 100 750 560 36 : E-maiI:a.watanabe@tsubaki.examp!e\n",
         {"E-MAIL: a.watanabe@tsubaki.example"}},
        {"MailLabelWithAWaveForItsHyphen",
         "run 8 9\n",
         "S 100 750 560 36 : E~mail:c.onodera@tsubaki.example\n",
         {"E-MAIL: c.onodera@tsubaki.example"}},
        {"MailLabelWithColons",
         "run 8 9\n",
         "S 100 750 560 36 : E-ma:I:y.matsumoto@ao:.example\n",
         {"E-MAIL: y.matsumoto@aoi.example"}},
        {"ColonForAnIAfterADot",
         "run 8 9\n",
         "S 100 750 560 36 : E-mail:k.:shikawa@hokuryo.example\n",
         {"E-MAIL: k.ishikawa@hokuryo.example"}},
        {"SchemeSlashesReadAsDittoMark",
         "run 8 9\n",
         "S 100 805 560 36 : https:〃www.hokuryo.exampIe/\n",
         {"URL: https://www.hokuryo.example/"}},
        {"SchemeSlashesLost",
         "run 8 9\n",
         "S 100 805 560 36 : https:www.yamabuki.example/\n",
         {"URL: https://www.yamabuki.example/"}},
        {"SchemeWithItsTwoTsReadAsOneLetter",
         "run 8 9\n",
         "S 100 805 560 36 : hHps://www.hokuryo.example/\n",
         {"URL: https://www.hokuryo.example/"}},
        {"ColonForAnIBeforeAnUnderscore",
         "run 8 9\n",
         "S 100 750 560 36 : naok:_ishikawa@hokuryo.example\n",
         {"E-MAIL: naoki_ishikawa@hokuryo.example"}},
        {"HostDotReadAsAComma",
         "run 8 9\n",
         "S 100 750 560 36 : info_miya@hokuryo,com\n",
         {"E-MAIL: info_miya@hokuryo.com"}},
        {"LatinAddressesInLowerCase",
         "run 1\n",
         "S 860 780 620 36 : lucia.alvarez@kestreIfinch.exampIe\nS 860 830 620 36 : www.kestreIfinch.example\n",
         {"E-MAIL: lucia.alvarez@kestrelfinch.example", "URL: www.kestrelfinch.example"}},
        {"CountryCodeOneReadAsLetter",
         "run 1\n",
         "S 100 780 560 36 : TeI +l 503 555 0132\nS 100 830 560 36 : Fox +l 503 555 0134\n",
         {"TEL: +15035550132", "FAX: +15035550134"}},
        {"FaxLabelWithItsACutInTwo",
         "run 1\n",
         "S 100 780 560 36 : Tel +1 503 555 0132\nS 100 830 560 36 : F:ix +1 503 555 0185\n",
         {"TEL: +15035550132", "FAX: +15035550185"}},
    };
    for (const InlineCard &c : cases) {
        const bool japanese = std::string(c.head).find("run 8") != std::string::npos;
        const std::string lines = std::string("S 100 80 620 56 : ") +
                                  (japanese ? "ヒカリ電子株式会社\nS 560 320 480 120 : 清水  大輔\n"
                                            : "Foxglove Analytics, Inc.\nS 100 300 520 72 : Priya Natarajan\n") +
                                  c.lines;
        InlineCard card = c;
        card.lines = lines.c_str();
        std::vector<std::string> got;
        for (const std::string &f : fields_of(card.text()))
            for (const char *label : {"TEL:", "FAX:", "E-MAIL:", "URL:"})
                if (f.rfind(label, 0) == 0) got.push_back(f);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// Katakana read as their kanji look-alikes between other katakana are katakana again, a kanji
// after katakana and before a kanji stays, and an address line that names its building is an
// address even when a department word stands in it.
TEST(PostCards, KatakanaLookAlikesAndBuildingNames)
{
    const auto fields =
        fields_of("card t\npage 1600 960\nrun 8 9\ndir 16\nS 100 80 620 56 : 有限会社シラ力バシステ厶ズ\n"
                  "S 100 160 620 34 : 研究開発本部\nS 560 320 480 120 : 清水  大輔\n"
                  "S 100 635 900 34 : 〒812-3399福岡県福岡市博多区博多駅前6-10-6セン夕一ビル7F\n"
                  "S 100 690 900 34 : TEL 092-123-6235\n");
    expect_fields(fields, {"COMPANY: 有限会社シラカバシステムズ",
                           "ADDRESS: 福岡県福岡市博多区博多駅前6-10-6センタービル7F", "DEPARTMENT: 研究開発本部"});
    const auto kanji = fields_of(
        "card t\npage 1600 960\nrun 8 9\ndir 16\nS 100 80 620 56 : ミライ工業株式会社\n"
        "S 560 320 480 120 : 清水  大輔\nS 100 635 900 34 : 〒460-1099愛知県名古屋市中区栄6-11-22ヒルズ夕ワー4F\n");
    expect_fields(kanji, {"COMPANY: ミライ工業株式会社", "ADDRESS: 愛知県名古屋市中区栄6-11-22ヒルズタワー4F"});
}

// A web address read with its "www" in pieces and spaces beside its dots is the card's web
// address when its host agrees with the mail domain; a line of such pieces without it is not.
TEST(PostCards, WebAddressWithItsWwwInPieces)
{
    const struct {
        const char *line, *want;
    } cases[] = {
        {"uuuvw . lakeside-analytics . com", "URL: www.lakeside-analytics.com"},
        {"vvtt;tv.lakeside-analytics.com", "URL: www.lakeside-analytics.com"},
        {"ttww. lakeside-analytics . com", "URL: www.lakeside-analytics.com"},
        {"www.lakeside-analytics.com", "URL: www.lakeside-analytics.com"},
    };
    for (const auto &c : cases) {
        const std::string lines = std::string("S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid "
                                              "Solberg\nS 100 692 760 36 : ingrid.solberg@lakeside-analytics.com\n"
                                              "S 100 760 560 36 : ") +
                                  c.line + "\n";
        expect_fields(fields_of(InlineCard{c.line, "run 1\n", lines.c_str(), {c.want}}.text()), {c.want}, c.line);
    }
    const std::string other = "S 100 80 700 64 : Lakeside Analytics\nS 100 300 460 72 : Ingrid Solberg\nS 100 692 760 "
                              "36 : ingrid.solberg@lakeside-analytics.com\nS 100 760 560 36 : uuuvw . northgate . com\n";
    const auto fields = fields_of(InlineCard{"other", "run 1\n", other.c_str(), {}}.text());
    for (const std::string &f : fields)
        EXPECT_NE(f.rfind("URL:", 0), 0u) << f;
}

// A house number printed apart from its address on the same line joins the address; one that
// stands far from it does not.
TEST(PostCards, HouseNumberPrintedApartFromItsAddress)
{
    const auto card = [](int x) {
        return "card t\npage 1600 960\nrun 8 9\ndir 16\nS 100 80 620 56 : 株式会社ミドリノ精機\n"
               "S 560 320 480 120 : 清水  大輔\nS 100 560 175 40 : 〒141-0031\n"
               "S 100 615 300 45 : 東京都品川区西五反田\nS " +
               std::to_string(x) + " 615 100 45 : 9-8-7\nS 100 690 900 34 : TEL 03-1234-5678\n";
    };
    const auto beside = fields_of(card(405));
    expect_fields(beside, {"ADDRESS: 東京都品川区西五反田9-8-7", "ZIPCODE: 1410031"});
    const auto far = fields_of(card(900));
    expect_fields(far, {"ADDRESS: 東京都品川区西五反田", "ZIPCODE: 1410031"});
}

// A vertical card's number in kanji digits: the long marks between the digits, read as strokes,
// and the kanji one, read as a wave, keep the number and the postal code whole; a voiced mark
// cut off above its kana joins it again.
TEST(PostCards, VerticalKanjiNumbersWithMisreadStrokes)
{
    const auto fields = fields_of(
        "card t\npage 960 1600\nrun 8 9\ndir 32\nS 820 120 56 700 : 有限会社シラ力'ハシステ厶ズ\n"
        "S 430 515 95 570 : 高橋  ひかり\nS 225 125 35 845 : 〒五三二l〇五九九  大阪府大阪市淀川区西宮原六l二l二二\n"
        "S 135 130 40 440 : 電話  〇六|~二三四l六〇三~\n");
    expect_fields(fields, {"COMPANY: 有限会社シラカバシステムズ", "ZIPCODE: 5320599", "TEL: 0612346031"});
    EXPECT_EQ(count_label(fields, "ADDRESS:"), 1);
}

// A vertical card of a company, a name and an address line.
std::string vertical_card(const std::string &name, const std::string &address_line)
{
    return "card t\npage 960 1600\nrun 8 9\ndir 32\nS 820 120 56 700 : 株式会社ツバキシステムズ\nS 430 515 95 570 : " +
           name + "\nS 225 125 35 845 : " + address_line + "\n";
}

// One ADDRESS field, holding the given text.
void expect_address_with(const std::vector<std::string> &fields, const std::string &want)
{
    EXPECT_EQ(count_label(fields, "ADDRESS:"), 1) << want;
    for (const std::string &f : fields)
        if (f.rfind("ADDRESS:", 0) == 0) {
            EXPECT_NE(f.find(want), std::string::npos) << f;
        }
}

// A long mark between numerals, drawn standing as vertical cards set it, read as a bracket or as
// the long mark itself: the postal code still comes off the front of its address (also without a
// gap between them), the house numbers and the telephone number keep their separators, and a long
// mark after katakana stays.
TEST(PostCards, VerticalLongMarksReadAsBracketsOrLongMarks)
{
    const struct {
        const char *line;
        const char *zip;
        const char *address;
    } cases[] = {
        {"〒五三二[〇五九九  大阪府大阪市淀川区西宮原六[二[二二", "ZIPCODE: 5320599",
         "大阪府大阪市淀川区西宮原六-二-二二"},
        {"〒五三二[〇五九九大阪府大阪市淀川区西宮原六-二[二二", "ZIPCODE: 5320599",
         "大阪府大阪市淀川区西宮原六-二-二二"},
        {"〒九八〇[八三九九  宮城県仙台市青葉区本町二[ニ[七", "ZIPCODE: 9808399", "宮城県仙台市青葉区本町二-二-七"},
        {"〒五三二ー〇五九九  大阪府大阪市淀川区西宮原六ー二ー二二", "ZIPCODE: 5320599",
         "大阪府大阪市淀川区西宮原六-二-二二"},
        {"〒一四一ー六四九九東京都品川区西五反田五ー二〇ー一〇", "ZIPCODE: 1416499",
         "東京都品川区西五反田五-二〇-一〇"},
        {"〒九八〇ー八三九九  宮城県仙台市青葉区本町2ー2ー7", "ZIPCODE: 9808399", "宮城県仙台市青葉区本町2-2-7"},
        {"〒九八〇ー八三九九  宮城県仙台市青葉区本町二ー二ー七センタービル", "ZIPCODE: 9808399",
         "二-二-七センタービル"},
    };
    for (const auto &c : cases) {
        const auto fields = fields_of(vertical_card("渡辺  葵", c.line));
        EXPECT_TRUE(has(fields, c.zip)) << c.line;
        expect_address_with(fields, c.address);
    }
    const auto tel = fields_of(vertical_card("渡辺  葵", "〒九八〇ー八三九九  宮城県仙台市青葉区本町二ー二ー七") +
                               "S 135 130 40 440 : 電話  〇六ー一二三四ー六〇三一\n");
    EXPECT_TRUE(has(tel, "TEL: 0612346031"));
}

// A vertical telephone number whose keyword was misread and whose upright dashes were read as
// quotes or carets is still a number: the groups stay apart as hyphens keep them.
TEST(PostCards, VerticalNumberWithoutKeywordDashesReadAsMarks)
{
    const char *const lines[] = {"M銛078~754`~7093", "M銛078`754'7093", "M銛078^754\"7093", "靱話〇七八`七五四`七〇九三"};
    for (const char *line : lines) {
        const auto fields = fields_of(vertical_card("渡辺  葵", "〒九八〇ー八三九九  宮城県仙台市青葉区本町二ー二ー七") +
                                      "S 135 130 40 440 : " + line + "\n");
        EXPECT_TRUE(has(fields, "TEL: 0787547093")) << line;
    }
}

// A kanji one beside another kanji of a vertical string, read as a wave, is the kanji one again: the
// name keeps it.
TEST(PostCards, VerticalKanjiOneReadAsWave)
{
    const struct {
        const char *name;
        const char *want;
    } cases[] = {
        {"森田  健~", "NAME: 森田健一"},
        {"山本  ~郎", "NAME: 山本一郎"},
    };
    for (const auto &c : cases) {
        const auto fields = fields_of(vertical_card(c.name, "〒九八〇-八三九九  宮城県仙台市青葉区本町二-二-七"));
        EXPECT_TRUE(has(fields, c.want)) << c.name;
    }
}

// The kanji zero that opens a vertical telephone number, read as a letter O with the digit zero
// among its next candidates, stays in the number.
TEST(PostCards, VerticalTelephoneZeroReadAsLetter)
{
    const auto fields =
        fields_of(vertical_card("佐々木  陽介", "〒五三二-三三九九  大阪府大阪市淀川区西宮原一-二-一五") +
                  "S 135 130 40 440 : {O|0|〇:60}六-一二三四-五一二九\n");
    EXPECT_TRUE(has(fields, "TEL: 0612345129"));
}

// Latin words as a sans face is often read: a stroke inside a lower-case word read as a capital I
// or a one is an l, an m cut into n and a stroke and an a cut into c and a colon are whole again.
TEST(PostCards, LatinWordsWithSplitOrMisreadLetters)
{
    const auto fields = fields_of("card t\npage 1600 960\nrun 1\ndir 16\nS 100 80 900 64 : Harbor1ine Systen1s GmbH\n"
                                  "S 100 330 700 72 : Grace Lindqvist\nS 100 420 700 40 : Senior Dat:1 Scientist\n"
                                  "S 100 670 700 34 : 1260 Cc:stIe Street\nS 100 722 700 34 : SpringfieId, IL 62701\n"
                                  "S 100 790 560 36 : TeI +1 503 555 0132\n");
    expect_fields(fields, {"COMPANY: Harborline Systems GmbH", "TITLE: Senior Data Scientist",
                           "ADDRESS: 1260 Castle Street Springfield, IL 62701", "TEL: +15035550132"});
}

// Letters cut in two whose halves are read as signs are whole again: an ampersand between the
// words it joins (a brace, a capital I or E or a small f and a question mark), a g of two storeys
// between letters (a semicolon and a semicolon or a brace).
TEST(PostCards, LatinLettersCutInTwo)
{
    const struct {
        const char *line;
        const char *want;
    } cases[] = {
        {"S 100 80 900 64 : Kestrel \\{? Finch Logistics Co.", "COMPANY: Kestrel & Finch Logistics Co."},
        {"S 100 80 900 64 : Whitcombe I? Reyes Partners LLP", "COMPANY: Whitcombe & Reyes Partners LLP"},
        {"S 100 80 900 64 : Kestrel E? Finch Logistics Ltd", "COMPANY: Kestrel & Finch Logistics Ltd"},
        {"S 100 80 900 64 : Harrow f? Vale Design Inc.", "COMPANY: Harrow & Vale Design Inc."},
        {"S 880 790 600 35 : grace.lindqvist@north;\\{ate-analytics.example",
         "E-MAIL: grace.lindqvist@northgate-analytics.example"},
        {"S 880 790 600 35 : grace.lindqvist@north;;ate-analytics.example",
         "E-MAIL: grace.lindqvist@northgate-analytics.example"},
    };
    for (const auto &c : cases) {
        const auto fields = fields_of(std::string("card t\npage 1600 960\nrun 1\ndir 16\n") + c.line +
                                      "\nS 100 330 700 72 : Grace Lindqvist\nS 100 420 700 40 : Senior Data Scientist\n"
                                      "S 100 740 560 36 : Tel +1 503 555 0132\n");
        EXPECT_TRUE(has(fields, c.want)) << c.line;
    }
}

// A name without an e-mail to agree with stands over its title; in it a stroke after a capital
// read as a capital I is an l and an initial closed by a comma keeps its full stop. A zero that
// opens a lower-case word is an O, and a comma between letters of an e-mail or web address is a
// full stop. An a cut into a colon and an x after a letter is whole again.
TEST(PostCards, LatinNamesInitialsAndLettersReadAsDigitsOrCommas)
{
    const auto fields =
        fields_of("card t\npage 1600 960\nrun 1\ndir 16\nS 95 70 720 70 : Bramblewood Design Inc.\n"
                  "S 100 320 465 80 : Samuel J, AIvarez\nS 95 420 290 45 : Head of0perations\n"
                  "S 100 670 280 35 : 1298 0rchard Lane\nS 95 720 325 45 : Springfield, IL 62701\n"
                  "S 95 785 315 35 : Tel +1 503 555 0145\nS 880 790 600 35 : dan:eI.vogttJbramblewood.example\n"
                  "S 880 840 480 35 : www.bramblewood,example\n");
    expect_fields(fields, {"NAME: Samuel J. Alvarez", "TITLE: Head ofOperations",
                           "ADDRESS: 1298 Orchard Lane Springfield, IL 62701", "URL: www.bramblewood.example"});
    const auto mail = fields_of(
        "card t\npage 1600 960\nrun 1\ndir 16\nS 100 330 700 72 : Lucia Whitfield\n"
        "S 100 420 700 40 : Senior D:xt:x Scientist\nS 900 740 640 36 : lucia,whitfield@northgate-analytics.example\n");
    expect_fields(mail, {"E-MAIL: lucia.whitfield@northgate-analytics.example", "TITLE: Senior Data Scientist"});
}

// A stray one-letter string over the company takes no name step: the name of a card without title,
// department or e-mail to agree with is still its name, not the first of its address lines.
TEST(PostCards, StrayLetterHidesNoName)
{
    const auto fields = fields_of("card t\npage 1600 960\nrun 1\ndir 16\nS 95 70 720 70 : Bramblewood Design Inc.\n"
                                  "S 100 320 465 80 : Daniel J. Vogt\nS 95 670 280 35 : 125 Hanover Row\n"
                                  "S 95 720 325 45 : Springfield, IL 62701\nS 95 785 315 35 : Tel +1 503 555 0145\n"
                                  "S 880 840 480 35 : www.bramblewood.example\nS 85 60 740 55 : E\n");
    expect_fields(fields, {"NAME: Daniel J. Vogt", "ADDRESS: 125 Hanover Row Springfield, IL 62701"});
}

// The house numbers of a vertical address in kanji digits: a kanji one read as a wave and a kanji
// two read as katakana beside the separators.
TEST(PostCards, VerticalHouseNumbersWithWavesAndKatakanaTwos)
{
    const struct {
        const char *address;
        const char *want;
    } cases[] = {
        {"北海道札幌市北区北七条西~|一四|五", "北海道札幌市北区北七条西一-一四-五"},
        {"北海道札幌市北区北七条西ニ|五|二七", "北海道札幌市北区北七条西二-五-二七"},
        {"東京都品川区西五反田三|~ニ|七", "東京都品川区西五反田三-一二-七"},
        {"東京都千代田区神田錦町五|六|~", "東京都千代田区神田錦町五-六-一"},
        // the stroke after the katakana two first read as a long mark
        {"北海道札幌市北区北七条西ニ|一九|二四", "北海道札幌市北区北七条西二-一九-二四"},
        {"神奈川県横浜市中区海岸通五|一ニ|~", "神奈川県横浜市中区海岸通五-一二-一"},
        // two ones at the end, both read as waves
        {"愛知県名古屋市中区栄五|一七|~~", "愛知県名古屋市中区栄五-一七-一一"},
    };
    for (const auto &c : cases) {
        const auto fields = fields_of(vertical_card("渡辺  葵", std::string("〒九八〇|八三九九  ") + c.address));
        // the address part of the cut string, after the postal code and its gap
        expect_address_with(fields, c.want);
    }
}

}  // namespace
