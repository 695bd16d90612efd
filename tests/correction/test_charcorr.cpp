#include <gtest/gtest.h>

#include "correction_fixture.h"
#include "dictionary/pvs_ocrpost.h"

using namespace ctest;

namespace {

std::vector<Cand> cands(std::initializer_list<uint16_t> codes, uint16_t first_score = 100)
{
    std::vector<Cand> out;
    uint16_t s = first_score;
    for (uint16_t c : codes) {
        out.push_back({c, s});
        s = static_cast<uint16_t>(s + 10);
    }
    return out;
}

std::vector<uint16_t> cand_codes(const PVS_CHAR &c)
{
    std::vector<uint16_t> out;
    for (int32_t k = 0; k < c.cand_num; ++k) {
        out.push_back(pvs_char_code(&c, k));
    }
    return out;
}

// Letters of width 20 at the given x positions.
void letters_at(PVS_STRING &s, const std::vector<int32_t> &xs)
{
    Chars cs(xs.size(), cands({'a'}));
    fill(s, cs);
    for (size_t i = 0; i < xs.size(); ++i) {
        s.ch[i].x = xs[i];
        s.ch[i].y = 3;
        s.ch[i].height = 30;
    }
}

TEST(OcrpostSpace, SpacesGoIntoWideGaps)
{
    struct Case {
        const char *name;
        std::vector<int32_t> xs;
        std::vector<int32_t> spaces_after;  // original indexes
    };
    const Case cases[] = {
        {"equal gaps", {0, 24, 48, 72, 96}, {}},
        {"one gap three times the others and over half a letter", {0, 24, 48, 80, 104}, {2}},
        {"a gap under 2.5 small gaps", {0, 22, 44, 71, 93}, {}},
        {"a gap of 0.4 of a letter, wide against the small gaps", {0, 22, 44, 72, 94}, {}},
        {"no small gap at all", {0, 40, 80}, {}},
        {"two wide gaps", {0, 24, 60, 84, 120}, {1, 3}},
    };
    for (const Case &c : cases) {
        Engine e;
        PVS_STRING &s = e.raw()[0];
        letters_at(s, c.xs);
        ASSERT_EQ(pvs_ocrpost_insert_space(e.pvs(), &s, 0, -1), 0) << c.name;
        ASSERT_EQ(s.char_num, static_cast<int32_t>(c.xs.size() + c.spaces_after.size())) << c.name;
        for (size_t k = 0; k < c.spaces_after.size(); ++k) {
            const int32_t at = c.spaces_after[k] + 1 + static_cast<int32_t>(k);
            const PVS_CHAR &sp = s.ch[at];
            EXPECT_EQ(sp.cand_num, 1) << c.name;
            EXPECT_EQ(pvs_char_code(&sp, 0), 0x0020) << c.name;
            EXPECT_EQ(pvs_char_score(&sp, 0), 0) << c.name;
            EXPECT_EQ(sp.x, s.ch[at - 1].x + 20) << c.name;
            EXPECT_EQ(sp.x + sp.width, s.ch[at + 1].x) << c.name;
            EXPECT_EQ(sp.y, 3) << c.name;
            EXPECT_EQ(sp.height, 30) << c.name;
        }
    }
}

TEST(OcrpostSpace, InsertionStopsAtOneHundredCharacters)
{
    Engine e;
    PVS_STRING &s = e.raw()[0];
    // 99 letters; gaps 4 except two wide ones
    std::vector<int32_t> xs;
    int32_t x = 0;
    for (int i = 0; i < 99; ++i) {
        xs.push_back(x);
        x += (i == 10 || i == 50) ? 40 : 24;
    }
    letters_at(s, xs);
    const uint16_t last = 'z';
    pvs_char_set_code(&s.ch[98], 0, last);
    ASSERT_EQ(pvs_ocrpost_insert_space(e.pvs(), &s, 0, -1), 0);
    EXPECT_EQ(s.char_num, 100);
    EXPECT_EQ(pvs_char_code(&s.ch[11], 0), 0x0020);
    EXPECT_EQ(pvs_char_code(&s.ch[99], 0), last) << "no character is pushed out";
    // a string of 100 is left alone
    ASSERT_EQ(pvs_ocrpost_insert_space(e.pvs(), &s, 0, -1), 0);
    EXPECT_EQ(s.char_num, 100);
    EXPECT_EQ(pvs_ocrpost_insert_space(nullptr, &s, 0, -1), PVS_OCRPOST_ERR_NULL);
}

TEST(OcrpostSimilar, CharactersThatLookLikeOthers)
{
    const uint16_t ka = code("カ"), a = code("ア"), kanji_mi = 0x8E4F, mi = 0x837E, nu = 0x836D;
    const uint16_t yama = code("山"), kawa = code("川");
    struct Case {
        const char *name;
        Chars chars;
        std::vector<uint16_t> after;
    };
    const Case cases[] = {
        {"l after katakana", {cands({ka}), cands({'l', 'I'})}, {ka, 0x815B}},
        {"l before hiragana", {cands({'l'}), cands({code("の")})}, {0x815B, code("の")}},
        {"l among letters", {cands({'a'}), cands({'l'}), cands({'b'})}, {'a', 'l', 'b'}},
        {"l at the start before a letter", {cands({'l'}), cands({'a'})}, {'l', 'a'}},
        {"kanji between katakana", {cands({ka}), cands({kanji_mi}), cands({a})}, {ka, mi, a}},
        {"kanji after katakana at the end", {cands({ka}), cands({kanji_mi})}, {ka, mi}},
        {"kanji alone", {cands({kanji_mi})}, {kanji_mi}},
        {"o between double-byte characters", {cands({yama}), cands({'o'}), cands({kawa})}, {yama, 0x8142, kawa}},
        {"o between single-byte characters", {cands({'a'}), cands({'o'}), cands({'b'})}, {'a', 'o', 'b'}},
        {"o after a double-byte character at the end", {cands({yama}), cands({'o'})}, {yama, 0x8142}},
        {"colon and nu become one katakana", {cands({a}), cands({':'}), cands({nu})}, {a, 0x8393}},
        {"two quotes become one", {cands({'a'}), cands({'\''}), cands({'\''})}, {'a', '"'}},
        {"J and re", {cands({'J'}), cands({0x838C}), cands({ka})}, {0x838B, ka}},
    };
    for (const Case &c : cases) {
        Engine e;
        e.pvs()->preset.lang_id = 2;
        fill(e.post()[4], c.chars);
        ASSERT_EQ(pvs_ocrpost_replace_char(e.pvs(), 4, 1), 0) << c.name;
        const PVS_STRING &s = e.post()[4];
        std::vector<uint16_t> got;
        for (int32_t i = 0; i < s.char_num; ++i) {
            got.push_back(pvs_char_code(&s.ch[i], 0));
        }
        EXPECT_EQ(got, c.after) << c.name;
    }
}

TEST(OcrpostSimilar, ReplacementForms)
{
    Engine e;
    e.pvs()->preset.lang_id = 2;
    const uint16_t ka = code("カ"), a = code("ア");
    PVS_STRING &s = e.raw()[0];
    // a single replacement already among the candidates moves up; score 0
    fill(s, {cands({ka}), cands({'l', 'I', 0x815B, '1'})});
    ASSERT_EQ(pvs_ocrpost_replace_char(e.pvs(), 0, 0), 0);
    EXPECT_EQ(cand_codes(s.ch[1]), (std::vector<uint16_t>{0x815B, 'l', 'I', '1'}));
    EXPECT_EQ(pvs_char_score(&s.ch[1], 0), 0);
    // not among them: put in front; a list of ten keeps its count
    fill(s, {cands({ka}), cands({'l', '1', '2', '3', '4', '5', '6', '7', '8', '9'})});
    ASSERT_EQ(pvs_ocrpost_replace_char(e.pvs(), 0, 0), 0);
    EXPECT_EQ(cand_codes(s.ch[1]), (std::vector<uint16_t>{0x815B, 'l', '1', '2', '3', '4', '5', '6', '7', '8'}));
    // a pair merges: the box grows by the second's and the string is one shorter
    fill(s, {cands({a}), cands({':'}), cands({0x836D}), cands({ka})});
    s.ch[1].width = 6;
    s.ch[2].width = 14;
    ASSERT_EQ(pvs_ocrpost_replace_char(e.pvs(), 0, 0), 0);
    ASSERT_EQ(s.char_num, 3);
    EXPECT_EQ(cand_codes(s.ch[1]), (std::vector<uint16_t>{0x8393}));
    EXPECT_EQ(s.ch[1].width, 20);
    EXPECT_EQ(s.ch[1].height, 40);
    EXPECT_EQ(pvs_char_code(&s.ch[2], 0), ka);

    EXPECT_EQ(pvs_ocrpost_replace_char(nullptr, 0, 0), PVS_OCRPOST_ERR_NULL);
    EXPECT_EQ(pvs_ocrpost_replace_char(e.pvs(), 50, 0), PVS_OCRPOST_ERR_RANGE);
}

TEST(OcrpostOrder, CandidateOrderByNeighbours)
{
    const uint16_t ka = code("カ"), a = code("ア"), yama = code("山"), ko = code("コ");
    struct Case {
        const char *name;
        Chars chars;
        int32_t at, place, number, mode;
        std::vector<uint16_t> after;
    };
    const Case cases[] = {
        {"inner l between digits", {cands({'1'}), cands({'l', 'I', '1'}), cands({'2'})}, 1, 1, 2, 1, {'1', 'l', 'I'}},
        {"inner letter between capitals", {cands({'A'}), cands({'o', 'O'}), cands({'B'})}, 1, 1, 2, 1, {'O', 'o'}},
        {"inner letter after lower case", {cands({'a'}), cands({'I', 'l'}), cands({'B'})}, 1, 1, 2, 1, {'l', 'I'}},
        {"inner letter after a double-byte character",
         {cands({yama}), cands({'I', 'l'}), cands({'b'})},
         1,
         1,
         2,
         1,
         {'I', 'l'}},
        {"inner digit between lower case", {cands({'a'}), cands({'0', 'o'}), cands({'b'})}, 1, 1, 2, 1, {'o', '0'}},
        {"inner symbol after a double-byte character",
         {cands({yama}), cands({'!', 'l', 'I'}), cands({'b'})},
         1,
         1,
         2,
         1,
         {'l', 'I', '!'}},
        {"inner symbol between digits", {cands({'1'}), cands({':', '8'}), cands({'2'})}, 1, 1, 2, 1, {'8', ':'}},
        {"inner symbol elsewhere", {cands({'.'}), cands({'$', 's'}), cands({'-'})}, 1, 1, 2, 1, {'s', '$'}},
        {"last dollar", {cands({'a'}), cands({'$', 'S', 's'})}, 1, 2, 2, 1, {'s', '$', 'S'}},
        {"last lower case after a capital", {cands({'A'}), cands({'b', 'B'})}, 1, 2, 2, 1, {'B', 'b'}},
        {"last lower case after a capital, second of its word",
         {cands({'A'}), cands({'b', 'B'})},
         1,
         2,
         1,
         1,
         {'b', 'B'}},
        {"last capital after lower case", {cands({'a'}), cands({'C', 'c'})}, 1, 2, 2, 1, {'c', 'C'}},
        {"first exclamation mark", {cands({'!', 'l'}), cands({'a'})}, 0, 0, 1, 1, {'l', '!'}},
        {"double-byte between katakana", {cands({ka}), cands({yama, ko}), cands({a})}, 1, 1, 2, 2, {ko, yama}},
        {"double-byte between katakana, mode 1", {cands({ka}), cands({yama, ko}), cands({a})}, 1, 1, 2, 1, {yama, ko}},
        {"no candidate qualifies", {cands({'A'}), cands({'1', '2'}), cands({'B'})}, 1, 1, 2, 1, {'1', '2'}},
    };
    for (const Case &c : cases) {
        PVS_STRING s;
        fill(s, c.chars);
        ASSERT_EQ(pvs_ocrpost_replace_candi_order(&s, c.at, c.place, c.number, 2, c.mode), 0) << c.name;
        EXPECT_EQ(cand_codes(s.ch[c.at]), c.after) << c.name;
    }
}

TEST(OcrpostDigits, DigitsInsideWordsReadAsTheLettersTheyLookLike)
{
    struct Alt {
        int32_t at;
        const char *cands;  // best first
    };
    struct Case {
        const char *name;
        const char *text;
        std::vector<Alt> alts;
        const char *want;
        int32_t word_ends = 0;
    };
    const Case cases[] = {
        {"the first look-alike letter, past another letter", "Aust1n", {{4, "1fi"}}, "Austin"},
        {"a run of digits between letters", "S11verleaf", {{1, "1Il"}, {2, "1lI"}}, "SIlverleaf"},
        {"a zero in a lower-case word", "C0mpany", {{1, "0Oo"}}, "COmpany"},
        {"no letter among the candidates", "Fe11x", {{2, "1L"}, {3, "1"}}, "Fe11x"},
        {"a letter it does not look like", "Aust1n", {{4, "1ft"}}, "Aust1n"},
        {"digits ending a word stay", "linneai1", {{7, "1li"}}, "linneai1"},
        {"digits ending an address's local part stay", "felix13@mail", {{5, "1l"}, {6, "3B"}}, "felix13@mail"},
        {"digits beginning a word stay", "1st Street", {{0, "1l"}}, "1st Street"},
        {"a code of capitals keeps its digits", "EC1V 9HX", {{2, "1I"}}, "EC1V 9HX"},
        {"four capitals read as a word", "OFF1CE", {{3, "1I"}}, "OFFICE"},
        {"a mark ends the word", "ma1l.fernh1ll.com", {{2, "1il"}, {10, "1l"}}, "mail.fernhlll.com"},
        {"a field without numbers: the word's ends too",
         "01af Isabe1",
         {{0, "0O"}, {1, "1Il"}, {10, "1l"}},
         "OIaf Isabel",
         1},
        {"a field without numbers: a number stays", "Suite 12", {{6, "1l"}, {7, "2Z"}}, "Suite 12", 1},
        {"a field without numbers: a capital code stays", "EC1 LS2", {{2, "1I"}, {6, "2Z"}}, "EC1 LS2", 1},
    };
    for (const Case &c : cases) {
        Chars chars = plain(c.text);
        for (const Alt &a : c.alts) {
            std::vector<uint16_t> list;
            for (const char *k = a.cands; *k != 0; ++k) {
                list.push_back(static_cast<uint8_t>(*k));
            }
            chars[static_cast<size_t>(a.at)].clear();
            uint16_t score = 100;
            for (uint16_t code : list) {
                chars[static_cast<size_t>(a.at)].push_back({code, score});
                score = static_cast<uint16_t>(score + 10);
            }
        }
        PVS_STRING s;
        fill(s, chars);
        ASSERT_EQ(pvs_ocrpost_digit_letters(&s, c.word_ends), 0) << c.name;
        EXPECT_EQ(firsts(s), c.want) << c.name;
    }
    // The letter goes first, scored just under the digit it passed.
    PVS_STRING s;
    fill(s, {cands({'a'}), cands({'1', 'f', 'i'}, 100), cands({'n'})});
    ASSERT_EQ(pvs_ocrpost_digit_letters(&s, 0), 0);
    EXPECT_EQ(cand_codes(s.ch[1]), (std::vector<uint16_t>{'i', '1', 'f'}));
    EXPECT_EQ(pvs_char_score(&s.ch[1], 0), 99);
    EXPECT_EQ(pvs_ocrpost_digit_letters(nullptr, 0), PVS_OCRPOST_ERR_NULL);
}

TEST(OcrpostSpace, CellsOfMonospacedTypeAndMarks)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<int32_t> widths;  // one a character, centred in cells of 24
        const char *want;
    };
    const Case cases[] = {
        {"narrow letters keep their word", "Austin TX", {16, 16, 16, 16, 4, 16, 0, 16, 16}, "Austin TX"},
        {"a comma stays with its word", "Oakland, CA", {16, 16, 16, 4, 16, 16, 16, 4, 0, 16, 16}, "Oakland, CA"},
    };
    for (const Case &c : cases) {
        Engine e;
        PVS_STRING &s = e.raw()[0];
        Chars chars;
        std::vector<int32_t> xs;
        for (size_t k = 0; c.text[k] != 0; ++k) {
            if (c.text[k] == ' ') {
                continue;
            }
            chars.push_back(cands({static_cast<uint8_t>(c.text[k])}));
            xs.push_back(static_cast<int32_t>(24 * k) + (24 - c.widths[k]) / 2);
        }
        fill(s, chars);
        for (size_t k = 0, i = 0; c.text[k] != 0; ++k) {
            if (c.text[k] == ' ') {
                continue;
            }
            s.ch[i].x = xs[i];
            s.ch[i].width = c.widths[k];
            ++i;
        }
        ASSERT_EQ(pvs_ocrpost_insert_space(e.pvs(), &s, 0, -1), 0) << c.name;
        EXPECT_EQ(firsts(s), c.want) << c.name;
    }
}

