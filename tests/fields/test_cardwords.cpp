// Addresses read against the card's own name, company and other address: a table of cards, each
// with the address expected after the rule (mended, left alone because two words fit, left alone
// because too far).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fields/pvs_cardwords.h"
#include "fields/pvs_post.h"

namespace {

struct Line {
    MO_UINT16 category;
    const char *text;
};

// A post list of ASCII strings, one candidate a character, boxes side by side.
class List {
public:
    explicit List(const std::vector<Line> &lines) : list_(new PVS_STRING[PVS_LIST_STRINGS])
    {
        for (int i = 0; i < PVS_LIST_STRINGS; ++i) {
            std::memset(&list_[i], 0, sizeof(PVS_STRING));
            pvs_string_reset(&list_[i]);
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            PVS_STRING &s = list_[i];
            s.string_index = static_cast<MO_INT32>(i);
            s.category = lines[i].category;
            const std::string t = lines[i].text;
            s.char_num = static_cast<MO_INT32>(t.size());
            for (size_t k = 0; k < t.size(); ++k) {
                PVS_CHAR &c = s.ch[k];
                c.cand_num = 1;
                pvs_char_set_code(&c, 0, static_cast<unsigned char>(t[k]));
                pvs_char_set_score(&c, 0, 100);
                c.x = static_cast<MO_INT32>(k) * 20;
                c.width = 18;
                c.height = 36;
            }
        }
        count_ = static_cast<MO_INT32>(lines.size());
    }
    std::string text(int i) const
    {
        std::string out;
        for (int k = 0; k < list_[i].char_num; ++k)
            out += static_cast<char>(pvs_char_code(&list_[i].ch[k], 0));
        return out;
    }
    MO_INT32 mend() { return pvs_post_addresses_by_card_words(list_.get(), count_, 0, count_); }
    MO_INT32 mend_card_words() { return pvs_post_card_words_by_addresses(list_.get(), count_, 0, count_, nullptr); }
    PVS_STRING &at(int i) { return list_[i]; }
    // Scores of string i: a character under '^' of marks read in doubt, the others with confidence.
    void doubt(int i, const std::string &marks)
    {
        for (int k = 0; k < list_[i].char_num; ++k)
            pvs_char_set_score(&list_[i].ch[k], 0, k < static_cast<int>(marks.size()) && marks[k] == '^' ? 200 : 30);
    }

private:
    std::unique_ptr<PVS_STRING[]> list_;
    MO_INT32 count_ = 0;
};

struct Case {
    const char *label;
    const char *name, *company;
    MO_UINT16 category;
    const char *address, *expect;
};

class CardWords : public testing::TestWithParam<Case> {};

TEST_P(CardWords, AddressTakesTheOneCardWordItIsAShapeOf)
{
    const Case &c = GetParam();
    List l({{PVS_CAT_NAME, c.name}, {PVS_CAT_COMPANY, c.company}, {c.category, c.address}});
    const MO_INT32 changed = l.mend();
    EXPECT_EQ(l.text(2), c.expect);
    EXPECT_EQ(changed > 0, std::string(c.address) != c.expect);
    EXPECT_EQ(l.text(0), c.name);
    EXPECT_EQ(l.text(1), c.company);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardWords,
    testing::Values(
        // mended
        Case{"HReadAsLU", "Greta Hoffmann", "Oakshaft Engineering", PVS_CAT_EMAIL, "g.luoffmann@oakshaft.io",
             "g.hoffmann@oakshaft.io"},
        Case{"DReadAsRLAndFAsStroke", "Clifford Fairfield", "Oakshaft Ltd", PVS_CAT_EMAIL,
             "clifford_fairlielrl@oakshaft.net", "clifford_fairfield@oakshaft.net"},
        Case{"LocalAndHostBoth", "Ines Lindgren", "Lightfield Optics", PVS_CAT_EMAIL, "i.linrlgren@lightfteld.com",
             "i.lindgren@lightfield.com"},
        Case{"WebHostByCompany", "Ines Lindgren", "Lightfield Optics", PVS_CAT_URL, "https://liglutfielrl.com/contact",
             "https://lightfield.com/contact"},
        Case{"ColonBesideALetter", "Lena Duffy", "Silverleaf", PVS_CAT_EMAIL, "l.dufft;@silverleaf.net",
             "l.duffy@silverleaf.net"},
        Case{"MReadAsRN", "Ana Lamb", "Carnforth Mills", PVS_CAT_EMAIL, "ana@carnforth-rnills.com",
             "ana@carnforth-mills.com"},
        Case{"CapitalsKept", "Ruth Lindgren", "Oakshaft", PVS_CAT_EMAIL, "R.LINRLGREN@oakshaft.io",
             "R.LINDGREN@oakshaft.io"},
        Case{"InitialBesideTheSurname", "Lucas Fairfield", "Oakshaft", PVS_CAT_EMAIL, "I.fairfield@oakshaft.net",
             "l.fairfield@oakshaft.net"},
        Case{"InitialAndSurnameJoined", "Greta Hoffmann", "Oakshaft", PVS_CAT_EMAIL, "gluoffmann@oakshaft.io",
             "ghoffmann@oakshaft.io"},
        Case{"MReadForRA", "Felix Oyelaran", "Oakshaft", PVS_CAT_EMAIL, "felix_oyelamn@oakshaft.net",
             "felix_oyelaran@oakshaft.net"},
        Case{"HReadForLI", "Nora Castiglione", "Oakshaft", PVS_CAT_EMAIL, "nora.castighone@oakshaft.net",
             "nora.castiglione@oakshaft.net"},
        Case{"InitialAndDotReadAsL", "Felix Fairfield", "Oakshaft", PVS_CAT_EMAIL, "Lfairfield@oakshaft.net",
             "f.fairfield@oakshaft.net"},
        Case{"InitialAndDotSurnameMended", "Tessa Lindgren", "Oakshaft", PVS_CAT_EMAIL, "Llinrlgren@oakshaft.net",
             "t.lindgren@oakshaft.net"},
        // left alone: the word is already a card word, or two card words fit
        Case{"AlreadyAWord", "Ines Lindgren", "Lightfield Optics", PVS_CAT_EMAIL, "ines@lightfield.com",
             "ines@lightfield.com"},
        Case{"TwoWordsFit", "Dale Teller", "Feller Mills", PVS_CAT_EMAIL, "dale@leller.com", "dale@leller.com"},
        Case{"TwoNamesFit", "Mara Teller Feller", "Oakshaft", PVS_CAT_EMAIL, "leller@oakshaft.com",
             "leller@oakshaft.com"},
        Case{"InitialOfTwoShapes", "Ilse Lara Fairfield", "Oakshaft", PVS_CAT_EMAIL, "t.fairfield@oakshaft.net",
             "t.fairfield@oakshaft.net"},
        Case{"InitialAlreadyOne", "Imogen Sefton", "Lightfield", PVS_CAT_EMAIL, "i.sefton@lightfield.com",
             "i.sefton@lightfield.com"},
        // an L that is the name's own initial, or an initial of no stem, or a name of three words
        Case{"LIsTheInitial", "Lucas Fairfield", "Oakshaft", PVS_CAT_EMAIL, "Lfairfield@oakshaft.net",
             "Lfairfield@oakshaft.net"},
        Case{"InitialWithoutStem", "Greta Fairfield", "Oakshaft", PVS_CAT_EMAIL, "Lfairfield@oakshaft.net",
             "Lfairfield@oakshaft.net"},
        Case{"ThreeNameWords", "Felix Noel Fairfield", "Oakshaft", PVS_CAT_EMAIL, "Lfairfield@oakshaft.net",
             "Lfairfield@oakshaft.net"},
        // left alone: too far
        Case{"TooManyEdits", "Lena Ilves", "Fernhill", PVS_CAT_EMAIL, "l.itvcs@fernhill.net", "l.itvcs@fernhill.net"},
        Case{"ShortWordUntouched", "Ana Lamb", "Oak Ltd", PVS_CAT_EMAIL, "ana.iamb@oak.com", "ana.iamb@oak.com"},
        Case{"OtherLetterNotAShape", "Lena Duffy", "Silverleaf", PVS_CAT_EMAIL, "l.duffx@silverleaf.net",
             "l.duffx@silverleaf.net"},
        Case{"DigitsKept", "Felix Moss", "Oakshaft", PVS_CAT_EMAIL, "felix13@oakshaft.org", "felix13@oakshaft.org"},
        Case{"LongerWordKept", "Lena Hill", "Hillside", PVS_CAT_EMAIL, "lena@hillsides.com", "lena@hillsides.com"},
        Case{"PathUntouched", "Ines Lindgren", "Lightfield", PVS_CAT_URL, "https://lightfield.com/lightfteld",
             "https://lightfield.com/lightfteld"}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.label); });

