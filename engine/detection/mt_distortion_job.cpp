// The resumable distortion-correction job run before string detection.
#include "mt_distortion.h"

namespace {

// Findings that skip the correction; every other code fails the job. A fit
// that cannot be used (no component left, a degenerate map) also skips it.
int16_t select_error_code(int16_t code, MT_RESULT *result)
{
    if (result != nullptr) result->last_code = code;
    switch (code) {
    case MT_ERR_LABEL_PROVISIONAL_FULL:
    case MT_ERR_LABEL_COMPONENTS_FULL:
    case MT_ERR_LABEL_TOO_FEW:
    case MT_ERR_REJECT_NOISE_NONE_LEFT:
    case MT_ERR_ROTATE_KEPT_FULL:
    case MT_ERR_ROTATE_NONE_LEFT:
    case MT_ERR_CORRECT_AVGHEIGHT_NONE:
    case MT_ERR_CORRECT_NO_PEAK:
    case MT_ERR_CORRECT_NO_LINE:
    case MT_ERR_RESIZE_AFFINE_DEGENERATE:
    case MT_ERR_RESIZE_PROJTRANS:
        return MT_NOTHING_FOUND;
    default:
        return MT_FAILED;
    }
}

void clear_correction(MT_RESULT *result, MT_WORK *rec)
{
    result->correction = MT_CORRECT_NONE;
    for (int32_t i = 0; i < 8; ++i)
        result->apex[i] = rec->apex[i] = 0;
    for (int32_t i = 0; i < 4; ++i)
        result->affine[i] = rec->affine[i] = 0;
}

void start(MT_WORK *rec, int32_t W, int32_t H, int32_t colour, int32_t s, int32_t *colour_in_use)
{
    rec->page_w = W, rec->page_h = H;
    rec->region_x = 0, rec->region_y = 0, rec->region_w = W, rec->region_h = H;
    rec->plane_w = rec->saved_w = W / s;
    rec->plane_h = rec->saved_h = H / s;
    rec->plane_area = rec->plane_w * rec->plane_h;
    rec->threshold = 0;
    rec->comp_count = 0;
    rec->layout = 2048;
    rec->pass_direction = 16;
    rec->skew = 0;
    rec->scale = s;
    rec->centre_x = (W / 2) / s;
    rec->centre_y = (H / 2) / s;
    rec->window_half = 50 / s;
    rec->diag = mt_sqrt(rec->plane_w * rec->plane_w + rec->plane_h * rec->plane_h);
    rec->colour_decide = colour == MO_COLOUR_DECIDE ? 1 : 0;
    rec->pass_colour = colour == MO_COLOUR_DECIDE ? 1 : colour;
    *colour_in_use = rec->pass_colour;
}

// The affine fit is usable when its turn is; the projective one when its
// trapezoid is well formed and every column samples.
bool usable_affine(const MT_WORK *rec)
{
    MT_AFFINE_MAP map;
    return mt_affine_map(rec->affine, rec->page_w, rec->scale, &map) == 0;
}

bool usable_projective(const MT_WORK *rec)
{
    MT_PROJ_MAP map;
    if (mt_proj_map(rec->apex, rec->page_w, &map) != 0) return false;
    for (int32_t i = 1; i < 8; i += 2)
        if (rec->apex[i] < -4 * rec->page_h || rec->apex[i] > 5 * rec->page_h) return false;
    int64_t D, X4;
    return mt_proj_column(&map, 0, &D, &X4) && mt_proj_column(&map, rec->page_w - 1, &D, &X4);
}

int16_t step(const uint8_t *page, int32_t W, int32_t H, int32_t colour, uint8_t *work, MT_RESULT *result,
             uint16_t *state, int32_t s, int32_t *colour_in_use)
{
    MT_WORK *rec = nullptr;
    int16_t rc = mt_correct_alloc(&rec, work, W, H, s);
    if (rc != 0) return rc;
    if (*state == MT_STATE_CORRECT_START) {
        start(rec, W, H, colour, s, colour_in_use);
        clear_correction(result, rec);
    } else if (rec->page_w != W || rec->page_h != H || rec->scale != s) {
        return MT_ERR_CORRECT_ALLOC;
    }
    rec->ink_sel = rec->pass_colour == MO_COLOUR_LIGHT_ON_DARK ? rec->ink2 : rec->ink1;
    int32_t *lines = nullptr, *angles = nullptr;
    rc = mt_correct_tables(work, W, H, s, &lines, &angles);
    if (rc != 0) return rc;

    switch (*state) {
    case MT_STATE_CORRECT_START:
        if ((rc = mt_resize(page, rec)) != 0 || (rc = mt_flat_img(rec)) != 0 || (rc = mt_log_filter(rec)) != 0)
            return rc;
        *state = MT_STATE_CORRECT_INK;
        return 0;
    case MT_STATE_CORRECT_INK:
        if ((rc = mt_make_binary(rec)) != 0) return rc;
        *state = MT_STATE_CORRECT_LABEL;
        return 0;
    case MT_STATE_CORRECT_LABEL:
        if ((rc = mt_label(rec)) != 0) return rc;
        *state = MT_STATE_CORRECT_REJECT;
        return 0;
    case MT_STATE_CORRECT_REJECT: {
        if ((rc = mt_reject_noize(rec, 0, 8192)) != 0) return rc;
        if (colour == MO_COLOUR_DECIDE && *colour_in_use == MO_COLOUR_DARK_ON_LIGHT) {
            int32_t judged = 1;
            if ((rc = mt_judge_color(rec, &judged)) != 0) return rc;
            if (judged == 2) {
                *colour_in_use = rec->pass_colour = 2;
                *state = MT_STATE_CORRECT_LABEL;
                return 0;
            }
        }
        if ((rc = mt_rotate(rec, 0)) != 0) return rc;
        if ((rc = mt_correct_HoughAB(rec, lines)) != 0) return rc;
        *state = MT_STATE_CORRECT_LINES;
        return 0;
    }
    case MT_STATE_CORRECT_LINES: {
        int32_t angle = 0, distance = 0;
        if ((rc = mt_correct_HoughRT(lines, angles, &angle, &distance)) != 0) return rc;
        if ((rc = mt_correct_ABpeak(lines, angle, distance, rec->plane_w, rec->plane_h, rec)) != 0) return rc;
        for (int32_t i = 0; i < 4; ++i)
            result->affine[i] = rec->affine[i];
        if (rec->affine[2] != 0 && rec->affine[0] == rec->affine[2]) {
            if (!usable_affine(rec)) return MT_ERR_RESIZE_AFFINE_DEGENERATE;
            result->correction = MT_CORRECT_AFFINE;
            *state = MT_STATE_START;
        } else {
            *state = MT_STATE_CORRECT_APEX;
        }
        return 0;
    }
    case MT_STATE_CORRECT_APEX: {
        int32_t height = 0;
        if ((rc = mt_correct_avgheight(rec, &height)) != 0) return rc;
        if ((rc = mt_correct_apex4(rec->plane_w, rec->plane_h, height, rec)) != 0) return rc;
        if (!usable_projective(rec)) return MT_ERR_RESIZE_PROJTRANS;
        for (int32_t i = 0; i < 8; ++i)
            result->apex[i] = rec->apex[i];
        result->correction = MT_CORRECT_PROJECTIVE;
        *state = MT_STATE_START;
        return 0;
    }
    default:
        return MT_ERR_CORRECT_ALLOC;
    }
}

}  // namespace

