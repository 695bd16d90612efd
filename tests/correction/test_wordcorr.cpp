#include <gtest/gtest.h>

#include <memory>

#include "correction_fixture.h"
#include "dictionary/pvs_wordcorr.h"

using namespace ctest;

namespace {

const dictc::Bytes &small_dic()
{
    static const dictc::Bytes d = words({"cat", "card", "cart", "dog", "baa", "aac", "stop", "xyzzy"});
    return d;
}

// Candidates of a letter list: "c:100 s:150" -> {{'c',100},{'s',150}}.
std::vector<Cand> alts(std::initializer_list<std::pair<char, uint16_t>> l)
{
    std::vector<Cand> out;
    for (auto [c, s] : l) {
        out.push_back({static_cast<uint16_t>(static_cast<uint8_t>(c)), s});
    }
    return out;
}

TEST(SrchSort, OrdersValuesStablyAndLeavesOutMinusOne)
{
    struct Case {
        std::vector<int32_t> values;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {{5, 3, 5, -1, 0, 3}, {4, 1, 5, 0, 2}}, {{0, 0, 0}, {0, 1, 2}}, {{-1, -1}, {}}, {{9, 8, 7, 6}, {3, 2, 1, 0}},
        {{1, 2, 1, 2, 1}, {0, 2, 4, 1, 3}},
    };
    for (const Case &c : cases) {
        std::vector<PVS_SRCH_NODE> nodes(c.values.size());
        int32_t first = 99;
        ASSERT_EQ(pvs_srch_sort(nodes.data(), &first, c.values.data(), static_cast<int32_t>(c.values.size())), 0);
        std::vector<int32_t> got;
        for (int32_t n = first; n >= 0 && got.size() <= c.values.size(); n = nodes[n].next) {
            got.push_back(nodes[n].entry);
        }
        EXPECT_EQ(got, c.order);
    }
    PVS_SRCH_NODE node;
    int32_t first = 0;
    const int32_t v = 0;
    EXPECT_EQ(pvs_srch_sort(nullptr, &first, &v, 1), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_sort(&node, nullptr, &v, 1), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_sort(&node, &first, nullptr, 1), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_sort(&node, &first, &v, 0), PVS_SRCH_ERR_RANGE);
}

struct SameCase {
    const char *name;
    Chars chars;
    const char *found;  // reading found, "" for none
};

TEST(SrchSame, FindsTheCheapestDictionaryWord)
{
    const SameCase cases[] = {
        {"first candidates spell a word", {alts({{'c', 0}}), alts({{'a', 0}}), alts({{'t', 0}})}, "cat"},
        {"second candidate of the middle",
         {alts({{'c', 100}}), alts({{'s', 100}, {'a', 150}}), alts({{'t', 100}})},
         "cat"},
        {"cheaper of two known words",
         {alts({{'c', 100}}), alts({{'a', 100}}), alts({{'r', 100}}), alts({{'x', 100}, {'t', 150}, {'d', 120}})},
         "card"},
        {"no spelling is a word",
         {alts({{'q', 100}, {'w', 120}}), alts({{'e', 100}, {'r', 130}}), alts({{'z', 100}})},
         ""},
        {"equal relative costs: the earlier character first",
         {alts({{'a', 100}, {'b', 200}}), alts({{'a', 100}}), alts({{'a', 100}, {'c', 200}})},
         "baa"},
        {"best candidate above the limit leaves only the first choice",
         {alts({{'c', 100}}), alts({{'x', 600}, {'a', 650}}), alts({{'t', 100}})},
         ""},
        {"scores below 100 cost 100",
         {alts({{'d', 0}, {'c', 90}}), alts({{'a', 10}}), alts({{'t', 100}, {'g', 100}})},
         "cat"},
        {"a candidate above the limit is left out",
         {alts({{'c', 100}}), alts({{'s', 100}, {'a', 501}}), alts({{'t', 100}})},
         ""},
    };
    for (const SameCase &c : cases) {
        Engine e(small_dic());
        PVS_STRING &s = e.work();
        fill(s, c.chars);
        const PVS_STRING before = s;
        ASSERT_EQ(pvs_srch_set_work_area(e.srch(), e.pvs()), 0);
        ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_EXACT, 0, s.char_num, nullptr, 0, 500, 10, 500, 0), 0) << c.name;
        if (*c.found == 0) {
            EXPECT_EQ(e.srch()->result_len, 0) << c.name;
        } else {
            EXPECT_GT(e.srch()->result_len, 0) << c.name;
            EXPECT_EQ(reading(*e.srch()), c.found) << c.name;
        }
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << c.name << ": the search changes no string";
    }
}