// The hosts of two addresses: a label with a letter read as two takes the other's reading;
// a letter of one shape for another does not tell which of the two is right.
TEST(CardWordsHosts, SplitLettersJoinButShapesDoNotChoose)
{
    List split({{PVS_CAT_EMAIL, "yuki@yukiwari.jp"}, {PVS_CAT_URL, "www.yukivvari.jp"}});
    EXPECT_EQ(split.mend(), 1);
    EXPECT_EQ(split.text(1), "www.yukiwari.jp");
    List shapes({{PVS_CAT_EMAIL, "yuki@yukiwarl.jp"}, {PVS_CAT_URL, "www.yukiwari.jp"}});
    EXPECT_EQ(shapes.mend(), 0);
    EXPECT_EQ(shapes.text(0), "yuki@yukiwarl.jp");
}

TEST(CardWordsCost, EditsByShape)
{
    auto cost = [](const char *a, const char *b) {
        return pvs_post_cardword_cost(reinterpret_cast<const MO_UINT8 *>(a), static_cast<MO_INT32>(std::strlen(a)),
                                      reinterpret_cast<const MO_UINT8 *>(b), static_cast<MO_INT32>(std::strlen(b)));
    };
    EXPECT_EQ(cost("hoffmann", "hoffmann"), 0);
    EXPECT_EQ(cost("Hoffmann", "hoffmann"), 0);
    EXPECT_EQ(cost("luoffmann", "hoffmann"), 1);
    EXPECT_EQ(cost("fairlielrl", "fairfield"), 2);
    EXPECT_EQ(cost("afterylow", "afterglow"), 1);
    EXPECT_EQ(cost("oyelamn", "oyelaran"), 1);
    EXPECT_EQ(cost("duffx", "duffy"), -1);
    EXPECT_EQ(pvs_post_cardword_edits(4), 0);
    EXPECT_EQ(pvs_post_cardword_edits(5), 1);
    EXPECT_EQ(pvs_post_cardword_edits(9), 2);
    EXPECT_EQ(pvs_post_cardword_edits(12), 3);
}

