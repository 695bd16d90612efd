// Character-direction job: initial hint, picks, trials by partial recognition and the decision.
#include <string.h>

#include "fields/pvs_partial.h"
#include "mo_pagejobs.h"
#include "pvs_ocr.h"

namespace {

constexpr MO_INT32 kFrameStart = 1920;
constexpr MO_INT32 kCharLimit = 22;
constexpr MO_INT32 kPartMin = 32;
constexpr MO_INT32 kPartMax = 1920;

struct Corners {
    MO_INT32 x1, y1, x2, y2, x3, y3, x4, y4;
};

MO_INT32 read_corners(MO_HANDLE h, MO_INT32 i, Corners *c)
{
    return mo_dtstr_get_point(h, i, &c->x1, &c->y1, &c->x2, &c->y2, &c->x3, &c->y3, &c->x4, &c->y4);
}

bool within(const Corners &in, const Corners &out)
{
    return out.x1 <= in.x1 && out.y1 <= in.y1 && out.x3 >= in.x3 && out.y3 >= in.y3;
}

MO_INT32 end_job(PVS_HANDLE *p, MO_INT32 code)
{
    p->jobs.chardir_state = 0;
    return code;
}

// Tried picks take their records from the winning trial's area.
void take_trial(PVS_HANDLE *p, MO_INT32 trial)
{
    PVS_STRING *parts = mo_part_strings(p);
    const PVS_STRING *area = static_cast<const PVS_STRING *>(pvs_mem_at(p, p->jobs.trial[trial], PVS_TRIAL_BYTES));
    if (parts == nullptr || area == nullptr) return;
    const MO_INT32 tried = p->jobs.pick_no < 4 ? p->jobs.pick_no : 4;
    for (MO_INT32 k = 0; k < tried; ++k)
        parts[k] = area[k];
}

void decide(PVS_HANDLE *p, MO_INT32 trial, MO_INT32 code, MO_INT32 *char_direction)
{
    p->jobs.orient_second = code;
    p->jobs.trial_no = trial;
    *char_direction = code;
}

// Picks at most two strings: a long string through the middle of the card first, then the
// thickest strings nearest the centre.
MO_INT32 pick_strings(MO_HANDLE h, PVS_HANDLE *p, MO_INT32 n)
{
    Corners box[PVS_LIST_STRINGS];
    MO_INT32 left = kFrameStart, top = kFrameStart, right = 0, bottom = 0;
    for (MO_INT32 i = 0; i < n; ++i) {
        const MO_INT32 rc = read_corners(h, i, &box[i]);
        if (rc != MO_OK) return rc;
        if (box[i].x1 < left) left = box[i].x1;
        if (box[i].y1 < top) top = box[i].y1;
        if (box[i].x2 > right) right = box[i].x2;
        if (box[i].y3 > bottom) bottom = box[i].y3;
    }
    const MO_INT32 tx = (right - left) / 3, ty = (bottom - top) / 3;
    const MO_INT32 col0 = left + tx, col1 = left + 2 * tx, band0 = top + ty, band1 = top + 2 * ty;
    auto in_col = [&](MO_INT32 x) { return x >= col0 && x < col1; };
    auto in_band = [&](MO_INT32 y) { return y >= band0 && y < band1; };
    MO_INT32 cx = 960, cy = 960;
    if (n > 0) mo_strings_centre(h, n, &cx, &cy);
    const bool vertical = mo_detected_direction(h) == 32;

    bool passed_over[PVS_LIST_STRINGS] = {};
    MO_INT64 length[PVS_LIST_STRINGS], thick[PVS_LIST_STRINGS];
    for (MO_INT32 i = 0; i < n; ++i) {
        const Corners &b = box[i];
        length[i] = vertical ? b.y3 - b.y1 : b.x2 - b.x1;
        thick[i] = vertical ? b.x2 - b.x1 : b.y3 - b.y1;
        for (MO_INT32 j = 0; j < n && !passed_over[i]; ++j)
            if (j != i && (within(box[j], b) || within(b, box[j]))) passed_over[i] = true;
    }

    MO_PICK_LIST central{0, 6, {}, {}};
    for (MO_INT32 i = 0; i < n; ++i) {
        const Corners &b = box[i];
        if (passed_over[i] || length[i] < 5 * thick[i]) continue;
        const bool corner = (in_col(b.x1) && in_band(b.y1)) || (in_col(b.x2) && in_band(b.y2)) ||
                            (in_col(b.x3) && in_band(b.y3)) || (in_col(b.x4) && in_band(b.y4));
        const bool top_span = b.x1 < col0 && b.x2 >= col1 && in_band(b.y1);
        const bool bottom_span = b.x4 < col0 && b.x3 >= col1 && in_band(b.y3);
        if (corner || top_span || bottom_span) mo_pick_list_add(&central, i, thick[i]);
    }
    MO_PICK_LIST size{0, 4, {}, {}};
    for (MO_INT32 f = 3; f >= 0 && size.n == 0; --f)
        for (MO_INT32 i = 0; i < n; ++i)
            if (!passed_over[i] && length[i] >= f * thick[i] && length[i] >= 32 && thick[i] >= 32)
                mo_pick_list_add(&size, i, thick[i]);
    mo_pick_list_by_distance(&size, h, cx, cy);

    PVS_JOBS_GROUP &job = p->jobs;
    job.pick_count = size.n < 2 ? size.n : 2;
    for (MO_INT32 k = 0; k < job.pick_count; ++k)
        job.picks[k] = size.index[k];
    if (central.n > 0 && job.pick_count > 0 && central.index[0] != job.picks[0]) {
        if (job.pick_count > 1) job.picks[1] = job.picks[0];
        job.picks[0] = central.index[0];
    }
    job.chardir_picks = job.pick_count;
    return MO_OK;
}

MO_INT32 setup(MO_HANDLE h, PVS_HANDLE *p, MO_UINT8 *, MO_INT32, MO_INT32, MO_INT32 *char_direction)
{
    PVS_JOBS_GROUP &job = p->jobs;
    job.orient_saved = job.orient_first;
    MO_INT32 rc = mo_set_direction_of_initial(h);
    if (rc != MO_OK) return end_job(p, rc);
    MO_INT32 n = 0;
    rc = mo_dtstr_get_num(h, &n);
    if (rc != MO_OK) return end_job(p, rc);
    if (n > PVS_LIST_STRINGS) n = PVS_LIST_STRINGS;
    job.pick_count = 0;
    job.pick_no = 0;
    job.chardir_picks = 0;
    rc = pick_strings(h, p, n);
    if (rc != MO_OK) return end_job(p, rc);
    if (job.pick_count == 0) {
        *char_direction = 0;
        job.orient_second = 0;
        return end_job(p, MO_OK);
    }
    MO_INT32 *rec = mo_rotation_record(p);
    job.trial_no = 0;
    rec[MO_ROT_START] = 1;
    for (MO_INT32 k = 0; k < 16; ++k)
        rec[MO_ROT_AVERAGE + k] = 0;
    job.part_char_limit = kCharLimit;
    job.chardir_state = MO_JOB_STEPS;
    return MO_OK;
}

MO_INT32 trial_step(MO_HANDLE h, PVS_HANDLE *p, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                    MO_INT32 *char_direction)
{
    PVS_JOBS_GROUP &job = p->jobs;
    MO_INT32 *rec = mo_rotation_record(p);
    PVS_STRING *parts = mo_part_strings(p);
    const MO_INT32 trial = job.trial_no, pick = job.pick_no;
    if (trial < 0 || trial > 3 || pick < 0 || pick >= job.pick_count || pick >= 4) return end_job(p, MO_NG);
    MO_INT32 rc = MO_OK;
    if (rec[MO_ROT_START] == 1) {
        rc = mo_set_rotate_direction(h, rec[MO_ROT_HINT], width, height, trial);
        if (rc != MO_OK) return end_job(p, rc);
    }
    MO_INT32 busy = 0;
    rc = mo_chardir_part_ocr(h, page, width, height, job.picks[pick], rec[MO_ROT_VERTICAL + trial],
                             rec[MO_ROT_TURN + trial], &parts[pick], rec, &busy);
    if (rc != MO_OK) return end_job(p, rc);
    if (busy) return MO_OK;
    return mo_chardir_take_result(h, char_direction);
}

}  // namespace

