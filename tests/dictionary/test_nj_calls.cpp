// The public word-dictionary calls: argument checks in their order, the cursor's
// life, notation-length-0 words, searches by notation, filters.
#include <gtest/gtest.h>

#include "dict_fixture.h"
#include "dictionary/njd_reader.h"

namespace {

using dtest::Bytes;

Bytes kana_fixture()
{
    dictc::WriterOptions opt;
    opt.notation_index = true;
    // の reading with its katakana notation is stored as length 0 + katakana flag
    return dtest::compile("やまだ\t山田\nやまだ\tヤマダ\nやまだ\t八間田\nやま\t山\nやま\tやま\n"
                          "たなか\t田中\nたなか\t田仲\nab\tAB\n",
                          opt);
}

struct Fixture {
    MO_NJ_WORK work{};
    MO_NJ_DIC_ENTRY entry{};
    MO_NJ_CONDITION cond{};
    MO_NJ_WORD word{};
    uint8_t key[8] = "ab";
    uint8_t note[8] = "AB";
};

TEST(NjCalls, ArgumentChecksInOrder)
{
    const Bytes img = kana_fixture();
    struct Case {
        const char *name;
        void (*setup)(Fixture &, const uint8_t *img);
        int16_t want;
    };
    const Case cases[] = {
        {"no_entry", [](Fixture &f, const uint8_t *) { mo_nj_ptr_set(&f.cond.entry, nullptr); }, int16_t(0x8023)},
        {"range_501", [](Fixture &f, const uint8_t *i) { mo_nj_set_entry(&f.entry, i, 0, 501); }, int16_t(0xAB23)},
        {"min_above_max", [](Fixture &f, const uint8_t *i) { mo_nj_set_entry(&f.entry, i, 9, 3); }, int16_t(0xAB23)},
        {"no_key", [](Fixture &f, const uint8_t *) { mo_nj_ptr_set(&f.cond.key, nullptr); }, int16_t(0x8123)},
        {"operation_2_no_notation",
         [](Fixture &f, const uint8_t *) {
             f.cond.operation = 2;
             mo_nj_ptr_set(&f.cond.notation, nullptr);
         },
         int16_t(0x8B23)},
        {"operation_4", [](Fixture &f, const uint8_t *) { f.cond.operation = 4; }, int16_t(0x8923)},
        {"mode_2", [](Fixture &f, const uint8_t *) { f.cond.mode = 2; }, int16_t(0x8A23)},
        {"null_image", [](Fixture &f, const uint8_t *) { mo_nj_set_entry(&f.entry, nullptr, 0, 63); }, 0},
        {"found", [](Fixture &, const uint8_t *) {}, 1},
    };
    for (const Case &c : cases) {
        Fixture f;
        mo_nj_set_entry(&f.entry, img.data(), 0, 63);
        mo_nj_set_condition(&f.cond, 0, 0, &f.entry, f.key, f.note);
        c.setup(f, img.data());
        EXPECT_EQ(mo_nj_search_word(&f.work, &f.cond), c.want) << c.name;
    }
    Fixture f;
    mo_nj_set_entry(&f.entry, img.data(), 0, 63);
    mo_nj_set_condition(&f.cond, 0, 0, &f.entry, f.key, nullptr);
    EXPECT_EQ(mo_nj_search_word(nullptr, &f.cond), int16_t(0xAE2C));
    EXPECT_EQ(mo_nj_search_word(&f.work, nullptr), int16_t(0x8D2C));
    EXPECT_EQ(mo_nj_get_word(nullptr, &f.cond, &f.word), int16_t(0xAE2D));
    EXPECT_EQ(mo_nj_get_word(&f.work, nullptr, &f.word), int16_t(0x8D2D));
    EXPECT_EQ(mo_nj_get_word(&f.work, &f.cond, nullptr), int16_t(0x852D));
    uint8_t buf[8];
    EXPECT_EQ(mo_nj_get_candidate(nullptr, &f.word, buf, 8), int16_t(0xAE42));
    EXPECT_EQ(mo_nj_get_candidate(&f.work, nullptr, buf, 8), int16_t(0x8542));
    EXPECT_EQ(mo_nj_get_candidate(&f.work, &f.word, buf, 0), int16_t(0x9442));
    EXPECT_EQ(mo_nj_get_candidate(&f.work, &f.word, nullptr, 8), int16_t(0x9442));
    EXPECT_EQ(mo_nj_get_stroke(nullptr, &f.word, buf, 8), int16_t(0xAE43));
    EXPECT_EQ(mo_nj_get_stroke(&f.work, nullptr, buf, 8), int16_t(0x8543));
    EXPECT_EQ(mo_nj_get_stroke(&f.work, &f.word, buf, 0), int16_t(0x9443));
    // a record that holds no word gives nothing
    EXPECT_EQ(mo_nj_get_candidate(&f.work, &f.word, buf, 8), int16_t(0x9B42));
}

TEST(NjCalls, KeyLongerThan100BytesAndNoKey)
{
    const Bytes img = kana_fixture();
    Fixture f;
    mo_nj_set_entry(&f.entry, img.data(), 0, 63);
    std::string long_key(101, 'a');
    mo_nj_set_condition(&f.cond, 0, 0, &f.entry, reinterpret_cast<const uint8_t *>(long_key.c_str()), nullptr);
    EXPECT_EQ(mo_nj_search_word(&f.work, &f.cond), int16_t(0x8623));
    mo_nj_set_condition(&f.cond, 0, 0, &f.entry, nullptr, nullptr);
    EXPECT_EQ(mo_nj_search_word(&f.work, &f.cond), int16_t(0x8123));
}

TEST(NjCalls, AfterTheLastWordGetWordKeepsAnsweringZero)
{
    const Bytes img = kana_fixture();
    Fixture f;
    mo_nj_set_entry(&f.entry, img.data(), 0, 63);
    mo_nj_set_condition(&f.cond, 0, 0, &f.entry, f.key, nullptr);
    ASSERT_EQ(mo_nj_search_word(&f.work, &f.cond), 1);
    ASSERT_EQ(mo_nj_get_word(&f.work, &f.cond, &f.word), 1);
    EXPECT_EQ(f.word.operation_id, 0x1000);
    EXPECT_EQ(f.word.len1, 2);
    EXPECT_EQ(f.word.len2, 2);
    EXPECT_EQ(f.word.freq, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mo_nj_get_word(&f.work, &f.cond, &f.word), 0);
    }
}