TEST(OcrpostOrder, ScoresOfAMove)
{
    PVS_STRING s;
    // lifted to first: the score of the new second minus 1
    fill(s, {cands({'1'}), {{'l', 100}, {'I', 140}, {'7', 150}}, cands({'2'})});
    ASSERT_EQ(pvs_ocrpost_replace_candi_order(&s, 1, 1, 2, 2, 1), 0);
    EXPECT_EQ(cand_codes(s.ch[1]), (std::vector<uint16_t>{'7', 'l', 'I'}));
    EXPECT_EQ(pvs_char_score(&s.ch[1], 0), 99);
    // a second of score 0 becomes 1, the first 0
    fill(s, {cands({'1'}), {{'l', 0}, {'7', 30}}, cands({'2'})});
    ASSERT_EQ(pvs_ocrpost_replace_candi_order(&s, 1, 1, 2, 2, 1), 0);
    EXPECT_EQ(pvs_char_score(&s.ch[1], 0), 0);
    EXPECT_EQ(pvs_char_score(&s.ch[1], 1), 1);
    // moved to last: the former last score plus 1
    fill(s, {{{'!', 10}, {'l', 40}, {'I', 70}}, cands({'a'})});
    ASSERT_EQ(pvs_ocrpost_replace_candi_order(&s, 0, 0, 1, 2, 1), 0);
    EXPECT_EQ(pvs_char_score(&s.ch[0], 0), 40);
    EXPECT_EQ(pvs_char_score(&s.ch[0], 2), 71);

    EXPECT_EQ(pvs_ocrpost_replace_candi_order(nullptr, 0, 0, 1, 2, 1), PVS_OCRPOST_ERR_NULL);
    EXPECT_EQ(pvs_ocrpost_replace_candi_order(&s, 2, 0, 1, 2, 1), PVS_OCRPOST_ERR_RANGE);
    EXPECT_EQ(pvs_ocrpost_replace_candi_order(&s, 0, 3, 1, 2, 1), PVS_OCRPOST_ERR_RANGE);
    EXPECT_EQ(pvs_ocrpost_replace_candi_order(&s, 0, 0, 1, 2, 3), PVS_OCRPOST_ERR_RANGE);
}

