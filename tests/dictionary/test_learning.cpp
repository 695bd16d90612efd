// The learning kinds: ring records, age frequencies, wrapping words, search
// orders, katakana notations and chains.
#include <gtest/gtest.h>

#include <algorithm>

#include "dict_fixture.h"
#include "dictionary/njd_reader.h"

namespace {

using dtest::Bytes;

struct LWord {
    std::string reading;   // UTF-8
    std::string notation;  // UTF-8; empty: the reading
    bool kata = false;
    bool chained = false;
};

// Writes a learning image: words in ring order from record `first`.
Bytes learning_image(const std::vector<LWord> &words, uint32_t count, uint32_t size, uint32_t oldest, uint32_t first)
{
    Bytes ring(count * size, 0);
    struct Placed {
        uint32_t rec;
        Bytes y, n;
        bool kata;
    };
    std::vector<Placed> placed;
    uint32_t rec = first;
    size_t max_y = 0, max_n = 0;
    for (const LWord &w : words) {
        const Bytes y = dtest::sj(w.reading);
        const Bytes n = w.notation.empty() ? Bytes{} : dtest::sj(w.notation);
        Bytes stream = y;
        stream.insert(stream.end(), n.begin(), n.end());
        uint8_t *p = &ring[rec * size];
        p[0] = static_cast<uint8_t>(1 | (w.kata ? 0x10 : 0) | (w.chained ? 0x40 : 0));
        p[1] = 0;
        p[2] = static_cast<uint8_t>(0x80 | y.size());  // part of speech 1
        p[3] = 0;
        p[4] = static_cast<uint8_t>(0x80 | n.size());
        placed.push_back({rec, y, n, w.kata});
        max_y = std::max(max_y, y.size());
        max_n = std::max(max_n, n.empty() ? y.size() : n.size());
        uint32_t at = 5;
        for (uint8_t b : stream) {
            if (at == size) {
                rec = (rec + 1) % count;
                ring[rec * size] = 0;
                at = 1;
            }
            ring[rec * size + at++] = b;
        }
        rec = (rec + 1) % count;
    }
    auto key_of = [](const Placed &p, bool by_notation) {
        if (!by_notation || !p.n.empty()) {
            return by_notation ? p.n : p.y;
        }
        return p.kata ? dictc::to_katakana(p.y) : p.y;
    };
    Bytes img(90, 0);
    const uint32_t ring_off = 90;
    img.insert(img.end(), ring.begin(), ring.end());
    uint32_t idx_off[2];
    for (int k = 0; k < 2; ++k) {
        std::vector<Placed> sorted = placed;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const Placed &a, const Placed &b) { return key_of(a, k == 1) < key_of(b, k == 1); });
        idx_off[k] = static_cast<uint32_t>(img.size());
        for (const Placed &p : sorted) {
            img.push_back(static_cast<uint8_t>(p.rec >> 8));
            img.push_back(static_cast<uint8_t>(p.rec));
        }
    }
    img.insert(img.end(), {'N', 'J', 'D', 'C'});
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            img[at + i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
        }
    };
    img[0] = 'N', img[1] = 'J', img[2] = 'D', img[3] = 'C';
    put(8, 0x00020002, 4);
    put(12, static_cast<uint32_t>(img.size() - 91), 4);
    put(16, 63, 4);
    put(22, static_cast<uint32_t>(max_y), 2);
    put(26, static_cast<uint32_t>(max_n), 2);
    put(32, ring_off, 4);
    put(38, static_cast<uint32_t>(placed.size()), 2);
    put(42, count, 2);
    put(46, size, 2);
    put(50, oldest, 2);
    put(60, idx_off[0], 4);
    put(64, idx_off[1], 4);
    return img;
}

std::vector<std::string> sj_all(const std::vector<std::string> &v)
{
    std::vector<std::string> out;
    for (const auto &s : v) {
        out.push_back(dtest::str(dtest::sj(s)));
    }
    return out;
}

std::vector<LWord> ten_words()
{
    std::vector<LWord> w;
    const char *r[] = {"かa", "かb", "かc", "かd", "かe", "かf", "かg", "かh", "かi", "かj"};
    for (const char *x : r) {
        w.push_back({x, std::string("K") + x, false, false});
    }
    return w;
}

TEST(Learning, FrequencyFollowsAgeInTheRing)
{
    // ten one-record words in records 0..9, the oldest at 7
    const Bytes img = learning_image(ten_words(), 10, 16, 7, 0);
    ASSERT_EQ(mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())), 0);
    MO_NJ_WORK work{};
    MO_NJ_DIC_ENTRY entry;
    mo_nj_set_entry(&entry, img.data(), 0, 63);
    const std::pair<std::string, uint16_t> cases[] = {{"かg", 63}, {"かh", 0}, {"かa", 21}};
    for (const auto &[reading, freq] : cases) {
        const Bytes key = dtest::sj(reading + std::string(1, '\0'));
        MO_NJ_CONDITION cond;
        mo_nj_set_condition(&cond, 0, 0, &entry, key.data(), nullptr);
        ASSERT_EQ(mo_nj_search_word(&work, &cond), 1) << reading;
        MO_NJ_WORD word;
        ASSERT_EQ(mo_njd_get_word(&work, &cond, &word, 0), 1);
        EXPECT_EQ(word.freq, freq) << reading;
        EXPECT_EQ(word.operation_id, 0x2000);
    }
}

