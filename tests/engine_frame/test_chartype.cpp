// Character-class test and the page jobs' status calls.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "pvs_chartype.h"

namespace {

struct ClassCase {
    MO_UINT32 code, cls, lang;
    MO_INT32 flag;
};

const ClassCase kCases[] = {
    {0x8340, 3, 8, 0},   {0x8396, 3, 8, 0},   {0x815B, 3, 8, 0},   {0x8145, 3, 8, 0},  {0x829F, 3, 8, 1},
    {0x002E, 4, 8, 1},   {0x0040, 4, 8, 1},   {0x0041, 4, 8, 0},   {0x0035, 5, 8, 0},  {0x8254, 5, 8, 1},
    {0x0030, 5, 8, 0},   {0x0039, 5, 8, 0},   {0x003A, 5, 8, 1},   {0x0100, 6, 8, 1},  {0x00FF, 6, 8, 0},
    {0x0047, 7, 8, 0},   {0x0067, 7, 8, 1},   {0x0020, 7, 8, 0},   {0x002B, 7, 8, 0},  {0x006C, 7, 8, 0},
    {0x0044, 7, 8, 0},   {0x0061, 8, 8, 0},   {0x005A, 8, 8, 0},   {0x0040, 8, 8, 0},  {0x0031, 8, 8, 1},
    {0x0041, 9, 8, 0},   {0x0061, 9, 8, 1},   {0x002E, 9, 8, 0},   {0x0061, 10, 8, 0}, {0x0041, 10, 8, 1},
    {0x00FF, 11, 8, 1},  {0x0100, 11, 8, 0},  {0xB0A1, 12, 24, 0}, {0xB0A1, 12, 8, 1}, {0x889F, 12, 8, 0},
    {0x889F, 12, 23, 1}, {0x9872, 12, 8, 0},  {0x9873, 12, 8, 1},  {0xEAA4, 12, 8, 0}, {0x8158, 12, 8, 0},
    {0x815A, 12, 8, 0},  {0xF7FE, 12, 25, 0}, {0x82A0, 13, 8, 0},  {0x82F1, 13, 8, 0}, {0x815B, 13, 8, 0},
    {0x8340, 13, 8, 1},  {0x82A0, 14, 8, 0},  {0x829F, 14, 8, 1},  {0x8341, 14, 8, 0}, {0x8340, 14, 8, 1},
    {0x8396, 14, 8, 1},  {0x829F, 15, 8, 0},  {0x8396, 15, 8, 0},  {0x82A0, 15, 8, 1}, {0x88EA, 16, 8, 0},
    {0x8F5C, 16, 8, 0},  {0x0031, 16, 8, 1},  {0x0031, 17, 8, 0},  {0x815A, 17, 8, 0}, {0x8254, 17, 8, 1},
    {0x88EA, 18, 8, 1},  {0x88EA, 18, 24, 1}, {0x0031, 18, 8, 0},  {0x005F, 19, 8, 0}, {0x0021, 19, 8, 1},
    {0x002F, 20, 8, 1},  {0x0020, 20, 8, 0},  {0x0041, 21, 8, 0},  {0x8340, 2, 8, 0},  {0x8340, 0x103, 8, 0},
    {0x10041, 9, 8, 0},  {0x10041, 6, 8, 0},
};

TEST(CharType, ClassTable)
{
    for (const ClassCase &c : kCases) {
        MO_INT32 flag = 7;
        ASSERT_EQ(pvs_check_char_type(c.code, c.cls, c.lang, &flag), 0);
        EXPECT_EQ(flag, c.flag) << std::hex << "code 0x" << c.code << " class " << std::dec << c.cls << " lang "
                                << c.lang;
    }
    EXPECT_EQ(pvs_check_char_type(0x41, 9, 8, nullptr), static_cast<MO_INT32>(0x80002170u));
}

TEST(CharType, EverySmallKanaAndNumeral)
{
    const MO_UINT32 small[] = {0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340,
                               0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396};
    MO_INT32 count = 0;
    for (MO_UINT32 c = 0x8100; c <= 0x83FF; ++c) {
        MO_INT32 flag = 1;
        pvs_check_char_type(c, 15, 8, &flag);
        count += flag == 0;
    }
    EXPECT_EQ(count, 22);
    for (MO_UINT32 c : small) {
        MO_INT32 flag = 1;
        pvs_check_char_type(c, 15, 8, &flag);
        EXPECT_EQ(flag, 0) << std::hex << c;
    }
    count = 0;
    for (MO_UINT32 c = 0x8100; c <= 0x9FFF; ++c) {
        MO_INT32 flag = 0;
        pvs_check_char_type(c, 18, 8, &flag);
        count += flag;
    }
    EXPECT_EQ(count, 11);
}

TEST(PageJobStatus, BusyFollowsTheStepState)
{
    EngineMemory e;
    using Call = MO_INT32 (*)(MO_HANDLE, MO_INT32 *);
    struct Job {
        Call call;
        MO_UINT16 *state;
    } jobs[] = {
        {mo_get_chardir_status, &e.pvs()->jobs.chardir_state},
        {mo_get_rotate_status, &e.pvs()->jobs.rotation_state},
        {mo_get_vcard_status, &e.pvs()->jobs.vcard_state},
    };
    for (const Job &j : jobs) {
        MO_INT32 busy = 9;
        EXPECT_EQ(j.call(e.h, &busy), MO_OK);
        EXPECT_EQ(busy, 0) << "cleared when the memory is carved";
        *j.state = 0x100;
        EXPECT_EQ(j.call(e.h, &busy), MO_OK);
        EXPECT_EQ(busy, 1);
        EXPECT_EQ(j.call(e.h, nullptr), MO_ERROR_INVALID_PARAMETER);
    }
    std::uint32_t block[MO_HANDLE_SIZE / 4];
    MO_HANDLE bare = reinterpret_cast<MO_HANDLE>(block);
    ASSERT_EQ(mo_create_handle(bare, MO_HANDLE_SIZE), MO_OK);
    MO_INT32 busy = 0;
    for (const Job &j : jobs)
        EXPECT_EQ(j.call(bare, &busy), MO_NG) << "no work memory";
    MO_UINT16 st = 0;
    EXPECT_EQ(pvs_post_get_vcard_status(nullptr, &st), static_cast<MO_INT32>(0x80002170u));
    EXPECT_EQ(pvs_post_get_vcard_status(e.pvs(), nullptr), static_cast<MO_INT32>(0x80002170u));
}

}  // namespace