MO_INT32 mo_chardir_take_result(MO_HANDLE h, MO_INT32 *char_direction)
{
    PVS_HANDLE *p = h == nullptr ? nullptr : mo_hb_pvs(h);
    if (p == nullptr || char_direction == nullptr || !mo_part_areas_ready(p)) return MO_ERROR_INVALID_PARAMETER;
    PVS_JOBS_GROUP &job = p->jobs;
    MO_INT32 *rec = mo_rotation_record(p);
    PVS_STRING *parts = mo_part_strings(p);
    const MO_INT32 trial = job.trial_no, pick = job.pick_no;
    if (trial < 0 || trial > 3 || pick < 0 || pick >= job.pick_count || pick >= 4) return end_job(p, MO_NG);
    const PVS_STRING &work = p->line.work;
    PVS_STRING *area = static_cast<PVS_STRING *>(pvs_mem_at(p, job.trial[trial], PVS_TRIAL_BYTES));
    if (area == nullptr) return end_job(p, MO_NG);
    parts[pick] = work;
    area[pick] = work;
    rec[MO_ROT_CODE + trial] = job.turn_code;
    const MO_INT32 average = pvs_string_average_score(&work, 0);
    rec[MO_ROT_AVERAGE + 4 * trial + pick] = average;

    const MO_INT32 read[4] = {rec[MO_ROT_AVERAGE + pick], rec[MO_ROT_AVERAGE + 4 + pick],
                              rec[MO_ROT_AVERAGE + 8 + pick], rec[MO_ROT_AVERAGE + 12 + pick]};
    const MO_INT32 share = pvs_string_double_share(&work);
    const MO_INT32 at_once = pvs_chardir_at_once_trial(read, trial, share, rec[MO_ROT_VERTICAL + trial]);
    if (at_once >= 0) {
        job.pick_no = pick + 1;
        decide(p, at_once, rec[MO_ROT_CODE + at_once], char_direction);
        // The earlier picks were last read at another trial: the card-type job judges them as read
        // at this one.
        take_trial(p, at_once);
        return end_job(p, MO_OK);
    }
    // A single-byte read good enough to decide at trial 0 waits for the half turn, read next: the
    // quarter turn between them goes unread.
    const MO_INT32 step = trial == 0 && pvs_chardir_decides_at_once(average, share, rec[MO_ROT_VERTICAL]) ? 2 : 1;
    if (step == 2) rec[MO_ROT_AVERAGE + 4 + pick] = PVS_NO_SCORE;
    job.trial_no = trial + step;
    job.chardir_state = static_cast<MO_UINT16>(job.chardir_state + step);
    rec[MO_ROT_START] = 1;
    if (job.trial_no <= 3) return MO_OK;

    job.trial_no = 0;
    MO_INT32 best = 0;
    const bool decided = pvs_chardir_pick_verdict(read, &best) != 0;
    job.pick_no = pick + 1;
    if (!decided && job.pick_no < job.pick_count) {
        job.chardir_state = static_cast<MO_UINT16>(job.chardir_state + 16);
        return MO_OK;
    }
    MO_INT32 winner = best;
    if (!decided) {
        MO_INT32 means[4];
        pvs_chardir_means(rec + MO_ROT_AVERAGE, job.pick_no, means);
        winner = pvs_chardir_means_winner(means);
    }
    decide(p, winner, rec[MO_ROT_CODE + winner], char_direction);
    take_trial(p, winner);
    return end_job(p, MO_OK);
}

