// The resumable string-detection job and the result getters.
#include "mt_distortion.h"
#include "mt_work.h"

namespace {

bool nothing_found(int32_t code)
{
    switch (code) {
    case MT_ERR_LABEL_PROVISIONAL_FULL:
    case MT_ERR_LABEL_COMPONENTS_FULL:
    case MT_ERR_LABEL_TOO_FEW:
    case MT_ERR_REJECT_NOISE_NONE_LEFT:
    case MT_ERR_ROTATE_KEPT_FULL:
    case MT_ERR_ROTATE_NONE_LEFT:
    case MT_ERR_MAKE_DOMAIN_FLAT:
    case MT_ERR_COMPONENTS_FULL:
    case MT_ERR_HOUGH_NO_VOTE:
        return true;
    default:
        return false;
    }
}

int16_t select_error_code(int32_t code, MT_RESULT *result, int32_t decide)
{
    if (result == nullptr || decide > 1 || decide < 0) return MT_BAD_ARGUMENT;
    result->last_code = code;
    if (nothing_found(code)) return decide == 1 ? 0 : MT_NOTHING_FOUND;
    return MT_FAILED;
}

bool param_ok(const MT_PARAM *p)
{
    return (p->layout_mode == MO_LAYOUT_WIDE_GAPS || p->layout_mode == MO_LAYOUT_LINES ||
            p->layout_mode == MO_LAYOUT_LARGE_TEXT || p->layout_mode == MO_LAYOUT_LINES_TIGHT) &&
           (p->direction == MO_DIRECTION_HORIZONTAL || p->direction == MO_DIRECTION_VERTICAL ||
            p->direction == MO_DIRECTION_DECIDE) &&
           mt_scale_ok(p->scale) &&
           (p->colour == MO_COLOUR_DARK_ON_LIGHT || p->colour == MO_COLOUR_LIGHT_ON_DARK ||
            p->colour == MO_COLOUR_DECIDE) &&
           (p->skew == 0 || p->skew == 1) && (p->distortion == 1 || p->distortion == 2);
}

// A later step must see the page and region fixed at the start (possibly transposed).
bool same_page(const MT_WORK *r, int32_t W, int32_t H, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (r->page_w == W && r->page_h == H && r->region_x == x && r->region_y == y && r->region_w == w &&
        r->region_h == h)
        return true;
    return r->page_w == H && r->page_h == W && r->region_w == h && r->region_h == w && r->region_x == y &&
           r->region_y == W - x - w;
}

MT_STRING *pass_array(MT_WORK *rec, MT_RESULT *result, int32_t **count)
{
    if (rec->colour_decide == 1 && rec->pass_colour == MO_COLOUR_LIGHT_ON_DARK) {
        *count = &result->count2;
        return result->str2;
    }
    *count = &result->count;
    return result->str;
}

// End of a colour pass: the second colour when deciding, else the finish.
void end_pass(MT_WORK *rec, uint16_t *state)
{
    rec->plane_w = rec->saved_w;
    rec->plane_h = rec->saved_h;
    if (rec->colour_decide == 1 && rec->pass_colour == MO_COLOUR_DARK_ON_LIGHT) {
        rec->pass_colour = 2;
        *state = MT_STATE_LABEL;
    } else {
        *state = MT_STATE_FINISH;
    }
}

int16_t start(const uint8_t *page, int32_t W, int32_t H, int32_t x, int32_t y, int32_t w, int32_t h, MT_WORK *rec,
              MT_RESULT *result, const MT_PARAM *param)
{
    const int32_t s = param->scale;
    rec->page_w = W;
    rec->page_h = H;
    rec->region_x = x;
    rec->region_y = y;
    rec->region_w = w;
    rec->region_h = h;
    rec->plane_w = rec->saved_w = w / s;
    rec->plane_h = rec->saved_h = h / s;
    rec->plane_area = rec->plane_w * rec->plane_h;
    rec->threshold = 0;
    rec->comp_count = 0;
    rec->layout = param->layout_mode;
    rec->scale = s;
    rec->skew = param->skew;
    rec->centre_x = (w / 2) / s;
    rec->centre_y = (h / 2) / s;
    rec->window_half = 50 / s;
    rec->diag = mt_sqrt(rec->plane_w * rec->plane_w + rec->plane_h * rec->plane_h);
    for (int i = 0; i < 4; ++i)
        rec->affine[i] = result->affine[i];
    for (int i = 0; i < 8; ++i)
        rec->apex[i] = result->apex[i];
    result->page_width = W;
    result->page_height = H;
    result->count = result->count2 = 0;
    result->skew = param->skew;
    result->mode = MT_RESULT_MODE_STARTED;
    if (param->colour == MO_COLOUR_DECIDE) {
        rec->colour_decide = 1;
        rec->pass_colour = result->colour = 1;
    } else {
        rec->colour_decide = 0;
        rec->pass_colour = result->colour = param->colour;
    }
    rec->pass_direction = param->direction == MO_DIRECTION_DECIDE ? MO_DIRECTION_HORIZONTAL : param->direction;
    result->direction = param->direction;
    if (param->distortion == 2) result->correction = 0;
    int32_t kind = result->correction;
    if (kind < 0 || kind > 2) kind = 0;
    int16_t rc = mt_resize_convert(page, rec, kind);
    if (rc == 0) rc = mt_flat_img(rec);
    if (rc == 0) rc = mt_log_filter(rec);
    return rc;
}

// Noise rejection, skew, rotation, judgements and string building of one pass.
int16_t build(MT_WORK *rec, MT_RESULT *result, uint16_t *state)
{
    int16_t rc = mt_reject_noize(rec, 0, 8192);
    int32_t angle = 0;
    if (rc == 0 && rec->skew == 1 && result->direction == MO_DIRECTION_DECIDE) {
        rc = mt_hough(rec, &angle);
        if (angle < -90) angle += 180;
        if (angle > 90) angle -= 180;
    }
    if (rc == 0) rc = mt_rotate(rec, angle);
    int32_t *count;
    pass_array(rec, result, &count);
    // A finding ends the pass when the colour is decided here; else it is reported.
    auto no_strings = [&](int16_t code) -> int16_t {
        if (code != 0 && (!nothing_found(code) || rec->colour_decide != 1)) return code;
        if (code != 0) select_error_code(code, result, 1);
        *count = 0;
        end_pass(rec, state);
        return 0;
    };
    if (rc != 0) return no_strings(rc);
    // The colour-1 pass judges the colour; judged 2, the colour-2 pass judges the direction.
    int32_t judged = 0;
    if (rec->colour_decide == 1 && rec->pass_colour == MO_COLOUR_DARK_ON_LIGHT) {
        rc = mt_judge_color(rec, &judged);
        if (rc != 0) return rc;
        result->colour = judged;
    }
    if (judged != 2 && result->direction == MO_DIRECTION_DECIDE) {
        int32_t dir = 16;
        rc = mt_auto_direction(rec, &dir);
        if (rc != 0) return rc;
        result->direction = dir;
        if (dir == 32) {
            rec->plane_w = rec->saved_w;
            rec->plane_h = rec->saved_h;
            if (rec->colour_decide == 1) rec->pass_colour = 1;
            rec->pass_direction = 32;
            *state = MT_STATE_TURN;
            return 0;
        }
    }
    rc = mt_connect_rect_multi(rec);
    // A finding of the block step still leaves boxes to merge.
    if (rc != 0 && rc != MT_ERR_MAKE_DOMAIN_FLAT && rc != MT_ERR_COMPONENTS_FULL) return rc;
    if (rec->comp_count == 0) return no_strings(0);
    rc = mt_adjust_horizontally(rec);
    if (rc == MT_ERR_ADJUST_HORIZONTALLY || (rc == 0 && rec->comp_count == 0)) return no_strings(0);
    if (rc != 0) return rc;
    rc = mt_adjust_vertically(rec, result);
    if (rc != 0) return rc;
    MT_STRING *st = pass_array(rec, result, &count);
    mt_sort_strings(st, *count);
    rc = mt_extract_string(rec, angle, result);
    if (rc != 0) return rc;
    end_pass(rec, state);
    return 0;
}

int16_t finish(MT_WORK *rec, MT_RESULT *result, const MT_PARAM *param, uint16_t *state)
{
    int16_t rc;
    if (rec->colour_decide == 1) {
        // A job that never judged the direction keeps the one its passes ran in.
        if (result->direction == MO_DIRECTION_DECIDE) result->direction = rec->pass_direction;
        rc = mt_result_marge(rec, result);
        if (rc != 0) return rc;
    } else {
        for (int32_t i = 0; i < result->count; ++i)
            result->str[i].colour = rec->pass_colour;
    }
    if (result->direction == MO_DIRECTION_DECIDE) result->direction = rec->pass_direction;
    rc = mt_back_direction(rec, result, rec->pass_direction, 0x2000);
    if (rc != 0) return rc;
    // Page frame: the region's origin as the caller gave it.
    int32_t ox = rec->region_x, oy = rec->region_y;
    if (rec->pass_direction == 32) {
        // Undo the transposition of the origin: x = W - y' - w, y = x'.
        ox = rec->page_h - rec->region_y - rec->region_h;
        oy = rec->region_x;
    }
    int32_t k = 0;
    for (int32_t i = 0; i < result->count; ++i) {
        MT_STRING e = result->str[i];
        e.x1 += ox;
        e.x2 += ox;
        e.x3 += ox;
        e.x4 += ox;
        e.y1 += oy;
        e.y2 += oy;
        e.y3 += oy;
        e.y4 += oy;
        if (static_cast<int64_t>(e.width) * e.height > 288000) continue;
        result->str[k++] = e;
    }
    result->count = k;
    *state = param->distortion == MO_DISTORTION_ON ? MT_STATE_REWRITE : MT_STATE_DONE;
    return 0;
}

// Rewrites the page inside the found boxes through the stored correction, ten
// strings a call; the last call copies them back and ends the job.
int16_t rewrite(uint8_t *page, int32_t W, int32_t H, uint8_t *work, MT_RESULT *result, const MT_PARAM *param,
                uint16_t *state)
{
    int16_t rc = 0;
    if (result->correction == MT_CORRECT_AFFINE)
        rc = mt_string_rect_affine(page, W, H, work, result->affine, result->str, result->count, param->scale, state);
    else if (result->correction == MT_CORRECT_PROJECTIVE)
        rc = mt_string_rect_projtrans(page, W, H, work, result->apex, result->str, result->count, param->scale, state);
    else
        *state = MT_STATE_REWRITE_DONE;
    if (rc == 0 && *state == MT_STATE_REWRITE_DONE) *state = MT_STATE_DONE;
    return rc;
}

}  // namespace

