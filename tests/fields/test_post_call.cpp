// The post call's own steps: arguments, split parts as detection entries, the FAX label, TEL and
// FAX in one string, the request under the Latin preset, the order reversal and the internal values.
#include <initializer_list>
#include <utility>

#include "post_fixture.h"

namespace {

using posttest::Box;
using posttest::PostEngine;
using posttest::w;

struct Corners {
    MO_INT32 x1, y1, x2, y2, x3, y3, x4, y4;
};

// Selected corner coordinates against their expected values.
void expect_corners(const Corners &c, std::initializer_list<std::pair<MO_INT32 Corners::*, MO_INT32>> want,
                    const char *what)
{
    for (const auto &[field, value] : want)
        EXPECT_EQ(c.*field, value) << what;
}

Corners point(PostEngine &e, int u)
{
    Corners c{};
    EXPECT_EQ(mo_post_get_point(e.h, u, &c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4), MO_OK) << u;
    return c;
}

// Two strings after a first post call, ready for post records to be set by hand. The calls request
// no category, so that the category decision leaves the records as they were set.
struct TwoStrings : PostEngine {
    explicit TwoStrings(int preset = 8, const char *first = "abc", const char *second = "xyz") : PostEngine(preset)
    {
        add_string(w(first), Box{100, 100, 300, 36});
        add_string(w(second), Box{100, 200, 300, 36});
        EXPECT_EQ(mo_post(h, 1, 1, 0, 2, 0), MO_OK);
    }
    MO_INT32 again() { return mo_post(h, 1, 1, 0, 2, 0); }
    // without the decision, which would renumber the parts of split strings
    MO_INT32 again_undecided() { return mo_post(h, 0, 0, 1, 1, 0); }
};

TEST(PostCall, ArgumentChecks)
{
    struct Case {
        MO_INT32 all, decide;
        MO_UINT32 request;
        MO_INT32 count, index, status;
    } cases[] = {
        {1, 1, 1023, 2, 0, MO_OK},
        {2, 1, 1023, 2, 0, MO_ERROR_INVALID_PARAMETER},
        {1, -1, 1023, 2, 0, MO_ERROR_INVALID_PARAMETER},
        {0, 0, 3, 1, 0, MO_ERROR_INVALID_PARAMETER},
        {0, 0, 1, 1, 0, MO_OK},
        {0, 0, 1, 1, 1, MO_OK},
        {1, 1, 1023, 2, 1, MO_ERROR_INVALID_PARAMETER},
        {0, 1, 1023, 2, 0, MO_ERROR_INVALID_PARAMETER},
        {1, 1, 1023, 3, 0, MO_ERROR_INVALID_PARAMETER},
        {1, 1, 1023, 0, 0, MO_ERROR_INVALID_PARAMETER},
        {0, 1, 1023, 1, 2, MO_ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        PostEngine e;
        e.add_string(w("abc"), Box{100, 100, 300, 36});
        e.add_string(w("xyz"), Box{100, 200, 300, 36});
        EXPECT_EQ(mo_post(e.h, c.all, c.decide, c.request, c.count, c.index), c.status)
            << c.all << " " << c.decide << " " << c.request << " " << c.count << " " << c.index;
    }
    EXPECT_EQ(mo_post(nullptr, 1, 1, 1023, 1, 0), MO_ERROR_INVALID_HANDLE);
    // no detected string: only count 1 and index 0 pass the checks, and nothing carries the index
    PostEngine e;
    EXPECT_EQ(mo_post(e.h, 1, 1, 1023, 2, 0), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_post(e.h, 1, 1, 1023, 1, 0), MO_ERROR_INVALID_PARAMETER);
}

TEST(PostCall, OneRequestedCategoryGoesToTheString)
{
    struct Case {
        int preset;
        MO_UINT32 request, want;
    } cases[] = {{8, 16, 16}, {1, 16, 0}, {8, 1, 1}, {1, 1, 1}, {8, 512, 512}};
    for (const Case &c : cases) {
        PostEngine e(c.preset);
        e.add_string(w("abc"), Box{100, 100, 300, 36});
        e.add_string(w("1410031"), Box{100, 200, 300, 36});
        // a call over the card fills the post list; the call for one string then names its category
        ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 2, 0), MO_OK);
        ASSERT_EQ(mo_post(e.h, 0, 0, c.request, 1, 1), MO_OK);
        EXPECT_EQ(e.category_of(1), c.want) << c.preset << " " << c.request;
        EXPECT_EQ(e.category_of(0), 0u);
    }
}

