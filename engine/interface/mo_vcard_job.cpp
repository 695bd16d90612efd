// Card-type job: a few long strings near the middle, recognised at the direction found, judged.
#include "mo_pagejobs.h"
#include "pvs_error.h"

namespace {

constexpr MO_INT32 kCharLimit = 12;
constexpr MO_INT32 kQuota = 3;
constexpr MO_INT32 kJobSteps = 200000;

MO_INT32 end_job(PVS_HANDLE *p, MO_INT32 code)
{
    p->jobs.vcard_state = 0;
    return code;
}

MO_INT32 finish(PVS_HANDLE *p, MO_INT32 type, MO_INT32 *vcard_type)
{
    *vcard_type = type;
    return end_job(p, MO_OK);
}

bool picked(const MO_INT32 *picks, MO_INT32 count, MO_INT32 i)
{
    for (MO_INT32 k = 0; k < count; ++k)
        if (picks[k] == i) return true;
    return false;
}

MO_INT32 setup(MO_HANDLE h, PVS_HANDLE *p, MO_UINT8 *, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type)
{
    PVS_JOBS_GROUP &job = p->jobs;
    MO_INT32 *rec = mo_rotation_record(p);
    rec[MO_ROT_START] = 1;
    MO_INT32 n = 0;
    if (job.pick_no != 0) {
        // The direction job's picks and trial hold only for the page it saw.
        if (job.orient_saved != job.orient_first) return end_job(p, MO_NG);
        MO_INT32 rc = mo_dtstr_get_num(h, &n);
        if (rc != MO_OK) return end_job(p, rc);
        MO_INT32 count = 0;
        rc = mo_vcard_extract_char_select(h, job.chardir_picks, &count, job.picks, kQuota, kQuota, n);
        if (rc != MO_OK) return end_job(p, rc);
        job.pick_count = count;
        if (count == 0) return finish(p, 0, vcard_type);
        rc = mo_set_direction_of_initial(h);
        if (rc == MO_OK) rc = mo_set_rotate_direction(h, rec[MO_ROT_HINT], width, height, job.trial_no);
        if (rc != MO_OK) return end_job(p, rc);
    } else {
        MO_INT32 rc = mo_dtstr_get_num(h, &n);
        if (rc != MO_OK) return end_job(p, rc);
        MO_INT32 count = 0;
        rc = mo_vcard_extract_char_select(h, 0, &count, job.picks, kQuota, kQuota, n);
        if (rc != MO_OK) return end_job(p, rc);
        job.pick_count = count;
        if (count == 0) return finish(p, 0, vcard_type);
        if (job.trial_no < 0 || job.trial_no > 3) job.trial_no = 0;
        rec[MO_ROT_TURN + job.trial_no] = 0;
        rec[MO_ROT_VERTICAL + job.trial_no] = mo_detected_direction(h) == 16 ? 0 : 1;
        PVS_STRING *parts = mo_part_strings(p);
        for (MO_INT32 k = 0; k < PVS_PART_STRINGS; ++k)
            parts[k].char_num = 0;
    }
    job.part_char_limit = kCharLimit;
    PVS_STRING *parts = mo_part_strings(p);
    for (MO_INT32 k = 0; k < job.pick_no && k < PVS_PART_STRINGS; ++k) {
        MO_INT32 passed = 1;
        if (pvs_vcard_judge(parts, k, &passed) != PVS_OK) return end_job(p, MO_NG);
        if (!passed) return finish(p, 0, vcard_type);
    }
    job.vcard_state = MO_JOB_STEPS;
    return MO_OK;
}

MO_INT32 judge_step(MO_HANDLE h, PVS_HANDLE *p, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type)
{
    PVS_JOBS_GROUP &job = p->jobs;
    if (job.pick_no >= job.pick_count) return finish(p, 1, vcard_type);
    if (job.pick_no < 0 || job.pick_no >= PVS_PART_STRINGS || job.trial_no < 0 || job.trial_no > 3)
        return end_job(p, MO_NG);
    MO_INT32 *rec = mo_rotation_record(p);
    PVS_STRING *parts = mo_part_strings(p);
    MO_INT32 busy = 0;
    const MO_INT32 rc =
        mo_chardir_part_ocr(h, page, width, height, job.picks[job.pick_no], rec[MO_ROT_VERTICAL + job.trial_no],
                            rec[MO_ROT_TURN + job.trial_no], &parts[job.pick_no], rec, &busy);
    if (rc != MO_OK) return end_job(p, rc);
    if (busy) return MO_OK;
    parts[job.pick_no] = p->line.work;
    MO_INT32 passed = 1;
    if (pvs_vcard_judge(parts, job.pick_no, &passed) != PVS_OK) return end_job(p, MO_NG);
    if (!passed) return finish(p, 0, vcard_type);
    ++job.pick_no;
    rec[MO_ROT_START] = 1;
    return MO_OK;
}

}  // namespace