int16_t mt_div_detect_string(uint8_t *page, int32_t W, int32_t H, int32_t x, int32_t y, int32_t w, int32_t h,
                             uint8_t *work, MT_RESULT *result, const MT_PARAM *param, uint16_t *state)
{
    if (page == nullptr || work == nullptr || result == nullptr || param == nullptr || state == nullptr)
        return MT_BAD_ARGUMENT;
    if (W < 32 || W > 1920 || H < 32 || H > 1920 || x < 0 || x > W - 32 || y < 0 || y > H - 32 || w < 32 || w > W ||
        h < 32 || h > H || x + w > W || y + h > H || !param_ok(param))
        return MT_BAD_ARGUMENT;
    const uint16_t st = *state;
    if (st != MT_STATE_START && st != MT_STATE_LABEL && st != MT_STATE_BUILD && st != MT_STATE_INK &&
        st != MT_STATE_FINISH && st != MT_STATE_TURN && st != MT_STATE_REWRITE && st != MT_STATE_REWRITE_NEXT)
        return MT_BAD_ARGUMENT;
    MT_WORK *rec = nullptr;
    const int32_t decide = param->colour == MO_COLOUR_DECIDE ? 1 : 0;
    if (st != MT_STATE_REWRITE_NEXT) {
        const int16_t rc = mt_alloc(&rec, work, w, h, param->scale, result);
        if (rc != 0) return select_error_code(rc, result, 0);
    } else {
        rec = reinterpret_cast<MT_WORK *>(work);
    }
    if (st != MT_STATE_START) {
        // Later steps run only on the job, page and region that the start fixed.
        if (result->mode != MT_RESULT_MODE_STARTED || !same_page(rec, W, H, x, y, w, h) || rec->scale != param->scale ||
            rec->layout != param->layout_mode || rec->colour_decide != decide)
            return MT_BAD_ARGUMENT;
    }
    if (st == MT_STATE_LABEL || st == MT_STATE_BUILD || st == MT_STATE_INK || st == MT_STATE_TURN)
        rec->ink_sel = rec->pass_colour == MO_COLOUR_LIGHT_ON_DARK ? rec->ink2 : rec->ink1;
    int16_t rc = 0;
    switch (st) {
    case MT_STATE_START:
        rc = start(page, W, H, x, y, w, h, rec, result, param);
        if (rc == 0) *state = MT_STATE_INK;
        break;
    case MT_STATE_INK:
        rc = mt_make_binary(rec);
        if (rc == 0) *state = MT_STATE_TURN;
        break;
    case MT_STATE_TURN:
        rc = mt_set_direction(rec, rec->pass_direction);
        if (rc == 0) {
            rec->saved_w = rec->plane_w;
            rec->saved_h = rec->plane_h;
            *state = MT_STATE_LABEL;
        }
        break;
    case MT_STATE_LABEL:
        rc = mt_label(rec);
        if (rc == 0) {
            *state = MT_STATE_BUILD;
        } else if (nothing_found(rc) && rec->colour_decide == 1) {
            select_error_code(rc, result, 1);
            int32_t *count;
            pass_array(rec, result, &count);
            *count = 0;
            end_pass(rec, state);
            return 0;
        }
        break;
    case MT_STATE_BUILD:
        rc = build(rec, result, state);
        break;
    case MT_STATE_FINISH:
        rc = finish(rec, result, param, state);
        break;
    default:
        rc = rewrite(page, W, H, work, result, param, state);
        break;
    }
    if (rc != 0) return select_error_code(rc, result, decide);
    return 0;
}

