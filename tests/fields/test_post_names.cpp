// Name tests, the choice of the card's name and the agreement of strings with the card's
// e-mail and web addresses.
#include "names_fixture.h"

namespace {

using namespace namestest;

MO_INT32 agree(const char *a, const char *b, MO_INT32 mode)
{
    return pvs_post_get_string_agreement(reinterpret_cast<const MO_UINT8 *>(a), reinterpret_cast<const MO_UINT8 *>(b),
                                         mode);
}

TEST(PostAgreement, EditDistanceAsPercentage)
{
    const std::string longest(48, 'a'), too_long(49, 'a');
    struct Case {
        const char *a, *b;
        MO_INT32 mode, want;
    } cases[] = {
        {"abc", "abd", 0, 66},
        {"", "abc", 0, 0},
        {"abc", "", 1, 0},
        {"ABC", "abc", 0, 100},
        {"abcd", "ab", 0, 50},   // the second is shorter: measured on the first
        {"abcd", "ab", 1, 100},  // or on the second
        {"ab", "abcd", 1, 50},
        {"kitten", "sitting", 0, 57},
        {"xyz", "abc", 0, 0},
        {longest.c_str(), longest.c_str(), 0, 100},
        {too_long.c_str(), too_long.c_str(), 0, 0},
        {"northgate systems", "northgate", 1, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agree(c.a, c.b, c.mode), c.want) << c.a << " / " << c.b << " " << c.mode;
    EXPECT_EQ(pvs_post_get_string_agreement(nullptr, reinterpret_cast<const MO_UINT8 *>("a"), 0), 0);
}

TEST(PostAgreement, WithTheCardsAddresses)
{
    PostEngine e(1);
    put(e, 0, "jsmith", Box{100, 100, 300, 36});
    put(e, 1, "Northgate Systems", Box{100, 200, 500, 36});
    put(e, 2, "j.smith@northgate.example", Box{100, 300, 600, 30}, 90, PVS_CAT_EMAIL);
    put(e, 3, "www.northgate-sys.example", Box{100, 400, 600, 30}, 90, PVS_CAT_URL);
    put(e, 4, "Jo", Box{100, 500, 100, 30});
    struct Case {
        int position, kind, want;
    } cases[] = {
        {0, PVS_AGREE_MAIL_LOCAL, 85},    // "jsmith" against "j.smith"
        {1, PVS_AGREE_MAIL_DOMAIN, 100},  // "northgate" is all of the domain label
        {1, PVS_AGREE_URL, 100},          // the word "northgate" against the part "northgate" of "northgate-sys"
        {1, PVS_AGREE_MAIL_LOCAL, 28},   {4, PVS_AGREE_MAIL_LOCAL, 0},  // fewer than 4 characters
        {0, PVS_AGREE_NAME, 0},                                         // no NAME string on the card
    };
    for (const Case &c : cases) {
        MO_INT32 best = -1;
        ASSERT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 5, c.position, c.kind, &best), 0);
        EXPECT_EQ(best, c.want) << c.position << " kind " << c.kind;
    }
    // a string at the same place is not compared with itself
    put(e, 5, "jsmith@northgate.example", Box{120, 110, 200, 20}, 90, PVS_CAT_EMAIL);
    e.post()[2].category = 0;
    MO_INT32 best = -1;
    ASSERT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 6, 0, PVS_AGREE_MAIL_LOCAL, &best), 0);
    EXPECT_EQ(best, 0);
}

TEST(PostAgreement, ArgumentChecks)
{
    PostEngine e(1);
    MO_INT32 best = 0;
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(nullptr, 1, 0, 0, &best), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 1, 0, 0, nullptr), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 1, 50, 0, &best), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 1, -1, 0, &best), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 1, 0, 5, &best), PVS_ERR_POST_RANGE);
    // the list has 50 records: a count above 50 would read past it
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 51, 0, 0, &best), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_get_agrmnt_to_category(e.post(), 50, 0, 0, &best), 0);
}

struct NameCase {
    const char *name;
    int preset;
    const char *text;
    MO_UINT16 score;
    MO_UINT8 verdict;
    int mode = 0;
};

MO_UINT8 verdict_of(PostEngine &e, const char *text, MO_UINT16 score, int mode = 0, int *count = nullptr)
{
    e.pvs()->name_mode = mode;
    PVS_STRING *s = put(e, 0, text, Box{100, 100, 400, 40}, score);
    MO_INT32 n = -1, avg = -2;
    MO_UINT8 v = 0xFF;
    EXPECT_EQ(pvs_post_check_name(s, 2, 4, srch(e), e.pvs(), &n, &avg, &v), 0) << text;
    if (count != nullptr) *count = n;
    return v;
}