MO_INT32 mo_vcard_extract_char_select(MO_HANDLE h, MO_INT32 first, MO_INT32 *count, MO_INT32 *picks, MO_INT32 quota_a,
                                      MO_INT32 quota_b, MO_INT32 n)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    const MT_RESULT *r = mo_hb_result(h);
    if (r == nullptr || count == nullptr || picks == nullptr || quota_a < 0 || quota_b < 0 || quota_a + quota_b > 6 ||
        first < 0 || first > PVS_PART_STRINGS)
        return MO_ERROR_INVALID_PARAMETER;
    if (first % 2 == 1) {
        quota_b -= (first + 1) / 2;
        quota_a -= (first - 1) / 2;
    } else {
        quota_b -= first / 2;
        quota_a -= first / 2;
    }
    if (quota_a < 0) quota_a = 0;
    if (quota_b < 0) quota_b = 0;
    MO_INT32 c = first;
    if (n > PVS_LIST_STRINGS) n = PVS_LIST_STRINGS;
    if (n < 0) n = 0;
    const bool vertical = mo_detected_direction(h) == 32;
    const MO_INT64 side = vertical ? r->page_height : r->page_width;
    MO_INT32 cx = 960, cy = 960;
    mo_strings_centre(h, n, &cx, &cy);

    bool qualifies[PVS_LIST_STRINGS] = {};
    MO_INT64 across[PVS_LIST_STRINGS] = {}, area[PVS_LIST_STRINGS] = {};
    for (MO_INT32 i = 0; i < n; ++i) {
        MO_INT32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
        if (mo_dtstr_get_point(h, i, &x1, &y1, &x2, &y2, &x3, &y3, &x4, &y4) != MO_OK) continue;
        const MO_INT64 along = vertical ? y3 - y1 : x2 - x1;
        across[i] = vertical ? x2 - x1 : y3 - y1;
        area[i] = static_cast<MO_INT64>(x2 - x1) * (y3 - y1);
        qualifies[i] = along >= 3 * across[i] && along * 1000 <= 666 * side && along >= 32 && across[i] >= 32;
    }

    MO_PICK_LIST a{0, 6, {}, {}};
    for (MO_INT32 i = 0; i < n; ++i)
        if (qualifies[i] && !picked(picks, c, i)) mo_pick_list_add(&a, i, across[i]);
    mo_pick_list_by_distance(&a, h, cx, cy);
    for (MO_INT32 k = 0; k < a.n && k < quota_a && c < PVS_PART_STRINGS; ++k)
        picks[c++] = a.index[k];

    MO_PICK_LIST b{0, 6, {}, {}};
    for (MO_INT32 i = 0; i < n; ++i)
        if (qualifies[i] && !picked(picks, c, i)) mo_pick_list_add(&b, i, area[i]);
    mo_pick_list_by_distance(&b, h, cx, cy);
    const MO_INT32 target = first + quota_a + quota_b;
    for (MO_INT32 k = 0; k < b.n && c < target && c < PVS_PART_STRINGS; ++k)
        picks[c++] = b.index[k];
    *count = c;
    return MO_OK;
}

extern "C" {

MO_INT32 mo_vcard_init(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (!mo_part_areas_ready(p)) return MO_NG;
    p->jobs.vcard_state = MO_JOB_SETUP;
    return MO_OK;
}

MO_INT32 mo_get_vcard_type_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type)
{
    return mo_job_step(h, &PVS_JOBS_GROUP::vcard_state, page, width, height, vcard_type, setup, judge_step);
}

MO_INT32 mo_get_vcard_type(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type)
{
    MO_INT32 rc = mo_vcard_init(h);
    if (rc != MO_OK) return rc;
    for (MO_INT32 step = 0; step < kJobSteps; ++step) {
        MO_INT32 busy = 0;
        rc = mo_get_vcard_status(h, &busy);
        if (rc != MO_OK) return rc;
        if (!busy) return MO_OK;
        rc = mo_get_vcard_type_sub(h, page, width, height, vcard_type);
        if (rc != MO_OK) return rc;
    }
    return end_job(mo_hb_pvs(h), MO_NG);
}

}  // extern "C"
