// Rotation job: turns the caller's page by a quarter or half turn in bounded
// steps and carries the detected boxes, orientation codes and post boxes along.
#include "mo_api.h"
#include "mo_handle.h"
#include "mo_rotate.h"

namespace {

enum : MO_UINT16 { COPY = 0x100, FINISH = 0x200, PHASE = 0xff00 };

bool direction_known(MO_INT32 d)
{
    return d == 16 || d == 32;
}

void exchange(MO_INT32 *a, MO_INT32 *b)
{
    MO_INT32 t = *a;
    *a = *b;
    *b = t;
}

// Reverses again the runs a half turn has reversed so far.
void undo_half(MO_UINT8 *page, MO_INT32 w, MO_INT32 h, MO_INT32 slices)
{
    for (MO_INT32 k = 0; k < slices; ++k)
        if (mo_rotate_copy_slice(page, nullptr, w, h, MO_ROTATE_HALF, k)) break;
}

// Ends the job; a half turn under way on this page is taken back so the page
// stays as it was.
MO_INT32 refuse(PVS_HANDLE *p, MO_INT32 code, const MO_UINT8 *given = nullptr)
{
    PVS_JOBS_GROUP &job = p->jobs;
    const MO_UINT16 state = job.rotation_state;
    if (job.rotation_type == MO_ROTATE_HALF && (state & PHASE) != 0 && given != nullptr &&
        mo_ptr_get(&job.rotation_page) == given) {
        auto *page = static_cast<MO_UINT8 *>(mo_ptr_get(&job.rotation_page));
        MO_INT32 done = (state & PHASE) == FINISH
                            ? mo_rotate_slice_count(job.rotation_width, job.rotation_height, MO_ROTATE_HALF)
                            : (state & 0xff);
        if (page != nullptr) undo_half(page, job.rotation_width, job.rotation_height, done);
    }
    job.rotation_state = 0;
    job.rotation_type = 0;
    return code;
}

bool same_job(const PVS_JOBS_GROUP &job, const MO_UINT8 *page, MO_INT32 w, MO_INT32 h, MO_INT32 type,
              const MO_UINT8 *buffer)
{
    return job.rotation_type == type && job.rotation_width == w && job.rotation_height == h &&
           mo_ptr_get(&job.rotation_page) == page && mo_ptr_get(&job.rotation_buffer) == buffer;
}

void turn_result(MO_HANDLE h, MT_RESULT *r, MO_INT32 type, MO_INT32 W, MO_INT32 H, PVS_HANDLE *p)
{
    const bool quarter = type != MO_ROTATE_HALF;
    if (quarter) {
        exchange(&r->page_width, &r->page_height);
        exchange(&r->region_width, &r->region_height);
    }
    MO_INT32 n = r->count < 0 ? 0 : (r->count > MT_STRING_MAX ? MT_STRING_MAX : r->count);
    for (MO_INT32 i = 0; i < n; ++i) {
        MT_STRING &s = r->str[i];
        MO_INT32 c[8] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
        mo_rotate_corners(c, type, W, H);
        s.x1 = c[0], s.y1 = c[1], s.x2 = c[2], s.y2 = c[3];
        s.x3 = c[4], s.y3 = c[5], s.x4 = c[6], s.y4 = c[7];
        if (quarter) exchange(&s.width, &s.height);
    }
    p->jobs.orient_first = mo_rotate_first_code(p->jobs.orient_first, type);
    p->jobs.orient_second = mo_rotate_second_code(p->jobs.orient_second, type);
    if (quarter) {
        r->direction = r->direction == MO_DIRECTION_HORIZONTAL ? MO_DIRECTION_VERTICAL : MO_DIRECTION_HORIZONTAL;
        h->direction = r->direction;
    }
}

void turn_post_boxes(PVS_HANDLE *p, MO_INT32 type, MO_INT32 W, MO_INT32 H)
{
    PVS_STRING *list = pvs_post_list(p);
    if (list == nullptr) return;
    for (MO_INT32 i = 0; i < PVS_LIST_STRINGS && list[i].string_index != -1; ++i) {
        MO_INT32 b[4] = {list[i].box_x, list[i].box_y, list[i].box_width, list[i].box_height};
        mo_rotate_box(b, type, W, H);
        list[i].box_x = b[0], list[i].box_y = b[1], list[i].box_width = b[2], list[i].box_height = b[3];
    }
}

MO_INT32 finish(MO_HANDLE h, PVS_HANDLE *p, MO_UINT8 *page, MO_INT32 *width, MO_INT32 *height, MO_INT32 type,
                const MO_UINT8 *buffer)
{
    MT_RESULT *r = mo_hb_result(h);
    // The direction is checked before the page changes, so a refusal leaves it whole.
    if (h->dt_started == 1 && !direction_known(r->direction)) return refuse(p, MO_NG, page);
    const MO_INT32 w = *width, hgt = *height;
    if (type != MO_ROTATE_HALF) {
        memcpy(page, buffer, static_cast<size_t>(w) * static_cast<size_t>(hgt));
        exchange(width, height);
        exchange(&h->max_width, &h->max_height);
    }
    const MO_INT32 W = *width, H = *height;
    if (h->dt_started == 1) turn_result(h, r, type, W, H, p);
    turn_post_boxes(p, type, W, H);
    p->jobs.rotation_state = 0;
    p->jobs.rotation_type = 0;
    return MO_OK;
}

}  // namespace