TEST(NjCalls, ExactSearchGivesNotationsAndKeyAsReading)
{
    const Bytes img = kana_fixture();
    const auto s = dtest::run(img, 0, 0, dtest::str(dtest::sj("やまだ")));
    std::vector<std::string> want = {dtest::str(dtest::sj("山田")), dtest::str(dtest::sj("ヤマダ")),
                                     dtest::str(dtest::sj("八間田"))};
    EXPECT_EQ(s.notes, want);
    EXPECT_EQ(s.readings, std::vector<std::string>(3, dtest::str(dtest::sj("やまだ"))));
    // notation equal to the reading
    const auto y = dtest::run(img, 0, 0, dtest::str(dtest::sj("やま")));
    EXPECT_EQ(y.notes, (std::vector<std::string>{dtest::str(dtest::sj("山")), dtest::str(dtest::sj("やま"))}));
}

TEST(NjCalls, SearchByNotationFindsKatakanaOfTheReading)
{
    const Bytes img = kana_fixture();
    const auto s = dtest::run(img, 3, 0, dtest::str(dtest::sj("ヤマダ")));
    EXPECT_EQ(s.notes, std::vector<std::string>{dtest::str(dtest::sj("ヤマダ"))});
    EXPECT_EQ(s.readings, std::vector<std::string>{dtest::str(dtest::sj("やまだ"))});
    const auto t = dtest::run(img, 3, 0, dtest::str(dtest::sj("田仲")));
    EXPECT_EQ(t.readings, std::vector<std::string>{dtest::str(dtest::sj("たなか"))});
    EXPECT_TRUE(dtest::run(img, 3, 0, dtest::str(dtest::sj("田"))).notes.empty());
    EXPECT_TRUE(dtest::run(img, 3, 1, dtest::str(dtest::sj("田中"))).notes.empty());
}

TEST(NjCalls, PrefixSearchGivesReadings)
{
    const Bytes img = kana_fixture();
    const auto s = dtest::run(img, 1, 1, dtest::str(dtest::sj("や")));
    ASSERT_EQ(s.notes.size(), 5u);
    EXPECT_EQ(s.readings[0], dtest::str(dtest::sj("やま")));
    EXPECT_EQ(s.readings[4], dtest::str(dtest::sj("やまだ")));
    // a reader without stored readings has no prefix search
    dictc::WriterOptions exact_only;
    exact_only.prefix = false;
    const Bytes img2 = dtest::compile("やまだ\t山田\n", exact_only);
    EXPECT_TRUE(dtest::run(img2, 1, 1, dtest::str(dtest::sj("や"))).notes.empty());
    EXPECT_EQ(dtest::run(img2, 0, 0, dtest::str(dtest::sj("やまだ"))).notes.size(), 1u);
}

