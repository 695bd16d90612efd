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
    EXPECT_EQ(cost("oyelamn", "oyelaran"), -1);
    EXPECT_EQ(cost("duffx", "duffy"), -1);
    EXPECT_EQ(pvs_post_cardword_edits(4), 0);
    EXPECT_EQ(pvs_post_cardword_edits(5), 1);
    EXPECT_EQ(pvs_post_cardword_edits(9), 2);
    EXPECT_EQ(pvs_post_cardword_edits(12), 3);
}

}  // namespace