void mo_pick_list_add(MO_PICK_LIST *l, MO_INT32 index, MO_INT64 key)
{
    MO_INT32 at = l->n;
    for (MO_INT32 k = 0; k < l->n; ++k)
        if (l->key[k] < key) {
            at = k;
            break;
        }
    if (at >= l->cap) return;
    const MO_INT32 last = l->n < l->cap ? l->n : l->cap - 1;
    for (MO_INT32 k = last; k > at; --k) {
        l->index[k] = l->index[k - 1];
        l->key[k] = l->key[k - 1];
    }
    l->index[at] = index;
    l->key[at] = key;
    if (l->n < l->cap) ++l->n;
}

void mo_pick_list_by_distance(MO_PICK_LIST *l, MO_HANDLE h, MO_INT32 cx, MO_INT32 cy)
{
    MO_INT64 d[MO_PICK_LIST_MAX];
    for (MO_INT32 k = 0; k < l->n; ++k) {
        MO_INT32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
        mo_dtstr_get_point(h, l->index[k], &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4);
        const MO_INT64 dx = x1 + (x2 - x1) / 2 - cx, dy = y1 + (y3 - y1) / 2 - cy;
        d[k] = dx * dx + dy * dy;
    }
    for (MO_INT32 i = 0; i < l->n; ++i)
        for (MO_INT32 j = i + 1; j < l->n; ++j)
            if (d[j] < d[i]) {
                const MO_INT64 td = d[i], tk = l->key[i];
                const MO_INT32 ti = l->index[i];
                d[i] = d[j], l->key[i] = l->key[j], l->index[i] = l->index[j];
                d[j] = td, l->key[j] = tk, l->index[j] = ti;
            }
}

