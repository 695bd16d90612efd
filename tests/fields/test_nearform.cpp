// Characters drawn alike by the recognition dictionary's templates, and keywords read with one of
// them put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fields/pvs_nearform.h"
#include "fields/pvs_town.h"
#include "interface/mo_ptr.h"
#include "post_fixture.h"

namespace {

using posttest::Bytes;
using posttest::PostEngine;

const Bytes &card_dictionary()
{
    static const Bytes image = posttest::read_resource("pvsdicbig_card_jp.dic");
    return image;
}

MO_UINT16 code_of(const std::string &utf8)
{
    const auto codes = postcard::to_codes(utf8);
    return codes.size() == 1 ? codes[0] : 0;
}

std::vector<MO_UINT16> near_of(const std::string &utf8)
{
    MO_UINT16 out[PVS_NEAR_SHAPES];
    const MO_INT32 n = pvs_near_shapes(card_dictionary().data(), code_of(utf8), out);
    return std::vector<MO_UINT16>(out, out + n);
}

struct Pair {
    const char *read, *other;
    bool near;
};

class NearShapes : public testing::TestWithParam<Pair> {};

TEST_P(NearShapes, FollowTheTemplates)
{
    ASSERT_FALSE(card_dictionary().empty());
    const Pair &c = GetParam();
    const auto near = near_of(c.read);
    EXPECT_EQ(std::find(near.begin(), near.end(), code_of(c.other)) != near.end(), c.near)
        << c.read << " -> " << postcard::to_utf8(near);
}

INSTANTIATE_TEST_SUITE_P(Pairs, NearShapes,
                         testing::Values(Pair{"末", "未", true}, Pair{"未", "末", true}, Pair{"土", "士", true},
                                         Pair{"入", "人", true}, Pair{"大", "太", true}, Pair{"都", "部", true},
                                         Pair{"杜", "社", true}, Pair{"本", "木", true},
                                         // drawn apart
                                         Pair{"部", "課", false}, Pair{"社", "会", false}, Pair{"長", "代", false},
                                         Pair{"人", "部", false}, Pair{"末", "末", false}));

TEST(NearShapesOf, NothingWithoutADictionary)
{
    MO_UINT16 out[PVS_NEAR_SHAPES];
    const Bytes zeros(4096, 0);
    EXPECT_EQ(pvs_near_shapes(nullptr, code_of("部"), out), 0);
    EXPECT_EQ(pvs_near_shapes(zeros.data(), code_of("部"), out), 0);
    EXPECT_EQ(pvs_near_shapes(card_dictionary().data(), 0, out), 0);
    EXPECT_EQ(pvs_near_shapes(card_dictionary().data(), code_of("部"), nullptr), 0);
    // a code the dictionary has no template of
    EXPECT_EQ(pvs_near_shapes(card_dictionary().data(), 0x0007, out), 0);
}

std::vector<postcard::Char> parse(const std::string &text)
{
    postcard::Card card;
    std::string error;
    const std::string src = "card t\npage 800 600\nrun 8\nS 0 0 100 10 : " + text + "\n";
    EXPECT_TRUE(postcard::parse_card(src, &card, &error)) << error;
    return card.lines.empty() ? std::vector<postcard::Char>{} : card.lines[0].text;
}

struct Case {
    const char *name;
    MO_UINT16 category;
    const char *text;  // characters as the card files write them: {first:score|other:score}
    const char *expect;
};

class NearShapeKeywords : public testing::TestWithParam<Case> {};

// An empty string of the category.
PVS_STRING blank(MO_UINT16 category)
{
    PVS_STRING s;
    std::memset(&s, 0, sizeof s);
    pvs_string_reset(&s);
    s.category = category;
    return s;
}

// A string of the category read as text gives it (as Case::text), a character each 20 pixels.
PVS_STRING read_as(MO_UINT16 category, const char *text)
{
    PVS_STRING s = blank(category);
    const auto cs = parse(text);
    s.char_num = static_cast<MO_INT32>(cs.size());
    for (size_t k = 0; k < cs.size(); ++k)
        postcard::set_char(&s.ch[k], cs[k].cands, static_cast<int>(k), static_cast<int>(k) * 20, 18, 36);
    return s;
}

// The first candidates of a string.
std::string firsts(const PVS_STRING &s)
{
    std::vector<std::uint16_t> read;
    for (int k = 0; k < s.char_num; ++k)
        read.push_back(pvs_char_code(&s.ch[k], 0));
    return postcard::to_utf8(read);
}

TEST_P(NearShapeKeywords, PutBackOnlyAnUnambiguousKeyword)
{
    ASSERT_FALSE(card_dictionary().empty());
    const Case &c = GetParam();
    PostEngine e(8);
    PVS_SRCH_HANDLE *h = pvs_post_srch(e.pvs());
    PVS_STRING s = read_as(c.category, c.text);
    ASSERT_EQ(pvs_post_fix_near_shapes(&s, card_dictionary().data(), h), PVS_OK);
    EXPECT_EQ(firsts(s), c.expect);
}

constexpr MO_UINT16 kDept = PVS_CAT_DEPARTMENT, kTitle = PVS_CAT_TITLE, kCompany = PVS_CAT_COMPANY;

INSTANTIATE_TEST_SUITE_P(
    Cases, NearShapeKeywords,
    testing::Values(
        // the odd character first, its keyword's among its near shapes only
        Case{"TitleFirstNearShape", kTitle, "杜長", "社長"},
        Case{"TitleFirstNearShapeBeforeAKeyword", kTitle, "杜長代理", "社長代理"},
        Case{"DepartmentLastNearShape", kDept, "人事都", "人事部"},
        Case{"TitleLastNearShape", kTitle, "税理土", "税理士"},
        // the keyword's character among the candidates, far behind the first
        Case{"DepartmentCandidateFarBehind", kDept, "{桂:300|柱:360|経:420}理部", "経理部"},
        // a company's kind word before its form and ending the string after it
        Case{"CompanyKindBeforeTheForm", kCompany, "ミドリノ{エ|工}業株式会社", "ミドリノ工業株式会社"},
        Case{"CompanyKindAfterTheForm", kCompany, "株式会社ミドリノ{エ|工}業", "株式会社ミドリノ工業"},
        // a department's unit at its end, read far worse than the characters before it
        Case{"DepartmentUnitReadBadly", kDept, "第一営業{郎:300}", "第一営業部"},
        // a department keyword's stem before another department keyword
        Case{"DepartmentStemBeforeAKeyword", kDept, "技{衡:200|術:400}開発部", "技術開発部"},
        Case{"DepartmentStemNearShapeBeforeAKeyword", kDept, "宮業本部", "営業本部"},
        Case{"DepartmentStemAfterAStem", kDept, "研究{蘭:200|閑:300}発本部", "研究開発本部"},
        Case{"DepartmentStemBeforeNoKeywordStays", kDept, "技{衡:200|術:400}開発", "技衡開発"},
        // a keyword's first character that no form holds, read far worse than the two after it
        Case{"DepartmentFirstReadBadlyAtTheStart", kDept, "{熾:300}務部人事課", "総務部人事課"},
        Case{"DepartmentFirstReadWellStays", kDept, "熾務部人事課", "熾務部人事課"},
        // stays: a unit read as well as the rest, two keywords fitting, a short keyword not
        // ending the string nor reading on as a keyword, a string that reads its keywords
        Case{"DepartmentLastWordReadWellStays", kDept, "営業部京都", "営業部京都"},
        Case{"TwoKeywordsFitStays", kTitle, "{杯|部|課}長", "杯長"},
        Case{"ShortKeywordReadingOnStays", kTitle, "杜長田", "杜長田"},
        Case{"KeywordsReadStay", kTitle, "部長代理", "部長代理"},
        // Latin letters read between the kanji of a department or title that reads whole without them
        Case{"StrayLettersGo", kDept, "技術Fi開発部", "技術開発部"},
        Case{"StrayLetterInATitleGoes", kTitle, "取締l役", "取締役"},
        Case{"CapitalsStay", kDept, "営業IT部", "営業IT部"},
        Case{"LettersBeforeNoKeywordStay", kDept, "技術Fi開発", "技術Fi開発"},
        Case{"CompanyNameStays", kCompany, "株式会社ミドリノ精機", "株式会社ミドリノ精機"},
        Case{"OtherCategoryStays", PVS_CAT_ADDRESS, "人事都", "人事都"}),
    [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

struct Whole {
    const char *name;
    MO_UINT16 mask;       // categories the card still lacks
    const char *text;     // as Case::text
    MO_UINT16 category;   // found, 0 none
    const char *expect;   // the string after the call
    MO_INT32 from = 0;    // the characters looked at start here
    bool pieces = false;  // the last two characters share one character's cell
};

class NearShapeCategory : public testing::TestWithParam<Whole> {};

TEST_P(NearShapeCategory, OnlyAWholeRunOfKeywords)
{
    ASSERT_FALSE(card_dictionary().empty());
    const Whole &c = GetParam();
    PostEngine e(8);
    PVS_SRCH_HANDLE *h = pvs_post_srch(e.pvs());
    PVS_STRING s = read_as(0, c.text);
    if (c.pieces) {
        s.ch[s.char_num - 2].width = 8;
        s.ch[s.char_num - 1].x = s.ch[s.char_num - 2].x + 10;
        s.ch[s.char_num - 1].width = 8;
    }
    MO_UINT16 category = 0xFFFF;
    MO_INT32 len = -1;
    ASSERT_EQ(pvs_post_near_shape_category(&s, c.from, c.mask, card_dictionary().data(), h, &category, &len), PVS_OK);
    EXPECT_EQ(category, c.category);
    EXPECT_EQ(len > 0, c.category != 0);
    EXPECT_EQ(firsts(s), c.expect);
}

constexpr MO_UINT16 kBoth = kDept | kTitle;

INSTANTIATE_TEST_SUITE_P(
    Cases, NearShapeCategory,
    testing::Values(
        // a title read whole but for one character drawn alike or, inside it, held by no form
        Whole{"TitleNearShape", kBoth, "杜長", kTitle, "社長"},
        Whole{"UnitBeforeNoFormStays", kDept, "課{畏:300}", 0, "課畏"},
        Whole{"TitleInsideNoForm", kBoth, "取{鈴:240|箱:260}役", kTitle, "取締役"},
        Whole{"TitleAfterATitle", kBoth, "専務取{鈴:240}役", kTitle, "専務取締役"},
        // from a title keyword's end: the title goes on
        Whole{"TitleTailMended", kTitle, "専務取{楴:240|姉:250}役", kTitle, "専務取締役", 2},
        Whole{"TitleTailReadStays", kTitle, "専務取締役", 0, "専務取締役", 2},
        Whole{"NameTailStays", kTitle, "部長平野智子", 0, "部長平野智子", 2},
        // departments: a keyword, a stem before a keyword, a unit read badly at the end
        Whole{"DepartmentNearShape", kBoth, "人事都", kDept, "人事部"},
        Whole{"DepartmentStemBeforeAKeyword", kBoth, "技術開{発:40|登:60}都", kDept, "技術開発部"},
        Whole{"DepartmentUnitReadBadly", kDept, "広報{堂:300}", kDept, "広報室"},
        // the one unit that ends a keyword read before a character read badly, or cut in two
        Whole{"DepartmentOnlyUnitAfterAKeyword", kDept, "国際事業{吉:300|音:320}", kDept, "国際事業部"},
        Whole{"DepartmentUnitInPieces", kDept, "技術開発{吉:264|音:280}{[:169}", kDept, "技術開発部", 0, true},
        Whole{"TitleOnlyEndingAfterItsStart", kTitle, "研究{實:311|輿:330}", kTitle, "研究員"},
        Whole{"TitleOfTwoOnlyEnding", kTitle, "課{饅:491|擾:500}", kTitle, "課長"},
        Whole{"TitleOfTwoReadWellStays", kTitle, "課{饅:140}", 0, "課饅"},
        Whole{"DepartmentOfTwoStays", kDept, "本{饅:491}", 0, "本饅"},
        Whole{"TitleOfTwoManyEndingsStay", kTitle, "主{筐:511}", 0, "主筐"},
        Whole{"TitleOrDepartmentEndingStays", kBoth, "研究{實:311|輿:330}", 0, "研究實"},
        Whole{"TitleEndingInsideStays", kTitle, "第一研究{實:311|輿:330}", 0, "第一研究實"},
        Whole{"ManyUnitsAfterAKeywordStay", kDept, "第一営業{吉:300|音:320}", 0, "第一営業吉"},
        Whole{"PiecesBeforeNoKeywordStay", kDept, "平野智{吉:264}{[:169}", 0, "平野智吉[", 0, true},
        // stays: a category the card has, a string read as its keywords, one with more than one
        // odd character, a name, Latin letters, a unit read as well as the rest
        Whole{"CategoryPresentStays", kDept, "杜長", 0, "杜長"},
        Whole{"KeywordsReadStay", kBoth, "部長代理", 0, "部長代理"},
        Whole{"TwoOddStay", kBoth, "杜畏", 0, "杜畏"},
        Whole{"NameStays", kBoth, "平野智子", 0, "平野智子"},
        Whole{"LatinStays", kBoth, "Sales", 0, "Sales"},
        Whole{"UnitReadWellStays", kDept, "広報堂", 0, "広報堂"}),
    [](const testing::TestParamInfo<Whole> &i) { return std::string(i.param.name); });

TEST(NearShapeKeywords, RefusesBadArguments)
{
    PostEngine e(8);
    PVS_SRCH_HANDLE *h = pvs_post_srch(e.pvs());
    PVS_STRING s = blank(kDept);
    MO_INT32 len = 0;
    EXPECT_EQ(pvs_post_fix_near_shapes(nullptr, nullptr, h), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_fix_near_shapes(&s, nullptr, nullptr), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_word_near_shape(&s, 0, 0, kDept, 2, nullptr, h, nullptr), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_word_near_shape(&s, 0, 0, kDept, 2, nullptr, h, &len), PVS_ERR_POST_RANGE);
    s.char_num = 101;
    EXPECT_EQ(pvs_post_fix_near_shapes(&s, nullptr, h), PVS_ERR_POST_RANGE);
    // without a recognition dictionary the candidates alone count
    s.char_num = 0;
    EXPECT_EQ(pvs_post_fix_near_shapes(&s, nullptr, h), PVS_OK);
}

}  // namespace

namespace {

struct TownCase {
    const char *name;
    const char *text;  // as Case::text
    const char *expect;
    bool mended;
    MO_INT32 pieces = -1;  // this character and the next share one character's cell
};

class TownAfterPlaces : public testing::TestWithParam<TownCase> {};

TEST_P(TownAfterPlaces, OnlyTheOneTownWithinOneCharacter)
{
    ASSERT_FALSE(card_dictionary().empty());
    const TownCase &c = GetParam();
    PostEngine e(8);
    PVS_SRCH_HANDLE *h = pvs_post_srch(e.pvs());
    PVS_STRING s = read_as(PVS_CAT_ADDRESS, c.text);
    if (c.pieces >= 0) {
        s.ch[c.pieces].width = 8;
        s.ch[c.pieces + 1].x = s.ch[c.pieces].x + 10;
        s.ch[c.pieces + 1].width = 8;
    }
    MO_INT32 mended = -1;
    ASSERT_EQ(pvs_post_fix_town(&s, card_dictionary().data(), h, &mended), PVS_OK);
    EXPECT_EQ(firsts(s), c.expect);
    EXPECT_EQ(mended, c.mended ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TownAfterPlaces,
    testing::Values(
        // the town's character among the candidates, behind the first
        TownCase{"Candidate", "東京都港区西麻{希:200|布:260}三-一-二", "東京都港区西麻布三-一-二", true},
        // a near shape of the read one in the templates
        TownCase{"NearShape", "東京都中央区日木橋1-2-3", "東京都中央区日本橋1-2-3", true},
        // read far worse than the town's other characters
        TownCase{"ReadBadly", "大阪府大阪市北区梅{困:300}1-2-3", "大阪府大阪市北区梅田1-2-3", true},
        TownCase{"EndsTheString", "東京都港区西麻{希:200|布:260}", "東京都港区西麻布", true},
        // the prefecture read as anything: the names from the first one read
        // one of its characters cut in two pieces within one character's cell
        TownCase{"CutInTwo", "東京都港区西麻ナ巾三-一-二", "東京都港区西麻布三-一-二", true, 7},
        TownCase{"PrefectureLost", "{兵:44}{納:485}M横浜市中区元{可:300|町:320}1-2-3", "兵納M横浜市中区元町1-2-3", true},
        // stays: a town read whole (its numerals too), one read well unlike any town, two towns
        // fitting alike, no house number after it, no municipality before it
        TownCase{"TownReadStays", "東京都港区六本木六-一-二", "東京都港区六本木六-一-二", false},
        TownCase{"NumeralTownReadStays", "東京都千代田区三番町1-2", "東京都千代田区三番町1-2", false},
        TownCase{"UnlikeReadWellStays", "東京都港区西麻{鳥:40}三-一-二", "東京都港区西麻鳥三-一-二", false},
        TownCase{"TwoTownsStay", "東京都新宿区{土:50|上:120|下:130}落合1-2-3", "東京都新宿区土落合1-2-3", false},
        TownCase{"NoHouseNumberStays", "東京都港区西麻{希:200|布:260}ビル", "東京都港区西麻希ビル", false},
        TownCase{"TwoCharactersApartStay", "東京都港区西麻ナ巾三-一-二", "東京都港区西麻ナ巾三-一-二", false},
        TownCase{"NoMunicipalityStays", "東京都西麻{希:200|布:260}三-一-二", "東京都西麻希三-一-二", false}),
    [](const testing::TestParamInfo<TownCase> &i) { return std::string(i.param.name); });

}  // namespace
