// Public string-recognition calls.
#include <string.h>

#include "mo_handle.h"
#include "pvs_error.h"
#include "pvs_ocr.h"

namespace {

// Character count of a recognised string after the index checks; MO_OK or the status to return.
MO_INT32 checked_num(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *num)
{
    const MO_INT32 rc = mo_check_string_index(h, string_index);
    if (rc != MO_OK) return rc;
    return pvs_get_num(mo_hb_pvs(h), num, string_index) == PVS_OK ? MO_OK : MO_NG;
}

// Candidate count of one character after the index checks.
MO_INT32 checked_candidates(MO_HANDLE h, MO_INT32 string_index, MO_INT32 char_index, MO_INT32 *cands)
{
    MO_INT32 num = 0;
    const MO_INT32 rc = checked_num(h, string_index, &num);
    if (rc != MO_OK) return rc;
    if (char_index < 0 || char_index >= num) return MO_ERROR_INVALID_PARAMETER;
    return pvs_get_candidate_num(mo_hb_pvs(h), cands, string_index, char_index) == PVS_OK ? MO_OK : MO_NG;
}

}  // namespace

extern "C" {

MO_INT32 mo_ocr_all_init(MO_HANDLE h, MO_INT32 revision_flag)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (static_cast<MO_UINT32>(revision_flag) > 1) return MO_ERROR_INVALID_PARAMETER;
    return pvs_ocr_all_init(mo_hb_pvs(h), mo_hb_shared(h), revision_flag) == PVS_OK ? MO_OK : MO_NG;
}

MO_INT32 mo_ocr_init(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x1, MO_INT32 y1,
                     MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4, MO_INT32 y4,
                     MO_INT32 string_index, MO_INT32 direction, MO_INT32 colour)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (page == nullptr || width < MO_PAGE_MIN || width > h->max_width || height < MO_PAGE_MIN ||
        height > h->max_height || x1 != x4 || x2 != x3 || y1 != y2 || y3 != y4 ||
        mo_check_string_index(h, string_index) != MO_OK ||
        (direction != MO_DIRECTION_HORIZONTAL && direction != MO_DIRECTION_VERTICAL) ||
        (colour != MO_COLOUR_DARK_ON_LIGHT && colour != MO_COLOUR_LIGHT_ON_DARK))
        return MO_ERROR_INVALID_PARAMETER;

    PVS_HANDLE *p = mo_hb_pvs(h);
    MO_UINT8 *line = nullptr;
    if (pvs_get_work_mem(p, &line) != PVS_OK) return MO_NG;
    const MO_INT32 vertical = direction == MO_DIRECTION_VERTICAL ? 1 : 0;
    MO_INT32 line_width = 0;
    MO_INT32 line_height = 0;
    MO_INT32 scale = 0;
    MO_INT32 mark = -1;
    if (pvs_ocr_cutimage(page, width, height, colour, x1, y1, x2, y2, x3, y3, x4, y4, line, &line_width, &line_height,
                         &scale, vertical, &mark) != PVS_OK)
        return MO_NG;

    // The given box replaces the detected one.
    MT_STRING &s = mo_hb_result(h)->str[string_index];
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.x3 = x3;
    s.y3 = y3;
    s.x4 = x4;
    s.y4 = y4;

    if (p->revision == 1 && h->layout_mode != MO_LAYOUT_LINES && h->layout_mode != MO_LAYOUT_LINES_TIGHT)
        p->preset.lang_id = h->language_type;

    return pvs_ocr_init(p, page, width, height, line, x1, y1, line_width, line_height, string_index, vertical, colour,
                        scale, mark) == PVS_OK
               ? MO_OK
               : MO_NG;
}

MO_INT32 mo_ocr_sub(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    // A step needs a string set up and not yet finished.
    if (p == nullptr || p->line.string_set != 1 || p->line.state == 0) return MO_ERROR_INVALID_PARAMETER;
    const MO_INT32 rc = pvs_ocr_divprocessing(p);
    if (rc == PVS_ERR_CORE_NO_SLOT) return MO_UNANALYZABLE;
    if (rc < 0) return MO_NG;
    if (p->revision == 1 && p->line.state == 0) return mo_ocr_revise(h);
    return MO_OK;
}

MO_INT32 mo_ocr_get_status(MO_HANDLE h, MO_INT32 *busy)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (busy == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_UINT16 state = 0;
    if (pvs_ocr_get_status(mo_hb_pvs(h), &state) != PVS_OK) return MO_NG;
    *busy = state != 0 ? 1 : 0;
    return MO_OK;
}

MO_INT32 mo_ocr_get_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    return checked_num(h, string_index, count);
}

MO_INT32 mo_ocr_get_candidate_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index, MO_INT32 char_index)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    return checked_candidates(h, string_index, char_index, count);
}

MO_INT32 mo_ocr_get_char(MO_HANDLE h, MO_UINT8 *code, MO_INT32 string_index, MO_INT32 char_index,
                         MO_INT32 candidate_index)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (code == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 cands = 0;
    const MO_INT32 rc = checked_candidates(h, string_index, char_index, &cands);
    if (rc != MO_OK) return rc;
    if (candidate_index < 0 || candidate_index >= cands) return MO_ERROR_INVALID_PARAMETER;
    return pvs_get_char(mo_hb_pvs(h), code, string_index, char_index, candidate_index) == PVS_OK ? MO_OK : MO_NG;
}

}  // extern "C"
