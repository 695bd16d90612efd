// Public reads of the post list and the second-recognition judgement.
#include "interface/mo_handle.h"
#include "detection/mt_work.h"
#include "pvs_post.h"

namespace {

// Post count of a usable handle: MO_OK, or the status to return.
MO_INT32 post_count(MO_HANDLE h, MO_INT32 *n)
{
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (p == nullptr || pvs_post_list(p) == nullptr) return MO_NG;
    return pvs_post_get_str_num(p, n) == PVS_OK ? MO_OK : MO_NG;
}

// Checks the post index u; MO_OK or the status to return.
MO_INT32 check_post(MO_HANDLE h, MO_INT32 u)
{
    MO_INT32 n = 0;
    const MO_INT32 rc = post_count(h, &n);
    if (rc != MO_OK) return rc;
    return u >= 0 && u < n ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}

MO_INT32 status_of(MO_INT32 code)
{
    return code == PVS_ERR_POST_RANGE ? MO_ERROR_INVALID_PARAMETER : MO_NG;
}

}  // namespace

extern "C" {

MO_INT32 mo_post_get_dtstr_num(MO_HANDLE h, MO_INT32 *count)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    return post_count(h, count);
}

MO_INT32 mo_post_get_category(MO_HANDLE h, MO_UINT32 *category, MO_INT32 u)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (category == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 rc = check_post(h, u);
    if (rc != MO_OK) return rc;
    MO_UINT16 bits = 0;
    if ((rc = pvs_post_get_category(mo_hb_pvs(h), &bits, u)) != PVS_OK) return MO_NG;
    *category = pvs_post_bits_to_value(bits);
    return MO_OK;
}

MO_INT32 mo_post_get_char_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 u)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 rc = check_post(h, u);
    if (rc != MO_OK) return rc;
    return pvs_post_get_num(mo_hb_pvs(h), count, u) == PVS_OK ? MO_OK : MO_NG;
}

MO_INT32 mo_post_get_candidate_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 u, MO_INT32 k)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 rc = check_post(h, u);
    if (rc != MO_OK) return rc;
    MO_INT32 chars = 0;
    if (pvs_post_get_num(mo_hb_pvs(h), &chars, u) != PVS_OK) return MO_NG;
    if (k < 0 || k >= chars) return MO_ERROR_INVALID_PARAMETER;
    rc = pvs_post_get_candidate_num(mo_hb_pvs(h), count, u, k);
    return rc == PVS_OK ? MO_OK : status_of(rc);
}

MO_INT32 mo_post_get_color(MO_HANDLE h, MO_INT32 u, MO_INT32 *colour)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (colour == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 rc = check_post(h, u);
    if (rc != MO_OK) return rc;
    return pvs_post_get_color(mo_hb_pvs(h), colour, u) == PVS_OK ? MO_OK : MO_NG;
}

MO_INT32 mo_post_get_char(MO_HANDLE h, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (code == nullptr || mo_hb_pvs(h) == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 cands = 0;
    const MO_INT32 rc = mo_post_get_candidate_num(h, &cands, u, k);
    if (rc != MO_OK) return rc;
    if (c < 0 || c >= cands) return MO_ERROR_INVALID_PARAMETER;
    return pvs_post_get_char(mo_hb_pvs(h), code, u, k, c) == PVS_OK ? MO_OK : MO_NG;
}

MO_INT32 mo_post_get_point(MO_HANDLE h, MO_INT32 u, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2,
                           MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (!x1 || !y1 || !x2 || !y2 || !x3 || !y3 || !x4 || !y4) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 rc = check_post(h, u);
    if (rc != MO_OK) return rc;
    MO_INT32 index = 0, sep = 0, length = 0;
    if (pvs_post_get_sep(mo_hb_pvs(h), &index, &sep, &length, u) != PVS_OK || sep != -1) return MO_NG;
    if (mt_get_coordinate_value(mo_hb_result(h), index, x1, y1, x2, y2, x3, y3, x4, y4) != 0) return MO_NG;
    return MO_OK;
}

MO_INT32 mo_post_get_str(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 size, MO_INT32 u)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (buffer == nullptr || size <= 1) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 n = 0;
    MO_INT32 rc = mo_post_get_dtstr_num(h, &n);
    if (rc != MO_OK) return rc;
    if (n == 0) return MO_NG;
    MO_INT32 chars = 0;
    if ((rc = mo_post_get_char_num(h, &chars, u)) != MO_OK) return rc;
    MO_INT32 at = 0;
    for (MO_INT32 k = 0; k < chars && size >= 2 * k + 4; ++k) {
        MO_UINT8 code[2] = {0, 0};
        MO_INT32 cands = 0;
        if (mo_post_get_candidate_num(h, &cands, u, k) == MO_OK && cands > 0) {
            if ((rc = mo_post_get_char(h, code, u, k, 0)) != MO_OK) return rc;
        }
        buffer[at++] = code[0];
        buffer[at++] = code[1];
    }
    buffer[at] = 0;
    buffer[at + 1] = 0;
    return MO_OK;
}

MO_INT32 mo_post_judgment(MO_HANDLE h, MO_INT32 u, MO_INT32 *judgement)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (judgement == nullptr) return MO_ERROR_INVALID_PARAMETER;
    if (mo_check_string_index(h, u) != MO_OK) return MO_ERROR_INVALID_PARAMETER;
    MO_INT32 n = 0;
    const MO_INT32 rc = post_count(h, &n);
    if (rc != MO_OK) return rc;
    *judgement = 0;
    // a free record holds nothing to judge
    if (u >= n) return MO_OK;
    MO_INT32 again = 0;
    if (pvs_post_dstng_judgment(mo_hb_pvs(h), u, &again) != PVS_OK) return MO_NG;
    *judgement = again ? -1 : 0;
    return MO_OK;
}

}  // extern "C"
