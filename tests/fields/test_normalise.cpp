// Field normalisation: each rule on its own over a table of strings, and through a single-string
// post request with the shipped keyword data.
#include <gtest/gtest.h>

#include <memory>

#include "fields/pvs_address.h"
#include "fields/pvs_housenum.h"
#include "fields/pvs_normalise.h"
#include "fields/pvs_words.h"
#include "post_fixture.h"

namespace {

using posttest::PostEngine;

// Characters in the fixture notation ({a|b:120} is one character with two candidates).
std::vector<postcard::Char> parse(const std::string &text, bool latin)
{
    postcard::Card card;
    std::string error;
    const std::string src =
        std::string("card t\npage 800 600\nrun ") + (latin ? "1" : "8") + "\nS 0 0 100 10 : " + text + "\n";
    EXPECT_TRUE(postcard::parse_card(src, &card, &error)) << error;
    return card.lines.empty() ? std::vector<postcard::Char>{} : card.lines[0].text;
}

std::unique_ptr<PVS_STRING> make(const std::string &text, bool latin, MO_UINT16 category, int keyword_len = 0)
{
    auto s = std::make_unique<PVS_STRING>();
    std::memset(s.get(), 0, sizeof *s);
    pvs_string_reset(s.get());
    s->string_index = 0;
    s->category = category;
    s->keyword_len = keyword_len;
    const auto cs = parse(text, latin);
    s->char_num = static_cast<MO_INT32>(cs.size());
    for (size_t k = 0; k < cs.size() && k < PVS_CHARS; ++k)
        postcard::set_char(&s->ch[k], cs[k].cands, static_cast<int>(k), static_cast<int>(k) * 20, 18, 36);
    return s;
}

std::string text_of(const PVS_STRING &s, bool latin)
{
    std::string out;
    for (int k = 0; k < s.char_num; ++k) {
        const MO_UINT16 c = pvs_char_code(&s.ch[k], 0);
        if (latin && c < 0x100)
            out += static_cast<char>(c);
        else
            out += postcard::to_utf8({c});
    }
    return out;
}

struct TelCase {
    const char *name;
    const char *text;
    int keyword_len;
    bool vertical, latin;
    const char *expect;  // "" when the category is lost
};

class TelRule : public testing::TestWithParam<TelCase> {};

TEST_P(TelRule, KeepsTheDigitsOfTheNumber)
{
    const TelCase &c = GetParam();
    auto s = make(c.text, c.latin, PVS_CAT_TEL, c.keyword_len);
    pvs_post_norm_tel(s.get(), c.vertical, c.latin);
    if (*c.expect == 0) {
        EXPECT_EQ(s->category, 0) << text_of(*s, c.latin);
        return;
    }
    EXPECT_EQ(s->category, PVS_CAT_TEL);
    EXPECT_EQ(text_of(*s, c.latin), c.expect);
    for (int k = 0; k < s->char_num; ++k)
        EXPECT_EQ(s->ch[k].cand_num, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Normalise, TelRule,
    testing::Values(
        TelCase{"Hyphens", "03-1234-5678", 0, false, false, "0312345678"},
        TelCase{"PlusBeforeDigits", "TEL+81 3", 3, false, false, "+813"},
        TelCase{"ShortOnLatinCard", "TEL+81 3", 3, false, true, ""},
        TelCase{"PlusAfterDigitDropped", "03+1234-5678", 0, false, false, "0312345678"},
        TelCase{"TelLabelNoKeyword", "Tel +1 503 555 0147", 0, false, true, "+15035550147"},
        TelCase{"TelLabelKeyword", "Tel +1 503 555 0147", 3, false, true, "+15035550147"},
        TelCase{"StaleKeywordLength", "+1 503 555 0147", 3, false, true, "+15035550147"},
        TelCase{"Cell", "Cell 090-1234-5678", 0, false, true, "09012345678"},
        TelCase{"Direct", "Direct 03-1234-5678", 0, false, true, "0312345678"},
        TelCase{"Handy", "Handy 0171 1234567", 0, false, true, "01711234567"},
        TelCase{"TelAccented", "T\xC3\xA9l. +33 3 53 73 12 40", 0, false, true, "+33353731240"},
        TelCase{"LetterLBesideDigits", "055-l23-4567", 0, false, false, "0551234567"},
        TelCase{"LetterDBesideSeparator", "(d5) 1234-5678", 0, false, false, "4512345678"},
        TelCase{"NoDigits", "TEL", 0, false, false, ""},
        // a letter beside the number gives way to a digit among its candidates; away from it, not
        TelCase{"DigitCandidateBesideNumber", "{O|0}3-1234-5678", 0, false, false, "0312345678"},
        TelCase{"DigitCandidateBeforeLetterDigit", "+44 161 496 {O|0:118}{l|1:112}23", 0, false, true, "+441614960123"},
        TelCase{"StaleKeywordOverLetterZero", " {O|0:118}45-123-4321", 3, false, false, "0451234321"},
        TelCase{"LetterAwayFromNumberDropped", "{O|0}ffice 03-1234-5678", 0, false, true, "0312345678"},
        TelCase{"DigitFarDownTheCandidatesNotRead", "03-1234-567{B|x|y|8}", 0, false, false, "031234567"},
        TelCase{"ThirdCandidateRead", "03-1234-567{B|x|8}", 0, false, false, "0312345678"},
        TelCase{"KanjiDigitsHorizontal", "〇三一一二三四一五六七八", 0, false, false, "031123415678"},
        TelCase{"VerticalKanjiTwoDigitArea", "〇三一一二三四一五六七八", 0, true, false, "0312345678"},
        TelCase{"VerticalKanjiThreeDigitArea", "〇四五一一二三一四五六七", 0, true, false, "0451234567"},
        TelCase{"VerticalEightAsSeparator", "〇三八一二三四八五六七八", 0, true, false, "0312345678"},
        TelCase{"VerticalWithParentheses", "〇三(一二三四)五六七八", 0, true, false, "0312345678"},
        TelCase{"VerticalSeparatorThenKanji", "〇三-一二三四一五六七八", 0, true, false, "0312345678"},
        // an upright dash reads as the kanji one, a dash in vertical form as a standing bar
        TelCase{"UprightDashAmongArabicDigits", "電話045一231一2172", 2, true, false, "0452312172"},
        TelCase{"StandingBarAmongKanjiDigits", "〇四五1二三一l二一七二", 0, true, false, "0452312172"},
        TelCase{"LongMarkAmongKanjiDigits", "〇四五{ー|1}二三一{ー|1}二一七二", 0, true, false, "0452312172"},
        TelCase{"KanjiOneBesideSeparatorStaysDigit", "03-一234-5678", 0, false, false, "0312345678"},
        TelCase{"ArabicOneInKanjiNumberEndsStays", "1〇四五", 0, true, false, "1045"}),
    [](const testing::TestParamInfo<TelCase> &i) { return std::string(i.param.name); });

struct ZipCase {
    const char *name;
    const char *text;
    const char *expect;
};

class ZipRule : public testing::TestWithParam<ZipCase> {};

TEST_P(ZipRule, KeepsSevenDigits)
{
    const ZipCase &c = GetParam();
    auto s = make(c.text, false, PVS_CAT_ZIPCODE);
    pvs_post_norm_zip(s.get());
    if (*c.expect == 0) {
        EXPECT_EQ(s->category, 0) << text_of(*s, false);
        return;
    }
    EXPECT_EQ(s->category, PVS_CAT_ZIPCODE);
    EXPECT_EQ(text_of(*s, false), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Normalise, ZipRule,
                         testing::Values(ZipCase{"MarkAndHyphen", "〒123-4567", "1234567"},
                                         ZipCase{"TwoDigitsOnly", "〒12", ""}, ZipCase{"ThreeDigits", "〒123", "123"},
                                         ZipCase{"EightDigitsKeepSeven", "〒1234-5678", "1234567"},
                                         ZipCase{"KanjiDigits", "〒一〇一-〇〇五九", "1010059"},
                                         ZipCase{"DigitAsSecondCandidate", "〒{O|0:120}12-3456", "0123456"},
                                         ZipCase{"MarkAsSecondCandidate", "{T|〒}141-0031", "1410031"},
                                         ZipCase{"HyphenAboveKanjiOne", "〒532{-|~|一:120}0599", "5320599"},
                                         ZipCase{"LongMarkAboveDigitOne", "〒八一二{ー|1:120}〇〇一一", "8120011"},
                                         ZipCase{"LongMarkUnderALetter", "〒九二〇{i|ー|l}四〇六〇", "9204060"},
                                         ZipCase{"UprightDashAsKanjiOne", "〒812一0011", "8120011"},
                                         ZipCase{"StandingBarInKanjiNumber", "〒八一二|〇〇一一", "8120011"},
                                         ZipCase{"KanjiOnesAreDigits", "〒一一一ー〇〇一一", "1110011"}),
                         [](const testing::TestParamInfo<ZipCase> &i) { return std::string(i.param.name); });

TEST(Normalise, NameKeepsDoubleByteCharacters)
{
    struct {
        const char *text;
        bool latin;
        const char *expect;  // "" when the category is lost
    } const cases[] = {
        {"高橋  美咲", false, "高橋美咲"},
        {"山・田／", false, "山田"},
        {"Rebecca J. Alvarez", true, "Rebecca J. Alvarez"},
        {"Bob", true, ""},
        {"高 B", false, ""},
        {"Mr 高橋", false, "高橋"},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, c.latin, PVS_CAT_NAME);
        pvs_post_norm_name(s.get());
        if (*c.expect == 0) {
            EXPECT_EQ(s->category, 0) << c.text;
        } else {
            EXPECT_EQ(s->category, PVS_CAT_NAME) << c.text;
            EXPECT_EQ(text_of(*s, c.latin), c.expect);
        }
    }
}

TEST(Normalise, DepartmentAndTitleLoseParenthesesAndShortContent)
{
    struct {
        const char *text;
        MO_UINT16 category;
        const char *expect;
    } const cases[] = {
        {"(営業部)", PVS_CAT_DEPARTMENT, "営業部"},
        {"(総務)", PVS_CAT_DEPARTMENT, ""},
        {"(課長)", PVS_CAT_TITLE, "課長"},
        {"部", PVS_CAT_TITLE, ""},
        {"(部", PVS_CAT_TITLE, "(部"},
        {"営業部", PVS_CAT_DEPARTMENT, "営業部"},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, false, c.category);
        pvs_post_norm_dep_title(s.get());
        if (*c.expect == 0) {
            EXPECT_EQ(s->category, 0) << c.text;
        } else {
            EXPECT_EQ(s->category, c.category) << c.text;
            EXPECT_EQ(text_of(*s, false), c.expect);
        }
    }
}

TEST(Normalise, LatinAddressReadsLettersBetweenDigitsAsDigits)
{
    PVS_NORM_LISTS l{};
    l.addr_count = 2;
    l.addr[0][0] = 'O';
    l.addr[0][1] = '0';
    l.addr[1][0] = 'l';
    l.addr[1][1] = '1';
    auto s = make("{l|1}2{O|0}5 Harbor Dr{O|0}ve, Su{l|1}te 4{O|0}{O|0}", true, PVS_CAT_ADDRESS);
    ASSERT_EQ(pvs_post_norm_address(s.get(), &l, 25, nullptr, 10, 0), PVS_OK);
    // the first and last characters and letters inside words stay
    EXPECT_EQ(text_of(*s, true), "l205 Harbor DrOve, Sulte 4OO");
    EXPECT_EQ(pvs_char_score(&s->ch[2], 0), 0);
}

// Post requests of one string and one category on an engine with the shipped keyword data.
struct Request {
    const char *name;
    int preset;
    MO_UINT32 category;  // public value
    const char *text;
    const char *expect;  // "" when the category is lost
};

class SingleString : public testing::TestWithParam<Request> {};

TEST_P(SingleString, NormalisesTheRequestedField)
{
    const Request &c = GetParam();
    PostEngine e(c.preset);
    const bool latin = c.preset == 1;
    const auto cs = parse(c.text, latin);
    for (int i = 0; i < 3; ++i)
        e.add_string(posttest::w("x"), {100, 100 + 60 * i, 600, 40});
    PVS_STRING *s = &e.raw()[1];
    s->char_num = static_cast<MO_INT32>(cs.size());
    for (size_t k = 0; k < cs.size(); ++k)
        postcard::set_char(&s->ch[k], cs[k].cands, static_cast<int>(k), static_cast<int>(k) * 20, 18, 36);

    ASSERT_EQ(mo_post(e.h, 0, 0, c.category, 1, 1), MO_OK);
    int at = -1;
    for (int u = 0; u < e.post_count(); ++u)
        if (e.post()[u].string_index == 1) at = u;
    ASSERT_GE(at, 0);
    if (*c.expect == 0) {
        EXPECT_EQ(e.category_of(at), 0u) << postcard::to_utf8(e.text_of(at));
        return;
    }
    EXPECT_EQ(e.category_of(at), c.category);
    std::string got;
    for (MO_UINT16 code : e.text_of(at))
        got += latin && code < 0x100 ? std::string(1, static_cast<char>(code)) : postcard::to_utf8({code});
    EXPECT_EQ(got, c.expect);
    // the normalised string is also the raw string at the same place
    EXPECT_EQ(posttest::codes_of(e.raw()[at]), posttest::codes_of(e.post()[at]));
}

INSTANTIATE_TEST_SUITE_P(
    Normalise, SingleString,
    testing::Values(
        Request{"LatinTel", 1, 1, "Tel +1 503 555 0147", "+15035550147"},
        Request{"LatinFax", 1, 128, "Fax +1 503 555 0148", "+15035550148"},
        Request{"LatinCell", 1, 1, "Cell 090-1234-5678", "09012345678"},
        Request{"LatinDirect", 1, 1, "Direct 212-555-0190", "2125550190"},
        Request{"LatinTelAccented", 1, 1, "T\xC3\xA9l. +33 3 53 73 12 40", "+33353731240"},
        Request{"LatinShortTel", 1, 1, "Tel 12345", ""}, Request{"JapaneseTel", 8, 1, "TEL 03-1234-5678", "0312345678"},
        Request{"JapaneseMobile", 8, 1, "携帯 090-1234-5678", "09012345678"},
        // light type: an eight cut down its middle, a one with its flag read as a capital J
        Request{"JapaneseTelEightInTwoBraces", 8, 1, "TEL 03-\\{\\}765-4321", "0387654321"},
        Request{"JapaneseTelOneAsJ", 8, 1, "TEL 03-9J76-543J", "0391765431"},
        Request{"JapaneseHouseNumberIsNoZip", 8, 16, "1-25-10", ""},
        Request{"JapaneseZip", 8, 16, "〒141-0031", "1410031"},
        Request{"LatinUrlKeepsScheme", 1, 4, "https://www.northgate-analytics.example",
                "https://www.northgate-analytics.example"},
        Request{"LatinUrlLabelCut", 1, 4, "Web www.northgate-analytics.example", "www.northgate-analytics.example"},
        Request{"LatinUrlShort", 1, 4, "www.ab.cd", ""}, Request{"JapaneseUrlShort", 8, 4, "www.ab.cd", "www.ab.cd"},
        // the "www" of heavy type read in pieces, flat marks among them where its joins fill in,
        // also with the scheme's t's joined; a label of pieces without such a mark stays
        Request{"JapaneseUrlWwwInPieces", 8, 4, "hMp://vr=ー。kotobuki-group。com/recruit/",
                "http://www.kotobuki-group.com/recruit/"},
        Request{"JapaneseUrlWwwOfFlatMarks", 8, 4, "https://==ー.minato.ne.jp/", "https://www.minato.ne.jp/"},
        Request{"JapaneseUrlWwwOfTwoPieces", 8, 4, "http://v=.kaede.co.jp/", "http://www.kaede.co.jp/"},
        Request{"JapaneseUrlLabelOfLettersStays", 8, 4, "https://ir.kaede.co.jp/", "https://ir.kaede.co.jp/"},
        Request{"LatinEmail", 1, 2, "rebecca@northgate.example", "rebecca@northgate.example"},
        Request{"LatinEmailLabel", 1, 2, "E-mail:mia@orchidinteriors.example", "mia@orchidinteriors.example"},
        Request{"JapaneseEmailLabel", 8, 2, "E-mail:okada@tsubame.example", "okada@tsubame.example"},
        Request{"JapaneseEmailKatakanaLabel", 8, 2, "Eメールsasaki@nagisa.example", "sasaki@nagisa.example"},
        Request{"JapaneseUrlLabel", 8, 4, "URL:mirai-soft.example", "mirai-soft.example"},
        Request{"JapaneseName", 8, 32, "高橋  美咲", "高橋美咲"}, Request{"CompanyKeywordOnly", 8, 64, "株式会社", ""},
        Request{"CompanyName", 8, 64, "株式会社ミドリノ精機", "株式会社ミドリノ精機"},
        Request{"LatinCompanyShort", 1, 64, "AB", ""},
        // a bar read l among digits or capitals, or opening a capitalised word
        Request{"LatinBarStateCode", 1, 8, "Springfield, lL 62701", "Springfield, IL 62701"},
        Request{"LatinBarHouseNumber", 1, 8, "New York, NY l0004", "New York, NY 10004"},
        Request{"LatinBarsAmongDigits", 1, 8, "l2l5 Maple Avenue", "1215 Maple Avenue"},
        Request{"LatinBarsAmongCapitals", 1, 256, "lNTERNATlONAL SALES", "INTERNATIONAL SALES"},
        Request{"LatinBarOpensWord", 1, 256, "lnternational Sales", "International Sales"},
        Request{"LatinBarBeforeVowelStays", 1, 8, "12 rue de la Paix", "12 rue de la Paix"},
        Request{"LatinBarInMailStays", 1, 2, "lsmith@northgate.example", "lsmith@northgate.example"},
        Request{"LatinBarInPostalCode", 1, 8, "Bristol BSl 9ZZ", "Bristol BS1 9ZZ"},
        Request{"LatinBarBeforePostalDigit", 1, 8, "Bristol BSl0 4ZZ", "Bristol BS10 4ZZ"},
        Request{"LatinSlabIReadAsJAndDot", 1, 8, "1477 Faj.rfax Avenue", "1477 Fairfax Avenue"},
        Request{"LatinJAndDotInMailKept", 1, 2, "raj.kumar@northgate.example", "raj.kumar@northgate.example"},
        Request{"LatinOnesInMail", 1, 2, "danie1.1indqvist@1umenpath.example", "daniel.lindqvist@lumenpath.example"},
        Request{"JapaneseAddressPairs", 8, 8, "西五反田9-{l|1}-7", "西五反田9-1-7"},
        Request{"JapaneseAddressPrefix", 9, 8, "東京{者|都}品川区西五反田9-8-7", "東京都品川区西五反田9-8-7"},
        Request{"JapaneseAddressContinuation", 9, 8, "東京都品{用|川}区西五反田9-8-7", "東京都品川区西五反田9-8-7"},
        // house-number hyphens of a vertical card: a dash in vertical form read as a standing bar
        // among kanji numerals, an upright dash read as the kanji one among Arabic digits
        Request{"JapaneseAddressStandingBars", 8, 8, "広島県広島市中区紙屋町一Ⅰ一五l一六",
                "広島県広島市中区紙屋町一ー一五ー一六"},
        // a speck of the photograph's noise over the bar: read as 'i'
        Request{"JapaneseAddressStandingBarWithSpeck", 8, 8, "石川県金沢市広坂六-一i九", "石川県金沢市広坂六-一ー九"},
        Request{"JapaneseAddressFlatBars", 8, 8, "広島県広島市中区紙屋町1一15一16", "広島県広島市中区紙屋町1-15-16"},
        Request{"JapaneseAddressKanjiOnesStay", 8, 8, "広島県広島市中区紙屋町一ー一一ー一一",
                "広島県広島市中区紙屋町一ー一一ー一一"},
        // house numbers read with look-alikes: a digit among the candidates, a mark between two
        // digits, katakana twins and a round letter among kanji numerals, a long mark where a
        // group opens
        Request{"JapaneseHouseNumberDigitCandidate", 8, 8, "宮城県仙台市青葉区本町{?|7}-1{?|7}-29",
                "宮城県仙台市青葉区本町7-17-29"},
        Request{"JapaneseHouseNumberMarksAreHyphens", 8, 8, "広島県広島市中区紙屋町8\"27-3", "広島県広島市中区紙屋町8-27-3"},
        Request{"JapaneseHouseNumberSlantedStrokeIsHyphen", 8, 8, "石川県金沢市広坂九\\\\一-一一", "石川県金沢市広坂九-一-一一"},
        Request{"JapaneseHouseNumberKanaTwins", 8, 8, "宮城県仙台市青葉区本町ミ-五二-二ニ-ハO", "宮城県仙台市青葉区本町三-五二-二二-八〇"},
        Request{"JapaneseHouseNumberKanaDrawnLikeANumeral", 8, 8, "石川県金沢市広坂れ-一九-一れ", "石川県金沢市広坂七-一九-一七"},
        Request{"JapaneseHouseNumberLongMarkOpensAGroup", 8, 8, "石川県金沢市広坂九-ー五-二", "石川県金沢市広坂九-一五-二"},
        // the unit before a house number read badly as another kanji; a town's last kanji read
        // well stays
        Request{"JapaneseHouseNumberUnitBefore", 8, 8, "神奈川県横浜市中区海岸{適:300|通}1-10-29",
                "神奈川県横浜市中区海岸通1-10-29"},
        Request{"JapaneseHouseNumberTownReadWellBeforeStays", 8, 8, "東京都品川区西五反{田|町}7-12-21",
                "東京都品川区西五反田7-12-21"},
        // what is no house number stays: a katakana word after it, a letter or a mark at its edge,
        // a twin in Arabic digits, a number without a separator
        Request{"JapaneseHouseNumberKanaWordAfterStays", 8, 8, "石川県金沢市広坂一-二れいわ", "石川県金沢市広坂一-二れいわ"},
        Request{"JapaneseHouseNumberKatakanaAfterStays", 8, 8, "石川県金沢市広坂二-三ハイツ", "石川県金沢市広坂二-三ハイツ"},
        Request{"JapaneseHouseNumberLetterAtTheEdgeStays", 8, 8, "石川県金沢市広坂{A|4}-12-3.", "石川県金沢市広坂A-12-3."},
        Request{"JapaneseHouseNumberTwinInArabicDigitsStays", 8, 8, "石川県金沢市広坂1-2ニ", "石川県金沢市広坂1-2ニ"},
        Request{"JapaneseHouseNumberWithoutSeparatorStays", 8, 8, "石川県金沢市広坂第{?|7}ビル", "石川県金沢市広坂第?ビル"},
        // place names read with near forms, from the prefecture through the ward
        Request{"JapaneseAddressNearFormsToTheWard", 8, 8, "北海{遣|道}札{悦|幌}市中{夬|央}区北一条西2-1",
                "北海道札幌市中央区北一条西2-1"},
        Request{"JapaneseAddressNearFormAfterTheCity", 8, 8, "福岡県福岡市{慱|博}多区博多駅前3-2-1",
                "福岡県福岡市博多区博多駅前3-2-1"},
        Request{"JapaneseAddressNearFormOfThePrefecture", 8, 8, "{愛|受}知県名古屋市中区栄3-1-1",
                "愛知県名古屋市中区栄3-1-1"},
        Request{"JapaneseAddressWordReadStays", 8, 8, "愛知県名古屋市{中|北}区栄3-1-1", "愛知県名古屋市中区栄3-1-1"},
        Request{"JapaneseAddressFarCandidateStays", 8, 8, "{受|愛:160}知県名古屋市中区栄3-1-1",
                "受知県名古屋市中区栄3-1-1"},
        Request{"JapaneseAddressThirdCandidate", 8, 8, "北海道札{悦|蜆|幌}市中央区北一条西2-1",
                "北海道札幌市中央区北一条西2-1"},
        Request{"JapaneseAddressFourthCandidateStays", 8, 8, "{受|爰|妥|愛}知県名古屋市中区栄3-1-1",
                "受知県名古屋市中区栄3-1-1"},
        // a character that is no near form of the right one, inside a longer name
        Request{"JapaneseAddressOneCharacterOff", 8, 8, "石川県{僉|舍:380|禽:440}沢市広坂7-8-8", "石川県金沢市広坂7-8-8"},
        Request{"JapaneseAddressOneCharacterOffAfterTheCity", 8, 8, "兵庫県神戸{丙|内:120}中央区三宮町1-19-16",
                "兵庫県神戸市中央区三宮町1-19-16"},
        Request{"JapaneseAddressOneCharacterOffAfterTheFirst", 8, 8, "福{同|冏:300}県福岡市博多区博多駅前3-2-1",
                "福岡県福岡市博多区博多駅前3-2-1"},
        // 福井県, 福島県 and 福岡県 all fit, and no name reads on
        Request{"JapaneseAddressOneCharacterOffAfterTheFirstOfManyStays", 8, 8,
                "福{同|冏:300}県1-2-3", "福同県1-2-3"},
        // no name read from the start: the first character that no candidate holds
        Request{"JapaneseAddressFirstCharacterOff", 8, 8, "{受|妥:150}知県名古屋市中区栄3-1-1",
                "愛知県名古屋市中区栄3-1-1"},
        Request{"JapaneseAddressFirstCharacterOffOfAShortNameStays", 8, 8, "{受|妥:150}知県1-2-3",
                "受知県1-2-3"},
        // the prefecture's first character and one of the city's: the city is put back first, then
        // the prefecture with the longer name they make
        Request{"JapaneseAddressFirstCharacterOffBeforeACityOneOff", 8, 8, "{受|妥:150}知県名古M市中区栄3-1-1",
                "愛知県名古屋市中区栄3-1-1"},
        // a prefecture with odd characters but its first before a city read right: the prefecture
        // of that city; one whose first character opens no prefecture of the city stays
        Request{"JapaneseAddressPrefectureOffBeforeACity", 8, 8, "福{同:300}{蜂:300}福岡市博多区博多駅前3-2-1",
                "福岡県福岡市博多区博多駅前3-2-1"},
        Request{"JapaneseAddressPrefectureOffOfAnotherFirstStays", 8, 8, "兵{同:300}{蜂:300}福岡市博多区博多駅前3-2-1",
                "兵同蜂福岡市博多区博多駅前3-2-1"},
        // only a prefecture's first character: a city's stays
        Request{"JapaneseAddressFirstCharacterOffOfACityStays", 8, 8, "{石|右:150}古屋市中区栄3-1-1",
                "石古屋市中区栄3-1-1"},
        Request{"JapaneseAddressTwoCharactersOffStay", 8, 8, "石川県{僉|舍}{汎|氾}市広坂7-8-8", "石川県僉汎市広坂7-8-8"},
        // the wards 北区, 西区 and 灘区 all fit
        Request{"JapaneseAddressOneCharacterOffOfManyNamesStays", 8, 8, "兵庫県神戸市丑区北野町1-1",
                "兵庫県神戸市丑区北野町1-1"},
        Request{"JapaneseAddressStreetAfterTheWardStays", 8, 8, "神奈川県横浜市西区{高|南}島2-1",
                "神奈川県横浜市西区高島2-1"},
        // a name read but for its suffix, which is read badly as another kanji
        Request{"JapaneseAddressSuffixOff", 8, 8, "福岡県福岡市博多{賢:300}博多駅前3-2-1", "福岡県福岡市博多区博多駅前3-2-1"},
        Request{"JapaneseAddressSuffixOffAfterANearForm", 8, 8, "北海道札幌市中{夬|央}{留:300}北一条西2-1",
                "北海道札幌市中央区北一条西2-1"},
        Request{"JapaneseAddressTownReadWellAfterTheCityStays", 8, 8, "福岡県福岡市博多駅前3-2-1", "福岡県福岡市博多駅前3-2-1"},
        Request{"JapaneseAddressNumeralAfterTheNameStays", 8, 8, "北海道札幌市北{一:300}条西2-1", "北海道札幌市北一条西2-1"},
        Request{"JapaneseAddressSuffixOffOfAShortNameStays", 8, 8, "中央{賢:300}三宮町1-2", "中央賢三宮町1-2"},
        // company forms at either end, keywords of departments and titles
        Request{"CompanyFormNearFormAtTheStart", 8, 64, "有{眼|限}会社ミドリノ精機", "有限会社ミドリノ精機"},
        Request{"CompanyFormNearFormAtTheEnd", 8, 64, "ミドリノ精機株式会{杜|社}", "ミドリノ精機株式会社"},
        Request{"CompanyNameStays", 8, 64, "株式会社{ミ|三}ドリノ精機", "株式会社ミドリノ精機"},
        Request{"DepartmentKeywordNearForm", 8, 256, "技術{閒|開}発部", "技術開発部"},
        Request{"TitleKeywordNearForm", 8, 512, "課{畏|長}代理", "課長代理"},
        // a keyword with one character that no candidate holds; 副社長 and 副会長 both fit
        Request{"DepartmentKeywordOneCharacterOff", 8, 256, "総{矜|拎}部", "総務部"},
        Request{"TitleKeywordOneCharacterOffOfTwoStays", 8, 512, "副{杜|仕}長", "副杜長"},
        // a department ending in a unit, its keyword's first character no candidate holds, read
        // far worse than the two after it
        Request{"DepartmentKeywordFirstCharacterOff", 8, 256, "第一{介:300|仝:350}画部", "第一企画部"},
        Request{"DepartmentKeywordFirstCharacterOffReadWellStays", 8, 256, "第一{介|仝:150}画部", "第一介画部"},
        Request{"DepartmentKeywordFirstCharacterOffWithoutAUnitStays", 8, 256, "第一{介:300|仝:350}画班長",
                "第一介画班長"}),
    [](const testing::TestParamInfo<Request> &i) { return std::string(i.param.name); });

// The prefecture before a city read right, one of its characters read badly and its suffix in two
// pieces that share one character's box ("兵納ハM神戸市"): the pieces become one and the prefecture
// of that city is put back. Pieces wider than a character stay as read.
TEST(Normalise, PrefectureWithItsSuffixInPieces)
{
    struct Case {
        const char *name;
        int piece_width;  // of each of the two pieces, on a 25-pixel pitch
        const char *expect;
    };
    const Case cases[] = {
        {"PiecesOfOne", 12, "兵庫県神戸市中央区三宮町1-19-16"},
        {"TwoCharactersStay", 24, "兵納ハM神戸市中央区三宮町1-19-16"},
    };
    for (const Case &k : cases) {
        PostEngine e(8);
        const auto cs = parse("兵{納:300}ハM神戸市中央区三宮町1-19-16", false);
        for (int i = 0; i < 3; ++i)
            e.add_string(posttest::w("x"), {100, 100 + 60 * i, 600, 40});
        PVS_STRING *s = &e.raw()[1];
        s->char_num = static_cast<MO_INT32>(cs.size());
        int x = 0;
        for (size_t c = 0; c < cs.size(); ++c) {
            const bool piece = c == 2 || c == 3;
            const int width = piece ? k.piece_width : 24;
            postcard::set_char(&s->ch[c], cs[c].cands, static_cast<int>(c), x, width, 24);
            x += piece && k.piece_width < 24 ? 13 : 25;
        }
        ASSERT_EQ(mo_post(e.h, 0, 0, 8, 1, 1), MO_OK);
        int at = -1;
        for (int u = 0; u < e.post_count(); ++u)
            if (e.post()[u].string_index == 1) at = u;
        ASSERT_GE(at, 0);
        EXPECT_EQ(postcard::to_utf8(e.text_of(at)), k.expect) << k.name;
    }
}

// A box with no digit among its candidates between two digits of an across number is a thin 1 when
// it holds one upright stem: as tall as its neighbours (18 x 36 at the top of the line) and narrow.
TEST(Normalise, ThinStemBetweenDigitsReadsAsOne)
{
    struct Case {
        const char *name;
        const char *text;
        int at, y, width, height;  // the box of character at
        bool vertical;
        const char *expect;
    };
    const Case cases[] = {
        {"NarrowStem", "075-075-8{J|f|q}82", 9, 0, 11, 36, false, "0750758182"},
        {"StemAfterSeparatorNotBetweenDigits", "075-{J|f}75-882", 4, 0, 11, 36, false, "07575882"},
        {"SpaceBetweenGroups", "+1 415 555 0927", 6, 0, 10, 36, false, "+14155550927"},
        {"StemAtTheEnd", "075-075-88{J|f}", 10, 0, 11, 36, false, "07507588"},
        {"AsWideAsADigit", "075-075-8{J|f}82", 9, 0, 16, 36, false, "075075882"},
        {"ShortMark", "075-075-8{J|f}82", 9, 2, 6, 12, false, "075075882"},
        {"BelowTheDigits", "075-075-8{J|f}82", 9, 40, 11, 36, false, "075075882"},
        {"VerticalLine", "075-075-8{J|f}82", 9, 0, 11, 36, true, "075075882"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = make(c.text, false, PVS_CAT_TEL);
        ASSERT_LT(c.at, s->char_num);
        const MO_UINT16 tested = pvs_char_code(&s->ch[c.at], 0);
        ASSERT_TRUE(tested < '0' || tested > '9') << "the tested box holds no digit";
        s->ch[c.at].y = c.y;
        s->ch[c.at].width = c.width;
        s->ch[c.at].height = c.height;
        pvs_post_norm_tel(s.get(), c.vertical, 0);
        EXPECT_EQ(text_of(*s, false), c.expect);
    }
}

// A thin 1 at the end of a number whose flag was cut off as a mark of its own, its stem read "l"
// first: the mark before it stands aside, so the stem follows a digit and reads 1. A mark low on
// the stem, tall, far before it, or on a vertical line is no flag.
TEST(Normalise, FlagCutOffAThinOneStandsAside)
{
    struct Case {
        const char *name;
        int x, y, width, height;  // the box of the mark before the stem
        bool vertical;
        const char *expect;
    };
    const Case cases[] = {
        {"FlagAtTheTop", 235, 4, 5, 5, false, "0761445461"},
        {"FlagTouchingTheStem", 236, 2, 6, 6, false, "0761445461"},
        {"MarkLowOnTheStem", 235, 26, 5, 5, false, "076144546"},
        {"TallMark", 235, 4, 5, 20, false, "076144546"},
        {"MarkFarBefore", 225, 4, 5, 5, false, "076144546"},
        {"VerticalLine", 235, 4, 5, 5, true, "076144546"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = make("076-144-546{゛|`}{l|1}", false, PVS_CAT_FAX);
        ASSERT_EQ(s->char_num, 13);
        PVS_CHAR &mark = s->ch[11], &stem = s->ch[12];
        mark.x = c.x;
        mark.y = c.y;
        mark.width = c.width;
        mark.height = c.height;
        stem.x = 240;
        stem.y = 0;
        stem.width = 6;
        stem.height = 36;
        pvs_post_norm_tel(s.get(), c.vertical, 0);
        EXPECT_EQ(text_of(*s, false), c.expect);
    }
}

// A kanji cut in two pieces, one read as a single-byte sign: the two lie within about one kanji's
// box (the one before them); two kanji, or pieces spread wider, are two characters.
TEST(Normalise, PiecesOfOneKanjiJoin)
{
    struct Box {
        int x, y, width, height;
    };
    struct Case {
        const char *name;
        const char *text;  // three characters: a kanji, then the two to test
        Box a, b;
        bool pieces;
    };
    const Box kanji{0, 0, 36, 36};
    const Case cases[] = {
        {"SideBySide", "京1Z", {40, 2, 12, 34}, {54, 4, 22, 32}, true},
        {"OneAboveTheOther", "島亠m", {40, 0, 36, 14}, {42, 16, 32, 20}, true},
        {"SpreadWider", "京1Z", {40, 2, 12, 34}, {70, 4, 22, 32}, false},
        {"TwoKanji", "京中区", {40, 0, 16, 36}, {58, 0, 16, 36}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = make(c.text, false, PVS_CAT_ADDRESS);
        ASSERT_EQ(s->char_num, 3);
        const Box boxes[3] = {kanji, c.a, c.b};
        for (int k = 0; k < 3; ++k) {
            s->ch[k].x = boxes[k].x;
            s->ch[k].y = boxes[k].y;
            s->ch[k].width = boxes[k].width;
            s->ch[k].height = boxes[k].height;
        }
        EXPECT_EQ(pvs_post_pieces_of_one(s.get(), 1), c.pieces);
        EXPECT_FALSE(pvs_post_pieces_of_one(s.get(), 0));
        if (!c.pieces) continue;
        const MO_UINT16 kept = pvs_char_code(&s->ch[1], 0);
        pvs_post_join_pieces(s.get(), 1);
        ASSERT_EQ(s->char_num, 2);
        EXPECT_EQ(pvs_char_code(&s->ch[1], 0), kept);
        EXPECT_EQ(s->ch[1].x, std::min(c.a.x, c.b.x));
        EXPECT_EQ(s->ch[1].x + s->ch[1].width, std::max(c.a.x + c.a.width, c.b.x + c.b.width));
        EXPECT_EQ(s->ch[1].y + s->ch[1].height, std::max(c.a.y + c.a.height, c.b.y + c.b.height));
    }
}

TEST(Normalise, RefusesBadArgumentsAndUnknownCategories)
{
    PostEngine e(8);
    e.add_string(posttest::w("123"), {100, 100, 600, 40});
    PVS_HANDLE *p = e.pvs();
    PVS_SRCH_HANDLE *s = pvs_post_srch(p);
    EXPECT_EQ(pvs_post_ex_post(nullptr, 1, 1, 0, s), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_ex_post(p, 2, 1, 0, s), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_ex_post(p, 1, 51, 0, s), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_ex_post(p, 0, 1, 50, s), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_ex_post(p, 1, 0, 0, s), PVS_OK);
    std::memcpy(&e.post()[0], &e.raw()[0], sizeof(PVS_STRING));
    e.post()[0].category = 0x0300;
    EXPECT_EQ(pvs_post_ex_post(p, 1, 1, 0, s), PVS_ERR_POST_RANGE);
    e.post()[0].category = 0;
    e.post()[0].char_num = 101;
    EXPECT_EQ(pvs_post_ex_post(p, 1, 1, 0, s), PVS_ERR_POST_RANGE);
}

// A house number cut from a line with an address unit before it keeps its reading and its field
// while that line is read as no field yet (the address it becomes takes the number); otherwise it is no postal code.
TEST(Normalise, HouseNumberCutFromALineOfKanjiWaitsForTheAddress)
{
    struct Case {
        const char *name;
        const char *before;
        MO_UINT16 before_category;
        int line_y;  // of the line before; the number stands at 615
        bool kept;
    };
    const Case cases[] = {
        {"KanjiLine", "福岡県福岡市博多区博多駅前", 0, 615, true},
        {"LineAlreadyAnAddress", "福岡県福岡市博多区博多駅前", PVS_CAT_ADDRESS, 615, false},
        {"KanjiLineAbove", "福岡県福岡市博多区博多駅前", 0, 540, false},
        {"KanjiLineWithoutAnAddressUnit", "株式会社ミドリノ精機", 0, 615, false},
        {"LatinLine", "Room No.", 0, 615, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostEngine e(8);
        std::vector<MO_UINT16> line;
        for (const auto &ch : parse(c.before, false))
            line.push_back(ch.cands[0].code);
        e.add_string(line, {125, c.line_y, 362, 50});
        e.add_string(posttest::w("3-16-14"), {488, 615, 122, 50});
        std::memcpy(&e.post()[0], &e.raw()[0], sizeof(PVS_STRING));
        std::memcpy(&e.post()[1], &e.raw()[1], sizeof(PVS_STRING));
        e.post()[0].category = c.before_category;
        e.post()[1].category = PVS_CAT_ZIPCODE;
        PVS_HANDLE *p = e.pvs();
        ASSERT_EQ(pvs_post_ex_post(p, 1, 2, 0, pvs_post_srch(p)), PVS_OK);
        EXPECT_EQ(e.post()[1].category, c.kept ? PVS_CAT_ZIPCODE : 0);
        if (c.kept) {
            EXPECT_EQ(posttest::codes_of(e.post()[1]), posttest::w("3-16-14"));
        }
    }
}

TEST(Normalise, ListsComeFromTheWordDictionary)
{
    PostEngine e(1);
    PVS_HANDLE *p = e.pvs();
    PVS_NORM_LISTS *l = pvs_post_norm_lists(p);
    ASSERT_EQ(pvs_post_norm_load(l, pvs_post_srch(p)), PVS_OK);
    EXPECT_EQ(l->addr_count, 7);
    EXPECT_EQ(l->addr[3][0], 'O');
    EXPECT_EQ(l->addr[3][1], '0');
    EXPECT_EQ(l->url_count, 2);
    EXPECT_EQ(l->addrep_count, 0);
}

// Readings that a mail or web address cannot hold, each as a fixture of the fault.
struct AddressCase {
    const char *name;
    const char *text;
    bool mail;
    const char *expect;
    int gap_before = -1;  // a wider gap before this character (where a dot was lost)
    int low_char = -1;    // this character sits on the baseline (an underscore's place)
    int short_bar = -1;   // this character is as tall as the small letters
    bool touching = false;  // and touches the character before it
};

class AddressRepair : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressRepair, ReadsWhatAnAddressCanHold)
{
    const AddressCase &c = GetParam();
    auto s = make(c.text, true, c.mail ? PVS_CAT_EMAIL : PVS_CAT_URL);
    s->ref_height = 36;
    for (int k = 0; k < s->char_num; ++k) {
        s->ch[k].y = 8;  // small letters from 8 to 36, digits and tall letters from 0
        s->ch[k].height = 28;
        const MO_UINT16 code = pvs_char_code(&s->ch[k], 0);
        if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || code == 'l' || code == 'f') {
            s->ch[k].y = 0;
            s->ch[k].height = 36;
        }
        if (code == '-') {
            s->ch[k].y = 20;
            s->ch[k].height = 4;
        }
        if (c.gap_before >= 0 && k >= c.gap_before) s->ch[k].x += 14;
    }
    if (c.low_char >= 0) {
        s->ch[c.low_char].y = 36;
        s->ch[c.low_char].height = 3;
    }
    if (c.short_bar > 0) {
        PVS_CHAR &bar = s->ch[c.short_bar], &before = s->ch[c.short_bar - 1];
        bar.y = 8;
        bar.height = 28;
        if (c.touching) bar.x = before.x + before.width;
    }
    pvs_post_repair_address(s.get(), c.mail);
    EXPECT_EQ(text_of(*s, true), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AddressRepair,
    testing::Values(
        AddressCase{"CapitalIStartingTheLocalPart", "Iena.lindgren@fernhill.com", true, "lena.lindgren@fernhill.com"},
        AddressCase{"CapitalIKeptAmongCapitals", "INFO@KAEDE.CO.JP", true, "INFO@KAEDE.CO.JP"},
        AddressCase{"DigitOnesInsideAWord", "c{1|l:120}{1|l:120}fftop@mail.com", true, "cllfftop@mail.com"},
        AddressCase{"DigitOneKeptWithoutALetterReading", "room101@kaede.co.jp", true, "room101@kaede.co.jp"},
        AddressCase{"SmallLBesideDigitsIsOne", "kimura{l|1:110}2@kaede.co.jp", true, "kimura12@kaede.co.jp"},
        AddressCase{"SmallLBesideDigitsKeptWithoutAOneReading", "shotal2@kaede.co.jp", true, "shotal2@kaede.co.jp"},
        AddressCase{"HostWithoutADot", "lucas@silvernet", true, "lucas@silver.net"},
        AddressCase{"HostWithoutADotEndingLikeACountry", "tomoko@kaede", true, "tomoko@kaede"},
        AddressCase{"SecondLevelRunIntoItsCountry", "tomoko@kaede.cojp", true, "tomoko@kaede.co.jp"},
        AddressCase{"SecondLevelRunIntoItsCountryInAWebAddress", "https://www.kaede.cojp/", false,
                    "https://www.kaede.co.jp/"},
        AddressCase{"LostDotWhereTheGapIsWide", "www.silvernet", false, "www.silver.net", 10},
        AddressCase{"NoDotWithoutAWideGap", "www.silvernet", false, "www.silvernet"},
        AddressCase{"UnknownTopLevelKept", "a.sato@tsubaki.example", true, "a.sato@tsubaki.example"},
        AddressCase{"StrayCharacterAfterTheTopLevel", "www.silver.netp", false, "www.silver.net"},
        AddressCase{"StrayCharacterBeforeThePath", "www.silver.comj/contact", false, "www.silver.com/contact"},
        AddressCase{"AtSignInTwoPieces", "tomokol]kaede.co.jp", true, "tomoko@kaede.co.jp"},
        AddressCase{"AtSignInTwoPiecesNeedsADotAfter", "tomokol]kaede", true, "tomokol]kaede"},
        AddressCase{"LabelBeforeAColon", "E-maiI:tomoko@kaede.co.jp", true, "tomoko@kaede.co.jp"},
        AddressCase{"LabelWithItsColonReadAsAStroke", "E-mai1|tomoko@kaede.co.jp", true, "tomoko@kaede.co.jp"},
        AddressCase{"LetterReadAsAColonBeforeAnUnderscore", "naok:_yoshioka@minato.ne.jp", true,
                    "naoki_yoshioka@minato.ne.jp"},
        AddressCase{"LetterReadAsAColonAfterALabel", "E-mail: em;.nishida@kaede.co.jp", true,
                    "emi.nishida@kaede.co.jp"},
        AddressCase{"LocalPartThatStartsLikeMailKept", "mail.center@kaede.co.jp", true, "mail.center@kaede.co.jp"},
        AddressCase{"LowDashIsAnUnderscore", "yuki-kimura@kaede.co.jp", true, "yuki_kimura@kaede.co.jp", -1, 4},
        AddressCase{"MiddleDashKept", "yuki-kimura@kaede.co.jp", true, "yuki-kimura@kaede.co.jp"},
        AddressCase{"LetterCutInTwoIsAnE", "hana@tsubak{;|t|c}{:|;}.co.jp", true, "hana@tsubake.co.jp"},
        AddressCase{"LetterCutInTwoInAPath", "www.tsubaki.jp/n{;|c|e}{:|;}ws/", false, "www.tsubaki.jp/news/"},
        AddressCase{"LetterCutInTwoOtherwiseItsLetter", "www.mo{;|r}{:|;}i.jp", false, "www.mori.jp"},
        AddressCase{"SchemeColonsAreNoLetter", "http{;|e}{:|;}//www.mori.jp", false, "http;://www.mori.jp"},
        AddressCase{"CapitalsInTheHostAreSmall", "Hana.Mori@tsubaki.co.{J|j}p", true, "Hana.Mori@tsubaki.co.jp"},
        AddressCase{"CapitalsOfAWebHostAreSmall", "https://www.Tsubaki.JP/Info/", false,
                    "https://www.tsubaki.jp/Info/"},
        AddressCase{"HyphenForTheDotBeforeTheTopLevel", "www.tsubaki-group-jp", false, "www.tsubaki-group.jp"},
        AddressCase{"HyphenForTheDotAfterASecondLevel", "hana@tsubaki.or-jp", true, "hana@tsubaki.or.jp"},
        AddressCase{"HyphenatedLastLabelLostItsDot", "www.tsubaki-groupjp", false, "www.tsubaki-group.jp"},
        AddressCase{"HyphenatedLastLabelLostItsDotBeforeALongerDomain", "hana@tsubaki-groupcom", true,
                    "hana@tsubaki-group.com"},
        AddressCase{"HyphenatedMailHostWithoutAnyDot", "hana@tsubaki-groupjp", true, "hana@tsubaki-group.jp"},
        AddressCase{"HyphenatedMailHostWithoutAnyDotAndASpeck", "hana@tsubaki-groupJp:", true,
                    "hana@tsubaki-group.jp"},
        AddressCase{"MailHostWithoutADotOrHyphenEndingLikeACountry", "hana@tsubakijp", true, "hana@tsubakijp"},
        AddressCase{"HyphenInsideTheHostKept", "www.tsubaki-jp.com", false, "www.tsubaki-jp.com"},
        AddressCase{"CommaForADotInTheHost", "https://www.tsubaki.ne,jp/a,b", false, "https://www.tsubaki.ne.jp/a,b"},
        AddressCase{"CommaForADotInAMailAddress", "hana,mori@tsubaki,jp", true, "hana.mori@tsubaki.jp"},
        AddressCase{"DotRunIntoTheIOfTheTopLevel", "lucas@clifftopJo", true, "lucas@clifftop.io"},
        AddressCase{"DotRunIntoTheIOfAHyphenatedHost", "lucas@cliff-topJe", true, "lucas@cliff-top.ie"},
        AddressCase{"JBeforeNoKnownTopLevelKept", "lucas@clifftopJa", true, "lucas@clifftopja"},
        AddressCase{"JInAHostWithADotKept", "lucas@mail.clifftopJo", true, "lucas@mail.clifftopjo"},
        AddressCase{"StrokeInTheTopLevel", "hana@oakridge.lo", true, "hana@oakridge.io"},
        AddressCase{"StrokeInTheTopLevelAmongOthers", "www.oakridge.nI", false, "www.oakridge.nl"},
        AddressCase{"JWithoutItsHookInTheTopLevel", "hana@tsubaki.ne.ip", true, "hana@tsubaki.ne.jp"},
        AddressCase{"JWithoutItsHookInAWebHost", "https://www.tsubaki.ip/", false, "https://www.tsubaki.jp/"},
        AddressCase{"KnownTopLevelWithAnIKept", "www.tsubaki.in", false, "www.tsubaki.in"},
        AddressCase{"DotReadTwiceInTheHost", "http://www.tsubaki.ac..jp/recruit/", false,
                    "http://www.tsubaki.ac.jp/recruit/"},
        AddressCase{"DotReadTwiceInAMailHost", "hana@tsubaki..co.jp", true, "hana@tsubaki.co.jp"},
        AddressCase{"WorldWideWebReadWithAU", "http://wuw.tsubaki.jp/", false, "http://www.tsubaki.jp/"},
        AddressCase{"WorldWideWebWithAWInTwoHalves", "vvww.tsubaki.co.jp", false, "www.tsubaki.co.jp"},
        AddressCase{"ShortFirstLabelOfOtherLettersKept", "https://wax.tsubaki.jp/", false, "https://wax.tsubaki.jp/"},
        AddressCase{"FirstLabelWithoutAWKept", "http://vuv.tsubaki.jp/", false, "http://vuv.tsubaki.jp/"},
        AddressCase{"MailHostKept", "hana@wuw.tsubaki.jp", true, "hana@wuw.tsubaki.jp"},
        AddressCase{"MailLabelWithItsCapitalMisread", "4ailihana@tsubaki.co.jp", true, "hana@tsubaki.co.jp"},
        AddressCase{"MailLabelAsPrinted", "Mail1hana@tsubaki.co.jp", true, "hana@tsubaki.co.jp"},
        AddressCase{"LocalPartStartingLikeMailKept", "mailing@tsubaki.co.jp", true, "mailing@tsubaki.co.jp"},
        AddressCase{"LastMarkThatMayBeASlash", "https://www.tsubaki.example{;|/}", false,
                    "https://www.tsubaki.example/"},
        AddressCase{"LastMarkWithoutASlashReading", "https://www.tsubaki.jp;", false, "https://www.tsubaki.jp"},
        AddressCase{"LastMarkOfAMailHost", "hana@tsubaki.example{;|/}", true, "hana@tsubaki.example"},
        AddressCase{"LastMarkOfAPathKept", "www.tsubaki.jp/a;", false, "www.tsubaki.jp/a;"},
        AddressCase{"LabelTakenOffWholeBeforeALateSpace", "E-mail:e mi.mori@tsubaki.co.jp", true,
                    "emi.mori@tsubaki.co.jp"},
        AddressCase{"LabelTakenOffWholeWithASpaceAfterItsColon", "E-mail: e mi.mori@tsubaki.co.jp", true,
                    "emi.mori@tsubaki.co.jp"},
        AddressCase{"OtherWordsBeforeASpaceGo", "Contact x mi.mori@tsubaki.co.jp", true, "mi.mori@tsubaki.co.jp"},
        AddressCase{"SchemeMarksReadPartly", "https\\{//www.tsubaki.co.jp/", false, "https://www.tsubaki.co.jp/"},
        AddressCase{"SchemeColonLost", "http//www.tsubaki.co.jp/", false, "http://www.tsubaki.co.jp/"},
        AddressCase{"SchemeSlashLost", "http:/www.tsubaki.co.jp/", false, "http://www.tsubaki.co.jp/"},
        AddressCase{"UndottedOneBeforeASmallLetterIsAnL", "1ena.mori@tsubaki.co.jp", true, "lena.mori@tsubaki.co.jp"},
        AddressCase{"UndottedOneAsAnInitialIsAnL", "1.mori@tsubaki.co.jp", true, "l.mori@tsubaki.co.jp"},
        AddressCase{"OneEndingTheLocalPartKept", "mori1@tsubaki.co.jp", true, "mori1@tsubaki.co.jp"},
        AddressCase{"OneBeforeDigitsKept", "1.5mori@tsubaki.co.jp", true, "1.5mori@tsubaki.co.jp"},
        AddressCase{"MWithItsLastStemReadAsABar", "enli.mori@tsubaki.co.jp", true, "emi.mori@tsubaki.co.jp", -1, -1, 2,
                    true},
        AddressCase{"MWithItsLastStemReadAsAOne", "en{1|l:120}i.mori@tsubaki.co.jp", true, "emi.mori@tsubaki.co.jp", -1,
                    -1, 2, true},
        AddressCase{"ShortBarApartFromTheNKept", "enli.mori@tsubaki.co.jp", true, "enli.mori@tsubaki.co.jp", -1, -1, 2},
        AddressCase{"TallLAfterAnNKept", "henley@tsubaki.co.jp", true, "henley@tsubaki.co.jp"},
        AddressCase{"MarkBeforeAKnownEndingIsItsDot", "https://tsubaki)co.uk/contact", false,
                    "https://tsubaki.co.uk/contact"},
        AddressCase{"MarkBesideADotGoes", "https://tsubaki.`net/contact", false, "https://tsubaki.net/contact"},
        AddressCase{"MarkBeforeAnUnknownEndingKept", "hana@tsubaki)mori.jp", true, "hana@tsubaki)mori.jp"},
        AddressCase{"SchemeWithoutMarksKept", "httpwww.tsubaki.co.jp/", false, "httpwww.tsubaki.co.jp/"}),
    [](const testing::TestParamInfo<AddressCase> &i) { return std::string(i.param.name); });

// What stands before "www." of a web address: a misread scheme is read as one, anything else goes.
TEST(Normalise, SchemeBeforeTheWorldWideWebKeptWhenItReadsAsOne)
{
    struct Case {
        const char *text;
        bool kept;
        const char *expect;
    };
    const Case cases[] = {
        {"htlps:/lwww.tsubaki.jp/", true, "https://www.tsubaki.jp/"},
        {"http//www.tsubaki.jp/", true, "http://www.tsubaki.jp/"},
        {"https;//www.tsubaki.jp/", true, "https://www.tsubaki.jp/"},
        {"hffp://www.tsubaki.jp/", false, "hffp://www.tsubaki.jp/"},
        // the two t's of a heavy face read as one letter, the rest as printed
        {"hHps://www.tsubaki.jp/", true, "https://www.tsubaki.jp/"},
        {"hMp://www.tsubaki.jp/", true, "http://www.tsubaki.jp/"},
        {"htps;//www.tsubaki.jp/", true, "https://www.tsubaki.jp/"},
        {"hHqs://www.tsubaki.jp/", false, "hHqs://www.tsubaki.jp/"},
        {"h1ps://www.tsubaki.jp/", false, "h1ps://www.tsubaki.jp/"},
        {"URL : www.tsubaki.jp/", false, "URL : www.tsubaki.jp/"},
        {"Web: www.tsubaki.jp/", false, "Web: www.tsubaki.jp/"},
    };
    for (const Case &c : cases) {
        auto s = make(c.text, true, PVS_CAT_URL);
        const std::string text(c.text);
        const auto cut = static_cast<MO_INT32>(text.find("www."));
        EXPECT_EQ(pvs_post_scheme_before(s.get(), cut), c.kept) << c.text;
        EXPECT_EQ(text_of(*s, true), c.expect) << c.text;
    }
}

// A mail host and a web host of one card read apart and mended against each other.
struct HostCase {
    const char *name;
    const char *mail, *web;
    const char *expect_mail, *expect_web;
};

class HostAgreement : public testing::TestWithParam<HostCase> {};

TEST_P(HostAgreement, MendsWhatTheTwoReadingsAllow)
{
    const HostCase &c = GetParam();
    auto mail = make(c.mail, true, PVS_CAT_EMAIL);
    auto web = make(c.web, true, PVS_CAT_URL);
    const std::string mail_before = text_of(*mail, true), web_before = text_of(*web, true);
    const bool changed = pvs_post_agree_hosts(mail.get(), web.get());
    EXPECT_EQ(text_of(*mail, true), c.expect_mail);
    EXPECT_EQ(text_of(*web, true), c.expect_web);
    EXPECT_EQ(changed, mail_before != c.expect_mail || web_before != c.expect_web);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, HostAgreement,
    testing::Values(
        HostCase{"BetterScoredStrokeWins", "lena@mail.s{i:80}lverleaf.io", "www.s{l:140}lverleaf.io",
                 "lena@mail.silverleaf.io", "www.silverleaf.io"},
        HostCase{"BetterScoredStrokeWinsInTheMailHost", "lena@fernh{1:150}ll.com", "https://fernh{i:70}ll.com/contact",
                 "lena@fernhill.com", "https://fernhill.com/contact"},
        HostCase{"ReadingBothAllowWins", "lena@s{l:60|i:90}lverleaf.io", "www.s{i:120}lverleaf.io",
                 "lena@silverleaf.io", "www.silverleaf.io"},
        HostCase{"EqualScoresDecideNothing", "lena@s{l:90}lverleaf.io", "www.s{i:90}lverleaf.io",
                 "lena@sllverleaf.io", "www.silverleaf.io"},
        HostCase{"YAndVAcrossHosts", "m.kobayashi@{v:160}ukiwari.co.jp", "www.{y:80}ukiwari.co.jp",
                 "m.kobayashi@yukiwari.co.jp", "www.yukiwari.co.jp"},
        HostCase{"WReadAsTwoHalves", "yuki@yukiwari.net", "www.yukivvari.net", "yuki@yukiwari.net",
                 "www.yukiwari.net"},
        HostCase{"MReadAsTwoPiecesInTheMailHost", "lena@oakrnill.com", "www.oakmill.com", "lena@oakmill.com",
                 "www.oakmill.com"},
        HostCase{"HyphenLostInOne", "a@yukiwari-group.or.jp", "http://www.yukiwarigroup.or.jp/recruit/",
                 "a@yukiwari-group.or.jp", "http://www.yukiwari-group.or.jp/recruit/"},
        HostCase{"OtherDomainsKept", "a@kaede.co.jp", "www.tsubaki.co.jp", "a@kaede.co.jp", "www.tsubaki.co.jp"},
        HostCase{"OtherSecondLevelStopsTheMend", "a@s{i:60}lver.co.jp", "www.s{l:150}lver.or.jp", "a@silver.co.jp",
                 "www.sllver.or.jp"},
        HostCase{"TopLevelAloneMendsNothing", "a@kaede.{i:60}o", "www.{l:150}o", "a@kaede.io", "www.lo"},
        HostCase{"LabelChangedInMostLettersKept", "a@{l:60}{i:60}{l:60}.com", "www.{i:150}{l:150}{i:150}.com",
                 "a@lil.com", "www.ili.com"},
        HostCase{"TopLevelReadAsOtherLettersTakesTheKnownOne", "a@clifftop.io", "www.clifftop.{t|i:120}o",
                 "a@clifftop.io", "www.clifftop.io"},
        HostCase{"TopLevelOfOtherLettersWithoutTheCandidateKept", "a@clifftop.io", "www.clifftop.to", "a@clifftop.io",
                 "www.clifftop.to"},
        HostCase{"TwoKnownTopLevelsKept", "a@clifftop.io", "www.clifftop.{c|i:120}o", "a@clifftop.io",
                 "www.clifftop.co"},
        HostCase{"OtherLetterInsideTheDomainKept", "info@kaed{e|a:120}.com", "www.kaeda.com", "info@kaede.com",
                 "www.kaeda.com"},
        HostCase{"LocalPartUntouched", "gr{l:150}ff{l:150}n@silverleaf.io", "www.silverleaf.io",
                 "grlffln@silverleaf.io", "www.silverleaf.io"}),
    [](const testing::TestParamInfo<HostCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A column on a grid of 32-pixel cells: solid kanji one a cell, then flat numerals whose bars
// stand at their cells' quarters (a one in the middle, a two at a quarter and three quarters, a
// three at a fifth, the middle and four fifths), read grouped as `reading` gives (bars per read
// character); the numerals a cell each come back.
struct ColumnCase {
    const char *name;
    std::vector<int> truth;    // bars per cell after the kanji
    std::vector<int> reading;  // bars per read character, the same bars in order
    const char *expect;        // the numerals after the kanji
    int offset;                // pixels every bar is moved by (a bar near a cell's edge stays read)
};

class ColumnNumerals : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnNumerals, CountedByCell)
{
    const ColumnCase &c = GetParam();
    constexpr int kPitch = 32, kKanji = 6;
    const MO_UINT16 numeral[4] = {0, 0x88EA, 0x93F1, 0x8E4F};
    auto s = make("東京都渋谷区", false, PVS_CAT_ADDRESS);
    s->ref_height = 30;
    for (int k = 0; k < kKanji; ++k) {
        s->ch[k].x = k * kPitch + 3;
        s->ch[k].width = 26;
    }
    std::vector<int> bars;  // positions along the column
    for (size_t j = 0; j < c.truth.size(); ++j) {
        const int cell = (kKanji + static_cast<int>(j)) * kPitch;
        const int n = c.truth[j];
        for (int i = 0; i < n; ++i)
            bars.push_back(cell + c.offset + (n == 1 ? kPitch / 2 : n == 2 ? kPitch / 4 + i * kPitch / 2 : 6 + i * 10));
    }
    size_t next = 0;
    int k = kKanji;
    for (const int n : c.reading) {
        PVS_CHAR &ch = s->ch[k++];
        ch = s->ch[0];
        ch.cand_num = 1;
        pvs_char_set_code(&ch, 0, numeral[n]);
        ch.x = bars[next] - 2;
        ch.width = bars[next + static_cast<size_t>(n) - 1] + 2 - ch.x;
        next += static_cast<size_t>(n);
    }
    s->char_num = k;
    pvs_post_column_numerals(s.get());
    EXPECT_EQ(text_of(*s, false), std::string("東京都渋谷区") + c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Normalise, ColumnNumerals,
    testing::Values(ColumnCase{"OneAndThreeReadAsTwoTwos", {1, 3}, {2, 2}, "一三", 0},
                    ColumnCase{"TwoReadAsTwoOnes", {2}, {1, 1}, "二", 0},
                    ColumnCase{"TwoOnesReadAsATwo", {1, 1}, {2}, "一一", 0},
                    ColumnCase{"ThreeReadAsOneAndTwo", {3, 1}, {1, 2, 1}, "三一", 0},
                    ColumnCase{"RightReadingStays", {1, 2, 3}, {1, 2, 3}, "一二三", 0},
                    ColumnCase{"BarsNearCellEdgesStay", {1, 3}, {2, 2}, "二二", 15}),
    [](const testing::TestParamInfo<ColumnCase> &i) { return std::string(i.param.name); });

// A one and a six read as a two and legs (the six's bar taken into the two): the legs stand in the
// cell of the two's lower bar, so the cells read one and six; a two and an eight in a cell of its
// own stay.
TEST(Normalise, ColumnNumeralsSixReadAsItsParts)
{
    const MO_UINT16 legs[3] = {0x836E, 0x94AA, '\\'};
    for (const bool own_cell : {false, true})
        for (const MO_UINT16 leg : legs) {
            auto s = make("東京都渋谷区", false, PVS_CAT_ADDRESS);
            s->ref_height = 30;
            for (int k = 0; k < 6; ++k) {
                s->ch[k].x = k * 32 + 3;
                s->ch[k].width = 26;
            }
            PVS_CHAR &two = s->ch[6], &rest = s->ch[7];
            two = rest = s->ch[0];
            two.cand_num = rest.cand_num = 1;
            pvs_char_set_code(&two, 0, 0x93F1);
            pvs_char_set_code(&rest, 0, leg);
            if (own_cell) {  // a two in cell 6, an eight in cell 7
                two.x = 6 * 32 + 6;
                two.width = 20;
                rest.x = 7 * 32 + 4;
                rest.width = 24;
            } else {  // a one in cell 6; the bar of a six at the top of cell 7 and its legs under it
                two.x = 6 * 32 + 14;
                two.width = 26;
                rest.x = 7 * 32 + 12;
                rest.width = 16;
            }
            s->char_num = 8;
            pvs_post_column_numerals(s.get());
            const std::string read = own_cell ? "二" + postcard::to_utf8({leg}) : "一六";
            EXPECT_EQ(text_of(*s, false), "東京都渋谷区" + read) << leg;
        }
}

// Characters off one grid (proportional, or cut badly): the reading stays.
TEST(Normalise, ColumnNumeralsNeedOneGrid)
{
    auto s = make("東京都渋谷区二二", false, PVS_CAT_ADDRESS);
    s->ref_height = 30;
    const int x[8] = {3, 35, 80, 99, 131, 163, 195, 221}, w[8] = {26, 26, 26, 26, 26, 26, 22, 12};
    for (int k = 0; k < 8; ++k) {
        s->ch[k].x = x[k];
        s->ch[k].width = w[k];
    }
    pvs_post_column_numerals(s.get());
    EXPECT_EQ(text_of(*s, false), "東京都渋谷区二二");
}

}  // namespace