TEST(NjCalls, ConnectionTestFilters)
{
    MO_NJ_CONDITION cond{};
    const uint8_t bits[1] = {0x80};  // part of speech 1 only
    mo_nj_ptr_set(&cond.front.bits, bits);
    cond.front.nbits = 8;
    EXPECT_EQ(mo_njd_connect_test(&cond, 1, 5), 1);
    EXPECT_EQ(mo_njd_connect_test(&cond, 2, 5), 0);
    EXPECT_EQ(mo_njd_connect_test(&cond, 0, 5), 0);
    EXPECT_EQ(mo_njd_connect_test(&cond, 8, 5), 0);
    cond.front.sense = 1;
    EXPECT_EQ(mo_njd_connect_test(&cond, 1, 5), 0);
    EXPECT_EQ(mo_njd_connect_test(&cond, 2, 5), 1);
}

TEST(NjCalls, HiraganaToKatakana)
{
    const uint8_t src[] = {0x82, 0x9F, 0x82, 0xDD, 0x82, 0xDE, 0x82, 0xF2, 'a', 0};
    uint8_t dst[16];
    EXPECT_EQ(mo_nje_convert_hira_to_kata(src, dst, 9), 9);
    const uint8_t want[] = {0x83, 0x40, 0x83, 0x7E, 0x83, 0x80, 0x82, 0xF2, 'a', 0};
    EXPECT_EQ(0, memcmp(dst, want, 10));
    EXPECT_EQ(mo_nje_convert_hira_to_kata(src, dst, 100), 9);  // stops at the zero byte
}

}  // namespace

// A run of searches that shares the prefixes found missing answers every key as a
// search of its own does, cursor included, for readings found, missed early or late.
TEST(NjCalls, SharedMissedPrefixesNeverHideAWord)
{
    const Bytes img = kana_fixture();
    const std::vector<std::string> words = {"やまだ", "やま", "たなか", "ab"};
    std::vector<std::string> keys;
    for (const std::string &w : words) {
        const std::string k = dtest::str(dtest::sj(w));
        for (size_t n = 1; n <= k.size(); ++n) {
            keys.push_back(k.substr(0, n));  // odd lengths end in a lone lead byte
        }
        keys.push_back(k + "x");
        keys.push_back(k + dtest::str(dtest::sj("だ")));
        keys.push_back("z" + k);
    }
    for (const char *k : {"やまだだ", "やまか", "やか", "たなだ", "かな", "a", "ac", "abc", "b", "ba"}) {
        keys.push_back(dtest::str(dtest::sj(k)));
    }
    for (const uint8_t op : {uint8_t{MO_NJ_OP_EXACT}, uint8_t{MO_NJ_OP_PREFIX}}) {
        for (const bool reversed : {false, true}) {
            NJD_MISSES misses;
            njd_misses_clear(&misses);
            int skipped = 0;
            for (size_t i = 0; i < keys.size(); ++i) {
                const std::string &k = keys[reversed ? keys.size() - 1 - i : i];
                const auto *key = reinterpret_cast<const uint8_t *>(k.c_str());
                Fixture alone, shared;
                mo_nj_set_entry(&alone.entry, img.data(), 0, 63);
                mo_nj_set_entry(&shared.entry, img.data(), 0, 63);
                mo_nj_set_condition(&alone.cond, op, 0, &alone.entry, key, nullptr);
                mo_nj_set_condition(&shared.cond, op, 0, &shared.entry, key, nullptr);
                const uint32_t held = misses.count;
                const int16_t want = mo_nj_search_word(&alone.work, &alone.cond);
                EXPECT_EQ(mo_nj_search_word_misses(&shared.work, &shared.cond, &misses), want)
                    << "op " << int(op) << " key " << k;
                EXPECT_EQ(0, memcmp(&alone.cond.cursor, &shared.cond.cursor, sizeof alone.cond.cursor))
                    << "op " << int(op) << " key " << k;
                skipped += want == 0 && misses.count == held ? 1 : 0;
            }
            EXPECT_GT(misses.count, 0u);
            EXPECT_GT(skipped, 0);
        }
    }
}
