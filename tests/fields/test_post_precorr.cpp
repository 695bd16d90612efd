// Pre-corrections of the post call: the urabe and kana-size corrections run on every post
// string that is copied again from the raw list.
#include "post_fixture.h"

namespace {

using posttest::Box;
using posttest::PostEngine;

struct Sized {
    const char *ch;  // UTF-8 character
    int side;        // box width and height in the line image
};

struct Case {
    const char *name;
    int preset;
    std::vector<Sized> chars;
    const char *want;  // UTF-8 first candidates after the call
};

void lay(PostEngine &e, PVS_STRING *s, const std::vector<Sized> &chars)
{
    std::vector<MO_UINT16> codes;
    for (const Sized &c : chars)
        codes.push_back(postcard::to_codes(c.ch).at(0));
    e.fill(s, codes, 0, Box{100, 100, 400, 36});
    for (size_t k = 0; k < chars.size(); ++k) {
        s->ch[k].width = chars[k].side;
        s->ch[k].height = chars[k].side;
    }
}

TEST(PostPrecorrections, CorrectionsRunOnCopiedPostStrings)
{
    const Case cases[] = {
        // preset 9 has language-mask bit 0x0001 set
        {"urabe on a mixed-script card", 9, {{"ト", 20}, {"部", 20}, {"一", 20}, {"郎", 20}}, "卜部一郎"},
        {"no urabe under a Japanese-only mask", 8, {{"ト", 20}, {"部", 20}, {"一", 20}, {"郎", 20}}, "ト部一郎"},
        {"small tsu inside a katakana word", 8, {{"カ", 20}, {"ツ", 17}, {"ト", 20}}, "カット"},
        {"small kana at the start becomes large", 8, {{"ッ", 5}, {"カ", 20}, {"ト", 20}}, "ツカト"},
        {"large kana of full size stays", 8, {{"カ", 20}, {"ツ", 19}, {"ト", 20}}, "カツト"},
        {"both on one string", 9, {{"ト", 20}, {"部", 20}, {"ヤ", 20}, {"ッ", 20}, {"ト", 20}}, "卜部ヤツト"},
    };
    for (const Case &c : cases) {
        PostEngine e(c.preset);
        lay(e, &e.raw()[0], c.chars);
        e.result()->count = 1;
        postcard::set_entry(&e.result()->str[0], 100, 100, 400, 36, 1, 0);
        const std::vector<MO_UINT16> raw_before = posttest::codes_of(e.raw()[0]);
        ASSERT_EQ(pvs_post_before(e.pvs(), 1, pvs_post_srch(e.pvs())), 0) << c.name;
        EXPECT_EQ(postcard::to_utf8(posttest::codes_of(e.post()[0])), c.want) << c.name;
        EXPECT_EQ(posttest::codes_of(e.raw()[0]), raw_before) << c.name << ": the raw string is not corrected";
    }
}

TEST(PostPrecorrections, StringWithACategoryIsNotCorrectedAgain)
{
    PostEngine e(9);
    lay(e, &e.raw()[0], {{"ト", 20}, {"部", 20}});
    e.result()->count = 1;
    ASSERT_EQ(pvs_post_before(e.pvs(), 1, pvs_post_srch(e.pvs())), 0);
    EXPECT_EQ(postcard::to_utf8(posttest::codes_of(e.post()[0])), "卜部");
    // a categorised post string keeps its contents on the next call
    e.post()[0].category = PVS_CAT_NAME;
    pvs_char_set_code(&e.post()[0].ch[0], 0, postcard::to_codes("ト").at(0));
    ASSERT_EQ(pvs_post_before(e.pvs(), 1, pvs_post_srch(e.pvs())), 0);
    EXPECT_EQ(postcard::to_utf8(posttest::codes_of(e.post()[0])), "ト部");
}

TEST(PostPrecorrections, OverlongStringEndsThePreparation)
{
    PostEngine e(8);
    lay(e, &e.raw()[0], {{"カ", 20}});
    e.raw()[0].char_num = PVS_CHARS + 1;
    ASSERT_NE(pvs_post_before(e.pvs(), 1, pvs_post_srch(e.pvs())), 0);
}

}  // namespace
