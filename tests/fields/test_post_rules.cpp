// Keyword tables: notation fields, table capacities, the sort, replacement and deletion rules,
// admissible candidates and the loading from the word dictionary.
#include "post_fixture.h"

namespace {

using posttest::Box;
using posttest::PostEngine;
using posttest::w;

TEST(PostFields, DecimalAndHexadecimalFields)
{
    struct Case {
        const char *text;
        bool hex;
        MO_INT32 rc, value;
    } cases[] = {
        {"0", false, 0, 0},
        {"1234", false, 0, 1234},
        {"12345", false, PVS_ERR_POST_RANGE, 0},
        {"", false, PVS_ERR_POST_RANGE, 0},
        {"1a", false, PVS_ERR_POST_RANGE, 0},
        {"2100", true, 0, 0x2100},
        {"fF", true, 0, 0xFF},
        {"g", true, PVS_ERR_POST_RANGE, 0},
        {"12345", true, PVS_ERR_POST_RANGE, 0},
    };
    for (const Case &c : cases) {
        auto chars = w(c.text);
        const MO_INT32 n = static_cast<MO_INT32>(chars.size());
        chars.push_back(0);
        MO_INT32 v = -1;
        const MO_INT32 rc = c.hex ? pvs_convert_category(&v, chars.data(), n) : pvs_convert_num(&v, chars.data(), n);
        EXPECT_EQ(rc, c.rc) << c.text;
        if (rc == 0) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    MO_INT32 v;
    EXPECT_EQ(pvs_convert_num(nullptr, w("1").data(), 1), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_convert_category(&v, nullptr, 1), PVS_ERR_POST_NULL);
    // a wide digit is no digit
    const MO_UINT16 wide_one[] = {0x8250};
    EXPECT_EQ(pvs_convert_num(&v, wide_one, 1), PVS_ERR_POST_RANGE);
}

// Rule tables loaded from notations written in the test.
struct Rules : PostEngine {
    PVS_REP_LOAD load{};
    PVS_KWD_TABLES *t = pvs_post_tables(pvs());
    Rules() { pvs_post_start_rep(t, &load); }
    MO_INT32 add(const std::vector<MO_UINT16> &n)
    {
        return pvs_post_add_rep(t, &load, n.data(), static_cast<MO_INT32>(n.size()));
    }
    MO_INT32 add(const std::string &n) { return add(w(n)); }
    MO_INT32 finish() { return pvs_post_finish_rep(t, &load); }
    std::vector<MO_UINT16> replace(const std::vector<MO_UINT16> &text, MO_UINT16 category = 0, bool before = true)
    {
        PVS_STRING *s = &post()[0];
        fill(s, text, 0, Box{0, 0, 400, 36});
        s->category = category;
        EXPECT_EQ(pvs_post_replace_str(pvs(), s, before ? 1 : 0), 0);
        return posttest::codes_of(*s);
    }
};

TEST(PostRules, TableChoiceAndPlacement)
{
    Rules r;
    // (direction, category mask zero or not) chooses the table; placement 1 fills from the front
    EXPECT_EQ(r.add("1%0%0%a%b%0%0%0"), 0);
    EXPECT_EQ(r.add("0%0%0%c%d%0%0%0"), 0);
    EXPECT_EQ(r.add("0%1%100%e%f%0%0%0"), 0);
    EXPECT_EQ(r.add("0%2%0%g%h%0%0%0"), 0);
    // broken fields are skipped, not stored
    EXPECT_EQ(r.add("2%0%0%a%b%0%0%0"), 0);
    EXPECT_EQ(r.add("0%3%0%a%b%0%0%0"), 0);
    EXPECT_EQ(r.add("0%0%0%%b%0%0%0"), 0);
    EXPECT_EQ(r.add("0%0%0%a%b%0%0"), 0);
    EXPECT_EQ(r.add("0%0%0%abcdefghijklmnopqrstu%b%0%0%0"), 0);
    // a value that is no number ends the load
    EXPECT_EQ(r.add("x%0%0%a%b%0%0%0"), PVS_ERR_POST_RANGE);
    EXPECT_EQ(r.add("0%0%0%a%b%0%z%0"), PVS_ERR_POST_RANGE);
    EXPECT_EQ(r.finish(), 0);
    EXPECT_EQ(r.t->rep_count[1], 2);
    EXPECT_EQ(r.t->rep_front[1], 1);
    EXPECT_EQ(r.t->rep_count[2], 1);
    EXPECT_EQ(r.t->rep_count[5], 1);
    EXPECT_EQ(r.t->rep_count[0] + r.t->rep_count[3] + r.t->rep_count[4], 0);
}

TEST(PostRules, TableHoldsOneRuleFewerThanItsCapacity)
{
    Rules r;
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(r.add("0%1%100%a%b%0%0%0"), 0) << i;
    EXPECT_EQ(r.add("1%1%100%a%b%0%0%0"), PVS_ERR_POST_FULL);
    // other tables still take rules
    EXPECT_EQ(r.add("0%1%0%a%b%0%0%0"), 0);
    EXPECT_EQ(r.finish(), 0);
    EXPECT_EQ(r.t->rep_count[2], 99);
}

TEST(PostRules, NoRuleAtAllIsAnError)
{
    Rules r;
    EXPECT_EQ(r.finish(), PVS_ERR_POST_FULL);
}

TEST(PostRules, MergeSortPutsTheRightHalfFirstOnEqualKeys)
{
    PostEngine e;
    PVS_KWD_TABLES *t = pvs_post_tables(e.pvs());
    memset(t->rep, 0, sizeof t->rep);
    // slots 0..4 with keys b a b a (empty)
    const MO_UINT16 keys[] = {'b', 'a', 'b', 'a', 0};
    for (int i = 0; i < 5; ++i) {
        t->rep[i].src[0] = keys[i];
        t->rep[i].src_len = keys[i] ? 1 : 0;
    }
    MO_UINT16 ptr[5] = {0, 1, 2, 3, 4};
    ASSERT_EQ(pvs_post_sort_kwd_rep(t, ptr, 0, 4, t->scratch), 0);
    // [0..2] [3..4]: a before b, equal keys from the right half first, the empty slot last
    const MO_UINT16 want[] = {3, 1, 2, 0, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ptr[i], want[i]) << i;
    EXPECT_EQ(pvs_post_sort_kwd_rep(t, ptr, 3, 2, t->scratch), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_sort_kwd_rep(t, ptr, -1, 2, t->scratch), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_sort_kwd_rep(t, nullptr, 0, 2, t->scratch), PVS_ERR_POST_NULL);
}

TEST(PostRules, ReplacementCases)
{
    struct Case {
        std::vector<std::string> rules;
        std::string text, want;
    } cases[] = {
        // a two-character source deleted only at the end or before a space
        {{"0%0%0%ab%%0%0%2"}, "xab", "x"},
        {{"0%0%0%ab%%0%0%2"}, "xab y", "x y"},
        {{"0%0%0%ab%%0%0%2"}, "xaby", "xaby"},
        // context before 1: the string's start or a space
        {{"0%0%0%O%0%0%1%0"}, "O1 O2", "01 02"},
        {{"0%0%0%O%0%0%1%0"}, "xO", "xO"},
        // character classes: digits on both sides
        {{"0%0%0%l%1%0%5%5"}, "1l1 al1", "111 al1"},
        {{"0%0%0%l%1%0%5%5"}, "l1", "l1"},
        // wildcard in the source
        {{"0%0%0%\x07z%Z%0%0%0"}, "az bz", "Z Z"},
        // group flags: the first rule of a group blocks its group for the rest of the string
        {{"0%0%0%a%A%1%0%0", "0%0%0%b%B%1%0%0", "0%0%0%c%C%0%0%0"}, "abc", "AbC"},
        {{"0%0%0%a%A%1%0%0", "0%0%0%b%B%2%0%0"}, "ab", "AB"},
        // placement-1 rules come before the sorted ones
        {{"0%0%0%a%S%0%0%0", "1%0%0%a%P%0%0%0"}, "a", "P"},
        // longer replacements move the rest down; the scan goes on after the replacement
        {{"0%0%0%a%aa%0%0%0"}, "ab", "aab"},
        // horizontal-only rules serve horizontal strings
        {{"0%1%0%q%Q%0%0%0"}, "q", "Q"},
        {{"0%2%0%q%Q%0%0%0"}, "q", "q"},
    };
    for (const Case &c : cases) {
        Rules r;
        for (const auto &rule : c.rules)
            ASSERT_EQ(r.add(rule), 0) << rule;
        ASSERT_EQ(r.finish(), 0);
        EXPECT_EQ(r.replace(w(c.text)), w(c.want)) << c.rules[0] << " on " << c.text;
    }
}

TEST(PostRules, DoubleByteRulesAfterTheBoundary)
{
    Rules r;
    const std::vector<MO_UINT16> wide0 = {'0', '%', '0', '%', '0', '%', 0x824F, '%', '0', '%', '0', '%', '0', '%', '0'};
    const std::vector<MO_UINT16> wide1 = {'0', '%', '0', '%', '0', '%', 0x8250, '%', '1', '%', '0', '%', '0', '%', '0'};
    ASSERT_EQ(r.add(wide1), 0);
    ASSERT_EQ(r.add(wide0), 0);
    ASSERT_EQ(r.add("0%0%0%a%b%0%0%0"), 0);
    ASSERT_EQ(r.finish(), 0);
    const MO_UINT16 single = 'a';
    EXPECT_EQ(r.t->rep_boundary[1], r.t->rep_front[1] + 1);
    EXPECT_EQ(r.replace({0x8250, 0x824F, single}), w("10b"));
}

TEST(PostRules, RulesAfterClassificationNeedASharedCategoryBit)
{
    Rules r;
    ASSERT_EQ(r.add("0%0%100%O%0%0%0%0"), 0);
    ASSERT_EQ(r.finish(), 0);
    EXPECT_EQ(r.replace(w("O3"), PVS_CAT_TEL, false), w("03"));
    EXPECT_EQ(r.replace(w("O3"), PVS_CAT_EMAIL, false), w("O3"));
    // before classification the table of category rules is not read
    EXPECT_EQ(r.replace(w("O3"), 0, true), w("O3"));
}

TEST(PostRules, GrowthStopsAtOneHundredCharacters)
{
    Rules r;
    ASSERT_EQ(r.add("0%0%0%a%xyz%0%0%0"), 0);
    ASSERT_EQ(r.finish(), 0);
    std::vector<MO_UINT16> text(98, 'b');
    text.push_back('a');
    const auto out = r.replace(text);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(out[98], 'x');
    EXPECT_EQ(out[99], 'y');
    // an inserted character takes the box of the one before it
    const PVS_STRING &s = r.post()[0];
    EXPECT_EQ(s.ch[99].x, s.ch[98].x);
}

TEST(PostRules, DeletionCases)
{
    struct Case {
        std::vector<std::string> entries;
        MO_UINT16 category;
        int any;
        std::string text, want;
    } cases[] = {
        // two wildcards delete the first two characters, then their group is used
        {{"0%\x07\x07%1"}, 0, 1, "abcdef", "cdef"},
        // group 0 entries apply as often as they match
        {{"0%-%0"}, 0, 1, "a-b-c", "abc"},
        // category entries apply only after classification, to strings of their category
        {{"100%Tel%0"}, PVS_CAT_TEL, 0, "Tel 03", " 03"},
        {{"100%Tel%0"}, PVS_CAT_FAX, 0, "Tel 03", "Tel 03"},
        {{"100%Tel%0"}, PVS_CAT_TEL, 1, "Tel 03", "Tel 03"},
        // a key running past the end matches nothing
        {{"0%ab%0"}, 0, 1, "xa", "xa"},
        // the walk tries the same place again after a deletion
        {{"0%ab%0"}, 0, 1, "aabb", "ab"},
    };
    for (const Case &c : cases) {
        PostEngine e;
        PVS_KWD_TABLES *t = pvs_post_tables(e.pvs());
        t->del_count = 0;
        for (const auto &entry : c.entries) {
            const auto n = w(entry);
            ASSERT_EQ(pvs_post_add_del(t, n.data(), static_cast<MO_INT32>(n.size())), 0);
        }
        PVS_STRING *s = &e.post()[0];
        e.fill(s, w(c.text), 0, Box{0, 0, 300, 36});
        s->category = c.category;
        ASSERT_EQ(pvs_post_del_str(e.pvs(), s, c.any), 0);
        EXPECT_EQ(posttest::codes_of(*s), w(c.want)) << c.entries[0] << " on " << c.text;
    }
}

TEST(PostRules, ShippedDictionariesLoad)
{
    for (int preset : {8, 1}) {
        PostEngine e(preset);
        PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.h));
        ASSERT_EQ(pvs_post_load_rep(e.pvs(), s), 0) << preset;
        ASSERT_EQ(pvs_post_load_del(e.pvs(), s), 0) << preset;
        const PVS_KWD_TABLES *t = pvs_post_tables(e.pvs());
        int rules = 0;
        for (int k = 0; k < PVS_REP_TABLES; ++k)
            rules += t->rep_count[k];
        EXPECT_GT(rules, 10) << preset;
        EXPECT_GT(t->del_count, 0) << preset;
    }
}

