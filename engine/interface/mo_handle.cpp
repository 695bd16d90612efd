// Handle block, work-memory plan and carving.
#include "mo_handle.h"

#include <string.h>

#include "dictionary/pvs_srch.h"
#include "pvs_error.h"
#include "recognition/pvs_first_table.h"
#include "recognition/pvs_kernels.h"

static_assert(MO_SRCH_HANDLE_SIZE == PVS_SRCH_HANDLE_SIZE, "search handle size in the plan");
static_assert(alignof(MO_HANDLE_BLOCK) <= 4, "handle block needs only 4-byte alignment");

namespace {

constexpr MO_INT32 kLineWorkBase = 1593428;
constexpr MO_INT32 kLongestLine = 2048;
constexpr MO_INT32 kLineHeight = 64;

}  // namespace

MO_INT32 pvs_calcworkmem(MO_INT32 width, MO_INT32 height, MO_UINT32 *size)
{
    if (size == nullptr) return PVS_ERR_WORKSIZE_NULL;
    if (width < 1 || width > kLongestLine || height < 1 || height > kLineHeight) return PVS_ERR_WORKSIZE_RANGE;
    *size = static_cast<MO_UINT32>(width * height * 2 + height * (height + 2) * 4 + kLineWorkBase);
    return PVS_OK;
}

MO_INT32 pvs_GetWorkSize(MO_UINT32 *size)
{
    return pvs_calcworkmem(kLongestLine, kLineHeight, size);
}

MO_INT32 pvs_get_handle_size(MO_UINT32 *size)
{
    if (size == nullptr) return PVS_ERR_CORE_NULL;
    *size = PVS_HANDLE_SIZE;
    return PVS_OK;
}

MO_INT32 mo_plan_size(MO_INT32 width, MO_INT32 height, MO_INT32 scale, MO_UINT32 *size)
{
    if (size == nullptr) return PVS_ERR_CORE_NULL;
    MO_INT32 detector = 0;
    MO_INT32 result = 0;
    if (mt_get_size(width, height, &detector, &result, scale) != 0) return PVS_ERR_CORE_RANGE;
    MO_UINT32 line = 0;
    MO_INT32 rc = pvs_GetWorkSize(&line);
    if (rc != PVS_OK) return rc;
    MO_UINT32 pvs = 0;
    rc = pvs_get_handle_size(&pvs);
    if (rc != PVS_OK) return rc;
    const MO_UINT32 shared = static_cast<MO_UINT32>(detector) > line ? static_cast<MO_UINT32>(detector) : line;
    *size = pvs + 2u * static_cast<MO_UINT32>(result) + shared + MO_SRCH_HANDLE_SIZE;
    return PVS_OK;
}

MO_INT32 mo_detected_count(MO_HANDLE h, MO_INT32 *count)
{
    MT_RESULT *r = mo_hb_result(h);
    if (r == nullptr || count == nullptr || r->count < 0 || r->count > MT_STRING_MAX) return MO_NG;
    *count = r->count < MT_STRING_REPORTED ? r->count : MT_STRING_REPORTED;
    return MO_OK;
}

MO_INT32 mo_check_string_index(MO_HANDLE h, MO_INT32 string_index)
{
    MO_INT32 n = 0;
    if (mo_detected_count(h, &n) != MO_OK) return MO_ERROR_INVALID_PARAMETER;
    if (n == 0) return string_index == 0 ? MO_OK : MO_ERROR_INVALID_PARAMETER;
    return string_index >= 0 && string_index < n ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}

MO_UINT8 *pvs_mem_base(PVS_HANDLE *p)
{
    return p == nullptr ? nullptr : reinterpret_cast<MO_UINT8 *>(p) - MO_OFFSET_PVS;
}

void *pvs_mem_at(PVS_HANDLE *p, MO_OFFSET offset, MO_UINT32 bytes)
{
    if (p == nullptr || offset == 0) return nullptr;
    const MO_UINT64 end = static_cast<MO_UINT64>(offset) + bytes;
    if (end > p->preset.mem_size) return nullptr;
    return pvs_mem_base(p) + offset;
}

PVS_STRING *pvs_raw_list(PVS_HANDLE *p)
{
    return p == nullptr
               ? nullptr
               : static_cast<PVS_STRING *>(pvs_mem_at(p, p->line.raw_list, PVS_LIST_STRINGS * sizeof(PVS_STRING)));
}

