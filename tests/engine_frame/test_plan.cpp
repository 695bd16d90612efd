// Handle block, work-memory plan and carving.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_fixture.h"
#include "mt_types.h"
#include "pvs_error.h"

namespace {

struct PlanCase {
    MO_INT32 width, height, scale;
    MO_INT32 status;
    MO_UINT32 size;
};

TEST(MemoryPlan, FiguresAndRefusals)
{
    const PlanCase cases[] = {
        {1920, 1920, 5, MO_OK, 4285132u},
        {1920, 1920, 4, MO_OK, 4285132u},
        {960, 1280, 4, MO_OK, 2440428u},
        {1920, 1920, 1, MO_OK, 45702940u},
        {64, 64, 1, MO_OK, 2440428u},
        {63, 1920, 5, MO_ERROR_INVALID_PARAMETER, 0},
        {1921, 1920, 5, MO_ERROR_INVALID_PARAMETER, 0},
        {1920, 63, 5, MO_ERROR_INVALID_PARAMETER, 0},
        {1920, 1921, 5, MO_ERROR_INVALID_PARAMETER, 0},
        {1920, 1920, 3, MO_ERROR_INVALID_PARAMETER, 0},
        {1920, 1920, 0, MO_ERROR_INVALID_PARAMETER, 0},
        {1920, 1920, 6, MO_ERROR_INVALID_PARAMETER, 0},
    };
    for (const PlanCase &c : cases) {
        std::uint32_t block[MO_HANDLE_SIZE / 4];
        MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block);
        ASSERT_EQ(mo_create_handle(h, MO_HANDLE_SIZE), MO_OK);
        MO_UINT32 size = 0;
        EXPECT_EQ(mo_get_memory_size(h, &size, c.width, c.height, c.scale), c.status)
            << c.width << "x" << c.height << "/" << c.scale;
        EXPECT_EQ(mo_get_memory_size(h, nullptr, c.width, c.height, c.scale), MO_ERROR_INVALID_PARAMETER);
        if (c.status == MO_OK) {
            EXPECT_EQ(size, c.size) << c.width << "x" << c.height << "/" << c.scale;
            EXPECT_EQ(h->max_width, c.width);
            EXPECT_EQ(h->max_height, c.height);
            EXPECT_EQ(h->scale, c.scale);
        } else {
            EXPECT_EQ(h->max_width, 0) << "a refused call changes nothing";
        }
    }
}

TEST(MemoryPlan, RecordSizes)
{
    MO_UINT32 p = 0;
    EXPECT_EQ(pvs_get_handle_size(&p), PVS_OK);
    EXPECT_EQ(p, 517192u);
    MO_UINT32 wp = 0;
    EXPECT_EQ(pvs_GetWorkSize(&wp), PVS_OK);
    EXPECT_EQ(wp, 1872468u);
    EXPECT_EQ(pvs_calcworkmem(0, 64, &wp), PVS_ERR_WORKSIZE_RANGE);
    EXPECT_EQ(pvs_calcworkmem(2049, 64, &wp), PVS_ERR_WORKSIZE_RANGE);
    EXPECT_EQ(pvs_calcworkmem(2048, 65, &wp), PVS_ERR_WORKSIZE_RANGE);
    EXPECT_EQ(pvs_calcworkmem(10, 10, nullptr), PVS_ERR_WORKSIZE_NULL);
    EXPECT_EQ(sizeof(MO_HANDLE_BLOCK), 68u);
    EXPECT_EQ(sizeof(PVS_CHAR), 100u);
    EXPECT_EQ(sizeof(PVS_STRING), 10060u);
    EXPECT_EQ(sizeof(MT_RESULT), 20940u);
    EXPECT_EQ(sizeof(PVS_HANDLE), 517192u);
}

TEST(MemoryPlan, DetectorSizes)
{
    struct Root {
        MO_INT32 value, root;
    } roots[] = {{1, 1}, {8, 3}, {9, 3}, {2, 1}, {160000, 400}, {0, -3400}, {-4, -3400}};
    for (const Root &r : roots)
        EXPECT_EQ(mt_sqrt(r.value), r.root) << r.value;

    MO_INT32 size = 0, result = 0;
    EXPECT_EQ(mt_calculate_size(960, 1280, &size, &result, 4), 0);
    EXPECT_EQ(size, 1332400);
    EXPECT_EQ(result, MT_RESULT_SIZE);
    EXPECT_EQ(mt_calculate_size(31, 1280, &size, &result, 4), -2400);
    EXPECT_EQ(mt_calculate_size(960, 1280, nullptr, &result, 4), -2400);
    EXPECT_EQ(mt_calculate_size(960, 1280, &size, &result, 3), -2400);
    EXPECT_EQ(mt_get_size(1920, 1920, &size, &result, 1), 0);
    EXPECT_EQ(size, 45134980);
    EXPECT_EQ(mt_get_size(1920, 1920, &size, &result, 3), -1);
    EXPECT_EQ(mt_get_size(1921, 1920, &size, &result, 1), -2400);
    EXPECT_EQ(mt_get_size(1920, 1920, nullptr, &result, 1), -1);
}