TEST(PostRules, DictionaryWithoutReplacementRulesFailsThePostCall)
{
    PostEngine e(8, "sei.a");
    e.add_string(w("abc"), Box{10, 10, 300, 36});
    EXPECT_EQ(mo_post(e.h, 1, 1, 1023, 1, 0), MO_NG);
}

TEST(PostRules, SecondCallMarksInadmissibleCandidates)
{
    PostEngine e(8);
    e.add_string({0x82A0, 'a'}, Box{10, 10, 300, 36});
    PVS_CHAR &c = e.raw()[0].ch[0];
    c.cand_num = 3;
    pvs_char_set_code(&c, 1, 'x');     // single-byte: always out of the word search
    pvs_char_set_code(&c, 2, 0xF040);  // outside the admissible ranges
    c.exclude = 0x00F0;
    ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 1, 0), MO_OK);
    // the first call loads the rules and marks nothing
    EXPECT_EQ(e.raw()[0].ch[0].exclude, 0x00F0);
    ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 1, 0), MO_OK);
    EXPECT_EQ(e.raw()[0].ch[0].exclude, 0x0006);
    EXPECT_EQ(e.raw()[0].ch[1].exclude, 0x0001);
}

TEST(PostRules, PreCorrectionsRunOnUncategorisedStrings)
{
    PostEngine e(8);
    // full-width digits become digits before classification
    e.add_string({0x8250, 0x8251, 0x8252}, Box{10, 10, 300, 36});
    ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 1, 0), MO_OK);
    EXPECT_EQ(e.text_of(0), w("123"));
}

TEST(PostRules, KeywordSlotsHoldTheLastListRead)
{
    PostEngine e(1);
    PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.h));
    MO_INT32 n = -1;
    ASSERT_EQ(pvs_post_read_keywords(s, "SCH_KEY_COMP_", &n), 0);
    EXPECT_GT(n, 0);
    EXPECT_NE(s->keywords[0][0], 0);
    EXPECT_EQ(s->keywords[n < PVS_SRCH_KEYWORDS ? n : 0][0], n < PVS_SRCH_KEYWORDS ? 0 : s->keywords[0][0]);
    ASSERT_EQ(pvs_post_read_keywords(s, "SCH_KEY_NONE_", &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s->keywords[0][0], 0);
}

}  // namespace
