// Latin letters decided by their size and their word: the case of letters of one shape in both
// cases by box height, digits inside words as letters, rounds inside postal codes as zeros.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fields/pvs_lettercase.h"

namespace {

// Box height of a character as drawn: small letters, tall letters and digits, descenders, marks.
int drawn_height(char c, int x_height, int cap_height)
{
    const std::string small = "acemnorsuvwxz", descending = "gjpqy";
    if (small.find(c) != std::string::npos) return x_height;
    if (descending.find(c) != std::string::npos) return x_height + x_height * 2 / 5;
    if (c == ' ') return 0;
    if (c == '.' || c == ',') return x_height / 4;
    return cap_height;
}

// A string that reads `read`, its boxes drawn as `drawn` at the given sizes; a second candidate
// per character where `second` holds one (a space for none).
std::unique_ptr<PVS_STRING> make(const std::string &drawn, const std::string &read, int x_height, int cap_height,
                                 const std::string &second = "")
{
    EXPECT_EQ(drawn.size(), read.size()) << read;
    auto s = std::make_unique<PVS_STRING>();
    pvs_string_reset(s.get());
    s->char_num = static_cast<MO_INT32>(read.size());
    for (size_t k = 0; k < read.size(); ++k) {
        PVS_CHAR &c = s->ch[k];
        c = PVS_CHAR{};
        c.cand_num = 1;
        pvs_char_set_code(&c, 0, static_cast<unsigned char>(read[k]));
        pvs_char_set_score(&c, 0, 100);
        if (k < second.size() && second[k] != ' ') {
            c.cand_num = 2;
            pvs_char_set_code(&c, 1, static_cast<unsigned char>(second[k]));
            pvs_char_set_score(&c, 1, 120);
        }
        c.height = drawn_height(drawn[k], x_height, cap_height);
        // on one base line, but for descenders, which hang from the small letters' top
        const bool descends = std::string("gjpqy").find(drawn[k]) != std::string::npos;
        c.y = descends ? cap_height - x_height : cap_height - c.height;
        c.x = static_cast<MO_INT32>(k) * 20;
        c.width = 16;
    }
    return s;
}

std::string first_reading(const PVS_STRING &s)
{
    std::string out;
    for (int k = 0; k < s.char_num; ++k)
        out += static_cast<char>(pvs_char_code(&s.ch[k], 0));
    return out;
}

struct Sizes {
    int x_height, cap_height;
};
// A sharp face and the same drawn blurred (every box grown by the blur), and a small one.
const Sizes kSizes[] = {{20, 28}, {26, 33}, {9, 13}};

TEST(LetterCase, HeightDecidesLettersOfOneShape)
{
    struct {
        const char *drawn, *read, *want;
        int changed;
    } const cases[] = {
        {"Oakland, CA", "oakland, cA", "Oakland, CA", 2},
        {"Cardiff CF", "cardiff cF", "Cardiff CF", 2},
        {"Staff Engineer", "staff Engineer", "Staff Engineer", 1},
        {"Lead Scientist", "Lead scientist", "Lead Scientist", 1},
        {"Outfitters LLC", "Outfitters LLc", "Outfitters LLC", 1},
        {"Outfitters Co.", "Outfitters co.", "Outfitters Co.", 1},
        {"Software Inc.", "SOftWare Inc.", "Software Inc.", 2},  // capitals read for small letters
        {"Vice President", "vice President", "Vice President", 1},
        {"Oakland, CA", "Oakland, CA", "Oakland, CA", 0},  // read right: left
        {"LLC", "LLc", "LLC", 1},                          // capitals alone tell
        {"taxi", "taXi", "taxi", 1},                        // small letters alone tell
        {"Lena Duffy", "Lena DuffV", "Lena Duffy", 1},      // a v with a tail under the base
        {"Lena Duffy", "Lena Duffv", "Lena Duffy", 1},
        {"Vivian", "Vivian", "Vivian", 0},
    };
    for (const Sizes &z : kSizes)
        for (const auto &c : cases) {
            auto s = make(c.drawn, c.read, z.x_height, z.cap_height);
            MO_INT32 changed = -1;
            pvs_post_case_by_height(s.get(), &changed);
            EXPECT_EQ(first_reading(*s), c.want) << c.read << " at " << z.x_height;
            EXPECT_EQ(changed, c.changed) << c.read << " at " << z.x_height;
        }
}

TEST(LetterCase, NoReferenceOrNoContrastLeavesTheCase)
{
    struct {
        const char *drawn, *read;
        Sizes sizes;
    } const cases[] = {
        {"cos", "COS", {20, 28}},             // only letters of one shape: nothing to measure against
        {"Oakland", "oakland", {20, 21}},     // small and tall letters of one height
        {"Oakland", "oakland", {4, 5}},       // boxes too small to measure
        {"Oakland", "oakland", {20, 20}},
    };
    for (const auto &c : cases) {
        auto s = make(c.drawn, c.read, c.sizes.x_height, c.sizes.cap_height);
        MO_INT32 changed = -1;
        pvs_post_case_by_height(s.get(), &changed);
        EXPECT_EQ(first_reading(*s), c.read) << c.read;
        EXPECT_EQ(changed, 0) << c.read;
    }
}

// A string joined from two lines of different sizes: each line measured by its own letters.
TEST(LetterCase, LinesOfAJoinedStringMeasuredApart)
{
    auto s = make("Orchard Lane ", "orchard Lane ", 14, 20);
    auto second = make("Springfield Works", "springfield works", 28, 40);
    for (int k = 0; k < second->char_num; ++k)
        s->ch[s->char_num++] = second->ch[k];
    MO_INT32 changed = -1;
    pvs_post_case_by_height(s.get(), &changed);
    EXPECT_EQ(first_reading(*s), "Orchard Lane Springfield Works");
    EXPECT_EQ(changed, 3);
}

// Boxes of one height (a line cut to its height) tell no case, unless capitals tell it.
TEST(LetterCase, BoxesOfOneHeightTellNothingBesideSmallLetters)
{
    auto s = make("Customer Support", "Customer Support", 20, 20);
    for (int k = 0; k < s->char_num; ++k) {
        s->ch[k].y = 0;
        s->ch[k].height = 20;
    }
    pvs_post_case_by_height(s.get(), nullptr);
    EXPECT_EQ(first_reading(*s), "Customer Support");
}

TEST(LetterCase, TheOtherCaseComesFirstWithTheFirstScore)
{
    auto s = make("Oakland", "oakland", 20, 28, "O");
    pvs_post_case_by_height(s.get(), nullptr);
    EXPECT_EQ(pvs_char_code(&s->ch[0], 0), 'O');
    EXPECT_EQ(pvs_char_code(&s->ch[0], 1), 'o');
    EXPECT_EQ(pvs_char_score(&s->ch[0], 0), 100);
    EXPECT_EQ(s->ch[0].cand_num, 2);
    // a case no candidate holds comes first, the reading second
    auto t = make("Oakland", "oakland", 20, 28);
    pvs_post_case_by_height(t.get(), nullptr);
    EXPECT_EQ(pvs_char_code(&t->ch[0], 0), 'O');
    EXPECT_EQ(pvs_char_code(&t->ch[0], 1), 'o');
    EXPECT_EQ(pvs_char_score(&t->ch[0], 0), 100);
    EXPECT_EQ(t->ch[0].cand_num, 2);
}

TEST(LetterCase, DigitsInsideWordsReadAsLetters)
{
    struct {
        const char *read;
        PVS_WORD_DIGITS where;
        const char *want;
        const char *second;  // second candidates
    } const cases[] = {
        {"1317 C1ifton Street", PVS_DIGITS_INSIDE, "1317 Clifton Street", ""},
        {"Felix I1ves", PVS_DIGITS_ENDS, "Felix Ilves", ""},
        {"Chief Financia1 Officer", PVS_DIGITS_ENDS, "Chief Financial Officer", ""},
        {"Fernhi11 Staffing Co.", PVS_DIGITS_TAIL_BARS, "Fernhill Staffing Co.", ""},
        {"Fernhi11 Staffing Co.", PVS_DIGITS_INSIDE, "Fernhi11 Staffing Co.", ""},
        {"Studio 54 Films", PVS_DIGITS_TAIL_BARS, "Studio 54 Films", ""},  // numbers of their own
        {"Web2 Labs", PVS_DIGITS_TAIL_BARS, "Web2 Labs", ""},              // only bars at a word's end
        {"1st Avenue", PVS_DIGITS_INSIDE, "1st Avenue", ""},               // an ordinal keeps its digit
        {"Cardiff CF10 1FT", PVS_DIGITS_INSIDE, "Cardiff CF10 1FT", ""},   // postal codes keep digits
        {"Leeds LS2 7HF", PVS_DIGITS_INSIDE, "Leeds LS2 7HF", ""},
        {"Cardiff CF1o 1FT", PVS_DIGITS_INSIDE, "Cardiff CF10 1FT", ""},  // a round beside a digit
        {"Cardiff CF1O 1FT", PVS_DIGITS_INSIDE, "Cardiff CF10 1FT", ""},
        {"Bo0th Lane", PVS_DIGITS_INSIDE, "Booth Lane", ""},
        {"McD0NALD", PVS_DIGITS_INSIDE, "McD0NALD", ""},   // between capitals only as ranked
        {"McD0NALD", PVS_DIGITS_INSIDE, "McDONALD", "   O"},
        {"CF1II", PVS_DIGITS_INSIDE, "CF1II", "  I"},      // capitals and digits are a code
        {"ardiffCF1II", PVS_DIGITS_INSIDE, "ardiffCF1II", ""},
        {"Ca5e", PVS_DIGITS_INSIDE, "Case", "  s"},        // other digits as the candidates rank them
        {"Ca5e", PVS_DIGITS_INSIDE, "Ca5e", ""},
        {"W1lson", PVS_DIGITS_INSIDE, "Wilson", " i"},  // a letter the candidates hold first
    };
    for (const auto &c : cases) {
        auto s = make(c.read, c.read, 20, 28, c.second);
        pvs_post_word_digits(s.get(), c.where, nullptr);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
    }
}

TEST(LetterCase, PostalCodesAtTheEndOfAnAddress)
{
    const struct {
        const char *read, *want;
    } cases[] = {
        {"881 Hanover Row Portland, 0R 97209", "881 Hanover Row Portland, OR 97209"},
        {"12 Elm Street Boston, MA 02110-1234", "12 Elm Street Boston, MA 02110-1234"},
        {"5 Oak Road Austin, T8 78701", "5 Oak Road Austin, TB 78701"},
        {"301 Maple Avenue Bristol BSI 9ZZ", "301 Maple Avenue Bristol BS1 9ZZ"},
        {"1 Kings Road Cardiff CF1O IFT", "1 Kings Road Cardiff CF10 1FT"},
        {"1 Kings Road London EC1A 1BB", "1 Kings Road London EC1A 1BB"},
        {"2 Mill Lane York YO1 7HF", "2 Mill Lane York YO1 7HF"},      // a round among the letters stays
        {"4 HIGH STREET UNIT IOO", "4 HIGH STREET UNIT IOO"},          // no digit: no outward code
        {"4 HIGH STREET BOLI IOO", "4 HIGH STREET BOLI IOO"},          // three letters open no outward code
        {"Leeds L52 7HF", "Leeds L52 7HF"},                            // a digit is left
        {"100 Main Street", "100 Main Street"},
        // a ZIP code after a state that follows a comma or holds two digits; a house number
        {"Boston, MA ozllo", "Boston, MA 02110"},
        {"1212 Elm Lane Austin TX 787ol", "1212 Elm Lane Austin TX 78701"},
        {"Austin TX 7oIol", "Austin TX 7oIol"},                       // one digit, no comma
        {"Boston, MA ozllx", "Boston, MA ozllx"},                     // a letter drawn like no digit
        {"I93I Whitfield Lane", "1931 Whitfield Lane"},
        {"z347 Riffle Court", "2347 Riffle Court"},
        {"Il Riffle Court", "Il Riffle Court"},                       // no digit in the word
        {"Suite 4 Riffle Court", "Suite 4 Riffle Court"},
        // the postal code apart from the town
        {"1 Kings Road CardiffCF10 1FT", "1 Kings Road Cardiff CF10 1FT"},
        {"2 Mill Lane LeedsLS2 7HF", "2 Mill Lane Leeds LS2 7HF"},
        {"1 Kings Road Cardiff. CF10 1FT", "1 Kings Road Cardiff CF10 1FT"},
        {"12 Elm Street Boston. MA 02110", "12 Elm Street Boston, MA 02110"},
        {"12 Elm St. CF10 1FT", "12 Elm St. CF10 1FT"},               // an abbreviation keeps its dot
        {"9 Harbor Blvd. MA 02110", "9 Harbor Blvd. MA 02110"},
        {"1 Kings Road EC1A 1BB", "1 Kings Road EC1A 1BB"},
        // a state no code takes the one code its capitals are drawn like
        {"1818 Riffle Court Austin, IX 78701", "1818 Riffle Court Austin, TX 78701"},
        {"9 Elm Street Denver, CQ 80202", "9 Elm Street Denver, CQ 80202"},  // CA, CO, CT, ... fit
        {"9 Elm Street Portland, QR 97209", "9 Elm Street Portland, OR 97209"},
        {"9 Elm Street Boston, MA 02110", "9 Elm Street Boston, MA 02110"},  // a code stays
        {"9 Elm Street Madison, WJ 53703", "9 Elm Street Madison, WI 53703"},
        {"9 Elm Street Lincoln, NF 68508", "9 Elm Street Lincoln, NF 68508"},  // NE and ME fit
        {"9 Elm Street Hilo, HL 96720", "9 Elm Street Hilo, HL 96720"},        // HI and NJ fit
        // the letters of an inward code: two bars for an H, digits drawn like capitals
        {"1440 Mill Lane Leeds LS2 7IIF", "1440 Mill Lane Leeds LS2 7HF"},
        {"2 Mill Lane London SW1A 1AlI", "2 Mill Lane London SW1A 1AH"},
        {"2 Mill Lane Leeds LS2 75F", "2 Mill Lane Leeds LS2 7SF"},
        {"2 Mill Lane Leeds LS 7IIF", "2 Mill Lane Leeds LS 7IIF"},    // no digit in the outward code
        {"2 Mill Lane Unit 12 7IIF", "2 Mill Lane Unit 12 7IIF"},      // no outward code: a capital first
        {"Suite 10 2006", "Suite 10 2006"},
        {"Unit A1 123", "Unit A1 123"},  // three digits
        // the outward code's letters: the first, and the second of four characters
        {"2 Mill Lane London 5W1A 1AA", "2 Mill Lane London SW1A 1AA"},
        {"2 Mill Lane Leeds L52 7HF", "2 Mill Lane Leeds L52 7HF"},    // A99 or AA9: left
        {"2 Mill Lane Leeds L522 7HF", "2 Mill Lane Leeds LS22 7HF"},
        {"2 Mill Lane Bristol 851 9ZZ", "2 Mill Lane Bristol B51 9ZZ"},
    };
    for (const auto &c : cases) {
        auto s = make(c.read, c.read, 20, 28);
        pvs_post_postal_codes(s.get(), nullptr);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
    }
}

// Street types read with look-alike letters or a letter read as two characters take the type's
// letters.
TEST(LetterCase, StreetTypesReadWithLookAlikeLetters)
{
    const struct {
        const char *read, *want;
    } cases[] = {
        {"303 Whitfield Lanc Austin, TX 78701", "303 Whitfield Lane Austin, TX 78701"},
        {"2064 Ledford Roarl Austin, TX 78701", "2064 Ledford Road Austin, TX 78701"},  // rl read for d
        {"12 Harbor Avenuc", "12 Harbor Avenue"},
        {"12 HARBOR STREFT", "12 HARBOR STREET"},      // capitals against the type in capitals
        {"4 Mill Strcct Leeds", "4 Mill Street Leeds"},  // two changes in a longer type
        {"4 Mill Lane Leeds", "4 Mill Lane Leeds"},
        {"Lanc Road", "Lanc Road"},                      // the first word is the street's name
        {"4 Mill Lone", "4 Mill Lone"},                  // o is not drawn like a
        {"4 Mill Rcarl", "4 Mill Rcarl"},                // three changes are too many for four letters
        {"4 Old Hall Drive", "4 Old Hall Drive"},
    };
    for (const auto &c : cases) {
        auto s = make(c.read, c.read, 20, 28);
        pvs_post_street_words(s.get(), nullptr, 0, nullptr);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
    }
}

// Further words, of a table in small letters, are read the same way; a word with a space or of
// fewer than four letters is passed over.
TEST(LetterCase, FurtherAddressWordsReadWithLookAlikeLetters)
{
    MO_UINT16 more[4][PVS_SRCH_KEYWORD_CHARS] = {};
    const char *const words[4] = {"london", "new york", "road", "suite"};
    for (int w = 0; w < 4; ++w)
        for (int k = 0; words[w][k] != 0; ++k)
            more[w][k] = static_cast<unsigned char>(words[w][k]);
    const struct {
        const char *read, *want;
    } cases[] = {
        {"12 Kings Road Lonclon EC1A 1BB", "12 Kings Road London EC1A 1BB"},  // cl read for d
        {"12 Kings Road Sulte 4", "12 Kings Road Suite 4"},
        {"12 Kings Roarl", "12 Kings Road"},  // a word of both lists
        {"12 Kings Road London", "12 Kings Road London"},
        {"12 Kings Road Landon", "12 Kings Road Landon"},  // a is not drawn like o
    };
    for (const auto &c : cases) {
        auto s = make(c.read, c.read, 20, 28);
        pvs_post_street_words(s.get(), more, 4, nullptr);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
    }
}

// Towns of the table after the street, a long one too, read with look-alike letters; an A that has
// lost its thin stroke reads as a backslash or a one before small letters.
TEST(LetterCase, TownsAfterTheStreetReadWithLookAlikeLetters)
{
    MO_UINT16 more[4][PVS_SRCH_KEYWORD_CHARS] = {};
    const char *const words[4] = {"austin", "cardiff", "wolverhampton", "oakland"};
    for (int w = 0; w < 4; ++w)
        for (int k = 0; words[w][k] != 0; ++k)
            more[w][k] = static_cast<unsigned char>(words[w][k]);
    const struct {
        const char *read, *want;
    } cases[] = {
        {"1818 Riffle Court \\ustin, TX 78701", "1818 Riffle Court Austin, TX 78701"},
        {"303 Whitfield Lane 1ustin, TX 78701", "303 Whitfield Lane Austin, TX 78701"},
        {"957 Ledford Road Cardlff CF10 1FT", "957 Ledford Road Cardiff CF10 1FT"},
        {"9 Mill Lane Wo1verhampton WV1 1AA", "9 Mill Lane Wolverhampton WV1 1AA"},  // longer than a type
        {"9 Mill Lane \\ustin, TX 78701", "9 Mill Lane Austin, TX 78701"},
        {"9 Mill Lane Oaklanrl Park", "9 Mill Lane Oakland Park"},  // rl read for d
        // left alone: a town read right, a backslash before capitals or another letter's word, a
        // word too far from the town
        {"9 Mill Lane Austin, TX 78701", "9 Mill Lane Austin, TX 78701"},
        {"9 Mill Lane \\USTIN, TX 78701", "9 Mill Lane \\USTIN, TX 78701"},
        {"9 Mill Lane 1ustIn, TX 78701", "9 Mill Lane 1ustIn, TX 78701"},
        {"9 Mill Lane \\ustan, TX 78701", "9 Mill Lane \\ustan, TX 78701"},
        {"9 Mill Lane Oaktree", "9 Mill Lane Oaktree"},
    };
    for (const auto &c : cases) {
        auto s = make(c.read, c.read, 20, 28);
        pvs_post_street_words(s.get(), more, 4, nullptr);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
    }
}

// A backslash opening a word of letters in a name, company, department or title is an A that lost
// its thin stroke; a one is only with a backslash or an A among its candidates.
TEST(LetterCase, HairlineCapitalsOpeningAWord)
{
    const struct {
        const char *read, *second, *want;
    } cases[] = {
        {"\\fterglow Outfitters LLC", "", "Afterglow Outfitters LLC"},
        {"Vice \\dministrator", "", "Vice Administrator"},
        {"\\CME Tools", "", "ACME Tools"},
        {"1fterglow Outfitters", "\\", "Afterglow Outfitters"},
        {"1fterglow Outfitters", "A", "Afterglow Outfitters"},
        // left alone
        {"1fterglow Outfitters", "", "1fterglow Outfitters"},   // nothing tells the one apart
        {"1fterglow Outfitters", "l", "1fterglow Outfitters"},
        {"A\\B Design", "", "A\\B Design"},                    // inside a word
        {"\\ Design", "", "\\ Design"},                        // alone
        {"\\x Design", "", "\\x Design"},                      // too short a word
        {"\\3rd Floor", "", "\\3rd Floor"},                    // not a word of letters
        {"1FTERGLOW Outfitters", "\\", "1FTERGLOW Outfitters"}, // a one before capitals
    };
    for (const auto &c : cases) {
        const std::string read = c.read;
        std::string second(read.size(), ' ');
        if (c.second[0] != 0) second[0] = c.second[0];
        auto s = make(read, read, 20, 28, second);
        MO_INT32 changed = -1;
        pvs_post_hairline_capitals(s.get(), &changed);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
        EXPECT_EQ(changed, first_reading(*s) == read ? 0 : 1) << c.read;
    }
}

// A small letter unlike its capital that opens a word of small letters, drawn as tall as a
// capital, takes a capital among its candidates.
TEST(LetterCase, TallSmallLetterOpeningAWordTakesItsCapital)
{
    const struct {
        const char *drawn, *read, *second, *want;
    } cases[] = {
        {"500 Fairfax Avenue Oakland", "500 rairfax Avenue Oakland", "    F", "500 Fairfax Avenue Oakland"},
        {"785 Fairfax", "785 rairfax", "    F", "785 Fairfax"},  // digits and small letters only
        {"Nora Mills", "mora Mills", "N", "Nora Mills"},
        // left alone: no capital candidate, drawn small, inside a word
        {"500 Fairfax Avenue", "500 rairfax Avenue", "", "500 rairfax Avenue"},
        {"500 rairfax Avenue", "500 rairfax Avenue", "    F", "500 rairfax Avenue"},
        {"500 FaiFfax Avenue", "500 Fairfax Avenue", "       F", "500 Fairfax Avenue"},
    };
    for (const Sizes &z : kSizes)
        for (const auto &c : cases) {
            auto s = make(c.drawn, c.read, z.x_height, z.cap_height, c.second);
            pvs_post_case_by_height(s.get(), nullptr);
            EXPECT_EQ(first_reading(*s), c.want) << c.read << " at " << z.x_height;
        }
}

// The foot of an A that lost its thin stroke, read as a comma glued before the backslash and
// reaching into its box, joins the A; a comma clear of the next box stays.
TEST(LetterCase, FootOfALostHairlineJoinsTheA)
{
    MO_UINT16 more[1][PVS_SRCH_KEYWORD_CHARS] = {};
    for (int k = 0; k < 6; ++k)
        more[0][k] = static_cast<unsigned char>("austin"[k]);
    const struct {
        const char *read;
        bool reaching;
        const char *want;
    } cases[] = {
        {"785 Fairfax ,\\venue", true, "785 Fairfax Avenue"},
        {"9 Mill Lane ,\\ustin, TX", true, "9 Mill Lane Austin, TX"},
        {"785 Fairfax ,\\venue", false, "785 Fairfax ,Avenue"},
    };
    for (const auto &c : cases) {
        auto s = make(c.read, c.read, 20, 28);
        const std::string read = c.read;
        const size_t at = read.find(",\\");
        if (c.reaching) s->ch[at].x = s->ch[at + 1].x - 8;
        pvs_post_street_words(s.get(), more, 1, nullptr);
        EXPECT_EQ(first_reading(*s), c.want) << c.read;
        if (c.reaching) {
            EXPECT_EQ(s->ch[at].width, 24) << c.read;  // the foot's box and the stroke's
        }
    }
    // in a company name
    auto s = make(",\\fterglow LLC", ",\\fterglow LLC", 20, 28);
    s->ch[0].x = s->ch[1].x - 8;
    MO_INT32 changed = 0;
    pvs_post_hairline_capitals(s.get(), &changed);
    EXPECT_EQ(first_reading(*s), "Afterglow LLC");
    EXPECT_EQ(changed, 1);
}

}  // namespace