MO_INT32 mo_job_step(MO_HANDLE h, MO_UINT16 PVS_JOBS_GROUP::*state_of, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                     MO_INT32 *out, MO_JOB_PHASE_FN setup_fn, MO_JOB_PHASE_FN step_fn)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (p == nullptr) return MO_NG;
    PVS_JOBS_GROUP &job = p->jobs;
    MO_UINT16 *state = &(job.*state_of);
    const MO_UINT16 phase = *state & MO_JOB_PHASE;
    if (*state == 0) return MO_ERROR_INVALID_PARAMETER;
    const bool setup = phase == MO_JOB_SETUP;
    bool ok = out != nullptr && page != nullptr && width >= MO_PAGE_MIN && width <= h->max_width &&
              height >= MO_PAGE_MIN && height <= h->max_height;
    if (ok && setup) {
        job.job_width = width;
        job.job_height = height;
        mo_ptr_set(&job.job_page, page);
    }
    ok = ok && mo_ptr_get(&job.job_page) == page && job.job_width == width && job.job_height == height;
    if (!ok) {
        *state = 0;
        return MO_ERROR_INVALID_PARAMETER;
    }
    if (!mo_part_areas_ready(p)) {
        *state = 0;
        return MO_NG;
    }
    if (setup) return setup_fn(h, p, page, width, height, out);
    if (phase == MO_JOB_STEPS) return step_fn(h, p, page, width, height, out);
    *state = 0;
    return MO_NG;
}

MO_INT32 *mo_rotation_record(PVS_HANDLE *p)
{
    return static_cast<MO_INT32 *>(pvs_mem_at(p, p->jobs.rotation_record, PVS_ROTATION_RECORD_BYTES));
}

PVS_STRING *mo_part_strings(PVS_HANDLE *p)
{
    return static_cast<PVS_STRING *>(pvs_mem_at(p, p->jobs.part_str[0], PVS_PART_STRINGS * sizeof(PVS_STRING)));
}