// Card words read against the card's clean address words: the card word as read, the address,
// the card word expected.
struct WordCase {
    const char *label;
    MO_UINT16 category;
    const char *card, *doubt;  // '^': a character of the card read in doubt
    MO_UINT16 address_category;
    const char *address, *expect;
};

class CardWordsByAddress : public testing::TestWithParam<WordCase> {};

TEST_P(CardWordsByAddress, CardWordTakesTheCleanAddressWord)
{
    const WordCase &c = GetParam();
    List l({{c.category, c.card}, {c.address_category, c.address}});
    l.doubt(0, c.doubt);
    const MO_INT32 changed = l.mend_card_words();
    EXPECT_EQ(l.text(0), c.expect);
    EXPECT_EQ(changed > 0, std::string(c.card) != c.expect);
    EXPECT_EQ(l.text(1), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardWordsByAddress,
    testing::Values(
        // mended: a capital's stroke lost, two letters read as one, a letter read as two
        WordCase{"CapitalReadAsMark", PVS_CAT_COMPANY, "\\fterglow Outfitters LLC", "^", PVS_CAT_URL,
                 "www.afterglow-outfitters.net", "Afterglow Outfitters LLC"},
        WordCase{"CapitalReadAsStrokeAndMark", PVS_CAT_COMPANY, "l`ernhill Staffing Ltd", "^^", PVS_CAT_EMAIL,
                 "l.ilves@fernhill.net", "Fernhill Staffing Ltd"},
        WordCase{"LettersMergedInTheName", PVS_CAT_NAME, "Nora Castighone", "           ^", PVS_CAT_EMAIL,
                 "nora.castiglione@oakshaft.net", "Nora Castiglione"},
        WordCase{"GivenNameToo", PVS_CAT_NAME, "Wilhelrnina Ostrova", "      ^^", PVS_CAT_EMAIL,
                 "wilhelmina.ostrova@oakshaft.net", "Wilhelmina Ostrova"},
        WordCase{"CapitalsKept", PVS_CAT_COMPANY, "\\FTERGLOW LLC", "^", PVS_CAT_URL, "www.afterglow.net",
                 "AFTERGLOW LLC"},
        // left alone: a letter read with confidence (the address may be the one misread), a letter
        // for another of its shape (either reading may be wrong), an address word not read cleanly,
        // two address words that fit, too far, equal already
        WordCase{"ConfidentLetterStays", PVS_CAT_COMPANY, "Lumenpath Labs", "", PVS_CAT_URL, "www.luinenpath.example",
                 "Lumenpath Labs"},
        WordCase{"OneOfTwoInDoubt", PVS_CAT_NAME, "Wilhelrnina Ostrova", "      ^", PVS_CAT_EMAIL,
                 "wilhelmina.ostrova@oakshaft.net", "Wilhelrnina Ostrova"},
        WordCase{"ShapeDoesNotChoose", PVS_CAT_NAME, "Lena Ilvcs", "        ^", PVS_CAT_EMAIL,
                 "lena.ilves@fernhill.net", "Lena Ilvcs"},
        WordCase{"AddressMixedCase", PVS_CAT_COMPANY, "\\fterglow LLC", "^", PVS_CAT_URL, "www.afterGlow.net",
                 "\\fterglow LLC"},
        WordCase{"AddressWithDigit", PVS_CAT_NAME, "Nora Castighone", "           ^", PVS_CAT_EMAIL,
                 "nora.castig1ione@oak.net", "Nora Castighone"},
        WordCase{"TwoAddressWordsFit", PVS_CAT_COMPANY, "\\rdent Mills", "^", PVS_CAT_EMAIL, "ardent@erdent.com",
                 "\\rdent Mills"},
        WordCase{"TooFar", PVS_CAT_NAME, "Nora Castighorre", "           ^ ^^", PVS_CAT_EMAIL,
                 "nora.castiglione@oak.net", "Nora Castighorre"},
        WordCase{"ShortWord", PVS_CAT_NAME, "Ana \\mbo", "    ^", PVS_CAT_EMAIL, "ana.ambo@oakshaft.net", "Ana \\mbo"},
        WordCase{"Equal", PVS_CAT_NAME, "Nora Castiglione", "", PVS_CAT_EMAIL, "nora.castiglione@oak.net",
                 "Nora Castiglione"}),
    [](const testing::TestParamInfo<WordCase> &info) { return std::string(info.param.label); });

// A name cut in two on its line takes the word right after it when that word fits the mail
// address's user name beside a word of the name; a word that fits nothing stays apart.
TEST(CardWordsByAddress, NameCutOnItsLineJoins)
{
    auto place = [](PVS_STRING &s, MO_INT32 x, MO_INT32 width) {
        s.box_x = x;
        s.box_y = 100;
        s.box_width = width;
        s.box_height = 40;
    };
    List cut({{PVS_CAT_NAME, "Lucas"}, {0, "Castighone"}, {PVS_CAT_EMAIL, "lucas_castiglione@clifftop.io"}});
    place(cut.at(0), 100, 200);
    place(cut.at(1), 330, 400);
    cut.doubt(1, "      ^");
    EXPECT_EQ(cut.mend_card_words(), 2);
    EXPECT_EQ(cut.text(0), "Lucas Castiglione");
    EXPECT_EQ(cut.at(1).category, 0);

    List other({{PVS_CAT_NAME, "Lucas"}, {0, "Riverside"}, {PVS_CAT_EMAIL, "lucas_castiglione@clifftop.io"}});
    place(other.at(0), 100, 200);
    place(other.at(1), 330, 400);
    EXPECT_EQ(other.mend_card_words(), 0);
    EXPECT_EQ(other.text(0), "Lucas");

    List below({{PVS_CAT_NAME, "Lucas"}, {0, "Castighone"}, {PVS_CAT_EMAIL, "lucas_castiglione@clifftop.io"}});
    place(below.at(0), 100, 200);
    place(below.at(1), 100, 200);
    below.at(1).box_y = 200;
    below.mend_card_words();
    EXPECT_EQ(below.text(0), "Lucas");
}

}  // namespace