extern "C" MO_INT32 mo_rotate_init(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (p == nullptr) return MO_NG;
    p->jobs.rotation_state = COPY;
    p->jobs.rotation_type = 0;
    return MO_OK;
}

extern "C" MO_INT32 mo_rotate_input_image_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 *width, MO_INT32 *height,
                                              MO_INT32 type, MO_UINT8 *buffer)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    if (p == nullptr) return MO_ERROR_INVALID_PARAMETER;
    PVS_JOBS_GROUP &job = p->jobs;
    if (page == nullptr || buffer == nullptr || width == nullptr || height == nullptr || *width < 64 ||
        *width > h->max_width || *height < 64 || *height > h->max_height)
        return refuse(p, MO_ERROR_INVALID_PARAMETER, page);
    const MO_INT32 w = *width, hgt = *height;
    const MO_UINT16 state = job.rotation_state;

    if ((state & PHASE) == COPY) {
        const MO_INT32 k = state & 0xff;
        if (k == 0) {
            if (type == MO_ROTATE_NONE) return refuse(p, MO_OK);
            if (type < MO_ROTATE_CCW || type > MO_ROTATE_HALF) return refuse(p, MO_ERROR_INVALID_PARAMETER);
            if (h->dt_started == 1 && !direction_known(mo_hb_result(h)->direction)) return refuse(p, MO_NG);
            // Type, size and blocks hold for every later step of this job.
            job.rotation_type = type;
            job.rotation_width = w;
            job.rotation_height = hgt;
            mo_ptr_set(&job.rotation_page, page);
            mo_ptr_set(&job.rotation_buffer, buffer);
        } else if (!same_job(job, page, w, hgt, type, buffer) || k >= mo_rotate_slice_count(w, hgt, type)) {
            return refuse(p, MO_ERROR_INVALID_PARAMETER, page);
        }
        const bool last = mo_rotate_copy_slice(page, buffer, w, hgt, type, k) != 0;
        job.rotation_state = last ? static_cast<MO_UINT16>(FINISH) : static_cast<MO_UINT16>(state + 1);
        return MO_OK;
    }
    if ((state & PHASE) == FINISH) {
        if (!same_job(job, page, w, hgt, type, buffer)) return refuse(p, MO_ERROR_INVALID_PARAMETER, page);
        return finish(h, p, page, width, height, type, buffer);
    }
    return refuse(p, MO_NG);
}