int16_t mt_get_string_number(const MT_RESULT *result, int32_t *n)
{
    if (result == nullptr || n == nullptr || result->count < 0 || result->count > MT_STRING_MAX) return MT_BAD_ARGUMENT;
    if (result->mode != MT_RESULT_MODE_STARTED) return MT_BAD_ARGUMENT;
    *n = result->count > MT_STRING_REPORTED ? MT_STRING_REPORTED : result->count;
    return 0;
}

int16_t mt_get_coordinate_value(const MT_RESULT *result, int32_t index, int32_t *x1, int32_t *y1, int32_t *x2,
                                int32_t *y2, int32_t *x3, int32_t *y3, int32_t *x4, int32_t *y4)
{
    if (result == nullptr || !x1 || !y1 || !x2 || !y2 || !x3 || !y3 || !x4 || !y4) return MT_BAD_ARGUMENT;
    const int32_t W = result->page_width, H = result->page_height;
    if (W < 32 || W > 1920 || H < 32 || H > 1920 || result->count < 0 || result->count > MT_STRING_MAX || index < 0 ||
        index >= result->count || result->mode != MT_RESULT_MODE_STARTED)
        return MT_BAD_ARGUMENT;
    const MT_STRING &e = result->str[index];
    const int32_t xs[4] = {e.x1, e.x2, e.x3, e.x4}, ys[4] = {e.y1, e.y2, e.y3, e.y4};
    for (int k = 0; k < 4; ++k)
        if (xs[k] < 0 || xs[k] >= W || ys[k] < 0 || ys[k] >= H) return MT_BAD_ARGUMENT;
    *x1 = e.x1;
    *y1 = e.y1;
    *x2 = e.x2;
    *y2 = e.y2;
    *x3 = e.x3;
    *y3 = e.y3;
    *x4 = e.x4;
    *y4 = e.y4;
    return 0;
}

int16_t mt_get_color(const MT_RESULT *result, int32_t index, int32_t *colour)
{
    if (result == nullptr || colour == nullptr || result->mode != MT_RESULT_MODE_STARTED || result->count < 0 ||
        result->count > MT_STRING_MAX || index < 0 || index >= result->count)
        return MT_BAD_ARGUMENT;
    const int32_t c = result->str[index].colour;
    if (c != 1 && c != 2) return MT_BAD_ARGUMENT;
    *colour = c;
    return 0;
}

int16_t mt_get_direction(const MT_RESULT *result, int32_t *direction)
{
    if (result == nullptr || direction == nullptr) return MT_BAD_ARGUMENT;
    if (result->direction != MO_DIRECTION_HORIZONTAL && result->direction != MO_DIRECTION_VERTICAL)
        return MT_BAD_ARGUMENT;
    *direction = result->direction;
    return 0;
}