PVS_STRING *pvs_post_list(PVS_HANDLE *p)
{
    return p == nullptr
               ? nullptr
               : static_cast<PVS_STRING *>(pvs_mem_at(p, p->line.post_list, PVS_LIST_STRINGS * sizeof(PVS_STRING)));
}

extern "C" {

MO_INT32 mo_get_handle_size(MO_INT32 *size)
{
    if (size == nullptr) return MO_ERROR_INVALID_PARAMETER;
    *size = MO_HANDLE_SIZE;
    return MO_OK;
}

MO_INT32 mo_create_handle(MO_HANDLE h, MO_UINT32 size)
{
    if (h == nullptr || size < MO_HANDLE_SIZE) return MO_ERROR_INVALID_HANDLE;
    // Every field, step states included, starts cleared.
    memset(h, 0, MO_HANDLE_SIZE);
    return MO_OK;
}

MO_INT32 mo_get_memory_size(MO_HANDLE h, MO_UINT32 *size, MO_INT32 width, MO_INT32 height, MO_INT32 scale)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (size == nullptr || width < MO_PAGE_MIN || width > MO_PAGE_MAX || height < MO_PAGE_MIN || height > MO_PAGE_MAX ||
        !mo_valid_scale(scale))
        return MO_ERROR_INVALID_PARAMETER;
    // A carved handle keeps the plan its memory was carved for; only the figure is reported.
    if (mo_hb_base(h) == nullptr) {
        h->max_width = width;
        h->max_height = height;
        h->scale = scale;
    }
    MO_UINT32 need = 0;
    if (mo_plan_size(width, height, scale, &need) != PVS_OK) return MO_NG;
    *size = need;
    return MO_OK;
}

MO_INT32 mo_set_handle(MO_HANDLE h, MO_UINT8 *work, MO_UINT32 length)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (work == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_UINT32 need = 0;
    if (mo_plan_size(h->max_width, h->max_height, h->scale, &need) != PVS_OK) return MO_NG;
    // The records in the block need 4-byte alignment.
    if (length < need || reinterpret_cast<uintptr_t>(work) % 4 != 0) return MO_ERROR_INVALID_PARAMETER;

    mo_ptr_set(&h->work, work);
    mo_ptr_set(&h->base, work);
    h->carved_length = length;
    h->dt_started = 0;
    h->dt_state = 0;

    // No state of an earlier use of the memory survives: result header, recognition and search handle.
    memset(work, 0, MO_OFFSET_SHARED);
    PVS_HANDLE *p = mo_hb_pvs(h);
    p->preset.mem_size = length;
    p->no_image = -1;
    p->kernel_level = pvs_kernel_best();
    return MO_OK;
}

MO_INT32 mo_set_kernel_level(MO_HANDLE h, MO_INT32 level)
{
    if (h == nullptr || mo_ptr_get(&h->work) == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (!pvs_kernel_supported(level)) return MO_ERROR_INVALID_PARAMETER;
    mo_hb_pvs(h)->kernel_level = level;
    return MO_OK;
}

MO_INT32 mo_get_kernel_level(MO_HANDLE h, MO_INT32 *level)
{
    if (h == nullptr || mo_ptr_get(&h->work) == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (level == nullptr) return MO_ERROR_INVALID_PARAMETER;
    *level = mo_hb_pvs(h)->kernel_level;
    return MO_OK;
}

MO_INT32 mo_get_first_table_size(const MO_UINT8 *recog_dic, MO_UINT32 *size)
{
    return pvs_first_table_size(recog_dic, size) == 0 ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}

MO_INT32 mo_build_first_table(const MO_UINT8 *recog_dic, MO_UINT8 *table, MO_UINT32 length)
{
    return pvs_first_table_build(recog_dic, table, length) == 0 ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}

MO_INT32 mo_set_first_table(MO_HANDLE h, MO_UINT8 *table)
{
    if (h == nullptr || mo_ptr_get(&h->work) == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (table != nullptr && !pvs_first_table_sound(table)) return MO_ERROR_INVALID_PARAMETER;
    mo_ptr_set(&mo_hb_pvs(h)->first_table, table);
    return MO_OK;
}

MO_INT32 mo_close_handle(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    mo_ptr_set(&h->work, nullptr);
    return MO_OK;
}

}  // extern "C"
