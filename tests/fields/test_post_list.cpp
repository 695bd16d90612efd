// Post-list reads and edits: bounds of the public getters, categories, sorting, joins and the
// e-mail clean-up.
#include "post_fixture.h"

namespace {

using posttest::Box;
using posttest::PostEngine;
using posttest::w;

// Three strings posted under preset 8 with their categories set afterwards.
struct Posted : PostEngine {
    Posted()
    {
        add_string(w("abcde"), Box{100, 100, 300, 36});
        add_string(w("xy"), Box{100, 200, 200, 36});
        add_string(w("q"), Box{100, 300, 100, 36});
        EXPECT_EQ(mo_post(h, 1, 1, 1023, 3, 0), MO_OK);
    }
};

TEST(PostGetters, CategoryValuesAreTheOrOfTheirBits)
{
    struct Case {
        MO_UINT16 bits;
        MO_UINT32 value;
    } cases[] = {{0x0100, 1},   {0x0200, 2},   {0x0400, 4},   {0x0800, 8},   {0x1000, 16}, {0x8000, 32}, {0x4000, 64},
                 {0x2000, 128}, {0x0040, 256}, {0x0080, 512}, {0x2100, 129}, {0x0002, 0},  {0x0801, 8},  {0, 0}};
    Posted e;
    for (const Case &c : cases) {
        e.post()[1].category = c.bits;
        EXPECT_EQ(e.category_of(1), c.value) << std::hex << c.bits;
    }
    for (int k = 0; k < PVS_CATEGORIES; ++k)
        EXPECT_EQ(pvs_post_value_to_bits(pvs_post_category_values[k]), pvs_post_category_bits[k]);
}

TEST(PostGetters, BoundsOfEveryRead)
{
    Posted e;
    MO_INT32 n = 0;
    MO_UINT32 cat = 0;
    MO_UINT8 code[2];
    EXPECT_EQ(e.post_count(), 3);
    EXPECT_EQ(mo_post_get_dtstr_num(nullptr, &n), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_post_get_dtstr_num(e.h, nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_category(e.h, &cat, -1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_category(e.h, &cat, 3), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_char_num(e.h, &n, 2), MO_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(mo_post_get_candidate_num(e.h, &n, 0, 5), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_candidate_num(e.h, &n, 0, 4), MO_OK);
    EXPECT_EQ(mo_post_get_char(e.h, code, 0, 4, 1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_char(e.h, code, 0, 4, 0), MO_OK);
    EXPECT_EQ(code[1], 'e');
    EXPECT_EQ(mo_post_get_char(e.h, nullptr, 0, 0, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_char(nullptr, code, 0, 0, 0), MO_ERROR_INVALID_HANDLE);
    MO_INT32 colour = 0;
    EXPECT_EQ(mo_post_get_color(e.h, 0, &colour), MO_OK);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(mo_post_get_color(e.h, 3, &colour), MO_ERROR_INVALID_PARAMETER);
    // a broken character count reads as a failure, never past the record
    e.post()[0].char_num = 101;
    EXPECT_EQ(mo_post_get_char_num(e.h, &n, 0), MO_NG);
}

TEST(PostGetters, StringCopyKeepsRoomForTheEndMark)
{
    Posted e;
    MO_UINT8 buf[16];
    struct Case {
        int size;
        int chars;
    } cases[] = {{4, 1}, {5, 1}, {6, 2}, {13, 5}, {14, 5}};
    for (const Case &c : cases) {
        memset(buf, 0xEE, sizeof buf);
        ASSERT_EQ(mo_post_get_str(e.h, buf, c.size, 0), MO_OK) << c.size;
        for (int k = 0; k < c.chars; ++k)
            EXPECT_EQ(buf[2 * k + 1], "abcde"[k]) << c.size;
        EXPECT_EQ(buf[2 * c.chars], 0);
        EXPECT_EQ(buf[2 * c.chars + 1], 0);
        EXPECT_EQ(buf[2 * c.chars + 2], 0xEE) << "wrote past the end mark at size " << c.size;
    }
    EXPECT_EQ(mo_post_get_str(e.h, buf, 1, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_str(e.h, nullptr, 8, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post_get_str(e.h, buf, 8, 3), MO_ERROR_INVALID_PARAMETER);
    e.post()[1].char_num = 0;
    ASSERT_EQ(mo_post_get_str(e.h, buf, 8, 1), MO_OK);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);
    // an empty list
    e.post()[0].string_index = -1;
    EXPECT_EQ(e.post_count(), 0);
    EXPECT_EQ(mo_post_get_str(e.h, buf, 8, 0), MO_NG);
}

TEST(PostGetters, PointOfAWholeStringOnly)
{
    Posted e;
    MO_INT32 x1, y1, x2, y2, x3, y3, x4, y4;
    ASSERT_EQ(mo_post_get_point(e.h, 1, &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4), MO_OK);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 200);
    EXPECT_EQ(x3, 299);
    EXPECT_EQ(y3, 235);
    e.post()[1].sep_no = 1;
    EXPECT_EQ(mo_post_get_point(e.h, 1, &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4), MO_NG);
    e.post()[1].sep_no = -1;
    e.post()[1].string_index = 77;
    EXPECT_EQ(mo_post_get_point(e.h, 1, &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4), MO_NG);
}

TEST(PostGetters, JudgementOfASetAsideString)
{
    Posted e;
    MO_INT32 j = 5;
    e.post()[2].char_num = 0;
    e.post()[2].lang_mask |= 1;
    ASSERT_EQ(mo_post_judgment(e.h, 2, &j), MO_OK);
    EXPECT_EQ(j, -1);
    // ADDRESS is always read again and loses its category in both lists
    e.post()[0].category = PVS_CAT_ADDRESS;
    e.raw()[0].category = PVS_CAT_ADDRESS;
    ASSERT_EQ(mo_post_judgment(e.h, 0, &j), MO_OK);
    EXPECT_EQ(j, -1);
    EXPECT_EQ(e.post()[0].category, 0);
    EXPECT_EQ(e.raw()[0].category, 0);
    // a clean single-byte TEL string stays
    e.post()[1].category = PVS_CAT_TEL;
    ASSERT_EQ(mo_post_judgment(e.h, 1, &j), MO_OK);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(mo_post_judgment(e.h, 3, &j), MO_ERROR_INVALID_PARAMETER);
}

TEST(PostGetters, OpenStringOfSignsIsReadAgain)
{
    // An open string read across a column of upright digits comes out as signs and stray kana or
    // radicals: read again when signs and wide characters make half of it, or wide characters alone
    // a third, or when two kanji or kana stand among its letters. A Latin line with a few signs or
    // one wide character stays; on a NAME string only wide characters count.
    struct Case {
        std::vector<MO_UINT16> text;
        MO_UINT16 category;
        MO_INT32 again;
    };
    const Case cases[] = {
        {{0x88D1, 0x9B79, '@', '`', 0x8349, 'l', 'r', 0x8152, '-', 'o', 'l', 0x8150, '-', 'u', ':', 's', '>'}, 0, -1},
        {w("=^^=^*F?=m^`n`="), 0, -1},
        {w("info_hase@kaede.ac.jp"), 0, 0},
        {w("Sales Dept., West Area"), 0, 0},
        {w("=^^=^*F?=m^`n`="), PVS_CAT_NAME, 0},
        {{0x88D1, '1', '9', 0x815A, 0x81AB, 0x8352, '{', 0x82AD, 0x815B, 'I', 'H', 't', 'r', 'l', 0x815B, 't', 'r',
          'l', '{', 0x82AD, 'H', 'l'},
         0,
         -1},
        {{'O', 's', 'a', 'k', 'a', ' ', 0x815B, ' ', 'K', 'o', 'b', 'e', ' ', 'B', 'r', 'a', 'n', 'c', 'h'}, 0, 0},
        // letters mostly, but two or more kanji, kana, repeat marks or sideways eights among them
        {{'i', 'i', 0x9544, 'o', 0x8187, 't', '`', ':', 'l', 'r', '~', 'r', 'I', 't', '~', 'l', 'r', '1', 0x8187, 'o',
          's', 'r'},
         0,
         -1},
        {{'{', '#', 0x937A, 'o', 'r', 0x8160, 'u', 0x8154, 'l', 'm', '=', '1', 'r', 0x8155, 'l', 'm', 'v', 't', 'c',
          'o', 't', 'o'},
         0,
         -1},
        // one such character, or wide marks a Latin line reads its dots and hyphens as, stay
        {{'S', 'a', 'l', 'e', 's', ' ', 0x9594, ' ', 'W', 'e', 's', 't', ' ', 'A', 'r', 'e', 'a'}, 0, 0},
        {{'w', 'w', 'w', 0x8142, 'k', 'a', 'e', 'd', 'e', 0x815B, 'g', 'r', 'o', 'u', 'p', 0x8142, 'n', 'e', 't'}, 0, 0},
    };
    for (const Case &c : cases) {
        Posted e;
        e.fill(&e.post()[1], c.text, 1, Box{100, 200, 200, 36});
        e.post()[1].category = c.category;
        MO_INT32 j = 5;
        ASSERT_EQ(mo_post_judgment(e.h, 1, &j), MO_OK);
        EXPECT_EQ(j, c.again) << c.text.size() << " " << c.category;
    }
}

TEST(PostEdits, SortIsStableByIndexThenSeparator)
{
    PostEngine e;
    PVS_STRING *l = e.post();
    struct Rec {
        int index, sep;
        MO_UINT16 tag;
    } recs[] = {{2, -1, 'a'}, {0, 1, 'b'}, {0, 0, 'c'}, {1, -1, 'd'}, {0, 1, 'e'}, {1, -1, 'f'}};
    for (int i = 0; i < 6; ++i) {
        e.fill(&l[i], {recs[i].tag}, recs[i].index, Box{0, 0, 10, 10});
        l[i].sep_no = recs[i].sep;
    }
    ASSERT_EQ(pvs_post_multi_sort(e.pvs(), 6), 0);
    const std::string want = "cbedfa";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pvs_char_code(&l[i].ch[0], 0), want[i]) << i;
    EXPECT_EQ(pvs_post_multi_sort(e.pvs(), 0), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_multi_sort(e.pvs(), 51), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_multi_add(e.pvs(), 6, 4), 0);
    EXPECT_EQ(l[3].string_index, 1);
    EXPECT_EQ(l[4].string_index, 2);
    EXPECT_EQ(l[5].string_index, 3);
    EXPECT_EQ(pvs_post_multi_add(e.pvs(), 51, 0), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_multi_clrsepdata(e.pvs(), 6), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l[i].sep_no, -1);
}

// Two strings ready to be joined; the first is the upper one.
struct Join : PostEngine {
    MO_INT32 first[2] = {100, 100}, second[2] = {150, 150}, counters[50] = {};
    explicit Join(int preset = 8) : PostEngine(preset)
    {
        add_string(w("abc"), Box{100, 100, 300, 36});
        add_string(w("Def"), Box{80, 150, 400, 36});
        for (int i = 0; i < 2; ++i) {
            post()[i] = raw()[i];
            post()[i].category = PVS_CAT_ADDRESS;
        }
        counters[0] = 2;
        counters[1] = 3;
    }
    MO_INT32 join(int kind)
    {
        MO_INT32 joined = -1;
        EXPECT_EQ(pvs_post_integration_of_data(pvs(), result(), 1, 0, second, first, counters, kind, &joined), 0);
        return joined;
    }
};

TEST(PostEdits, JoinUnitesTheBoxesAndCounters)
{
    Join j;
    ASSERT_EQ(j.join(2), 1);
    EXPECT_EQ(posttest::codes_of(j.post()[0]), w("abc Def"));
    EXPECT_EQ(j.post()[1].char_num, 0);
    EXPECT_EQ(j.post()[1].category, 0);
    const MT_STRING &a = j.result()->str[0];
    EXPECT_EQ(a.x1, 80);
    EXPECT_EQ(a.y1, 100);
    EXPECT_EQ(a.x3, 479);
    EXPECT_EQ(a.y3, 185);
    EXPECT_EQ(j.result()->str[1].x3, 0);
    EXPECT_EQ(j.counters[0], 6);
    EXPECT_EQ(j.counters[1], 0);
}

TEST(PostEdits, JoinRefusals)
{
    {
        Join j;
        j.post()[1].category = PVS_CAT_NAME;
        EXPECT_EQ(j.join(2), 0);
        EXPECT_EQ(j.post()[0].char_num, 3);
    }
    {
        Join j;
        j.fill(&j.post()[0], std::vector<MO_UINT16>(60, 'a'), 0, Box{100, 100, 300, 36});
        j.fill(&j.post()[1], std::vector<MO_UINT16>(60, 'b'), 1, Box{100, 150, 300, 36});
        j.post()[0].category = j.post()[1].category = PVS_CAT_ADDRESS;
        EXPECT_EQ(j.join(1), 0);
        EXPECT_EQ(j.post()[0].char_num, 60);
    }
    {
        Join j;
        MO_INT32 joined;
        EXPECT_EQ(pvs_post_integration_of_data(j.pvs(), j.result(), 0, 50, j.first, j.second, j.counters, 1, &joined),
                  PVS_ERR_POST_RANGE);
        EXPECT_EQ(pvs_post_integration_of_data(j.pvs(), j.result(), 0, 1, j.first, j.second, j.counters, 3, &joined),
                  PVS_ERR_POST_RANGE);
    }
    {
        // a box outside the detection entries is left alone
        Join j;
        j.post()[1].string_index = 150;
        EXPECT_EQ(j.join(1), 1);
        EXPECT_EQ(j.result()->str[0].x1, 100);
    }
}

TEST(PostEdits, LatinJoinSpacesACapitalisedName)
{
    Join j(1);
    j.post()[0].category = j.post()[1].category = PVS_CAT_COMPANY;
    EXPECT_EQ(j.join(1), 1);
    EXPECT_EQ(posttest::codes_of(j.post()[0]), w("abc Def"));
    Join k(8);
    k.post()[0].category = k.post()[1].category = PVS_CAT_COMPANY;
    EXPECT_EQ(k.join(1), 1);
    EXPECT_EQ(posttest::codes_of(k.post()[0]), w("abcDef"));
}

TEST(PostEdits, EmailAndUrlCleanUp)
{
    struct Case {
        int preset;
        MO_UINT16 category;
        std::string text;
        MO_UINT16 want_category;
        std::string want;
    } cases[] = {
        {1, PVS_CAT_EMAIL, "a@b.c", 0, "a@b.c"},
        {1, PVS_CAT_EMAIL, ":ab@cd.ef", PVS_CAT_EMAIL, "ab@cd.ef"},
        {1, PVS_CAT_URL, "www.ab.com", 0, "www.ab.com"},
        {1, PVS_CAT_URL, "www.abc.com", PVS_CAT_URL, "www.abc.com"},
        {8, PVS_CAT_EMAIL, "a@b.c", PVS_CAT_EMAIL, "a@b.c"},
    };
    for (const Case &c : cases) {
        PostEngine e(c.preset);
        PVS_STRING *s = &e.post()[0];
        e.fill(s, w(c.text), 0, Box{0, 0, 300, 36});
        s->category = c.category;
        ASSERT_EQ(pvs_post_email_url(s, e.pvs()), 0);
        EXPECT_EQ(s->category, c.want_category) << c.text;
        EXPECT_EQ(posttest::codes_of(*s), w(c.want)) << c.text;
    }
    // an address made E-MAIL by its label takes its "@" from a later candidate, as the e-mail
    // test would have (never at character 0, never in a web address)
    struct AtCase {
        int preset;
        MO_UINT16 category;
        std::string text;
        int at_candidate_of;  // character holding "@" as its third candidate
        std::string want;
    } at_cases[] = {
        {8, PVS_CAT_EMAIL, "m.ab8cd.example", 4, "m.ab@cd.example"},
        {1, PVS_CAT_EMAIL, "m.ab0cd.example", 4, "m.ab@cd.example"},
        {8, PVS_CAT_EMAIL, "m.ab@cd.exam8le", 12, "m.ab@cd.exam8le"},
        {8, PVS_CAT_EMAIL, "8m.abcd.example", 0, "8m.abcd.example"},
        {1, PVS_CAT_URL, "www.ab8cd.example", 6, "www.ab8cd.example"},
    };
    for (const AtCase &c : at_cases) {
        PostEngine e(c.preset);
        PVS_STRING *s = &e.post()[0];
        e.fill(s, w(c.text), 0, Box{0, 0, 400, 36});
        s->category = c.category;
        PVS_CHAR *ch = &s->ch[c.at_candidate_of];
        ch->cand_num = 3;
        pvs_char_set_code(ch, 1, 'B');
        pvs_char_set_code(ch, 2, '@');
        ASSERT_EQ(pvs_post_email_url(s, e.pvs()), 0);
        EXPECT_EQ(posttest::codes_of(*s), w(c.want)) << c.text;
        EXPECT_EQ(s->category, c.category) << c.text;
    }
    // double-byte candidates go; a character left with none is doubtful
    PostEngine e(8);
    PVS_STRING *s = &e.post()[0];
    e.fill(s, {0x8281, 'b', 0x8283, 0x8284, 'e', 'f', 'g'}, 0, Box{0, 0, 300, 36});
    s->category = PVS_CAT_EMAIL;
    s->ch[0].cand_num = 2;
    pvs_char_set_code(&s->ch[0], 1, 'a');
    ASSERT_EQ(pvs_post_email_url(s, e.pvs()), 0);
    EXPECT_EQ(posttest::codes_of(*s), w("abefg"));
    EXPECT_EQ(s->ch[0].cand_num, 1);
    EXPECT_EQ(s->category, PVS_CAT_EMAIL);
    s->ch[0].cut_id = 3;
    s->ch[1].cut_id = 3;
    s->ch[2].cut_id = 4;
    ASSERT_EQ(pvs_post_email_url(s, e.pvs()), 0);
    EXPECT_EQ(s->category, 0);
}

}  // namespace
