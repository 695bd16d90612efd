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
    EXPECT_EQ(h->magic, 0xABABABABu); // refused: untouched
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

} // namespace