TEST(PostName, Verdicts)
{
    const std::string thirty = "Abcdefghij Klmnopqrst Uvwxyzab";
    const std::string twenty_nine = "Abcdefghij Klmnopqrst Uvwxyza";
    const NameCase cases[] = {
        {"Latin name", 1, "John Smith", 90, PVS_NAME_YES},
        {"all upper case is doubtful", 1, "JOHN SMITH", 90, PVS_NAME_NOT_NOW},
        {"lower-case start", 1, "john smith", 90, PVS_NAME_NOT_NOW},
        {"a dot followed by a hyphen", 1, "Dr.-Ing. Vogt", 90, PVS_NAME_NOT_NOW},
        {"an initial", 1, "J. Smith", 90, PVS_NAME_YES},
        {"noise", 1, "l|-. Ab", 90, PVS_NAME_NO},
        {"a digit that is no misread letter", 1, "John Smith 3", 90, PVS_NAME_NO},
        {"an ampersand", 1, "John & Mary", 90, PVS_NAME_NO},
        {"too short", 1, "Ann", 90, PVS_NAME_NO},
        {"29 characters", 1, twenty_nine.c_str(), 90, PVS_NAME_YES},
        {"30 characters are never a name", 1, thirty.c_str(), 90, PVS_NAME_NO},
        {"a title keyword", 1, "Sales Chef", 90, PVS_NAME_NO},
        {"a title keyword that may stand in a name", 1, "John CTO", 90, PVS_NAME_NOT_NOW},
        {"poor scores: doubtful", 1, "John Smith", 160, PVS_NAME_DOUBTFUL},
        {"very poor scores", 1, "John Smith", 195, PVS_NAME_NO},
        {"no scores", 1, "John Smith", 0, PVS_NAME_NO},
        {"loose mode takes digits that pass", 1, "John Smith 2", 180, PVS_NAME_YES, 2},
        {"loose mode refuses an ampersand", 1, "John & Mary", 90, PVS_NAME_NO, 2},
        // mixed Japanese and Latin mask: the class tests run
        {"kanji name", 9, "高橋美咲", 90, PVS_NAME_YES},
        {"kanji name with a space between its parts", 9, "高橋 美咲", 90, PVS_NAME_YES},
        {"hiragana after kanji", 9, "田中みどり", 90, PVS_NAME_YES},
        {"repeat mark counts as kanji", 9, "佐々木", 90, PVS_NAME_YES},
        {"katakana name", 9, "スミスジョン", 90, PVS_NAME_NOT_NOW},
        {"katakana too short", 9, "スミス", 90, PVS_NAME_NO},
        {"kanji numerals only", 9, "一二三", 90, PVS_NAME_NO},
        {"single-byte between double-byte", 9, "高橋A美咲", 90, PVS_NAME_NO},
        {"single-byte after the name", 9, "高橋美咲 Ph.D", 90, PVS_NAME_YES},
        {"a title keyword", 9, "営業部長", 90, PVS_NAME_NO},
        {"other double-byte characters", 9, "高橋（美咲）", 90, PVS_NAME_NO},
        {"one kanji", 9, "林", 90, PVS_NAME_NO},
        {"vertical threshold not reached horizontally", 9, "高橋美咲", 160, PVS_NAME_DOUBTFUL},
        // Japanese-only mask: class tests skipped, the name waits for the second call
        {"first call of a Japanese card", 8, "高橋美咲", 90, PVS_NAME_NOT_NOW},
        {"first call, poor scores", 8, "高橋美咲", 170, PVS_NAME_DOUBTFUL},
    };
    for (const NameCase &c : cases) {
        PostEngine e(c.preset);
        EXPECT_EQ(verdict_of(e, c.text, c.score, c.mode), c.verdict) << c.name << ": " << c.text;
    }
}

TEST(PostName, VerticalPagesAllowPoorerScores)
{
    PostEngine e(9);
    e.pvs()->line.vertical = 1;
    EXPECT_EQ(verdict_of(e, "高橋美咲", 160), PVS_NAME_YES);
    EXPECT_EQ(verdict_of(e, "高橋美咲", 175), PVS_NAME_DOUBTFUL);
}

TEST(PostName, CountOfNameCharacters)
{
    PostEngine e(9);
    int n = -1;
    EXPECT_EQ(verdict_of(e, "田中みどり", 90, 0, &n), PVS_NAME_YES);
    EXPECT_EQ(n, 2);  // the hiragana after the kanji do not count
    PostEngine l(1);
    EXPECT_EQ(verdict_of(l, "John Smith", 90, 0, &n), PVS_NAME_YES);
    EXPECT_EQ(n, 10);
}

