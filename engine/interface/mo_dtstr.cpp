// Public detection calls: set-up, steps over the page, and the string getters.
#include "mo_handle.h"
#include "mt_work.h"

namespace {

bool layout_runs(MO_INT32 m)
{
    return m == MO_LAYOUT_WIDE_GAPS || m == MO_LAYOUT_LINES || m == MO_LAYOUT_LARGE_TEXT || m == MO_LAYOUT_LINES_TIGHT;
}
bool layout_accepted(MO_INT32 m)
{
    return layout_runs(m) || m == MO_LAYOUT_RESERVED_512 || m == MO_LAYOUT_RESERVED_1024 ||
           m == MO_LAYOUT_RESERVED_8192;
}
bool corrects(MO_INT32 m)
{
    return m == MO_LAYOUT_LINES || m == MO_LAYOUT_LINES_TIGHT;
}
bool direction_ok(MO_INT32 d)
{
    return d == MO_DIRECTION_HORIZONTAL || d == MO_DIRECTION_VERTICAL || d == MO_DIRECTION_DECIDE;
}
bool colour_ok(MO_INT32 c)
{
    return c == MO_COLOUR_DARK_ON_LIGHT || c == MO_COLOUR_LIGHT_ON_DARK || c == MO_COLOUR_DECIDE;
}
// Skew and distortion flags share the values 1 and 2.
bool flag_ok(MO_INT32 f)
{
    return f == MO_SKEW_OFF || f == MO_SKEW_ON;
}

// The count the getters check indexes against; -3 when it cannot be read.
MO_INT32 string_count(MO_HANDLE h, MO_INT32 *n)
{
    const MT_RESULT *r = mo_hb_result(h);
    if (r == nullptr || mt_get_string_number(r, n) != 0) return MO_ERROR_INVALID_PARAMETER;
    return MO_OK;
}

MO_INT32 check_index(MO_HANDLE h, MO_INT32 index)
{
    MO_INT32 n = 0;
    if (string_count(h, &n) != MO_OK) return MO_ERROR_INVALID_PARAMETER;
    return index >= 0 && index < n ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}

}  // namespace

extern "C" {

MO_INT32 mo_dtstr_init(MO_HANDLE h, MO_INT32 layout_mode, MO_INT32 direction, MO_INT32 colour, MO_INT32 skew_flag,
                       MO_INT32 distortion_flag)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (!layout_accepted(layout_mode) || !direction_ok(direction) || !colour_ok(colour) || !flag_ok(skew_flag) ||
        !flag_ok(distortion_flag) || (distortion_flag == MO_DISTORTION_ON && !corrects(layout_mode)))
        return MO_ERROR_INVALID_PARAMETER;
    h->layout_mode = layout_mode;
    h->direction = direction;
    h->colour = colour;
    h->colour_in_use = colour;
    h->skew_flag = skew_flag;
    h->distortion_flag = distortion_flag;
    h->dt_state = distortion_flag == MO_DISTORTION_ON ? MT_STATE_CORRECT_START : MT_STATE_START;
    h->dt_started = 1;
    return MO_OK;
}

MO_INT32 mo_dtstr_get_status(MO_HANDLE h, MO_INT32 *busy)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (busy == nullptr) return MO_ERROR_INVALID_PARAMETER;
    *busy = h->dt_state != 0 ? 1 : 0;
    return MO_OK;
}

MO_INT32 mo_dtstr_multi_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x, MO_INT32 y,
                            MO_INT32 region_width, MO_INT32 region_height)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (page == nullptr || width < 64 || width > h->max_width || height < 64 || height > h->max_height || x < 0 ||
        x > width - 1 || y < 0 || y > height - 1 || region_width < 64 || x + region_width > width ||
        region_height < 64 || y + region_height > height)
        return MO_ERROR_INVALID_PARAMETER;
    if (!colour_ok(h->colour) || !layout_runs(h->layout_mode) || !direction_ok(h->direction) ||
        !flag_ok(h->skew_flag) || !mo_valid_scale(h->scale))
        return MO_ERROR_INVALID_PARAMETER;
    // Steps run only inside a started job on carved memory.
    MT_RESULT *result = mo_hb_result(h);
    MO_UINT8 *shared = mo_hb_shared(h);
    if (h->dt_started != 1 || h->dt_state == 0 || result == nullptr || shared == nullptr)
        return MO_ERROR_INVALID_PARAMETER;
    const MT_PARAM param = {h->layout_mode, h->direction, h->scale, h->colour, h->skew_flag - 1, h->distortion_flag};
    if (h->distortion_flag == MO_DISTORTION_ON) {
        if (!corrects(h->layout_mode)) return MO_ERROR_INVALID_PARAMETER;
        if ((h->dt_state & MT_STATE_CORRECT_MASK) != 0) {
            const MO_INT16 rc = mt_div_correct_distortion(page, width, height, h->colour, shared, result, &h->dt_state,
                                                          h->scale, &h->colour_in_use);
            if (rc == MT_BAD_ARGUMENT || rc == MT_FAILED) return MO_NG;
            if (rc == MT_NOTHING_FOUND)
                h->dt_state = MT_STATE_START;
            else if (rc == 0 && h->dt_state != MT_STATE_START)
                return MO_OK;
        }
    }
    const MO_INT16 rc = mt_div_detect_string(page, width, height, x, y, region_width, region_height, shared, result,
                                             &param, &h->dt_state);
    if (rc == 0) return MO_OK;
    return rc == MT_NOTHING_FOUND ? MO_UNANALYZABLE : MO_NG;
}

MO_INT32 mo_dtstr_get_direction(MO_HANDLE h, MO_INT32 *direction)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (direction == nullptr) return MO_ERROR_INVALID_PARAMETER;
    const MT_RESULT *r = mo_hb_result(h);
    MO_INT32 d = 0;
    if (r == nullptr || mt_get_direction(r, &d) != 0) return MO_NG;
    *direction = d == 16 || d == 32 ? d : 0;
    return MO_OK;
}

MO_INT32 mo_dtstr_get_num(MO_HANDLE h, MO_INT32 *count)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    return string_count(h, count);
}

MO_INT32 mo_dtstr_get_color(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *colour)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (colour == nullptr) return MO_ERROR_INVALID_PARAMETER;
    const MO_INT32 rc = check_index(h, string_index);
    if (rc != MO_OK) return rc;
    MO_INT32 c = 0;
    if (mt_get_color(mo_hb_result(h), string_index, &c) != 0) return MO_NG;
    *colour = c == 1 || c == 2 ? c : 0;
    return MO_OK;
}

MO_INT32 mo_dtstr_get_point(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2,
                            MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (!x1 || !y1 || !x2 || !y2 || !x3 || !y3 || !x4 || !y4) return MO_ERROR_INVALID_PARAMETER;
    const MO_INT32 rc = check_index(h, string_index);
    if (rc != MO_OK) return rc;
    if (mt_get_coordinate_value(mo_hb_result(h), string_index, x1, y1, x2, y2, x3, y3, x4, y4) != 0)
        return MO_ERROR_INVALID_PARAMETER;
    return MO_OK;
}

}  // extern "C"
