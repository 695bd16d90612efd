#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "rcog_fixture.h"

using rcogtest::make_template;
using rcogtest::small_image;

namespace {

vantrel::dic::Image three_templates()
{
    auto img = small_image();
    img.groups[0].push_back(make_template('a', 100, 0, 0));
    img.groups[2].push_back(make_template('b', 100, 0, 0));
    img.groups[2].push_back(make_template('c', 100, 0, 0));
    img.groups[31].push_back(make_template('d', 100, 0, 0));
    img.provenance = "test";
    return img;
}

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    v[at] = static_cast<uint8_t>(x >> 24);
    v[at + 1] = static_cast<uint8_t>(x >> 16);
    v[at + 2] = static_cast<uint8_t>(x >> 8);
    v[at + 3] = static_cast<uint8_t>(x);
}
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x)
{
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
}

}  // namespace

TEST(DicRead, ParsesHeaderSectionsAndLayout)
{
    auto bytes = vantrel::dic::write(three_templates());
    ASSERT_EQ(pvs_dic_validate(bytes.data(), bytes.size()), 0);
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT layout{};
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0);
    EXPECT_EQ(info.header.dim, 58);
    EXPECT_EQ(info.header.axes, 1);
    EXPECT_EQ(info.header.frame, 64);
    EXPECT_EQ(info.header.count[2], 2);
    EXPECT_EQ(info.start[1], 252u);
    EXPECT_EQ(info.start[2], 252u + 2048u);
    EXPECT_EQ(info.start[3], 252u + 2048u + 4u);
    const uint32_t R = 60 + 2 * 58 + 1 + 58;
    EXPECT_EQ(layout.off[PVS_TL_SIZE], R);
    EXPECT_EQ(layout.off[PVS_TL_MEAN], 60u);
    EXPECT_EQ(layout.off[PVS_TL_WEIGHT], 118u);
    EXPECT_EQ(layout.off[PVS_TL_AXES], 119u);
    EXPECT_EQ(layout.off[PVS_TL_ORDER], 177u);
    EXPECT_EQ(info.start[4 + 2] - info.start[4], R);
    EXPECT_EQ(info.start[35], info.start[4] + 3 * R);  // group 31 after groups 0 and 2
    EXPECT_EQ(pvs_be16(bytes.data() + info.start[35] + 22), 'd');
    EXPECT_EQ(pvs_dic_image(&info), bytes.data());
}

TEST(DicRead, ParsedImageStillFillsAFreshLayout)
{
    auto bytes = vantrel::dic::write(three_templates());
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT first{}, fresh{};
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &first), 0);
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &fresh), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(fresh.off[i], first.off[i]) << i;
}

TEST(DicRead, MissingPointersAndZeroFields)
{
    auto bytes = vantrel::dic::write(three_templates());
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT layout{};
    EXPECT_EQ(pvs_dicread(nullptr, &info, &layout), PVS_ERR_DICREAD_MISSING);
    EXPECT_EQ(pvs_dicread(bytes.data(), nullptr, &layout), PVS_ERR_DICREAD_MISSING);
    EXPECT_EQ(pvs_dicread(bytes.data(), &info, nullptr), PVS_ERR_DICREAD_MISSING);
    for (size_t field : {8u, 10u, 36u, 38u, 40u, 42u}) {
        auto bad = bytes;
        put16(bad, field, 0);
        PVS_DIC_INFO i2{};
        EXPECT_EQ(pvs_dicread(bad.data(), &i2, &layout), PVS_ERR_DICREAD_RANGE) << field;
        // A refused header is never taken as parsed: the next call parses again.
        EXPECT_EQ(pvs_dicread(bad.data(), &i2, &layout), PVS_ERR_DICREAD_RANGE) << field;
        char zero[4] = {0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(i2.header.id, zero, 4), 0);
    }
}

TEST(DicRead, CacheByIdAndAddress)
{
    auto bytes = vantrel::dic::write(three_templates());
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT layout{};
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0);
    // Same image again: nothing but the id is read, so a changed header goes unseen.
    put16(bytes, 10, 7);
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0);
    EXPECT_EQ(info.header.axes, 1);
    // Another id re-parses.
    bytes[3] = '2';
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0);
    EXPECT_EQ(info.header.axes, 7);
    // The same id at another address re-parses too, so starts never point into a stale image.
    auto other = vantrel::dic::write(three_templates());
    other[3] = '2';
    ASSERT_EQ(pvs_dicread(other.data(), &info, &layout), 0);
    EXPECT_EQ(info.header.axes, 1);
    EXPECT_EQ(pvs_dic_image(&info), other.data());
}