TEST(HandleBlock, CreateAndSizes)
{
    MO_INT32 size = 0;
    EXPECT_EQ(mo_get_handle_size(nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_get_handle_size(&size), MO_OK);
    EXPECT_EQ(size, 68);

    std::vector<std::uint8_t> raw(MO_HANDLE_SIZE, 0xEE);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(raw.data());
    EXPECT_EQ(mo_create_handle(h, 67), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(raw[0], 0xEE) << "a refused block is left alone";
    EXPECT_EQ(mo_create_handle(nullptr, 68), MO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(mo_create_handle(h, 68), MO_OK);
    for (std::uint8_t b : raw)
        EXPECT_EQ(b, 0) << "every field starts cleared";
}

TEST(HandleBlock, SetHandleLengthsAndOrder)
{
    std::uint32_t block[MO_HANDLE_SIZE / 4];
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block);
    ASSERT_EQ(mo_create_handle(h, MO_HANDLE_SIZE), MO_OK);
    std::vector<std::uint32_t> work(4285132 / 4 + 1);
    MO_UINT8 *w = reinterpret_cast<MO_UINT8 *>(work.data());

    EXPECT_EQ(mo_set_handle(h, w, 4285132), MO_NG) << "no plan yet";
    MO_UINT32 need = 0;
    ASSERT_EQ(mo_get_memory_size(h, &need, 1920, 1920, 5), MO_OK);
    EXPECT_EQ(mo_set_handle(h, nullptr, need), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_set_handle(h, w, need - 1), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mo_set_handle(h, w + 1, need), MO_ERROR_INVALID_PARAMETER) << "misaligned block";
    EXPECT_EQ(mo_hb_base(h), nullptr);
    EXPECT_EQ(mo_set_handle(h, w, need), MO_OK);

    // Carving: result area first, then recognition handle, search handle, shared area.
    EXPECT_EQ(reinterpret_cast<MO_UINT8 *>(mo_hb_result(h)), w);
    EXPECT_EQ(reinterpret_cast<MO_UINT8 *>(mo_hb_pvs(h)), w + 20940);
    EXPECT_EQ(reinterpret_cast<MO_UINT8 *>(mo_hb_srch(h)), w + 20940 + 517192);
    EXPECT_EQ(mo_hb_shared(h), w + 20940 + 517192 + 8888);
    EXPECT_EQ(mo_hb_shared_size(h), need - 547020);
    EXPECT_EQ(mo_hb_result(h)->count, 0);

    // The plan of a carved handle stays: a later, larger figure is only reported.
    MO_UINT32 bigger = 0;
    EXPECT_EQ(mo_get_memory_size(h, &bigger, 1920, 1920, 1), MO_OK);
    EXPECT_EQ(bigger, 45702940u);
    EXPECT_EQ(h->scale, 5);
    EXPECT_EQ(h->max_width, 1920);

    EXPECT_EQ(mo_close_handle(h), MO_OK);
    EXPECT_EQ(mo_ptr_get(&h->work), nullptr);
    EXPECT_EQ(mo_close_handle(h), MO_OK);
    EXPECT_NE(mo_hb_pvs(h), nullptr) << "recognition and search handles stay set";
    EXPECT_NE(mo_hb_srch(h), nullptr);
}

TEST(HandleBlock, NullHandleIsRefusedFirst)
{
    MO_INT32 v = 0;
    MO_UINT32 u = 0;
    MO_UINT8 b[4] = {};
    const MO_INT32 bad = MO_ERROR_INVALID_HANDLE;
    EXPECT_EQ(mo_create_handle(nullptr, 68), bad);
    EXPECT_EQ(mo_get_memory_size(nullptr, &u, 1920, 1920, 5), bad);
    EXPECT_EQ(mo_get_memory_size(nullptr, nullptr, 0, 0, 0), bad);
    EXPECT_EQ(mo_set_handle(nullptr, nullptr, 0), bad);
    EXPECT_EQ(mo_close_handle(nullptr), bad);
    EXPECT_EQ(mo_set_language(nullptr, 9, nullptr, nullptr, nullptr), bad);
    EXPECT_EQ(mo_ocr_all_init(nullptr, 7), bad);
    EXPECT_EQ(mo_ocr_init(nullptr, nullptr, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 0, 0), bad);
    EXPECT_EQ(mo_ocr_sub(nullptr), bad);
    EXPECT_EQ(mo_ocr_get_status(nullptr, nullptr), bad);
    EXPECT_EQ(mo_ocr_get_num(nullptr, &v, -1), bad);
    EXPECT_EQ(mo_ocr_get_candidate_num(nullptr, &v, 0, -1), bad);
    EXPECT_EQ(mo_ocr_get_char(nullptr, b, 0, 0, 99), bad);
    EXPECT_EQ(mo_get_chardir_status(nullptr, nullptr), bad);
    EXPECT_EQ(mo_get_rotate_status(nullptr, &v), bad);
    EXPECT_EQ(mo_get_vcard_status(nullptr, &v), bad);
    EXPECT_EQ(mo_ocr_revise(nullptr), bad);
}

}  // namespace
