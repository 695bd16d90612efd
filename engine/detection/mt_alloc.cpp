// Carving of the shared work area for one detection step.
#include "mt_work.h"

namespace {

int64_t align4(int64_t v)
{
    return (v + 3) & ~static_cast<int64_t>(3);
}

// Planes of a w x h region reduced by s: A per ink plane, L per rotation plane.
bool plane_bytes(int32_t w, int32_t h, int32_t s, int64_t *A, int64_t *L, int32_t *d)
{
    int64_t sw = w / s, sh = h / s;
    int64_t sq = sw * sw + sh * sh;
    if (sq <= 0 || sq > 2147483647) return false;
    int32_t r = mt_sqrt(static_cast<int32_t>(sq));
    if (r <= 0) return false;
    *d = r;
    *A = align4(2 * sw * sh);
    *L = align4(2 * static_cast<int64_t>(r) * r);
    return true;
}

int64_t largest_need(int32_t s, bool plus_odd)
{
    int64_t a = 1920 / s, b = 2715 / s;
    int64_t m = 4 * (a * a + b * b) + 904476;
    if (m > 3717172) return plus_odd && ((b * b) & 1) ? m + 4 : m;
    return 3717172;
}

int64_t smallest_need(int32_t s)
{
    int64_t a = 45 / s - 1, b = 32 / s;
    return 4 * a * a + 2 * b * b + MT_FIXED_BYTES;
}

}  // namespace

int16_t mt_alloc(MT_WORK **rec, uint8_t *work, int32_t w, int32_t h, int32_t s, MT_RESULT *result)
{
    if (rec == nullptr || *rec != nullptr || work == nullptr || result == nullptr || !mt_scale_ok(s) || w < 32 ||
        h < 32 || w > 1920 || h > 1920)
        return MT_ERR_ALLOC;
    int64_t A, L;
    int32_t d;
    if (!plane_bytes(w, h, s, &A, &L, &d) || d > 30000) return MT_ERR_ALLOC;
    int64_t C = 2 * (A + L) + MT_FIXED_BYTES;
    if (C < smallest_need(s) || C > largest_need(s, false)) return MT_ERR_ALLOC_SIZE;
    MT_WORK *r = reinterpret_cast<MT_WORK *>(work);
    uint32_t off = MT_WORK_SIZE;
    uint32_t p0 = off;
    off += static_cast<uint32_t>(L);
    uint32_t p1 = off;
    off += static_cast<uint32_t>(L);
    r->p0_smoothed = r->p0_label = r->p0_string = p0;
    r->p1_reduced = r->p1_response = r->p1_rotated = p1;
    r->ink1 = off;
    off += static_cast<uint32_t>(A);
    r->ink2 = off;
    off += static_cast<uint32_t>(A);
    r->hist = off;
    off += MT_HIST_BYTES;
    r->comp_table = off;
    off += MT_COMP_BYTES;
    r->flag_table = off;
    off += MT_FLAG_BYTES;
    r->scratch = off;
    result->region_width = w;
    result->region_height = h;
    *rec = r;
    return 0;
}