TEST(PostName, ArgumentChecks)
{
    PostEngine e(1);
    PVS_STRING *s = put(e, 0, "John Smith", Box{0, 0, 100, 30});
    MO_INT32 n, avg;
    MO_UINT8 v;
    EXPECT_EQ(pvs_post_check_name(nullptr, 2, 4, srch(e), e.pvs(), &n, &avg, &v), PVS_ERR_POST_NULL);
    EXPECT_EQ(pvs_post_check_name(s, 2, 4, srch(e), e.pvs(), &n, &avg, nullptr), PVS_ERR_POST_NULL);
    s->char_num = PVS_CHARS + 1;
    EXPECT_EQ(pvs_post_check_name(s, 2, 4, srch(e), e.pvs(), &n, &avg, &v), PVS_ERR_POST_RANGE);
    MO_INT32 at = 0;
    EXPECT_EQ(pvs_post_dstng_name(e.post(), 1, srch(e), &at, e.pvs()), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_dstng_name(e.post(), 51, srch(e), &at, e.pvs()), PVS_ERR_POST_RANGE);
    EXPECT_EQ(pvs_post_dstng_name(nullptr, 2, srch(e), &at, e.pvs()), PVS_ERR_POST_NULL);
}

MO_INT32 chosen(PostEngine &e, int count)
{
    MO_INT32 at = -2;
    EXPECT_EQ(pvs_post_dstng_name(e.post(), count, srch(e), &at, e.pvs()), 0);
    return at;
}

TEST(PostNameChoice, ByTheLettersOfTheMailAddress)
{
    struct Case {
        const char *name;
        const char *text;
        int want;
    } cases[] = {
        // 5 shared letters of 10 characters: above 3 and above 40 %, chosen before a better name
        {"five letters shared", "xabcde wvy", 0},
        // 3 shared: not chosen by the letters; the name test then takes the real name
        {"three letters shared", "xabc wvyzq", 3},
    };
    for (const auto &c : cases) {
        PostEngine e(1);
        put(e, 0, c.text, Box{100, 100, 500, 40});
        put(e, 1, "E-mail abcde@host.example", Box{100, 300, 500, 30}, 90, PVS_CAT_EMAIL);
        e.post()[1].keyword_len = 6;
        put(e, 2, "12345 67890", Box{100, 400, 500, 30});
        put(e, 3, "Mary Jones", Box{100, 200, 400, 40});
        EXPECT_EQ(chosen(e, 4), c.want) << c.name;
    }
}

TEST(PostNameChoice, SecondNameReplacesTheFirstWhenLargerAndBetterRead)
{
    struct Case {
        const char *name;
        int length;
        MO_UINT16 score;
        int want;
    } cases[] = {
        {"longer and better read", 500, 80, 2},
        {"longer, read worse", 500, 120, 1},
        {"better read, not longer", 400, 80, 1},
    };
    for (const auto &c : cases) {
        PostEngine e(9);
        put(e, 0, "株式会社ミドリノ", Box{100, 100, 600, 50}, 90, PVS_CAT_COMPANY);
        put(e, 1, "高橋美咲", Box{100, 200, 400, 40}, 100);
        put(e, 2, "鈴木一郎", Box{100, 300, c.length, 40}, c.score);
        EXPECT_EQ(chosen(e, 3), c.want) << c.name;
    }
}

TEST(PostNameChoice, FallbacksWhenNoStringIsAName)
{
    {
        // the first call of a Japanese card: the largest string that may be a name later
        PostEngine e(8);
        put(e, 0, "高橋美咲", Box{100, 100, 400, 40});
        put(e, 1, "東京都品川区", Box{100, 300, 600, 30}, 90, PVS_CAT_ADDRESS);
        EXPECT_EQ(chosen(e, 2), 0);
    }
    {
        // a doubtful string is kept as the fallback
        PostEngine e(9);
        put(e, 0, "高橋美咲", Box{100, 100, 400, 40}, 170);
        put(e, 1, "一二三四", Box{100, 300, 400, 40});
        EXPECT_EQ(chosen(e, 2), 0);
    }
    {
        PostEngine e(9);
        put(e, 0, "一二三四", Box{100, 100, 400, 40});
        put(e, 1, "営業部長", Box{100, 300, 400, 40});
        EXPECT_EQ(chosen(e, 2), -1);
    }
}

TEST(PostNameChoice, LatinCandidateMadeOfTheCompanyNameIsNoName)
{
    PostEngine e(1);
    put(e, 0, "Kestrel Tools", Box{100, 100, 500, 50});
    put(e, 1, "Kestrel Tools Ltd.", Box{100, 300, 500, 30}, 90, PVS_CAT_COMPANY);
    put(e, 2, "Mary Jones", Box{100, 200, 400, 40});
    EXPECT_EQ(chosen(e, 3), 2);
}

}  // namespace
