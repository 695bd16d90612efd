// String judgement helpers: runs, gaps, shares, relations, the e-mail test, the record cut and
// the keyword searches over the built word dictionaries.
#include <gtest/gtest.h>

#include <memory>

#include "dictionary/pvs_wordcorr.h"
#include "fields/pvs_corr.h"
#include "fields/pvs_judge.h"
#include "fields/pvs_lookalike.h"
#include "post_fixture.h"

namespace {

using postcard::to_codes;
using posttest::Box;
using posttest::PostEngine;

// A string from text: "{a|b:120}" gives a character with two candidates; x steps 20, width 18.
std::unique_ptr<PVS_STRING> make(const std::string &text, int lang_id = 8)
{
    auto s = std::make_unique<PVS_STRING>();
    pvs_string_reset(s.get());
    postcard::Card card;
    std::string error;
    EXPECT_TRUE(postcard::parse_card("card t\npage 800 600\nrun 8\nS 0 0 100 36 : " + text + "\n", &card, &error))
        << error;
    const auto &chars = card.lines[0].text;
    s->char_num = static_cast<MO_INT32>(chars.size());
    for (size_t k = 0; k < chars.size(); ++k)
        postcard::set_char(&s->ch[k], chars[k].cands, static_cast<int>(k), static_cast<int>(k) * 20, 18, 36);
    s->lang_id = lang_id;
    s->string_index = 0;
    s->length = static_cast<MO_INT32>(chars.size()) * 20;
    s->box_width = s->length;
    return s;
}

std::string text_of(const PVS_STRING &s)
{
    return postcard::to_utf8(posttest::codes_of(s));
}

struct RunCase {
    const char *text;
    int found;
};

TEST(JudgeRuns, TelephoneRun)
{
    const RunCase cases[] = {
        {"03-1234-5678", 1},                                   // ten digits, two hyphens
        {"1234-5", 0},                                         // too few digits
        {"TEL 03 1234 5678", 1},                               // spaces are not kept, label letters are skipped
        {"0三-12東34-5678", 1},                                // one foreign character is allowed
        {"0312東京345678", 0},                                 // two characters with only kanji candidates
        {"+81 3 1234 5678", 1},  {"{O|0:120}3-1234-5678", 1},  // a digit among the first four candidates
    };
    PostEngine e;
    for (const auto &c : cases) {
        auto s = make(c.text);
        MO_INT32 start = -1, end = -1, found = -1;
        ASSERT_EQ(pvs_post_check_telfax_validstr(s.get(), 0, -1, &start, &end, e.pvs(), &found), 0) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    auto s = make("TEL 03-1234-5678");
    MO_INT32 start = -1, end = -1, found = 0;
    pvs_post_check_telfax_validstr(s.get(), 0, -1, &start, &end, e.pvs(), &found);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 15);
    EXPECT_NE(pvs_post_check_telfax_validstr(s.get(), 100, -1, &start, &end, e.pvs(), &found), 0);
}

TEST(JudgeRuns, PostalCodeRun)
{
    const RunCase cases[] = {
        {"141-0031", 1},                             // three digits, a hyphen, four digits
        {"14100312", 0},                             // eight digits: the run exceeds seven
        {"1410031", 1},           {"〒141東京", 1},  // the mark, three digits and a non-digit
        {"141東京", 0},                              // three digits without the mark
        {"〒141-0031 東京都", 1}, {"l11-1l11", 0},   // six of "l" and "1"
        {"12-3456", 0},
        {"広坂9{-|1}15{-|1}12", 0},                  // a house number: its hyphens have a one behind
        {"9{-|1}{-|1}1{-|1}8{-|1}9", 0},             // hyphens read first are no digits
        {"141{-|1}0031", 1},                         // the hyphen of a postal code still counts
    };
    for (const auto &c : cases) {
        auto s = make(c.text);
        MO_INT32 start = -1, end = -1, found = -1;
        ASSERT_EQ(pvs_post_check_zipcode_validstr(s.get(), 0, -1, &start, &end, 3, &found), 0) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    auto s = make("〒141-0031 東京都");
    MO_INT32 start = -1, end = -1, found = 0;
    pvs_post_check_zipcode_validstr(s.get(), 0, -1, &start, &end, 3, &found);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
    // a character cut by force matches nothing under a limit of 1
    s->ch[5].cut_id = 3;
    pvs_post_check_zipcode_validstr(s.get(), 0, -1, &start, &end, 1, &found);
    EXPECT_EQ(found, 0);
}

TEST(JudgeRuns, WidestGap)
{
    auto s = make("abcdefgh");
    // gaps of 2 everywhere, 40 after character 4
    for (int k = 5; k < 8; ++k)
        s->ch[k].x += 38;
    MO_INT32 pos = -1;
    ASSERT_EQ(pvs_post_get_space_pos(s.get(), 0, -1, 20, &pos), 0);
    EXPECT_EQ(pos, 5);
    ASSERT_EQ(pvs_post_get_space_pos(s.get(), 0, -1, 66, &pos), 0);
    EXPECT_EQ(pos, 0);  // 40 is not above 6.6 times the average of 52 / 7
    auto even = make("abcdefgh");
    ASSERT_EQ(pvs_post_get_space_pos(even.get(), 0, -1, 20, &pos), 0);
    EXPECT_EQ(pos, 0);
    // touching characters: no positive gap, no division
    for (int k = 0; k < 8; ++k)
        even->ch[k].width = 20;
    ASSERT_EQ(pvs_post_get_space_pos(even.get(), 0, -1, 20, &pos), 0);
    EXPECT_EQ(pos, 0);
}

TEST(JudgeRuns, AddressUnit)
{
    struct {
        const char *text;
        int lang, found, pos;
    } cases[] = {
        {"東京都品川区西五反田", 8, 1, 5},
        {"横浜市中区", 9, 1, 2},
        {"市川一郎", 8, 0, 4},  // position 0 is never looked at
        {"a区b", 8, 0, 3},      // 区 after a single-byte character
        {"横浜市", 25, 0, 3},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, c.lang);
        MO_INT32 found = -1;
        EXPECT_EQ(pvs_post_check_city_keyword(s.get(), 0, -1, &found), c.pos) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
}

struct Boxes {
    std::vector<PVS_STRING> list = std::vector<PVS_STRING>(PVS_LIST_STRINGS);
    int n = 0;
    void add(Box b, const std::string &text = "abcdef")
    {
        auto s = make(text, 25);
        list[n] = *s;
        list[n].box_x = b.x;
        list[n].box_y = b.y;
        list[n].box_width = b.w;
        list[n].box_height = b.h;
        list[n].string_index = n;
        ++n;
    }
};

TEST(JudgeGeometry, Relations)
{
    Boxes b;
    b.add({100, 100, 400, 40});  // 0
    b.add({120, 160, 300, 40});  // 1 below 0, gap 20
    b.add({600, 105, 200, 40});  // 2 right of 0, gap 100
    b.add({100, 30, 380, 40});   // 3 above 0, gap 30
    b.add({900, 900, 50, 20});   // 4 unrelated
    MO_INT32 d = -1;
    EXPECT_EQ(pvs_post_get_position_relation(b.list.data(), 0, 1, &d), PVS_REL_BELOW);
    EXPECT_EQ(d, 20);
    EXPECT_EQ(pvs_post_get_position_relation(b.list.data(), 1, 0, &d), PVS_REL_ABOVE);
    EXPECT_EQ(d, 20);
    EXPECT_EQ(pvs_post_get_position_relation(b.list.data(), 0, 2, &d), PVS_REL_RIGHT);
    EXPECT_EQ(d, 100);
    EXPECT_EQ(pvs_post_get_position_relation(b.list.data(), 2, 0, &d), PVS_REL_LEFT);
    d = 77;
    EXPECT_EQ(pvs_post_get_position_relation(b.list.data(), 0, 4, &d), 0);
    EXPECT_EQ(d, 77);
    EXPECT_LT(pvs_post_get_position_relation(b.list.data(), 0, 50, &d), 0);

    b.list[1].category = PVS_CAT_TEL;
    b.list[3].category = PVS_CAT_TEL;
    MO_INT32 nearest = -1;
    EXPECT_EQ(pvs_post_get_distance_to_category(b.list.data(), b.n, PVS_CAT_TEL, 0, &d, &nearest), PVS_REL_BELOW);
    EXPECT_EQ(nearest, 1);
    EXPECT_EQ(d, 20);
    EXPECT_EQ(pvs_post_get_distance_to_category(b.list.data(), b.n, PVS_CAT_EMAIL, 0, &d, &nearest), 0);
    EXPECT_EQ(nearest, -1);

    // 3 is nearer above 0 than nothing else: nearest; a Latin string between 0 and a far one is not
    Boxes c;
    c.add({100, 100, 400, 40});
    c.add({100, 300, 400, 40});
    c.add({100, 200, 400, 40}, "letters here");
    EXPECT_EQ(pvs_post_is_nearest_distance(c.list.data(), c.n, 0, 1), 0);
    EXPECT_EQ(pvs_post_is_nearest_distance(c.list.data(), c.n, 0, 2), 1);
    EXPECT_EQ(pvs_post_is_nearest_distance(c.list.data(), c.n, 0, 0), 0);
}

TEST(JudgeShares, CharacterClasses)
{
    struct {
        const char *text;
        MO_UINT16 bits;
        int fits;
    } cases[] = {
        {"ab", 0, 0},  // fewer than 3 characters
        {"Hello world", 0, 1},
        {"12345 abc", 0, 0},
        {"j.doe@mail.example", PVS_CAT_EMAIL, 1},
        {"a@b@c@d@e@f", PVS_CAT_EMAIL, 0},  // later "@" count nothing
        {"1234 5678 St", PVS_CAT_ADDRESS, 0},
        {"Main Street, Springfield", PVS_CAT_ADDRESS, 1},
        {"Acme Corp.", PVS_CAT_COMPANY, 1},
        {"Acme 1234", PVS_CAT_COMPANY, 0},
        {"Mary Jones", PVS_CAT_NAME, 1},
        {"Anne", PVS_CAT_NAME, 1},  // all letters, more than 3
        {"Ann1", PVS_CAT_NAME, 0},
        {"高橋美咲", PVS_CAT_NAME, 0},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        EXPECT_EQ(pvs_post_check_adapt_string(s.get(), c.bits), c.fits) << c.text;
    }
}

TEST(JudgeEmail, Addresses)
{
    struct {
        const char *text;
        int preset;
        bool email;
        const char *after;
    } cases[] = {
        {"john.doe@acme.example", 1, true, "john.doe@acme.example"},
        {"john.doe{a|@:130}acme.example", 1, true, "john.doe@acme.example"},  // "@" as second candidate
        {"john.doe{a|@:130}acme.example", 8, true, "john.doe@acme.example"},  // second pass on every card
        {"john.doe{a|@:130}acme{,|.:140}example", 8, false, ""},              // first candidates after it
        {"555 Californi{a|@:120} Street, Suite 900", 1, false, ""},           // a later "@" before spaces
        {"@doe.example", 1, false, ""},                                       // "@" never at character 0
        {"doe@acme", 1, false, ""},                                           // no dot
        {"doe@acmejp", 1, false, ""},                      // no dot, and no telling "acme.jp" from a word
        {"doe@acme-groupjp", 1, true, "doe@acme-groupjp"},  // a hyphenated host lost its dot
        {"doe@acme-groupJp:", 8, true, "doe@acme-groupJp:"},
        {"doe@acmecom", 1, true, "doe@acmecom"},    // a generic domain of three letters
        {"doe@acmeJo", 1, true, "doe@acmeJo"},      // its dot and the i after it read as one J
        {"doe@acmeJa", 1, false, ""},                // no known domain after the J
        {"doe@acme-gr,oupjp", 1, false, ""},        // a mark no host holds inside it
        {"doe@acme{,|.:140}com", 1, true, "doe@acme.com"},                    // remembered dot
        {"doe@acme,com", 1, true, "doe@acme,com"},        // a dot read low before the last label
        {"doe@acme,co.jp", 8, true, "doe@acme,co.jp"},
        {"doe@acme com", 1, true, "doe@acme com"},                            // a space before two letters
        {"abc", 1, false, ""},
    };
    for (const auto &c : cases) {
        PostEngine e(c.preset);
        auto s = make(c.text, e.pvs()->preset.lang_id);
        s->lang_mask = 0;
        ASSERT_EQ(pvs_post_category_e_mail(s.get(), e.pvs()), 0) << c.text;
        EXPECT_EQ(s->category == PVS_CAT_EMAIL, c.email) << c.text;
        if (c.email) {
            EXPECT_EQ(text_of(*s), c.after) << c.text;
        }
    }
    EXPECT_EQ(pvs_post_check_valid_char_email('a'), 1);
    EXPECT_EQ(pvs_post_check_valid_char_email('@'), 0);
    EXPECT_EQ(pvs_post_check_valid_char_email(0x82A0), 0);
    // a string that already has a category is left alone
    PostEngine e(1);
    auto s = make("john@acme.example", 25);
    s->category = PVS_CAT_NAME;
    pvs_post_category_e_mail(s.get(), e.pvs());
    EXPECT_EQ(s->category, PVS_CAT_NAME);
}

TEST(JudgeEmail, AtSignSplitInTwoPieces)
{
    // An "@" that a narrower cut split into two tall pieces ("l)", "i" and "i]"): the pieces touch,
    // the first comes from a division or forced cut, one may read as a bracket, and the rest reads
    // as an address. Otherwise the string is left as it was read.
    struct {
        const char *text;
        int piece;  // the first piece
        int cut;    // its cut id
        bool touch;
        bool email;
        const char *after;
    } cases[] = {
        {"hasegawa9i{i|]:80}minato.ac.jp", 9, 3, true, true, "hasegawa9@minato.ac.jp"},
        {"s-saitol)kotobuki.ne.jp", 7, 3, true, true, "s-saito@kotobuki.ne.jp"},
        {"s-saitol)kotobuki.ne.jp", 7, 1, true, true, "s-saito@kotobuki.ne.jp"},
        {"s-saitol)kotobuki.ne.jp", 7, 0, true, false, ""},   // two runs of their own
        {"s-saitol)kotobuki.ne.jp", 7, 3, false, false, ""},  // a gap between the pieces
        {"hasegawa9iiminato.ac.jp", 9, 3, true, false, ""},   // no piece reads as a bracket
        {"s-saitol)kotobuki", 7, 3, true, false, ""},         // no dot after
        {"Kaede(J)apan.Ltd", 5, 3, true, false, ""},           // brackets elsewhere
        {"s-saitol)kotobuki ne.jp", 7, 3, true, false, ""},   // a space in the host
    };
    for (const auto &c : cases) {
        PostEngine e(8);
        auto s = make(c.text, e.pvs()->preset.lang_id);
        s->lang_mask = 0;
        const std::string before = text_of(*s);
        s->ch[c.piece].cut_id = c.cut;
        if (c.touch) s->ch[c.piece + 1].x = s->ch[c.piece].x + s->ch[c.piece].width;
        ASSERT_EQ(pvs_post_category_e_mail(s.get(), e.pvs()), 0) << c.text;
        EXPECT_EQ(s->category == PVS_CAT_EMAIL, c.email) << c.text;
        EXPECT_EQ(text_of(*s), c.email ? std::string(c.after) : before) << c.text;
    }
}

TEST(JudgeCut, RecordInTwo)
{
    std::vector<PVS_STRING> list(PVS_LIST_STRINGS);
    for (auto &r : list)
        pvs_string_reset(&r);
    list[0] = *make("first");
    list[1] = *make("TEL 03-1234-5678");
    list[1].string_index = 1;
    list[1].box_x = 100;
    list[1].scale = 2048;  // line image at half the page size
    list[2] = *make("last");
    list[2].string_index = 2;
    MO_INT32 count = 3;
    ASSERT_EQ(pvs_post_div_to_column(list.data(), &count, 1, 3), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(text_of(list[1]), "TEL");
    EXPECT_EQ(text_of(list[2]), "03-1234-5678");  // leading space dropped
    EXPECT_EQ(text_of(list[3]), "last");
    EXPECT_EQ(list[1].sep_no, 0);
    EXPECT_EQ(list[2].sep_no, 1);
    EXPECT_EQ(list[2].string_index, 1);
    EXPECT_EQ(list[1].length, 58);      // 0 .. 40 + 18
    EXPECT_EQ(list[1].box_width, 116);  // in page pixels at scale 2
    EXPECT_EQ(list[2].box_x, 216);
    EXPECT_EQ(list[2].ch[0].x, 22);  // 80 - 58
    EXPECT_EQ(list[2].category, 0);
    // cutting the first part again renumbers the later parts of the string
    ASSERT_EQ(pvs_post_div_to_column(list.data(), &count, 1, 1), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(list[2].sep_no, 1);
    EXPECT_EQ(list[3].sep_no, 2);
    // column at or beyond the count, or not above 0: nothing
    ASSERT_EQ(pvs_post_div_to_column(list.data(), &count, 4, 4), 0);
    ASSERT_EQ(pvs_post_div_to_column(list.data(), &count, 4, 0), 0);
    EXPECT_EQ(count, 5);
    // a part of spaces only keeps no character
    list[5] = *make("abcd");
    pvs_char_set_code(&list[5].ch[2], 0, 0x20);
    pvs_char_set_code(&list[5].ch[3], 0, 0x20);
    list[5].string_index = 5;
    count = 6;
    ASSERT_EQ(pvs_post_div_to_column(list.data(), &count, 5, 2), 0);
    EXPECT_EQ(list[6].char_num, 0);
    // a full list is left alone
    count = PVS_LIST_STRINGS;
    ASSERT_EQ(pvs_post_div_to_column(list.data(), &count, 0, 2), 0);
    EXPECT_EQ(count, PVS_LIST_STRINGS);
}

TEST(JudgeCandidates, MovesAndNotation)
{
    auto s = make("{a|b:100|c:120}x");
    ASSERT_EQ(pvs_post_replace_candidate(s.get(), 0, 2), 0);
    EXPECT_EQ(pvs_char_code(&s->ch[0], 0), 'c');
    EXPECT_EQ(pvs_char_score(&s->ch[0], 0), 120);
    EXPECT_EQ(pvs_char_code(&s->ch[0], 1), 'a');
    EXPECT_EQ(pvs_char_code(&s->ch[0], 2), 'b');
    EXPECT_NE(pvs_post_replace_candidate(s.get(), 0, 3), 0);
    EXPECT_NE(pvs_post_replace_candidate(s.get(), 2, 1), 0);

    auto srch = std::make_unique<PVS_SRCH_HANDLE>();
    std::memset(srch.get(), 0, sizeof *srch);
    // the word runs past the string's end: only the characters inside move
    auto t = make("x{a|b:100}{c|d:100}");
    srch->reading_len = 4;
    const MO_UINT16 word[] = {'x', 'b', 'd', 'z'};
    std::memcpy(srch->reading, word, sizeof word);
    ASSERT_EQ(pvs_post_moveup_keyword(t.get(), srch.get(), 0, 4), 0);
    EXPECT_EQ(text_of(*t), "xbd");
    EXPECT_EQ(pvs_char_score(&t->ch[1], 0), 0);
    ASSERT_EQ(pvs_post_moveup_keyword(t.get(), srch.get(), 99, 100), 0);
    EXPECT_NE(pvs_post_moveup_keyword(t.get(), srch.get(), 100, 1), 0);

    struct {
        const char *notation;
        MO_INT32 result;
        MO_UINT16 category;
    } notes[] = {{"0080%", 0, 0x0080},           {"4001", 0, 0x4001}, {"2100%x", 0, 0x2100}, {"c0", 0, 0xc0},
                 {"40%", PVS_ERR_POST_RANGE, 0}, {"", 0, 0}};
    for (const auto &n : notes) {
        const std::vector<MO_UINT16> w = posttest::w(n.notation);
        srch->notation_len = static_cast<int32_t>(w.size());
        std::memset(srch->notation, 0, sizeof srch->notation);
        std::copy(w.begin(), w.end(), srch->notation);
        MO_UINT16 cat = 0xFFFF;
        EXPECT_EQ(pvs_post_dstng_get_category(&cat, srch.get()), n.result) << n.notation;
        if (n.result == 0) {
            EXPECT_EQ(cat, n.category) << n.notation;
        }
    }
    srch->notation_len = 102;
    MO_UINT16 cat = 0;
    EXPECT_EQ(pvs_post_dstng_get_category(&cat, srch.get()), PVS_ERR_POST_RANGE);

    MO_UINT16 dst[24];
    MO_INT32 n = -1;
    auto field = posttest::w("abc%def");
    field.push_back(0);
    ASSERT_EQ(pvs_post_get_split(field.data(), dst, &n), 0);
    EXPECT_EQ(n, 3);
    auto twenty = posttest::w("abcdefghijklmnopqrst");
    twenty.push_back(0);
    ASSERT_EQ(pvs_post_get_split(twenty.data(), dst, &n), 0);
    EXPECT_EQ(n, 0);
    auto nineteen = posttest::w("abcdefghijklmnopqrs%");
    ASSERT_EQ(pvs_post_get_split(nineteen.data(), dst, &n), 0);
    EXPECT_EQ(n, 19);
    EXPECT_EQ(pvs_post_get_char_small('Q'), 'q');
    EXPECT_EQ(pvs_post_get_char_small('7'), '7');
}

TEST(JudgeLargest, OrderAndRoom)
{
    Boxes b;
    const int heights[] = {40, 80, 60, 20, 80};
    for (int h : heights) {
        b.add({0, 0, 100, h}, "abcdef");
        b.list[b.n - 1].ref_height = h;
    }
    b.list[3].category = PVS_CAT_TEL;
    MO_INT32 pos[3], n = -1;
    ASSERT_EQ(pvs_post_get_largestr_index(b.list.data(), b.n, 0, PVS_CAT_ADDRESS, pos, &n, 3, 3, 3, 40, 40), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(pos[1], 4);  // equal sizes keep their order
    EXPECT_EQ(pos[2], 2);
    ASSERT_EQ(pvs_post_get_largestr_index(b.list.data(), b.n, 0, 0, pos, &n, 3, 3, 3, 5, 5), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pos[0], -1);
    EXPECT_NE(pvs_post_get_largestr_index(b.list.data(), b.n, 0, 0, pos, &n, 3, 3, 3, 101, 5), 0);
}

// Keyword searches against the built Japanese and Latin word dictionaries.
struct Searcher {
    PostEngine e;
    PVS_SRCH_HANDLE *s;
    explicit Searcher(int preset) : e(preset), s(pvs_post_srch(e.pvs()))
    {
        EXPECT_EQ(pvs_srch_set_work_area(s, e.pvs()), 0);
        e.pvs()->post_cands = preset == 1 ? 10 : 5;
    }
};

TEST(JudgeKeywords, BeginDepartExistFull)
{
    Searcher j(9);
    struct {
        const char *text;
        MO_UINT16 request;
        int found;
        MO_UINT16 category;
        int keyword_len;
    } begins[] = {
        {"TEL 03-1234-5678", 0xE33F, 1, PVS_CAT_TEL, 3},
        {"FAX 03-1234-5678", 0xE33F, 1, PVS_CAT_FAX, 3},
        {"FAX 03-1234-5678", PVS_CAT_TEL, 0, 0, 0},      // not requested
        {"{丁|T:120}EL 03", 0xE33F, 1, PVS_CAT_TEL, 3},  // a later candidate completes the keyword
        {"ビル5F", 0xFFFF, 0, 0, 0},                     // a whole-string-only keyword is never taken
        {"T. 06-1234-2222", 0xE33F, 1, PVS_CAT_TEL, 2},  // one-letter labels
        {"F. 06-1234-2223", 0xE33F, 1, PVS_CAT_FAX, 2},
        {"T. Baker", 0xE33F, 0, 0, 0},  // an initial before a word is no label
        {"Tel: Aviv", 0xE33F, 0, 0, 0},
        {"TEL", 0xE33F, 1, PVS_CAT_TEL, 3},  // a label alone stays one
    };
    for (const auto &c : begins) {
        auto s = make(c.text, 9);
        MO_INT32 found = -1;
        ASSERT_EQ(pvs_post_category_begin_n_char(s.get(), c.request, j.s, j.e.pvs(), &found), 0) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(s->category, c.category) << c.text;
        EXPECT_EQ(s->keyword_len, c.keyword_len) << c.text;
    }
    auto moved = make("{丁|T:120}EL 03", 9);
    MO_INT32 found = 0;
    pvs_post_category_begin_n_char(moved.get(), 0xE33F, j.s, j.e.pvs(), &found);
    EXPECT_EQ(text_of(*moved), "TEL 03");

    // the department-and-title search and the full-string search (full) give a found flag and a position
    struct {
        bool full;
        const char *text;
        int found;
        MO_UINT16 category;
        int position;
    } positioned[] = {
        {false, "第二営業部", 1, PVS_CAT_DEPARTMENT, 2},
        {false, "代表取締役社長", 1, PVS_CAT_TITLE, 5},
        {false, "課長", 1, PVS_CAT_TITLE, 0},
        {false, "サクラビル5階", 0, 0, 0},  // building words are never a department
        {false, "高橋美咲", 0, 0, 0},
        {true, "電話番号 03-1234-5678", 1, PVS_CAT_TEL, 0},
        {true, "お問合せ電話番号0312345678", 1, PVS_CAT_TEL, 4},
        {true, "電話番号 03", 0, 0, 0},  // a telephone keyword needs more than 3 digits in a row
        {true, "株式会社", 1, PVS_CAT_COMPANY, 0},
        {true, "銀行", 0, 0, 0},  // fewer than 3 characters
    };
    for (const auto &c : positioned) {
        auto s = make(c.text, 9);
        MO_INT32 pos = -1, f = -1;
        const MO_INT32 r = c.full ? pvs_post_category_full_string(s.get(), 0xE3FF, j.s, &pos, j.e.pvs(), &f)
                                  : pvs_post_category_depart_title(s.get(), 0x00C0, j.s, &pos, j.e.pvs(), &f);
        ASSERT_EQ(r, 0) << c.text;
        EXPECT_EQ(f, c.found) << c.text;
        EXPECT_EQ(s->category, c.category) << c.text;
        if (c.found) {
            EXPECT_EQ(pos, c.position) << c.text;
        }
    }

    auto company = make("株式会社ミドリノ", 9);
    ASSERT_EQ(pvs_post_search_exist_category(company.get(), PVS_CAT_COMPANY, 2, j.s, j.e.pvs(), &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(company->category, PVS_CAT_COMPANY);
    auto bank = make("みどり銀行", 9);
    ASSERT_EQ(pvs_post_search_exist_category(bank.get(), 0x4001, 2, j.s, j.e.pvs(), &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(bank->category, PVS_CAT_COMPANY);  // the whole-string bit is dropped
}

}  // namespace

// Keywords read with look-alike letters take the keyword's letters as second candidates; the first
// candidates stay as read.
TEST(JudgeKeywords, LookAlikeLettersSpellKeywords)
{
    Searcher j(1);
    const MO_UINT16 mask = PVS_CAT_TITLE | PVS_CAT_DEPARTMENT | PVS_CAT_COMPANY;
    struct {
        const char *text;
        int words;
        const char *want;  // the reading of the second candidates where a keyword gave them
    } const cases[] = {
        {"Senlor Archltect", 2, "Senior Architect"},      // one stroke each
        {"Logist1cs D1vis1on", 2, "Logistics Division"},  // two strokes in a word of eight
        {"D1v1s1on", 0, "D1v1s1on"},                      // three are too many for eight letters
        {"Qua1ity Assurance", 1, "Quality Assurance"},
        {"Sa1es", 1, "Sales"},                            // five letters are enough
        {"Dlv. Tearn", 0, "Dlv. Tearn"},                  // shorter words are never matched
        {"Englneering", 1, "Engineering"},                // a long word by its last eight letters
        {"Manaqerial", 0, "Manaqerial"},                  // a word with letters past the keyword
        {"Carla Ol1ver", 0, "Carla Ol1ver"},              // no keyword near a name
        {"sa1es@lakeside.example", 0, "sa1es@lakeside.example"},  // never in an e-mail address
        {"Director", 0, "Director"},                              // a keyword read right
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        MO_INT32 words = -1;
        ASSERT_EQ(pvs_post_lookalike_keywords(s.get(), mask, false, j.s, &words), 0) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
        std::string first, reading;
        for (int k = 0; k < s->char_num; ++k) {
            const char read = static_cast<char>(pvs_char_code(&s->ch[k], 0));
            first += read;
            const bool given = s->ch[k].cand_num >= 2 && c.want[k] != read;
            reading += given ? static_cast<char>(pvs_char_code(&s->ch[k], 1)) : read;
            if (given) {
                EXPECT_EQ(pvs_char_score(&s->ch[k], 1), pvs_char_score(&s->ch[k], 0)) << c.text;
            }
        }
        EXPECT_EQ(first, c.text);
        EXPECT_EQ(reading, c.want);
    }
    EXPECT_TRUE(pvs_post_lookalike('1', 'l'));
    EXPECT_TRUE(pvs_post_lookalike('0', 'O'));
    EXPECT_TRUE(pvs_post_lookalike('e', 'E'));
    EXPECT_FALSE(pvs_post_lookalike('1', 'O'));
    EXPECT_FALSE(pvs_post_lookalike('m', 'n'));
}

// A telephone or fax label spelled by the lower candidates of a figure that follows figures stands
// inside the number; a label read first as letters, or a figure after a label or a mark, does not.
TEST(JudgeKeywords, TelephoneLabelInsideANumber)
{
    const struct {
        const char *text;
        int at;
        bool inside;
    } cases[] = {
        {"415 {5|F:170} 555", 4, true},     // after a space, figures before it
        {"415{5|F:170}55", 3, true},        // right after a figure
        {"{5|F:170} 555 0273", 0, false},   // nothing before it
        {"+1 {F|5:140}ax 555", 3, false},   // read first as a letter
        {"Ph. {5|F:170} 555", 4, false},    // after a mark
        {"Tel {5|F:170}55", 4, false},      // after a word and a space
        {"0{l|1:90} {5|F:170}", 3, false},  // a figure only among the lower candidates before it
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 1);
        EXPECT_EQ(pvs_post_label_inside_number(s.get(), c.at), c.inside) << c.text;
    }
    EXPECT_FALSE(pvs_post_label_inside_number(nullptr, 1));
}

// Lifted, the keyword's letters become the reading, and two characters drawn as one letter (rn, vv,
// cl) become that letter; without lifting such a word is left.
TEST(JudgeKeywords, LookAlikeLettersLiftedAndPairsMadeOne)
{
    Searcher j(1);
    const MO_UINT16 mask = PVS_CAT_TITLE | PVS_CAT_DEPARTMENT;
    struct {
        const char *text;
        bool lift;
        int words;
        const char *want;
    } const cases[] = {
        {"Sales Departrnent", true, 1, "Sales Department"},
        {"Sales Departrnent", false, 0, "Sales Departrnent"},
        {"Senior Fellovv", true, 1, "Senior Fellow"},
        {"Proclucer", true, 1, "Producer"},
        {"Senlor Archltect", true, 2, "Senior Architect"},
        {"Carla Ol1ver", true, 0, "Carla Ol1ver"},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        MO_INT32 words = -1;
        ASSERT_EQ(pvs_post_lookalike_keywords(s.get(), mask, c.lift, j.s, &words), 0) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
        std::string read;
        for (int k = 0; k < s->char_num; ++k)
            read += static_cast<char>(pvs_char_code(&s->ch[k], 0));
        EXPECT_EQ(read, c.want) << c.text;
    }
}

// A card without a title: the word nearest a title keyword by one edit (two in a keyword of eight or
// more letters), a letter for another, one missing or extra, or two read as one and one as two,
// takes the keyword's letters; the read letters stay as second candidates.
TEST(JudgeKeywords, TitleKeywordReadWithLettersWrong)
{
    Searcher j(1);
    struct {
        std::vector<const char *> texts;
        int position;
        const char *want;  // the string mended, as it reads after
    } const cases[] = {
        {{"Lucas Castiglione", "Vice PresMent", "Human Resoumes"}, 1, "Vice President"},  // id read as one
        {{"Prmident"}, 0, "President"},                                                // es read as one
        {{"Oilice 1Ianager"}, 0, "Oilice Manager"},                     // one read as two
        {{"Lead Scientst"}, 0, "Lead Scientist"},                       // a letter missing
        {{"Lead Scieni.ist"}, 0, "Lead Scientist"},                     // a letter read with a dot
        {{"Prmidnt", "Senior Dirrector"}, 1, "Senior Director"},        // the nearest of the card
        {{"SALES MANAGFR"}, 0, "SALES MANAGER"},                        // the case of the word
        {{"Directcr"}, -1, ""},  // as near Director as Directeur (c read for eu)
        {{"Prsdnt"}, -1, ""},                                           // too many edits
        {{"Lena Owens"}, -1, ""},                                       // keywords of five letters are not read so
        {{"Harbor Partners"}, -1, ""},                                  // a keyword and a letter at its end
        {{"Head Office"}, -1, ""},                                      // a keyword less its last letter
        {{"Head Officc"}, -1, ""},                                      // nor one that runs on past its end
        {{"Manager 12"}, -1, ""},                                       // a number beside it
        {{"nanager@harbor.example"}, -1, ""},                           // an e-mail address
    };
    for (const auto &c : cases) {
        std::vector<PVS_STRING> list(c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            list[i] = *make(c.texts[i], 25);
        MO_INT32 at = -2;
        ASSERT_EQ(pvs_post_misread_title(list.data(), static_cast<MO_INT32>(list.size()), j.s, &at), 0)
            << c.texts[0];
        EXPECT_EQ(at, c.position) << c.texts[0];
        for (size_t i = 0; i < c.texts.size(); ++i) {
            std::string read;
            for (int k = 0; k < list[i].char_num; ++k)
                read += static_cast<char>(pvs_char_code(&list[i].ch[k], 0));
            EXPECT_EQ(read, static_cast<int>(i) == at ? std::string(c.want) : std::string(c.texts[i])) << c.texts[0];
        }
    }
    // the letter read stays a candidate; a category given keeps the string out
    std::vector<PVS_STRING> list(1, *make("Prmident", 25));
    MO_INT32 at = -1;
    ASSERT_EQ(pvs_post_misread_title(list.data(), 1, j.s, &at), 0);
    ASSERT_EQ(at, 0);
    EXPECT_EQ(pvs_corr_find(&list[0].ch[2], 'm'), 1);
    list[0] = *make("Prmident", 25);
    list[0].category = PVS_CAT_DEPARTMENT;
    ASSERT_EQ(pvs_post_misread_title(list.data(), 1, j.s, &at), 0);
    EXPECT_EQ(at, -1);
}

// Words of a department or title one edit from a keyword take its letters; a word printed in
// capitals keeps them.
TEST(JudgeKeywords, KeywordWordsReadWithOneEdit)
{
    Searcher j(1);
    struct {
        const char *text;
        int words;
        const char *want;
    } const cases[] = {
        {"Qpality Assurance Division", 1, "Quality Assurance Division"},
        {"Quality Assumnce Division", 1, "Quality Assurance Division"},  // ra read as one
        {"Marketing Depanment", 1, "Marketing Department"},
        {"MARKETING DEPANMENT", 1, "MARKETING DEPARTMENT"},
        {"Field Sevice Manager", 1, "Field Service Manager"},
        {"Lfarketing Depanment", 2, "Marketing Department"},               // both words, the first from two
        {"Officc Manager", 1, "Office Manager"},                          // c read for e, half an edit
        {"Field Operation", 0, "Field Operation"},                        // a keyword less its last letter
        {"Strategic Planning", 0, "Strategic Planning"},                  // its end is no letter of Strategy
        {"O_uality Assurance", 0, "O_uality Assurance"},                  // a sign beside the word
        {"sales@qpality.example", 0, "sales@qpality.example"},
        // two edits in a keyword of eight letters or more, when it alone fits
        {"Field Opemdons", 1, "Field Operations"},
        {"Quallty Assumnoe", 2, "Quality Assurance"},
        // a keyword kept by its tail ends a word whose first letters stay as read
        {"Human Resoumes", 1, "Human Resources"},
        {"Human Resources", 0, "Human Resources"},
        {"Marketing Department", 0, "Marketing Department"},  // a keyword read right stays
        {"Product Developnent", 1, "Product Development"},
        {"Opemtions Division", 1, "Operations Division"},  // the whole keyword before a tail as near
        {"Head ofOperations", 0, "Head ofOperations"},     // a word that ends with a keyword
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        MO_INT32 words = -1;
        ASSERT_EQ(pvs_post_misread_keywords(s.get(), PVS_CAT_TITLE | PVS_CAT_DEPARTMENT, j.s, &words), 0) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
        std::string read;
        for (int k = 0; k < s->char_num; ++k)
            read += static_cast<char>(pvs_char_code(&s->ch[k], 0));
        EXPECT_EQ(read, c.want) << c.text;
    }
}

// Letters drawn alike cost half an edit: two of them mend a word of six or seven letters and one a
// keyword of four or five letters, where two edits of other letters would not; a stroke alone before
// a word in small letters is the stem of its capital, a capital and a sign before the word are one.
TEST(JudgeKeywords, LettersDrawnAlikeCostHalfAnEdit)
{
    Searcher j(1);
    struct {
        const char *text;
        int words;
        const char *want;
    } const cases[] = {
        {"Lcad Engineer", 1, "Lead Engineer"},            // c for e in a keyword of four letters
        {"Regional Oilice", 1, "Regional Office"},        // i and l for f f
        {"FieM Operations", 1, "Field Operations"},       // M for ld
        {"Technical Senrices", 1, "Technical Services"},  // nr for rv
        {"Customer Suppon", 1, "Customer Support"},       // n for rt at the word's end
        {"Tcam Lead", 1, "Team Lead"},
        {"l inancial Services", 1, "Financial Services"},  // the stem of F alone
        {"L`ustomer Care", 1, "Customer Care"},            // a capital and a sign for C
        {"Ozzice Manager", 0, "Ozzice Manager"},           // two edits of other letters
        {"Vlcc President", 0, "Vlcc President"},           // two drawn alike in four letters
        {"Heal Services", 0, "Heal Services"},             // l is not drawn like d
        {"Sale Team", 0, "Sale Team"},                     // a keyword less its last letter
        {"l ales Team", 0, "l ales Team"},                 // S stands on no stem
        {"Field Operations", 0, "Field Operations"},       // keywords stay
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        MO_INT32 words = -1;
        ASSERT_EQ(pvs_post_misread_keywords(s.get(), PVS_CAT_TITLE | PVS_CAT_DEPARTMENT, j.s, &words), 0) << c.text;
        EXPECT_EQ(words, c.words) << c.text;
        EXPECT_EQ(text_of(*s), c.want) << c.text;
    }
}

namespace {

// The first word of a title or department line in small letters takes its capital when the
// capitalised word is a keyword.
TEST(JudgeKeywords, FirstWordTakesTheCapitalOfItsKeyword)
{
    Searcher j(1);
    struct {
        const char *text;
        int changed;
        const char *want;
    } const cases[] = {
        {"president", 1, "President"},
        {"director of Sales", 1, "Director of Sales"},
        {"marketing Department", 1, "Marketing Department"},
        {"President", 0, "President"},
        {"senior engineer", 0, "senior engineer"},  // a line set in small letters keeps them
        {"harbor Partners", 0, "harbor Partners"},  // no keyword
        {"ceo", 0, "ceo"},                          // too short
        {"sales@harbor.example", 0, "sales@harbor.example"},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        MO_INT32 changed = -1;
        ASSERT_EQ(pvs_post_keyword_capital(s.get(), PVS_CAT_TITLE | PVS_CAT_DEPARTMENT, j.s, &changed), 0) << c.text;
        EXPECT_EQ(changed, c.changed) << c.text;
        EXPECT_EQ(text_of(*s), c.want) << c.text;
    }
}

// A line opening with two bars apart before a small letter opens with an H in two strokes.
TEST(JudgeKeywords, CapitalInTwoStrokesAtTheLineStart)
{
    struct {
        const char *text;
        int made;
        const char *want;
    } const cases[] = {
        {"I Iuman Resources", 1, "Human Resources"},
        {"l Iead Office", 1, "Head Office"},
        {"I IUMAN RESOURCES", 0, "I IUMAN RESOURCES"},  // no small letter after the bars
        {"Level I Instructor", 0, "Level I Instructor"},  // not at the line's start
        {"I I", 0, "I I"},
    };
    for (const auto &c : cases) {
        auto s = make(c.text, 25);
        EXPECT_EQ(pvs_post_split_capital(s.get()), c.made) << c.text;
        EXPECT_EQ(text_of(*s), c.want) << c.text;
    }
}

}  // namespace