TEST(PostCall, CandidatesPerCharacterFollowTheLanguageType)
{
    struct Case {
        int preset, want;
    } cases[] = {{1, 10}, {16, 10}, {19, 10}, {8, 1}, {9, 5}};
    for (const Case &c : cases) {
        PostEngine e(c.preset);
        e.add_string(w("abc"), Box{100, 100, 300, 36});
        ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 1, 0), MO_OK);
        EXPECT_EQ(e.pvs()->post_cands, c.want) << c.preset;
    }
}

TEST(PostCall, SplitPartsBecomeDetectionEntries)
{
    TwoStrings e;
    PVS_STRING *p = e.post();
    p[2] = e.raw()[1];
    p[2].category = PVS_CAT_URL;
    p[1] = e.raw()[0];
    p[1].category = PVS_CAT_EMAIL;
    p[1].sep_no = 1;
    p[1].length = 99;  // 100 page pixels
    p[0] = e.raw()[0];
    p[0].category = PVS_CAT_TEL;
    p[0].sep_no = 0;
    p[0].length = 49;  // 50 page pixels
    ASSERT_EQ(e.again_undecided(), MO_OK);
    ASSERT_EQ(e.post_count(), 3);
    EXPECT_EQ(e.result()->count, 3);
    expect_corners(point(e, 0), {{&Corners::x1, 100}, {&Corners::x2, 149}, {&Corners::x3, 149}}, "first part");
    expect_corners(
        point(e, 1),
        {{&Corners::x1, 150}, {&Corners::x4, 150}, {&Corners::x2, 249}, {&Corners::y1, 100}, {&Corners::y3, 135}},
        "second part");
    EXPECT_EQ(e.result()->str[1].width, 100);
    expect_corners(point(e, 2), {{&Corners::y1, 200}}, "next string");
    for (int u = 0; u < 3; ++u)
        EXPECT_EQ(e.post()[u].string_index, u);
    EXPECT_EQ(e.category_of(1), 2u);
}

TEST(PostCall, SplitPartAgainstAFullResultKeepsItsFirstPart)
{
    TwoStrings e;
    MT_RESULT *r = e.result();
    for (int i = 2; i < MT_STRING_MAX; ++i)
        r->str[i] = r->str[1];
    r->count = MT_STRING_MAX;
    PVS_STRING *p = e.post();
    p[2] = e.raw()[1];
    p[2].category = PVS_CAT_URL;
    p[1] = e.raw()[0];
    p[1].category = PVS_CAT_EMAIL;
    p[1].sep_no = 1;
    p[0] = e.raw()[0];
    p[0].category = PVS_CAT_TEL;
    p[0].sep_no = 0;
    p[0].length = 49;
    ASSERT_EQ(e.again_undecided(), MO_OK);
    EXPECT_EQ(r->count, MT_STRING_MAX);
    EXPECT_EQ(e.post()[1].string_index, 0);
    EXPECT_EQ(point(e, 1).x2, 149);
    EXPECT_EQ(point(e, 2).y1, 200);
}

TEST(PostCall, FaxLabelLendsItsCategory)
{
    for (int preset : {8, 1}) {
        TwoStrings e(preset, "0312345679", "FAX");
        e.post()[0].category = PVS_CAT_TEL;
        e.post()[1].category = PVS_CAT_FAX;
        ASSERT_EQ(e.again(), MO_OK);
        EXPECT_EQ(e.category_of(0), 128u) << preset;
        if (preset == 1) {
            // the emptied label leaves the list on Latin cards
            EXPECT_EQ(e.post_count(), 1);
        } else {
            EXPECT_EQ(e.post_count(), 2);
            EXPECT_EQ(e.category_of(1), 0u);
            EXPECT_TRUE(e.text_of(1).empty());
        }
    }
}

TEST(PostCall, TelAndFaxInOneStringBecomeTwoStrings)
{
    TwoStrings e(8, "022-123-4567", "abc");
    e.post()[0].category = PVS_CAT_TELFAX;
    ASSERT_EQ(e.again(), MO_OK);
    ASSERT_EQ(e.post_count(), 3);
    EXPECT_EQ(e.category_of(0), 128u);
    EXPECT_EQ(e.category_of(1), 1u);
    EXPECT_EQ(e.text_of(0), w("0221234567"));
    EXPECT_EQ(e.text_of(1), w("0221234567"));
    const Corners a = point(e, 0);
    expect_corners(point(e, 1),
                   {{&Corners::x1, a.x1}, {&Corners::y1, a.y1}, {&Corners::x3, a.x3}, {&Corners::y3, a.y3}},
                   "the TEL part on the FAX part's box");
    expect_corners(point(e, 2), {{&Corners::y1, 200}}, "next string");
    EXPECT_EQ(e.text_of(2), w("abc"));
    EXPECT_EQ(e.result()->count, 3);
}