MO_INT32 mo_part_areas_ready(PVS_HANDLE *p)
{
    if (p == nullptr || pvs_mem_at(p, p->jobs.part_image, PVS_PART_IMAGE_BYTES) == nullptr ||
        pvs_mem_at(p, p->jobs.part_area, PVS_PART_AREA_BYTES) == nullptr || mo_part_strings(p) == nullptr ||
        mo_rotation_record(p) == nullptr)
        return 0;
    for (MO_INT32 t = 0; t < PVS_TRIAL_AREAS; ++t)
        if (pvs_mem_at(p, p->jobs.trial[t], PVS_TRIAL_BYTES) == nullptr) return 0;
    for (MO_INT32 k = 1; k < PVS_PART_STRINGS; ++k)
        if (p->jobs.part_str[k] != p->jobs.part_str[0] + k * sizeof(PVS_STRING)) return 0;
    return 1;
}

MO_INT32 mo_detected_direction(MO_HANDLE h)
{
    const MT_RESULT *r = mo_hb_result(h);
    return r != nullptr && r->direction == MO_DIRECTION_VERTICAL ? MO_DIRECTION_VERTICAL : MO_DIRECTION_HORIZONTAL;
}

void mo_strings_centre(MO_HANDLE h, MO_INT32 n, MO_INT32 *cx, MO_INT32 *cy)
{
    MO_INT32 left = kFrameStart, top = kFrameStart, right = 0, bottom = 0;
    MO_INT32 found = 0;
    for (MO_INT32 i = 0; i < n && i < PVS_LIST_STRINGS; ++i) {
        Corners c;
        if (read_corners(h, i, &c) != MO_OK) continue;
        ++found;
        if (c.x1 < left) left = c.x1;
        if (c.y1 < top) top = c.y1;
        if (c.x2 > right) right = c.x2;
        if (c.y3 > bottom) bottom = c.y3;
    }
    *cx = found == 0 ? 960 : left + (right - left) / 2;
    *cy = found == 0 ? 960 : top + (bottom - top) / 2;
}

MO_INT32 mo_set_rotate_direction(MO_HANDLE h, MO_INT32 hint, MO_INT32 width, MO_INT32 height, MO_INT32 trial)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    MO_INT32 *rec = p == nullptr ? nullptr : mo_rotation_record(p);
    if (rec == nullptr) return MO_NG;
    if (hint < 0 || hint > 1 || width < kPartMin || width > kPartMax || height < kPartMin || height > kPartMax)
        return MO_ERROR_INVALID_PARAMETER;
    if (trial < 0 || trial > 3) return MO_NG;
    if (trial == 1 || trial == 3) rec[MO_ROT_SHAPE] = width < height ? 1 : 2;
    // turn per trial and hint; quarter trials by page shape: {hint 0 shape 1, shape 2, hint 1 shape 1, shape 2}
    static const MO_INT32 kHalfTurns[2][2] = {{0, 3}, {3, 0}};
    static const MO_INT32 kQuarterTurns[2][4] = {{1, 2, 2, 1}, {2, 1, 1, 2}};
    static const MO_INT32 kCodeOfTurn[4] = {0, 2, 3, 1};
    const MO_INT32 turn = (trial == 0 || trial == 2)
                              ? kHalfTurns[trial / 2][hint]
                              : kQuarterTurns[trial / 2][2 * hint + (rec[MO_ROT_SHAPE] == 1 ? 0 : 1)];
    const bool horizontal = mo_detected_direction(h) == 16;
    const bool quarter = trial == 1 || trial == 3;
    rec[MO_ROT_TURN + trial] = turn;
    rec[MO_ROT_VERTICAL + trial] = horizontal == quarter ? 1 : 0;
    p->jobs.turn_code = kCodeOfTurn[turn];
    return MO_OK;
}

