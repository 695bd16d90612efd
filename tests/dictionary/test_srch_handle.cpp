#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "dictionary/pvs_srch.h"

namespace {

std::unique_ptr<PVS_SRCH_HANDLE> fresh_handle()
{
    auto h = std::make_unique<PVS_SRCH_HANDLE>();
    std::memset(h.get(), 0xAB, sizeof *h);
    return h;
}

TEST(SrchHandle, SizeAndLayout)
{
    EXPECT_EQ(sizeof(PVS_SRCH_HANDLE), 8888u);
    EXPECT_EQ(offsetof(PVS_SRCH_HANDLE, keywords) + sizeof(uint16_t) * 200 * 20, 8888u);
}

TEST(SrchHandle, SetDictionaryStoresEverything)
{
    auto h = fresh_handle();
    const uint8_t dic[4] = {'N', 'J', 'D', 'C'};
    const uint8_t index[1] = {0};
    ASSERT_EQ(pvs_srch_set_dictionary(h.get(), dic, index, 1), 0);
    EXPECT_EQ(h->magic, 0x1234u);
    EXPECT_EQ(mo_nj_ptr_get(&h->entry.image), dic);
    EXPECT_EQ(h->entry.min_freq, 0);
    EXPECT_EQ(h->entry.max_freq, 63);
    EXPECT_EQ(h->entry_zero, 0u);
    EXPECT_EQ(h->key_mode, 1u);
    EXPECT_EQ(mo_nj_ptr_get(&h->dic), dic);
    EXPECT_EQ(mo_nj_ptr_get(&h->index), index);
    EXPECT_EQ(h->index_pos, -1);

    ASSERT_EQ(pvs_srch_set_dictionary(h.get(), nullptr, nullptr, 3), 0);
    EXPECT_EQ(mo_nj_ptr_get(&h->dic), nullptr);
    EXPECT_EQ(mo_nj_ptr_get(&h->index), nullptr);
}

TEST(SrchHandle, SetDictionaryRefusals)
{
    auto h = fresh_handle();
    EXPECT_EQ(pvs_srch_set_dictionary(nullptr, nullptr, nullptr, 1), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_set_dictionary(h.get(), nullptr, nullptr, 0), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_set_dictionary(h.get(), nullptr, nullptr, 4), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(h->magic, 0xABABABABu);  // refused: untouched
}

TEST(SrchHandle, GetResultCopiesWhatFits)
{
    auto h = fresh_handle();
    pvs_srch_set_dictionary(h.get(), nullptr, nullptr, 1);
    const uint16_t chars[] = {0x82A0, 0x0041, 0x0042, 0};
    std::memcpy(h->result, chars, sizeof chars);
    h->result_len = 3;
    int32_t n = -1;
    ASSERT_EQ(pvs_srch_get_num(h.get(), &n), 0);
    EXPECT_EQ(n, 3);
    uint8_t buf[6];
    std::memset(buf, 0xFF, sizeof buf);
    ASSERT_EQ(pvs_srch_get_result(h.get(), buf, 6), 0);
    const uint8_t want[6] = {0x82, 0xA0, 0x00, 0x41, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(buf, want, 6), 0);
    EXPECT_EQ(pvs_srch_get_result(h.get(), buf, 1), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_get_result(nullptr, buf, 6), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_get_num(h.get(), nullptr), PVS_SRCH_ERR_NULL);
    h->result_len = 101;
    EXPECT_EQ(pvs_srch_get_result(h.get(), buf, 6), PVS_SRCH_ERR_RANGE);
}

TEST(SrchHandle, HexHelpers)
{
    uint8_t c = 1;
    int32_t v = -1;
    EXPECT_EQ(pvs_hex_to_lower(11, &c), 0);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(pvs_hex_to_lower(16, &c), 0);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(pvs_lower_to_hex('f', &v), 0);
    EXPECT_EQ(v, 15);
    EXPECT_EQ(pvs_lower_to_hex('F', &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(pvs_hex_to_lower(1, nullptr), PVS_SRCH_ERR_HEX_NULL);
    EXPECT_EQ(pvs_lower_to_hex('1', nullptr), PVS_SRCH_ERR_HEX_NULL);
}

}  // namespace

#include "dict_fixture.h"

namespace {

using dtest::Bytes;
using dtest::chars;

Bytes image_of(const std::vector<std::pair<Bytes, Bytes>> &words, bool prefix = true)
{
    std::vector<dictc::Entry> entries;
    for (const auto &[r, n] : words) {
        entries.push_back({r, n});
    }
    dictc::WriterOptions opt;
    opt.prefix = prefix;
    return dictc::write_basic(entries, opt);
}

Bytes b(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

std::vector<uint16_t> handle_string(const uint16_t *s, int32_t n)
{
    return std::vector<uint16_t>(s, s + n);
}

struct KeyCase {
    const char *name;
    int32_t mode;
    Bytes reading;  // the key as the dictionary holds it
    std::vector<uint16_t> word;
};

TEST(SrchLookup, KeyModesEncodeTheWord)
{
    const KeyCase cases[] = {
        {"sjis", 1, dtest::sj("株式会社ab"), chars(dtest::sj("株式会社ab"))},
        {"hex", 2, b("00610062"), {0x61, 0x62, 0}},
        {"mixed", 3, b(std::string("a\x01") + "82a082a2" + "\x01"), {0x61, 0x82A0, 0x82A2, 0}},
        {"mixed_runs",
         3,
         b(std::string("\x01") + "8140" + "\x01" + "x" + "\x01" + "889f" + "\x01"),
         {0x8140, 0x78, 0x889F, 0}},
    };
    for (const KeyCase &c : cases) {
        const Bytes img = image_of({{c.reading, b("hit")}});
        auto h = fresh_handle();
        ASSERT_EQ(pvs_srch_set_dictionary(h.get(), img.data(), nullptr, c.mode), 0);
        ASSERT_EQ(pvs_srch_awnn(h.get(), c.word.data(), PVS_SRCH_EXACT), 0) << c.name;
        EXPECT_EQ(h->result_len, 3) << c.name;
        EXPECT_EQ(handle_string(h->result, 3), (std::vector<uint16_t>{'h', 'i', 't'})) << c.name;
        EXPECT_EQ(h->notation_len, 3) << c.name;
        EXPECT_EQ(handle_string(h->reading, h->reading_len),
                  handle_string(c.word.data(), static_cast<int32_t>(c.word.size()) - 1))
            << c.name;
        EXPECT_EQ(h->index_pos, -1);
    }
}

TEST(SrchLookup, NotFoundAndWordsTooLongForTheirKey)
{
    std::string hex25;
    for (int i = 0; i < 25; ++i) {
        hex25 += "0061";
    }
    const Bytes img = image_of({{b(hex25), b("x")}});
    auto h = fresh_handle();
    pvs_srch_set_dictionary(h.get(), img.data(), nullptr, 2);
    std::vector<uint16_t> w(25, 0x61);
    w.push_back(0);
    EXPECT_EQ(pvs_srch_awnn(h.get(), w.data(), PVS_SRCH_EXACT), 0);
    EXPECT_EQ(h->result_len, 1);
    w.back() = 0x61;
    w.push_back(0);
    EXPECT_EQ(pvs_srch_awnn(h.get(), w.data(), PVS_SRCH_EXACT), 0);  // 26 characters: nothing
    EXPECT_EQ(h->result_len, 0);
    const uint16_t missing[] = {0x62, 0};
    EXPECT_EQ(pvs_srch_awnn(h.get(), missing, PVS_SRCH_EXACT), 0);
    EXPECT_EQ(h->result_len, 0);
    // key mode 2 by notation: single-byte characters only
    const uint16_t wide[] = {0x82A0, 0};
    EXPECT_EQ(pvs_srch_awnn(h.get(), wide, PVS_SRCH_NOTATION), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_awnn(h.get(), wide, 3), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_awnn(nullptr, wide, 0), PVS_SRCH_ERR_NULL);
    EXPECT_EQ(pvs_srch_awnn(h.get(), nullptr, 0), PVS_SRCH_ERR_NULL);

    // key mode 1: a word whose key would pass 100 bytes finds nothing, even when
    // its first 100 bytes are a word
    const Bytes long_key(100, 'a');
    const Bytes img1 = image_of({{long_key, b("x")}});
    pvs_srch_set_dictionary(h.get(), img1.data(), nullptr, 1);
    std::vector<uint16_t> w1(100, 'a');
    w1.push_back(0);
    EXPECT_EQ(pvs_srch_awnn(h.get(), w1.data(), PVS_SRCH_EXACT), 0);
    EXPECT_EQ(h->result_len, 0);
    std::vector<uint16_t> w2(101, 'a');
    w2.push_back(0);
    EXPECT_EQ(pvs_srch_awnn(h.get(), w2.data(), PVS_SRCH_EXACT), 0);
    EXPECT_EQ(h->result_len, 0);
    std::vector<uint16_t> w3(99, 'a');
    w3.push_back(0);
    const Bytes img3 = image_of({{Bytes(99, 'a'), b("x")}});
    pvs_srch_set_dictionary(h.get(), img3.data(), nullptr, 1);
    EXPECT_EQ(pvs_srch_awnn(h.get(), w3.data(), PVS_SRCH_EXACT), 0);
    EXPECT_EQ(h->result_len, 1);
}

TEST(SrchLookup, IndexTableGivesTheResult)
{
    Bytes table(31, 0);
    const Bytes text = dtest::sj("ノムラ");
    table.push_back(static_cast<uint8_t>(text.size()));
    table.insert(table.end(), text.begin(), text.end());
    const Bytes img = image_of({{b("nomura"), b("1F")}, {b("bad"), b("1g")}, {b("huge"), b("80000000")}}, false);
    auto h = fresh_handle();
    pvs_srch_set_dictionary(h.get(), img.data(), table.data(), 1);
    const auto w = chars(b("nomura"));
    ASSERT_EQ(pvs_srch_awnn(h.get(), w.data(), PVS_SRCH_EXACT), 0);
    EXPECT_EQ(h->index_pos, 31);
    EXPECT_EQ(handle_string(h->result, h->result_len), handle_string(chars(text).data(), 3));
    EXPECT_EQ(h->reading_len, 6);  // exact lookups give the key as reading
    EXPECT_EQ(pvs_srch_awnn(h.get(), chars(b("bad")).data(), PVS_SRCH_EXACT), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_awnn(h.get(), chars(b("huge")).data(), PVS_SRCH_EXACT), PVS_SRCH_ERR_RANGE);
}

TEST(SrchLookup, DictionaryErrorsBecomeTheSearchError)
{
    Bytes img = image_of({{b("ab"), b("x")}});
    img[11] = 9;  // a kind no reader takes
    auto h = fresh_handle();
    pvs_srch_set_dictionary(h.get(), img.data(), nullptr, 1);
    EXPECT_EQ(pvs_srch_awnn(h.get(), chars(b("ab")).data(), PVS_SRCH_EXACT), PVS_SRCH_ERR_DIC);
}

TEST(SrchLookup, GivenWordFallsBackToShorterPrefixes)
{
    const Bytes img = image_of({{b("abz"), b("ABZ")}, {b("xyzw"), b("XYZW")}});
    auto h = fresh_handle();
    pvs_srch_set_dictionary(h.get(), img.data(), nullptr, 1);
    const auto found = chars(b("xyzw"));
    EXPECT_EQ(pvs_srch_op(h.get(), found.data(), 4), 0);
    EXPECT_EQ(h->result_len, 4);
    // "abcd", "abc" are not prefixes of a word; "ab" is
    const auto w = chars(b("abcd"));
    EXPECT_EQ(pvs_srch_op(h.get(), w.data(), 4), 0);
    EXPECT_EQ(handle_string(h->result, h->result_len), (std::vector<uint16_t>{'A', 'B', 'Z'}));
    EXPECT_EQ(handle_string(h->reading, h->reading_len), (std::vector<uint16_t>{'a', 'b', 'z'}));
    const auto none = chars(b("qq"));
    EXPECT_EQ(pvs_srch_op(h.get(), none.data(), 2), 0);
    EXPECT_EQ(h->result_len, 0);
    EXPECT_EQ(pvs_srch_op(h.get(), none.data(), 0), PVS_SRCH_ERR_RANGE);
    EXPECT_EQ(pvs_srch_op(h.get(), none.data(), 101), PVS_SRCH_ERR_RANGE);
}

}  // namespace