TEST(Learning, PrefixOrders)
{
    const Bytes img = learning_image(ten_words(), 10, 16, 7, 0);
    const std::string key = dtest::str(dtest::sj("か"));
    // newest first: records 6, 5, ..., 0, 9, 8, 7
    EXPECT_EQ(dtest::run(img, 1, 0, key).notes,
              sj_all({"Kかg", "Kかf", "Kかe", "Kかd", "Kかc", "Kかb", "Kかa", "Kかj", "Kかi", "Kかh"}));
    // index order
    EXPECT_EQ(dtest::run(img, 1, 1, key).notes,
              sj_all({"Kかa", "Kかb", "Kかc", "Kかd", "Kかe", "Kかf", "Kかg", "Kかh", "Kかi", "Kかj"}));
    EXPECT_TRUE(dtest::run(img, 0, 1, dtest::str(dtest::sj("かa"))).notes.empty());
    EXPECT_TRUE(dtest::run(img, 0, 0, key).notes.empty());
}

TEST(Learning, LongWordsWrapRoundTheRing)
{
    std::vector<LWord> w = {{"じゅげむじゅげむごこうのすりきれ", "寿限無寿限無五劫の擦り切れ"}, {"あ", "亜"}};
    // the long word starts in the last record and continues in records 0, 1, ...
    const Bytes img = learning_image(w, 16, 8, 0, 15);
    ASSERT_EQ(mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())), 0);
    const auto s = dtest::run(img, 0, 0, dtest::str(dtest::sj("じゅげむじゅげむごこうのすりきれ")));
    EXPECT_EQ(s.notes, sj_all({"寿限無寿限無五劫の擦り切れ"}));
    EXPECT_EQ(s.readings, sj_all({"じゅげむじゅげむごこうのすりきれ"}));
    const auto n = dtest::run(img, 3, 0, dtest::str(dtest::sj("亜")));
    EXPECT_EQ(n.readings, sj_all({"あ"}));
}

TEST(Learning, KatakanaNotationIsFoundByNotation)
{
    std::vector<LWord> w = {{"やまだ", "", true, false}, {"たなか", "田中"}};
    const Bytes img = learning_image(w, 4, 16, 0, 0);
    const auto s = dtest::run(img, 3, 0, dtest::str(dtest::sj("ヤマダ")));
    EXPECT_EQ(s.notes, sj_all({"ヤマダ"}));
    EXPECT_EQ(s.readings, sj_all({"やまだ"}));
    EXPECT_EQ(dtest::run(img, 0, 0, dtest::str(dtest::sj("やまだ"))).notes, sj_all({"ヤマダ"}));
}

TEST(Learning, ChainOffersTheFollowingWord)
{
    std::vector<LWord> w = {{"きょう", "今日"},
                            {"は", "は", false, true},
                            {"いい", "良い", false, true},
                            {"てんき", "天気", false, true},
                            {"きょうはいいてんき", "今日はいい天気"}};
    // (the key of a chain is no longer than the longest stored reading)
    const Bytes img = learning_image(w, 8, 16, 0, 0);
    MO_NJ_WORK work{};
    MO_NJ_DIC_ENTRY entry;
    mo_nj_set_entry(&entry, img.data(), 0, 63);
    const Bytes key = dtest::sj(std::string("きょうは") + '\0');
    const Bytes note = dtest::sj(std::string("今日は") + '\0');
    MO_NJ_CONDITION cond;
    mo_nj_set_condition(&cond, 2, 0, &entry, key.data(), note.data());
    ASSERT_EQ(mo_nj_search_word(&work, &cond), 1);
    MO_NJ_WORD word;
    ASSERT_EQ(mo_nj_get_word(&work, &cond, &word), 1);
    uint8_t buf[101];
    ASSERT_EQ(mo_nj_get_candidate(&work, &word, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf)), dtest::str(dtest::sj("良い")));
    // a key that is not a chain finds nothing
    const Bytes bad = dtest::sj(std::string("今日が") + '\0');
    mo_nj_set_condition(&cond, 2, 0, &entry, key.data(), bad.data());
    EXPECT_EQ(mo_nj_search_word(&work, &cond), 0);
}

TEST(Learning, EmptyAndBrokenRings)
{
    Bytes img = learning_image(ten_words(), 10, 16, 7, 0);
    Bytes empty = img;
    empty[38] = 0;
    empty[39] = 0;
    EXPECT_TRUE(dtest::run(empty, 1, 1, dtest::str(dtest::sj("か"))).notes.empty());
    Bytes broken = img;
    broken[90 + 3 * 16] = 3;  // a record of type 3
    const auto s = dtest::run(broken, 1, 1, dtest::str(dtest::sj("か")));
    EXPECT_LT(s.first < 0 ? s.first : s.error, 0);
    Bytes outside = img;
    outside[img.size() - 6] = 0x7F;  // an index entry beyond the ring
    EXPECT_NE(mo_nj_validate(outside.data(), static_cast<uint32_t>(outside.size())), 0);
}

}  // namespace

#include <random>

namespace {

TEST(Learning, FlippedRingsNeverReadOutside)
{
    const Bytes good = learning_image(ten_words(), 10, 16, 7, 0);
    std::mt19937 rng(99);
    int passed = 0;
    for (int iter = 0; iter < 2000; ++iter) {
        Bytes img = good;
        for (int k = 0; k < 2; ++k) {
            const size_t at = rng() % img.size();
            img[at] = static_cast<uint8_t>(img[at] ^ (1u << (rng() % 8)));
        }
        if (mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())) != 0) {
            continue;
        }
        ++passed;
        for (const char *key : {"か", "かd", "Kかd"}) {
            for (uint8_t op : {0, 1, 3}) {
                (void)dtest::run(img, op, 0, dtest::str(dtest::sj(key)), 32);
                (void)dtest::run(img, op, 1, dtest::str(dtest::sj(key)), 32);
            }
        }
    }
    EXPECT_GT(passed, 0);
}

}  // namespace
