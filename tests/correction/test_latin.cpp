#include <gtest/gtest.h>

#include "correction_fixture.h"
#include "dictionary/pvs_latin.h"
#include "dictionary/pvs_ocrpost.h"
#include "dictionary/pvs_wordcorr.h"

using namespace ctest;

namespace {

constexpr uint32_t NO_INDEX = 0x10000u;

std::vector<uint16_t> wide(const std::string &ascii)
{
    std::vector<uint16_t> w(ascii.begin(), ascii.end());
    w.push_back(0);
    return w;
}

std::string result(const PVS_SRCH_HANDLE &h)
{
    std::string out;
    for (int32_t i = 0; i < h.result_len; ++i) {
        if (h.result[i] > 0xFF) {
            out += static_cast<char>(h.result[i] >> 8);
        }
        out += static_cast<char>(h.result[i] & 0xFF);
    }
    return out;
}

TEST(LatinRepair, WordEndingsAndLowerCase)
{
    struct Case {
        const char *name;
        std::vector<std::string> dic;
        const char *text;
        const char *found;  // "" for none
    };
    const Case cases[] = {
        {"doubled stem tried with e first", {"stope", "stop"}, "stopped", "stope"},
        {"then without the doubled letter", {"stop"}, "stopped", "stop"},
        {"ies: i first", {"studi", "study"}, "studies", "studi"},
        {"ies: then ie", {"studie", "study"}, "studies", "studie"},
        {"ies: then y", {"study"}, "studies", "study"},
        {"a doubled l stays", {"travel"}, "travelled", ""},
        {"a doubled l stays, found with both", {"travell"}, "travelled", "travell"},
        {"plural", {"card"}, "cards", "card"},
        {"gerund", {"make"}, "making", "make"},
        {"two characters are never cut", {"i"}, "is", ""},
        {"three characters: the whole word may be an ending", {"e"}, "ing", "e"},
        {"capitals after the first lowered", {"Stop"}, "STOP", "Stop"},
        {"then all lowered", {"stop"}, "STOP", "stop"},
        {"lowered and cut", {"stop"}, "STOPPED", "stop"},
        {"already a word", {"stopped"}, "stopped", "stopped"},
    };
    for (const Case &c : cases) {
        Engine e(words(c.dic));
        fill(e.work(), plain(c.text));
        const PVS_STRING before = e.work();
        const void *image = mo_nj_ptr_get(&e.srch()->entry.image);
        ASSERT_EQ(pvs_srch_rr_en(e.srch(), e.pvs()), 0) << c.name;
        EXPECT_EQ(result(*e.srch()), c.found) << c.name;
        EXPECT_EQ(mo_nj_ptr_get(&e.srch()->entry.image), image) << c.name << ": the word dictionary is back";
        EXPECT_EQ(std::memcmp(&e.work(), &before, sizeof before), 0) << c.name << ": the string is not changed";
    }
}

TEST(LatinRepair, CombinationsOfTheFirstThreeCandidates)
{
    Engine e(words({"cat"}));
    fill(e.work(), {{{'c', 100}}, {{'o', 100}, {'e', 120}, {'a', 150}}, {{'t', 100}}});
    ASSERT_EQ(pvs_srch_rr_en(e.srch(), e.pvs()), 0);
    EXPECT_EQ(result(*e.srch()), "cat");
    // the fourth candidate is out of reach
    fill(e.work(), {{{'c', 100}}, {{'o', 100}, {'e', 120}, {'u', 130}, {'a', 150}}, {{'t', 100}}});
    ASSERT_EQ(pvs_srch_rr_en(e.srch(), e.pvs()), 0);
    EXPECT_EQ(e.srch()->result_len, 0);
    // over 180 is out of reach
    fill(e.work(), {{{'c', 100}}, {{'o', 100}, {'a', 181}}, {{'t', 100}}});
    ASSERT_EQ(pvs_srch_rr_en(e.srch(), e.pvs()), 0);
    EXPECT_EQ(e.srch()->result_len, 0);
    e.work().char_num = 101;
    EXPECT_EQ(pvs_srch_rr_en(e.srch(), e.pvs()), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_rr_en(nullptr, e.pvs()), PVS_SRCH_ERR_NULL);
}

TEST(LatinRepair, GivenWord)
{
    struct Case {
        std::vector<std::string> dic;
        const char *word;
        const char *found;
    };
    const Case cases[] = {
        {{"Stop"}, "STOP", "Stop"},
        {{"stop"}, "STOP", "stop"},
        {{"stop"}, "STOPPED", "stop"},
        {{"study"}, "studies", "study"},
        {{"i"}, "Is", ""},
        {{"knife"}, "knives", "knife"},
        {{"tie"}, "tying", "tie"},
        {{"travel"}, "travelled", ""},
    };
    for (const Case &c : cases) {
        Engine e(words(c.dic));
        const auto w = wide(c.word);
        const void *image = mo_nj_ptr_get(&e.srch()->entry.image);
        ASSERT_EQ(pvs_srch_en_op(e.srch(), w.data(), static_cast<int32_t>(w.size() - 1)), 0) << c.word;
        EXPECT_EQ(result(*e.srch()), c.found) << c.word;
        EXPECT_EQ(mo_nj_ptr_get(&e.srch()->entry.image), image) << c.word;
    }
    Engine e(words({"a"}));
    const auto w = wide("a");
    EXPECT_EQ(pvs_srch_en_op(e.srch(), w.data(), 0), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_en_op(e.srch(), w.data(), 101), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_en_op(nullptr, w.data(), 1), PVS_SRCH_ERR_NULL);
}

TEST(LatinRepair, LowerCasingCandidates)
{
    PVS_STRING s;
    fill(s, {{{'A', 100}, {'B', 110}, {'a', 120}, {'x', 130}}, {{'C', 100}}, {{'7', 100}}});
    int32_t changed = -1;
    ASSERT_EQ(pvs_srch_crt_utol(&s, 0, 3, 3, &changed), 0);
    EXPECT_EQ(changed, 3);
    const PVS_CHAR &c = s.ch[0];
    ASSERT_EQ(c.cand_num, 3) << "the later copy of the lowered letter is removed";
    EXPECT_EQ(pvs_char_code(&c, 0), 'a');
    EXPECT_EQ(pvs_char_code(&c, 1), 'b');
    EXPECT_EQ(pvs_char_code(&c, 2), 'x');
    EXPECT_EQ(pvs_char_score(&c, 2), 130);
    EXPECT_EQ(pvs_char_code(&c, 3), 0x0000);
    EXPECT_EQ(pvs_char_score(&c, 3), 0xFFFF);
    EXPECT_EQ(pvs_char_code(&s.ch[1], 0), 'c');
    EXPECT_EQ(pvs_srch_crt_utol(&s, 0, 3, 3, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(pvs_srch_crt_utol(&s, -1, 1, 3, &changed), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_crt_utol(&s, 0, -1, 3, &changed), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_crt_utol(&s, 2, 2, 3, &changed), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_crt_utol(&s, 0, 1, 11, &changed), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_crt_utol(nullptr, 0, 1, 3, &changed), PVS_SRCH_ERR_NULL);

    auto w = wide("ABc");
    ASSERT_EQ(pvs_srch_crt_utol_op(w.data(), 1, 2, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(w, wide("Abc"));
    EXPECT_EQ(pvs_srch_crt_utol_op(w.data(), 99, 2, &changed), PVS_SRCH_ERR_RANGE);
}

TEST(LatinRepair, EndingImageIsBuiltIn)
{
    uint32_t len = 0;
    const uint8_t *img = pvs_srch_endw_image(&len);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(mo_nj_validate(img, len), 0);
    PVS_SRCH_HANDLE h{};
    ASSERT_EQ(pvs_srch_set_dictionary(&h, img, nullptr, PVS_SRCH_KEYMODE_SJIS), 0);
    const auto key = wide("ies");
    ASSERT_EQ(pvs_srch_awnn(&h, key.data(), PVS_SRCH_EXACT), 0);
    EXPECT_EQ(result(h), "i");
    PVS_SRCH_KEPT kept{};
    EXPECT_EQ(pvs_srch_next_candi(&h, nullptr), PVS_SRCH_ERR_RANGE);
    (void)kept;
}

// A recognition handle set up for the search entry: raw list string 0 at index 5.
struct SelectEngine : Engine {
    explicit SelectEngine(const dictc::Bytes &d, uint16_t lang_mask = 0) : Engine(d)
    {
        pvs()->preset.option = NO_INDEX;
        pvs()->preset.lang_mask = lang_mask;
    }
    PVS_STRING &raw0() { return raw()[0]; }
};

TEST(SrchSelect, ArgumentChecks)
{
    SelectEngine e(words({"cat"}));
    fill(e.raw0(), plain("cat"));
    e.raw0().string_index = 5;
    const auto w = wide("cat");
    PVS_SRCH_HANDLE *h = e.srch();
    struct Case {
        const char *name;
        int32_t mode, index;
        const uint16_t *word;
        int32_t want;
    };
    const Case cases[] = {
        {"mode 1 without a word", 1, 0, nullptr, PVS_SRCH_ERR_NULL},
        {"negative index", 0, -1, nullptr, PVS_SRCH_ERR_NULL},
        {"mode 2", 2, 0, w.data(), PVS_SRCH_ERR_RANGE},
        {"no string of that index", 0, 4, nullptr, PVS_SRCH_ERR_RANGE},
        {"mode 0", 0, 5, nullptr, 0},
        {"mode 1", 1, 0, w.data(), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pvs_srch_select(h, e.pvs(), c.mode, c.index, c.word, 0, 0), c.want) << c.name;
    }
    EXPECT_EQ(pvs_srch_select(nullptr, e.pvs(), 1, 0, w.data(), 0, 0), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_select(h, nullptr, 1, 0, w.data(), 0, 0), PVS_SRCH_ERR_NULL);
    std::vector<uint16_t> longer(102, 'a');
    longer.back() = 0;
    EXPECT_EQ(pvs_srch_select(h, e.pvs(), 1, 0, longer.data(), 0, 0), PVS_SRCH_ERR_RANGE);
    // the index table is needed unless the option says otherwise
    e.pvs()->preset.option = 0;
    EXPECT_EQ(pvs_srch_select(h, e.pvs(), 1, 0, w.data(), 0, 0), PVS_SRCH_ERR_NULL);
    e.pvs()->preset.option = NO_INDEX;
    pvs_srch_set_dictionary(h, nullptr, nullptr, 1);
    EXPECT_EQ(pvs_srch_select(h, e.pvs(), 1, 0, w.data(), 0, 0), PVS_SRCH_ERR_NULL);
}

TEST(SrchSelect, PathsByStringAndLanguage)
{
    const Chars misread = {{{'c', 100}}, {{'o', 100}, {'a', 120}}, {{'r', 100}}, {{'b', 100}, {'t', 120}}};
    {
        SelectEngine e(words({"cart"}));
        fill(e.raw0(), misread);
        e.raw0().string_index = 2;
        e.raw0().ch[1].exclude = 0x2;
        ASSERT_EQ(pvs_srch_select(e.srch(), e.pvs(), 0, 2, nullptr, 0, 0), 0);
        EXPECT_EQ(firsts(e.raw0()), "cart") << "the corrected string goes back to the raw list";
    }
    {
        SelectEngine e(words({"cart"}), 0x8);
        fill(e.raw0(), misread);
        ASSERT_EQ(pvs_srch_select(e.srch(), e.pvs(), 0, 0, nullptr, 0, 0), 0);
        EXPECT_EQ(result(*e.srch()), "cart");
        EXPECT_EQ(firsts(e.raw0()), "corb") << "the Latin correction changes no string";
    }
    {
        SelectEngine e(words({"ar"}), 0x8);
        fill(e.raw0(), misread);
        ASSERT_EQ(pvs_srch_select(e.srch(), e.pvs(), 0, 0, nullptr, 1, 2), 0);
        EXPECT_EQ(firsts(e.raw0()), "carb") << "a Latin range";
    }
    {
        SelectEngine e(words({"stop"}), 0x8);
        const auto w = wide("Stopped");
        ASSERT_EQ(pvs_srch_select(e.srch(), e.pvs(), 1, 0, w.data(), 0, 0), 0);
        EXPECT_EQ(result(*e.srch()), "stop");
        SelectEngine j(words({"stop"}));
        ASSERT_EQ(pvs_srch_select(j.srch(), j.pvs(), 1, 0, w.data(), 0, 0), 0);
        EXPECT_EQ(j.srch()->result_len, 0) << "no Latin treatment without the language bit";
    }
    {
        SelectEngine e(words({"cart"}));
        fill(e.raw0(), {});
        e.srch()->result_len = 3;
        ASSERT_EQ(pvs_srch_select(e.srch(), e.pvs(), 0, 0, nullptr, 0, 0), 0);
        EXPECT_EQ(e.srch()->result_len, 0);
    }
}

TEST(OcrpostDic, SimilarShapesWidenTheCandidates)
{
    struct Case {
        std::vector<uint16_t> before;
        std::vector<uint16_t> after;
    };
    const Case cases[] = {
        {{'9', 'l'}, {'9', 'l', 'g', 'q'}},
        {{'l'}, {'l', '1', 'i', ':', ';'}},
        {{'D'}, {'D', 'd'}},
        {{'x'}, {'x'}},
        {{':', 'i'}, {':', 'i', ';'}},
        {{'q', 'D'}, {'q', 'D', '9', 'g', 'd'}},
        {{'1', '2', '3', '4', '5', '6', '7', '8', 'x'}, {'1', '2', '3', '4', '5', '6', '7', '8', 'x', 'l'}},
        {{'1', '2', '3', '4', '5', '6', '7', '8', 'x', 'y'}, {'1', '2', '3', '4', '5', '6', '7', '8', 'x', 'y'}},
    };
    for (const Case &c : cases) {
        PVS_CHAR ch;
        std::vector<Cand> cs;
        for (size_t k = 0; k < c.before.size(); ++k) {
            cs.push_back({c.before[k], static_cast<uint16_t>(100 + k)});
        }
        set_char(ch, cs);
        ASSERT_EQ(pvs_ocrpost_add_simshape_code(&ch), 0);
        std::vector<uint16_t> got;
        for (int32_t k = 0; k < ch.cand_num; ++k) {
            got.push_back(pvs_char_code(&ch, k));
        }
        EXPECT_EQ(got, c.after);
        if (c.after.size() > c.before.size()) {
            const int32_t n = static_cast<int32_t>(c.before.size());
            EXPECT_EQ(pvs_char_score(&ch, n), pvs_char_score(&ch, n - 1) + 1);
        }
    }
    EXPECT_EQ(pvs_ocrpost_add_simshape_code(nullptr), PVS_OCRPOST_ERR_NULL);
}

TEST(OcrpostDic, WordSeparators)
{
    struct Case {
        uint16_t code;
        int32_t lang;
        int32_t sep;
    };
    const Case cases[] = {{'a', 3, 1},     {' ', 21, 1},    {0xA1A4, 3, 1}, {0xA1A4, 6, 1},
                          {0xA1A2, 3, 0},  {0xA1A2, 4, 1},  {0xA3AC, 7, 1}, {0xA141, 21, 1},
                          {0xA145, 22, 1}, {0xA144, 22, 0}, {0xB0A1, 4, 0}, {0xA1A4, 2, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(pvs_ocrpost_replace_char_dic_krcn_sub(static_cast<uint8_t>(c.code >> 8),
                                                        static_cast<uint8_t>(c.code & 0xFF), c.lang),
                  c.sep)
            << std::hex << c.code << " " << std::dec << c.lang;
    }
}

TEST(OcrpostDic, WordsOfTheStringAreCorrected)
{
    // Japanese: a misread kanji word and a katakana word after it
    const auto yama = codes("山田"), tower = codes("タワー");
    {
        SelectEngine e(words({"山田", "タワー"}));
        e.pvs()->preset.lang_id = 2;
        fill(e.raw0(),
             {{{yama[0], 100}},
              {{code("由"), 100}, {yama[1], 120}},
              {{tower[0], 100}},
              {{code("ク"), 100}, {tower[1], 110}},
              {{tower[2], 100}}},
             2);
        ASSERT_EQ(pvs_ocrpost_replace_char_dic(e.srch(), e.pvs(), 0, 0), 0);
        EXPECT_EQ(firsts(e.raw0()), sjis("山田タワー"));
    }
    // a word ending in a particle after a kanji is looked up without it
    {
        const Chars ka_ta_no = {{{code("カ"), 100}}, {{code("由"), 100}, {yama[1], 120}}, {{code("の"), 100}}};
        SelectEngine e(words({"カ田の"}));
        e.pvs()->preset.lang_id = 2;
        fill(e.raw0(), ka_ta_no, 2);
        ASSERT_EQ(pvs_ocrpost_replace_char_dic(e.srch(), e.pvs(), 0, 0), 0);
        EXPECT_EQ(firsts(e.raw0()), sjis("カ由の"));
        SelectEngine f(words({"カ田の"}));
        f.pvs()->preset.lang_id = 3;
        fill(f.raw0(), ka_ta_no, 3);
        ASSERT_EQ(pvs_ocrpost_replace_char_dic(f.srch(), f.pvs(), 0, 0), 0);
        EXPECT_EQ(firsts(f.raw0()), sjis("カ田の")) << "other languages keep it";
    }
    // words between single-byte separators
    {
        SelectEngine e(words({"山田"}));
        e.pvs()->preset.lang_id = 4;
        fill(e.raw0(),
             {{{'-', 100}},
              {{yama[0], 100}},
              {{code("由"), 100}, {yama[1], 120}},
              {{'-', 100}},
              {{code("由"), 100}, {yama[1], 120}}},
             4);
        ASSERT_EQ(pvs_ocrpost_replace_char_dic(e.srch(), e.pvs(), 0, 0), 0);
        EXPECT_EQ(firsts(e.raw0()), "-" + sjis("山田") + "-" + sjis("由")) << "one character is no word";
    }
    // Latin presets only widen the candidates
    {
        SelectEngine e(words({"cat"}), 0x8);
        e.pvs()->preset.lang_id = 25;
        fill(e.raw0(), {{{'c', 100}}, {{'9', 100}}}, 25);
        ASSERT_EQ(pvs_ocrpost_replace_char_dic(e.srch(), e.pvs(), 0, 0), 0);
        EXPECT_EQ(e.raw0().ch[1].cand_num, 3);
    }
    Engine e;
    EXPECT_EQ(pvs_ocrpost_replace_char_dic(nullptr, e.pvs(), 0, 0), PVS_OCRPOST_ERR_NULL);
    EXPECT_EQ(pvs_ocrpost_replace_char_dic(e.srch(), e.pvs(), 50, 0), PVS_OCRPOST_ERR_RANGE);
}

}  // namespace