MO_INT32 mo_chardir_part_ocr(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 string_index,
                             MO_INT32 vertical, MO_INT32 turn, PVS_STRING *part_string, MO_INT32 *rotation_record,
                             MO_INT32 *busy)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (p == nullptr || page == nullptr || part_string == nullptr || rotation_record == nullptr || busy == nullptr ||
        width < kPartMin || width > kPartMax || height < kPartMin || height > kPartMax || string_index < 0)
        return MO_ERROR_INVALID_PARAMETER;
    *busy = 0;
    if (rotation_record[MO_ROT_START] == 1) {
        MO_INT32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0, colour = 0;
        if (mo_dtstr_get_point(h, string_index, &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4) != MO_OK ||
            mo_dtstr_get_color(h, string_index, &colour) != MO_OK)
            return MO_NG;
        MO_INT32 x = x1, y = y1, w = x2 - x1, hh = y3 - y1;
        if (w < kPartMin) w = kPartMin;
        if (hh < kPartMin) hh = kPartMin;
        // A box raised to the minimum stays on the page.
        if (w > width) w = width;
        if (hh > height) hh = height;
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        if (x + w > width) x = width - w;
        if (y + hh > height) y = height - hh;
        colour = colour == MO_COLOUR_LIGHT_ON_DARK ? MO_COLOUR_LIGHT_ON_DARK : MO_COLOUR_DARK_ON_LIGHT;
        rotation_record[MO_ROT_START] = 0;
        if (turn != 0 && static_cast<MO_INT64>(w) * hh > PVS_PART_IMAGE_BYTES) {
            // Too large to turn in the part buffer: the trial reads nothing rather than failing the page.
            pvs_string_reset(&p->line.work);
            p->line.work.string_index = string_index;
            return MO_OK;
        }
        MO_INT32 rc;
        if (turn == 0) {
            rc = pvs_post_part_ocr_before(p, page, width, height, x, y, w, hh, colour, vertical);
        } else {
            MO_UINT8 *image = static_cast<MO_UINT8 *>(pvs_mem_at(p, p->jobs.part_image, PVS_PART_IMAGE_BYTES));
            rc = image == nullptr ? PVS_ERR_POST_NULL
                                  : pvs_post_get_extract_image(page, width, height, &x, &y, &w, &hh, turn, image);
            if (rc == PVS_OK) rc = pvs_post_part_ocr_before(p, image, w, hh, 0, 0, w, hh, colour, vertical);
        }
        if (rc != PVS_OK) return MO_NG;
        *busy = 1;
        return MO_OK;
    }
    // Template group 1 and language bit 0x2 stay out of the trials.
    const MO_UINT32 cls = p->preset.class_mask, vert = p->preset.class_vert;
    const MO_UINT16 lang = p->preset.lang_mask;
    p->preset.class_mask = cls & ~0x1u;
    p->preset.class_vert = vert & ~0x1u;
    p->preset.lang_mask = static_cast<MO_UINT16>(lang & ~0x2u);
    const MO_INT32 rc = pvs_post_ocr_divprocessing_divonly(p);
    p->preset.class_mask = cls;
    p->preset.class_vert = vert;
    p->preset.lang_mask = lang;
    if (rc != PVS_OK) return MO_NG;
    if (p->line.state == 0) {
        p->line.work.string_index = string_index;
    } else {
        *busy = 1;
    }
    return MO_OK;
}

extern "C" {

MO_INT32 mo_chardir_init(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (!mo_part_areas_ready(p)) return MO_NG;
    PVS_STRING *parts = mo_part_strings(p);
    for (MO_INT32 k = 0; k < PVS_PART_STRINGS; ++k) {
        pvs_string_reset(&parts[k]);
        parts[k].char_num = 0;
    }
    p->jobs.pick_count = 0;
    p->jobs.pick_no = 0;
    p->jobs.chardir_picks = 0;
    p->jobs.chardir_state = MO_JOB_SETUP;
    return MO_OK;
}

MO_INT32 mo_get_character_direction_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                                        MO_INT32 *char_direction)
{
    return mo_job_step(h, &PVS_JOBS_GROUP::chardir_state, page, width, height, char_direction, setup, trial_step);
}

}  // extern "C"