TEST(SrchSame, ExclusionMaskRemovesACandidate)
{
    Engine e(small_dic());
    PVS_STRING &s = e.work();
    fill(s, {alts({{'c', 100}}), alts({{'s', 100}, {'a', 150}}), alts({{'t', 100}})});
    pvs_srch_set_work_area(e.srch(), e.pvs());
    s.ch[1].exclude = 0x2;
    ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_EXACT, 0, 3, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_EQ(e.srch()->result_len, 0);
    s.ch[1].exclude = 0x1;  // bit 0 never excludes the first candidate
    ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_EXACT, 0, 3, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_EQ(reading(*e.srch()), "cat");
}

// Six characters of three candidates: the counts grow cheapest first while
// their product stays within 500, so the last character keeps two.
TEST(SrchSame, CombinationProductStaysWithinTheLimit)
{
    const char first[] = "abcdef";
    const char second[] = "ghijkl";
    const char third[] = "mnopqr";
    Chars chars;
    for (int j = 0; j < 6; ++j) {
        chars.push_back(alts({{first[j], 100},
                              {second[j], static_cast<uint16_t>(200 + j)},
                              {third[j], static_cast<uint16_t>(300 + j)}}));
    }
    struct Case {
        const char *word;
        bool found;
    };
    const Case cases[] = {
        {"mnopqf", true},   // third candidates of characters 0..4
        {"ghijkl", true},   // all second candidates
        {"abcder", false},  // third of the last character: past the limit
        {"mnopqr", false},
    };
    for (const Case &c : cases) {
        Engine e(words({c.word}));
        PVS_STRING &s = e.work();
        fill(s, chars);
        pvs_srch_set_work_area(e.srch(), e.pvs());
        ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_EXACT, 0, 6, nullptr, 0, 500, 3, 500, 0), 0);
        EXPECT_EQ(e.srch()->result_len > 0, c.found) << c.word;
    }
    // a smaller combination limit admits fewer
    Engine e(words({"ghijkl"}));
    fill(e.work(), chars);
    pvs_srch_set_work_area(e.srch(), e.pvs());
    ASSERT_EQ(pvs_srch_same(e.srch(), &e.work(), PVS_SRCH_EXACT, 0, 6, nullptr, 0, 500, 3, 32, 0), 0);
    EXPECT_EQ(e.srch()->result_len, 0);
    ASSERT_EQ(pvs_srch_same(e.srch(), &e.work(), PVS_SRCH_EXACT, 0, 6, nullptr, 0, 500, 3, 64, 0), 0);
    EXPECT_GT(e.srch()->result_len, 0);
}

TEST(SrchSame, PrefixAndRangeAndLookupType)
{
    Engine e(small_dic());
    PVS_STRING &s = e.work();
    // "xxcsr": the stretch from 2 over 3 characters
    fill(s, {alts({{'x', 100}}), alts({{'x', 100}}), alts({{'c', 100}}), alts({{'s', 100}, {'a', 110}}),
             alts({{'r', 100}})});
    pvs_srch_set_work_area(e.srch(), e.pvs());
    ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_PREFIX, 2, 3, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_EQ(e.srch()->result_len, 4) << "prefix \"car\" finds a word of four";
    ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_EXACT, 2, 3, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_EQ(e.srch()->result_len, 0);
    // the count is cut to the characters left
    ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_PREFIX, 2, 50, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_GT(e.srch()->result_len, 0);
    // a prefix goes before the combination
    const uint16_t pre[] = {'d', 'o'};
    fill(s, {alts({{'q', 100}, {'g', 120}})});
    ASSERT_EQ(pvs_srch_same(e.srch(), &s, PVS_SRCH_EXACT, 0, 1, pre, 2, 500, 10, 500, 0), 0);
    EXPECT_EQ(reading(*e.srch()), "dog");
}