TEST(PostCall, TelAndFaxStayOneTelStringWhenAListIsFull)
{
    {
        PostEngine e;
        for (int i = 0; i < PVS_LIST_STRINGS; ++i)
            e.add_string(w("0312345678"), Box{10, 10 + 18 * i, 300, 16});
        ASSERT_EQ(mo_post(e.h, 1, 1, 1023, PVS_LIST_STRINGS, 0), MO_OK);
        e.post()[0].category = PVS_CAT_TELFAX;
        ASSERT_EQ(mo_post(e.h, 1, 1, 1023, PVS_LIST_STRINGS, 0), MO_OK);
        EXPECT_EQ(e.post_count(), PVS_LIST_STRINGS);
        EXPECT_EQ(e.category_of(0), 1u);
    }
    {
        TwoStrings e(8, "022-123-4567", "abc");
        MT_RESULT *r = e.result();
        for (int i = 2; i < MT_STRING_MAX; ++i)
            r->str[i] = r->str[1];
        r->count = MT_STRING_MAX;
        e.post()[0].category = PVS_CAT_TELFAX;
        ASSERT_EQ(e.again(), MO_OK);
        EXPECT_EQ(e.post_count(), 2);
        EXPECT_EQ(e.category_of(0), 1u);
        EXPECT_EQ(r->count, MT_STRING_MAX);
    }
}

// Categories and keyword lengths set on two post strings, and what the next call reports.
TEST(PostCall, ReportedCategoriesOfTwoStrings)
{
    struct Case {
        const char *name;
        int preset;
        const char *first, *second;
        MO_UINT16 cat[2];
        MO_INT32 keyword_len[2];
        MO_UINT32 want[2];
    } const cases[] = {
        // a number after a keyword lends nothing; the label keeps its category until normalisation
        // finds no number in it
        {"NumberAfterKeywordTakesNoLabel", 8, "0312345679", "FAX", {PVS_CAT_TEL, PVS_CAT_FAX}, {3, 0}, {1, 0}},
        {"InternalValuesAreNeverReported", 8, "abc", "xyz", {0x0802, 0x0801}, {0, 0}, {0, 0}},
        // a company that is only its keyword loses its category on Latin cards
        {"CompanyOnlyItsKeyword", 1, "Inc.", "Northgate Inc.", {PVS_CAT_COMPANY, PVS_CAT_COMPANY}, {4, 4}, {0, 64}},
    };
    for (const Case &c : cases) {
        TwoStrings e(c.preset, c.first, c.second);
        for (int u = 0; u < 2; ++u) {
            e.post()[u].category = c.cat[u];
            e.post()[u].keyword_len = c.keyword_len[u];
        }
        ASSERT_EQ(e.again(), MO_OK) << c.name;
        for (int u = 0; u < 2; ++u)
            EXPECT_EQ(e.category_of(u), c.want[u]) << c.name << " string " << u;
    }
}

TEST(PostCall, StringOrderReversedAgainstTheRecordedOrientation)
{
    struct Case {
        int orient, vertical;
        bool reversed;
    } cases[] = {{2, 0, true}, {3, 0, true}, {1, 0, false}, {1, 1, true}, {2, 1, false}, {0, 0, false}};
    for (const Case &c : cases) {
        PostEngine e(9);
        for (int i = 0; i < 5; ++i)
            e.add_string({static_cast<MO_UINT16>('a' + i)}, Box{100, 100 + 50 * i, 300, 36});
        e.pvs()->jobs.orient_first = c.orient;
        e.pvs()->line.vertical = c.vertical;
        ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 5, 0), MO_OK);
        ASSERT_EQ(e.post_count(), 5);
        for (int u = 0; u < 5; ++u) {
            const MO_UINT16 want = static_cast<MO_UINT16>(c.reversed ? 'e' - u : 'a' + u);
            EXPECT_EQ(e.text_of(u), std::vector<MO_UINT16>{want}) << c.orient << " " << c.vertical << " " << u;
            EXPECT_EQ(point(e, u).y1, c.reversed ? 300 - 50 * u : 100 + 50 * u);
        }
    }
    // without option bit 0x80 nothing turns
    PostEngine e(8);
    for (int i = 0; i < 3; ++i)
        e.add_string({static_cast<MO_UINT16>('a' + i)}, Box{100, 100 + 50 * i, 300, 36});
    e.pvs()->jobs.orient_first = 2;
    ASSERT_EQ(mo_post(e.h, 1, 1, 1023, 3, 0), MO_OK);
    EXPECT_EQ(e.text_of(0), w("a"));
}

}  // namespace