TEST(OcrpostKinds, KindsAndLatinOneLetters)
{
    struct Case {
        uint16_t code;
        int32_t kind;
    };
    const Case kinds[] = {{code("あ"), 13}, {code("ア"), 3}, {code("山"), 12}, {'a', 8},
                          {'Z', 8},         {'1', 0},        {0x815B, 13},     {code("。"), 0}};
    for (const Case &c : kinds) {
        EXPECT_EQ(pvs_ocrpost_kind_of(c.code, 2), c.kind) << std::hex << c.code;
    }
    EXPECT_TRUE(pvs_ocrpost_islower(0xDF));
    EXPECT_FALSE(pvs_ocrpost_islower(0xF7));
    EXPECT_TRUE(pvs_ocrpost_islower(0xFF));
    EXPECT_TRUE(pvs_ocrpost_isupper(0xC0));
    EXPECT_FALSE(pvs_ocrpost_isupper(0xD7));
    EXPECT_FALSE(pvs_ocrpost_isalphabet('1'));
    EXPECT_TRUE(pvs_ocrpost_isalphabet(0x0061));
}

TEST(OcrpostKinds, KanaPassOnEitherList)
{
    Engine e;
    e.pvs()->preset.lang_id = 2;
    Chars cs = {cands({code("ッ")}), cands({code("カ")}), cands({code("ト")})};
    fill(e.raw()[2], cs);
    fill(e.post()[2], cs);
    ASSERT_EQ(pvs_ocrpost_kana(e.pvs(), 2, 0), 0);
    EXPECT_EQ(pvs_char_code(&e.raw()[2].ch[0], 0), code("ツ"));
    EXPECT_EQ(pvs_char_code(&e.post()[2].ch[0], 0), code("ッ"));
    EXPECT_EQ(pvs_ocrpost_kana(e.pvs(), 50, 0), PVS_OCRPOST_ERR_RANGE);
    EXPECT_EQ(pvs_ocrpost_kana(nullptr, 0, 0), PVS_OCRPOST_ERR_NULL);
}

TEST(OcrpostKinds, CurrentIndex)
{
    Engine e;
    e.work().string_index = 7;
    int32_t out = -1;
    ASSERT_EQ(pvs_ocrpost_get_current_index(e.pvs(), &out), 0);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(pvs_ocrpost_get_current_index(e.pvs(), nullptr), PVS_OCRPOST_ERR_NULL);
}

}  // namespace
