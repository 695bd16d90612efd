// Joins of strings that continue each other.
#include "names_fixture.h"

namespace {

using namespace namestest;

// The side join of the category decision: order 0, right only, tolerance 0.
MO_INT32 side_join(PostEngine &e, int count, int i)
{
    return pvs_post_join_string(e.post(), count, i, 0, 0, 1, 1, 1, 0, srch(e), e.pvs());
}

TEST(PostJoin, StringsOnOneLine)
{
    struct Case {
        const char *name;
        Box second;
        MO_UINT16 score;
        int joined;
        const char *want;
    } cases[] = {
        {"touching boxes: joined with a space", {400, 100, 200, 36}, 90, 1, "Northgate Systems"},
        {"a gap of one pixel: not joined", {401, 100, 200, 36}, 90, 0, "Northgate"},
        {"overlapping boxes: joined without a space", {390, 100, 200, 36}, 90, 1, "NorthgateSystems"},
        {"a much taller string: not joined", {400, 90, 200, 60}, 90, 0, "Northgate"},
        // smaller, lower and within 2 pixels continues the string without a space
        {"a tucked smaller string", {402, 110, 200, 30}, 90, 1, "NorthgateSystems"},
        {"a tucked string after poorly read text", {402, 110, 200, 30}, 160, 0, "Northgate"},
    };
    for (const auto &c : cases) {
        PostEngine e(1);
        put(e, 0, "Northgate", Box{100, 100, 300, 36}, c.score);
        put(e, 1, "Systems", c.second);
        EXPECT_EQ(side_join(e, 2, 0), c.joined) << c.name;
        EXPECT_EQ(text(e.post()[0]), c.want) << c.name;
        if (c.joined) {
            EXPECT_EQ(e.post()[1].char_num, 0) << c.name;
            EXPECT_EQ(e.post()[1].category, 0) << c.name;
            EXPECT_EQ(e.post()[1].length, 0) << c.name;
        }
    }
}

TEST(PostJoin, JoinedRecordTakesTheUnionOfBothBoxes)
{
    PostEngine e(1);
    put(e, 0, "Northgate", Box{100, 100, 300, 36});
    put(e, 1, "Systems", Box{400, 96, 200, 40});
    e.post()[1].ref_height = 40;
    ASSERT_EQ(side_join(e, 2, 0), 1);
    const PVS_STRING &s = e.post()[0];
    EXPECT_EQ(s.box_x, 100);
    EXPECT_EQ(s.box_y, 96);
    EXPECT_EQ(s.box_width, 500);
    EXPECT_EQ(s.box_height, 40);
    EXPECT_EQ(s.length, 500);  // a side join adds the lengths
    EXPECT_EQ(s.ref_height, 40);
    const PVS_CHAR &space = s.ch[9];
    EXPECT_EQ(pvs_char_code(&space, 0), 0x0020);
    EXPECT_EQ(space.cand_num, 1);
    EXPECT_EQ(pvs_char_score(&space, 0), 0);
    EXPECT_EQ(space.x, 0);
    EXPECT_EQ(space.reserved, -1);
}

TEST(PostJoin, NeverMoreThanHundredCharacters)
{
    struct Case {
        int first, second, joined;
    } cases[] = {{60, 39, 1}, {60, 40, 0}, {97, 3, 0}};
    for (const auto &c : cases) {
        PostEngine e(1);
        put(e, 0, std::string(c.first, 'a'), Box{100, 100, 300, 36});
        put(e, 1, std::string(c.second, 'b'), Box{400, 100, 200, 36});
        EXPECT_EQ(side_join(e, 2, 0), c.joined) << c.first << "+" << c.second;
        EXPECT_EQ(e.post()[0].char_num, c.joined ? c.first + 1 + c.second : c.first);
        EXPECT_EQ(e.post()[1].char_num, c.joined ? 0 : c.second);
    }
}

TEST(PostJoin, Conjunctions)
{
    struct Case {
        const char *name;
        const char *upper, *lower;
        const char *want_upper, *want_lower;
    } cases[] = {
        {"ends with a conjunction", "Smith and", "Jones Partners", "Smith and Jones Partners", ""},
        {"ends with an ampersand", "Baker &", "Sons Company", "Baker & Sons Company", ""},
        {"a word that only ends in the letters", "Highland", "Jones Partners", "Highland", "Jones Partners"},
        {"starts with a conjunction", "Institute", "of Technology", "Institute of Technology", ""},
        {"no space after the word", "Institute", "often seen", "Institute", "often seen"},
    };
    for (const auto &c : cases) {
        PostEngine e(1);
        put(e, 0, c.upper, Box{100, 100, 400, 36});
        put(e, 1, c.lower, Box{100, 140, 420, 36});
        ASSERT_EQ(pvs_post_join_conjunction_string(e.post(), 2, srch(e), e.pvs()), 0) << c.name;
        EXPECT_EQ(text(e.post()[0]), c.want_upper) << c.name;
        EXPECT_EQ(text(e.post()[1]), c.want_lower) << c.name;
    }
}

TEST(PostJoin, JoinUpOrDownKeepsTheLongerLength)
{
    PostEngine e(1);
    put(e, 0, "Smith and", Box{100, 100, 300, 36});
    put(e, 1, "Jones Partners", Box{100, 140, 420, 36});
    ASSERT_EQ(pvs_post_join_string(e.post(), 2, 0, 0, 1, 1, 1, 1, 5, srch(e), e.pvs()), 1);
    EXPECT_EQ(e.post()[0].length, 420);
    EXPECT_EQ(e.post()[0].box_height, 76);
}

TEST(PostJoin, CategoriesThatMayJoin)
{
    struct Case {
        const char *name;
        MO_UINT16 first, second;
        int same, uncategorised, joined;
        MO_UINT16 category;  // of the joined record
    } cases[] = {
        {"same category", PVS_CAT_ADDRESS, PVS_CAT_ADDRESS, 1, 0, 1, PVS_CAT_ADDRESS},
        {"same category not allowed", PVS_CAT_ADDRESS, PVS_CAT_ADDRESS, 0, 1, 0, PVS_CAT_ADDRESS},
        {"uncategorised takes the category", PVS_CAT_ADDRESS, 0, 0, 1, 1, PVS_CAT_ADDRESS},
        {"another category", PVS_CAT_ADDRESS, PVS_CAT_NAME, 1, 1, 0, PVS_CAT_ADDRESS},
    };
    for (const auto &c : cases) {
        PostEngine e(1);
        put(e, 0, "Main Street", Box{100, 100, 300, 36}, 90, c.first);
        put(e, 1, "Springfield", Box{400, 100, 300, 36}, 90, c.second);
        EXPECT_EQ(pvs_post_join_string(e.post(), 2, 0, 0, 0, 1, c.same, c.uncategorised, 0, srch(e), e.pvs()), c.joined)
            << c.name;
        EXPECT_EQ(e.post()[0].category, c.category) << c.name;
    }
}

TEST(PostJoin, OrderOneAppendsToTheStringAboveOrLeft)
{
    PostEngine e(1);
    put(e, 0, "Institute", Box{100, 100, 400, 36});
    put(e, 1, "Technology", Box{100, 140, 420, 36}, 90, PVS_CAT_COMPANY);
    // the company string below is appended to the uncategorised one above, which takes its category
    ASSERT_EQ(pvs_post_join_string(e.post(), 2, 1, 1, 1, 1, 1, 1, 5, srch(e), e.pvs()), 1);
    EXPECT_EQ(text(e.post()[0]), "Institute Technology");
    EXPECT_EQ(e.post()[0].category, PVS_CAT_COMPANY);
    EXPECT_EQ(e.post()[1].char_num, 0);
    // direction not allowed: nothing above or left of string 0
    EXPECT_EQ(pvs_post_join_string(e.post(), 2, 0, 1, 1, 1, 1, 1, 5, srch(e), e.pvs()), 0);
}

TEST(PostJoin, ArgumentChecks)
{
    PostEngine e(1);
    EXPECT_EQ(pvs_post_join_string(nullptr, 2, 0, 0, 0, 1, 1, 1, 0, srch(e), e.pvs()), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_join_string(e.post(), 2, 50, 0, 0, 1, 1, 1, 0, srch(e), e.pvs()), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_join_string(e.post(), 51, 0, 0, 0, 1, 1, 1, 0, srch(e), e.pvs()), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_join_string(e.post(), 2, 0, 2, 0, 1, 1, 1, 0, srch(e), e.pvs()), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_join_conjunction_string(e.post(), 51, srch(e), e.pvs()), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_join_conjunction_string(nullptr, 1, srch(e), e.pvs()), PVS_ERR_POST_NULL);
}

}  // namespace