int16_t mt_div_correct_distortion(const uint8_t *page, int32_t W, int32_t H, int32_t colour, uint8_t *work,
                                  MT_RESULT *result, uint16_t *state, int32_t s, int32_t *colour_in_use)
{
    if (page == nullptr || work == nullptr || result == nullptr || state == nullptr || colour_in_use == nullptr)
        return MT_BAD_ARGUMENT;
    if (W < 32 || W > 1920 || H < 32 || H > 1920 || !mt_scale_ok(s)) return MT_BAD_ARGUMENT;
    if (colour != MO_COLOUR_DARK_ON_LIGHT && colour != MO_COLOUR_LIGHT_ON_DARK && colour != MO_COLOUR_DECIDE)
        return MT_BAD_ARGUMENT;
    if (*colour_in_use != MO_COLOUR_DARK_ON_LIGHT && *colour_in_use != MO_COLOUR_LIGHT_ON_DARK &&
        *colour_in_use != MO_COLOUR_DECIDE)
        return MT_BAD_ARGUMENT;
    const uint16_t at = *state;
    if (at != MT_STATE_CORRECT_START && at != MT_STATE_CORRECT_INK && at != MT_STATE_CORRECT_LABEL &&
        at != MT_STATE_CORRECT_REJECT && at != MT_STATE_CORRECT_LINES && at != MT_STATE_CORRECT_APEX)
        return MT_BAD_ARGUMENT;
    int16_t rc = step(page, W, H, colour, work, result, state, s, colour_in_use);
    if (rc == 0) return 0;
    // Nothing usable found: leave the page uncorrected.
    const int16_t sorted = select_error_code(rc, result);
    if (sorted == MT_NOTHING_FOUND) {
        result->correction = MT_CORRECT_NONE;
        MT_WORK *rec = reinterpret_cast<MT_WORK *>(work);
        clear_correction(result, rec);
    }
    return sorted;
}