TEST(DicValidate, RefusesDamagedImages)
{
    const auto good = vantrel::dic::write(three_templates());
    ASSERT_EQ(pvs_dic_validate(good.data(), good.size()), 0);
    EXPECT_EQ(pvs_dic_validate(nullptr, 10), PVS_ERR_DICVALID_MISSING);
    const size_t rank = 252, groups = 252 + 2048 + 4;
    const size_t R = 60 + 2 * 58 + 1 + 58, order = groups + 60 + 58 + 1 + 58;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"truncated header", [](auto& v) { v.resize(100); }},
        {"truncated last template", [](auto& v) { v.pop_back(); }},
        {"zero id", [](auto& v) { std::memset(v.data(), 0, 4); }},
        {"D not allowed", [](auto& v) { put16(v, 8, 60); }},
        {"A zero", [](auto& v) { put16(v, 10, 0); }},
        {"N not M - 4", [](auto& v) { put16(v, 38, 58); }},
        {"M too large",
         [](auto& v) {
             put16(v, 36, 68);
             put16(v, 38, 64);
         }},
        {"K above 1000", [](auto& v) { put16(v, 40, 1001); }},
        {"L not allowed", [](auto& v) { put16(v, 42, 40); }},
        {"cell size 0", [](auto& v) { put16(v, 28, 0); }},
        {"cells do not fit the grid", [](auto& v) { put16(v, 28, 3); }},
        {"features written above 200",
         [](auto& v) {
             for (int d = 0; d < 4; ++d)
                 put16(v, 20 + 2 * d, 8);
         }},
        {"header length short", [](auto& v) { put32(v, 112, 200); }},
        {"rank table short", [](auto& v) { put32(v, 116, 1000); }},
        {"section past the end", [](auto& v) { put32(v, 124, 0x7FFFFFFF); }},
        {"section sum wraps",
         [](auto& v) {
             put32(v, 124, 0xFFFFFFF0u);
             put32(v, 128, 0xFFFFFFF0u);
         }},
        {"thresholds descending", [=](auto& v) { put32(v, rank + 4 * 10, 5); }},
        {"threshold above int32", [=](auto& v) { put32(v, rank + 4 * 511, 0x80000000u); }},
        {"group count past its section", [](auto& v) { put16(v, 48, 2); }},
        {"order byte past the features", [=](auto& v) { v[order + 3] = 200; }},
        {"order byte in group 31", [=](auto& v) { v[order + 3 * R + 57] = 64; }},
        {"order byte past the mean", [=](auto& v) { v[order + 5] = 58; }},
    };
    for (const auto& c : cases) {
        auto bad = good;
        c.damage(bad);
        EXPECT_NE(pvs_dic_validate(bad.data(), bad.size()), 0) << c.name;
    }
}

// Groups 24-31 hold small print: a string drawn larger reads them in place of groups 0-7 when the
// dictionary holds any; masks already naming a group from 24 on, and dictionaries without such
// templates, keep theirs.
TEST(DicRead, SmallPrintMask)
{
    struct Case {
        const char* name;
        int group;  // a template group besides 0 and 2 (-1 none)
        uint32_t mask, want;
    };
    const Case cases[] = {
        {"no small print", -1, 0x2f, 0x2f},
        {"group 31 alone", 31, 0x2f, 0x2f000000},
        {"group 26", 26, 0x2f, 0x2f000000},
        {"group 23 is not small print", 23, 0x2f, 0x2f},
        {"upper groups kept", 26, 0x2f002f, 0x2f2f0000},
        {"italic mask without low groups", 26, 0x2f00, 0x2f00},
        {"mask naming small print", 26, 0x0400002f, 0x0400002f},
    };
    for (const Case& c : cases) {
        auto img = small_image();
        img.groups[0].push_back(make_template('a', 100, 0, 0));
        img.groups[2].push_back(make_template('b', 100, 0, 0));
        if (c.group >= 0) img.groups[static_cast<size_t>(c.group)].push_back(make_template('c', 100, 0, 0));
        const auto bytes = vantrel::dic::write(img);
        PVS_DIC_INFO info{};
        PVS_TEMPLATE_LAYOUT layout{};
        ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0) << c.name;
        EXPECT_EQ(pvs_dic_small_print_mask(&info.header, c.mask), c.want) << c.name;
    }
}