TEST(SrchSame, ArgumentChecks)
{
    Engine e(small_dic());
    PVS_STRING &s = e.work();
    fill(s, plain("cat"));
    PVS_SRCH_HANDLE *h = e.srch();
    pvs_srch_set_work_area(h, e.pvs());
    const uint16_t pre[] = {'a'};
    struct Case {
        const char *name;
        int32_t type, first, count;
        const uint16_t *prefix;
        int32_t prefix_len, score, cands, combs;
        int32_t want;
    };
    const Case cases[] = {
        {"prefix length without prefix", 0, 0, 3, nullptr, 1, 500, 10, 500, PVS_SRCH_ERR_RANGE},
        {"prefix of length 0", 0, 0, 3, pre, 0, 500, 10, 500, PVS_SRCH_ERR_RANGE},
        {"negative first", 0, -1, 3, nullptr, 0, 500, 10, 500, PVS_SRCH_ERR_RANGE},
        {"first at the end", 0, 3, 1, nullptr, 0, 500, 10, 500, PVS_SRCH_ERR_RANGE},
        {"lookup type 3", 3, 0, 3, nullptr, 0, 500, 10, 500, PVS_SRCH_ERR_RANGE},
        {"negative score limit", 0, 0, 3, nullptr, 0, -1, 10, 500, PVS_SRCH_ERR_RANGE},
        {"negative candidate limit", 0, 0, 3, nullptr, 0, 500, -1, 500, PVS_SRCH_ERR_RANGE},
        {"combination limit 501", 0, 0, 3, nullptr, 0, 500, 10, 501, PVS_SRCH_ERR_RANGE},
        {"candidates 0 means 10", 0, 0, 3, nullptr, 0, 500, 0, 500, 0},
        {"candidates 11 means 10", 0, 0, 3, nullptr, 0, 500, 11, 500, 0},
        {"combinations 0 means 500", 0, 0, 3, nullptr, 0, 500, 10, 0, 0},
        {"score limit above 500", 0, 0, 3, nullptr, 0, 90000, 10, 500, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pvs_srch_same(h, &s, c.type, c.first, c.count, c.prefix, c.prefix_len, c.score, c.cands, c.combs, 0),
                  c.want)
            << c.name;
    }
    EXPECT_EQ(pvs_srch_same(nullptr, &s, 0, 0, 3, nullptr, 0, 500, 10, 500, 0), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_same(h, nullptr, 0, 0, 3, nullptr, 0, 500, 10, 500, 0), PVS_SRCH_ERR_NULL);
    // more than 100 characters
    s.char_num = 101;
    EXPECT_EQ(pvs_srch_same(h, &s, 0, 0, 3, nullptr, 0, 500, 10, 500, 0), PVS_SRCH_ERR_RANGE);
    // a string of 100 characters is searched over all of them
    Chars hundred(100, alts({{'z', 100}}));
    fill(s, hundred);
    EXPECT_EQ(pvs_srch_same(h, &s, 0, 0, 100, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_EQ(h->result_len, 0);
}

TEST(SrchScratch, MissingOrSmallScratchIsRefusedAndTheListsStayUnchanged)
{
    Engine e(small_dic());
    PVS_STRING *raw = e.raw();
    PVS_STRING *post = e.post();
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(post, nullptr);
    fill(raw[0], {alts({{'c', 100}}), alts({{'s', 100}, {'a', 150}}), alts({{'t', 100}})});
    fill(post[0], {alts({{'d', 100}}), alts({{'o', 100}}), alts({{'g', 100}})});
    std::vector<uint8_t> lists(2 * PVS_LIST_STRINGS * sizeof(PVS_STRING));
    std::memcpy(lists.data(), raw, lists.size());
    PVS_SRCH_HANDLE *h = e.srch();

    // no scratch attached
    h->work_area = 0;
    EXPECT_EQ(pvs_srch_same(h, &raw[0], 0, 0, 3, nullptr, 0, 500, 10, 500, 0), PVS_SRCH_ERR_RANGE);
    // a region one byte short of the scratch
    // a region of the same work memory, past the carved scratch
    const uint32_t region_bytes = PVS_SRCH_SCRATCH_BYTES + sizeof(PVS_STRING);
    auto *region = static_cast<uint8_t *>(pvs_mem_at(e.pvs(), e.pvs()->line.line_work + 140000, region_bytes));
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(pvs_srch_attach_work(h, region, PVS_SRCH_SCRATCH_BYTES - 1), 0);
    EXPECT_EQ(pvs_srch_same(h, &raw[0], 0, 0, 3, nullptr, 0, 500, 10, 500, 0), PVS_SRCH_ERR_RANGE);
    // a string that lies inside the scratch
    ASSERT_EQ(pvs_srch_attach_work(h, region, region_bytes), 0);
    auto *inside = reinterpret_cast<PVS_STRING *>(region + PVS_SRCH_SCRATCH_BYTES - 100);
    fill(*inside, plain("cat"));
    EXPECT_EQ(pvs_srch_same(h, inside, 0, 0, 3, nullptr, 0, 500, 10, 500, 0), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(std::memcmp(lists.data(), raw, lists.size()), 0);

    // the carved region leaves both lists alone
    ASSERT_EQ(pvs_srch_set_work_area(h, e.pvs()), 0);
    ASSERT_EQ(pvs_srch_same(h, &raw[0], 0, 0, 3, nullptr, 0, 500, 10, 500, 0), 0);
    EXPECT_EQ(reading(*h), "cat");
    EXPECT_EQ(std::memcmp(lists.data(), raw, lists.size()), 0);

    EXPECT_EQ(pvs_srch_attach_work(h, region + 1, PVS_SRCH_SCRATCH_BYTES), PVS_SRCH_ERR_RANGE) << "misaligned";
    EXPECT_EQ(pvs_srch_attach_work(h, nullptr, PVS_SRCH_SCRATCH_BYTES), PVS_SRCH_ERR_NULL);
}

TEST(SrchScratch, NeedsTheListsLaidOut)
{
    EngineMemory mem(640, 480, 1);
    PVS_SRCH_HANDLE *h = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(mem.h));
    EXPECT_EQ(pvs_srch_set_work_area(h, mem.pvs()), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_set_work_area(nullptr, mem.pvs()), PVS_SRCH_ERR_NULL);
}

TEST(SrchWriteBack, MovesTheReadingsCandidatesToFirstPlace)
{
    PVS_SRCH_HANDLE h{};
    PVS_STRING s;
    fill(s, {alts({{'c', 100}}), alts({{'s', 120}, {'o', 140}, {'a', 160}}), alts({{'r', 100}}),
             alts({{'x', 100}, {'t', 130}})});
    const uint16_t word[] = {'c', 'a', 'q', 't', 'z'};
    std::memcpy(h.reading, word, sizeof word);
    h.reading_len = 5;
    ASSERT_EQ(pvs_srch_rrp_change(&h, &s, 0), 0);
    EXPECT_EQ(firsts(s), "cart");
    const PVS_CHAR &m = s.ch[1];
    EXPECT_EQ(m.cand_num, 3);
    EXPECT_EQ(pvs_char_code(&m, 1), 's');
    EXPECT_EQ(pvs_char_code(&m, 2), 'o');
    EXPECT_EQ(pvs_char_score(&m, 0), 0);
    EXPECT_EQ(pvs_char_score(&m, 1), 120);
    EXPECT_EQ(pvs_char_score(&m, 2), 140);
    EXPECT_EQ(m.attr[0], 0x12) << "the attribute word of the candidate moved";
    EXPECT_EQ(m.attr[1], 0x10);
    EXPECT_EQ(pvs_char_code(&s.ch[2], 0), 'r') << "a reading character not among the candidates";
    // from a later first character; the reading runs past the string
    fill(s, {alts({{'z', 100}}), alts({{'q', 100}, {'c', 110}})});
    h.reading_len = 5;
    ASSERT_EQ(pvs_srch_rrp_change(&h, &s, 1), 0);
    EXPECT_EQ(firsts(s), "zc");
    EXPECT_EQ(pvs_srch_rrp_change(nullptr, &s, 0), PVS_SRCH_ERR_NULL);
}

TEST(SrchCorrection, WholeStringIsCorrectedOrLeftAlone)
{
    struct Case {
        const char *name;
        Chars chars;
        const char *after;
    };
    const Case cases[] = {
        {"already a word", {alts({{'d', 100}, {'c', 100}}), alts({{'o', 100}, {'a', 100}}), alts({{'g', 100}})}, "dog"},
        {"misread word",
         {alts({{'c', 100}}), alts({{'o', 100}, {'a', 120}}), alts({{'r', 100}}), alts({{'b', 100}, {'t', 120}})},
         "cart"},
        {"unknown word", {alts({{'q', 100}, {'w', 100}}), alts({{'q', 100}})}, "qq"},
        {"a hit of the tail search leaves the string",
         {alts({{'s', 100}}), alts({{'t', 100}}), alts({{'o', 100}}), alts({{'q', 100}, {'p', 120}}),
          alts({{'s', 100}})},
         "stoqs"},
    };
    for (const Case &c : cases) {
        Engine e(small_dic());
        fill(e.work(), c.chars);
        ASSERT_EQ(pvs_srch_rr_post(e.srch(), e.pvs(), 0, 0), 0) << c.name;
        EXPECT_EQ(firsts(e.work()), c.after) << c.name;
    }
}

TEST(SrchCorrection, RangeWithShrinkingLengths)
{
    Engine e(words({"カード", "ab", "cd"}));
    // "aXcd": the range 0..3 is tried at 4, then 3, then 2 characters
    fill(e.work(), {alts({{'a', 100}}), alts({{'x', 100}, {'b', 130}}), alts({{'c', 100}}), alts({{'d', 100}})});
    ASSERT_EQ(pvs_srch_rr_post_rpt(e.srch(), e.pvs(), 0, 4), 0);
    EXPECT_EQ(firsts(e.work()), "abcd");

    // a katakana range of a Japanese string only at its full length
    const auto k = codes("カード");
    const uint16_t wrong = code("ガ");
    fill(e.work(), {{{k[0], 100}}, {{wrong, 100}, {k[1], 120}}, {{k[2], 100}}, {{k[2], 100}}}, 2);
    e.pvs()->preset.lang_id = 2;
    ASSERT_EQ(pvs_srch_rr_post_rpt(e.srch(), e.pvs(), 0, 4), 0);
    EXPECT_EQ(pvs_char_code(&e.work().ch[1], 0), wrong) << "three of four characters are not tried";
    fill(e.work(), {{{k[0], 100}}, {{wrong, 100}, {k[1], 120}}, {{k[2], 100}}, {{k[2], 100}}}, 3);
    ASSERT_EQ(pvs_srch_rr_post_rpt(e.srch(), e.pvs(), 0, 4), 0);
    EXPECT_EQ(pvs_char_code(&e.work().ch[1], 0), k[1]) << "other languages shrink";

    EXPECT_EQ(pvs_srch_rr_post_rpt(e.srch(), e.pvs(), 4, 1), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_rr_post_rpt(e.srch(), e.pvs(), 0, 0), PVS_SRCH_ERR_RANGE);
    // a range of one character is left alone
    fill(e.work(), {alts({{'q', 100}, {'a', 100}})});
    ASSERT_EQ(pvs_srch_rr_post_rpt(e.srch(), e.pvs(), 0, 1), 0);
    EXPECT_EQ(firsts(e.work()), "q");
}

TEST(SrchCorrection, TailSearchFindsAPrefixWithoutChangingTheString)
{
    Engine e(small_dic());
    fill(e.work(), plain("dogqqq"));
    ASSERT_EQ(pvs_srch_rr_post(e.srch(), e.pvs(), 0, 0), 0);
    EXPECT_GT(e.srch()->result_len, 0);
    EXPECT_EQ(firsts(e.work()), "dogqqq");
}

}  // namespace
