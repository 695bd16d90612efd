// Colour and direction judgement, quarter-turn transposition and the turn back.
#include "mt_work.h"

namespace {

template <typename T>
void swap_values(T &a, T &b)
{
    T t = a;
    a = b;
    b = t;
}

// Score of one profile: variance of the counts outside long gaps times the number of high stretches.
bool profile_score(const int32_t *p, int32_t n, int32_t g, int64_t *score)
{
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < n; ++i)
        if (p[i] > 0) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0 || last - first < 1) return false;
    // Long low stretches are left out of the variance.
    int64_t n_used = 0, sum = 0, sq = 0;
    // Second walk with the exclusions applied stretch by stretch.
    int32_t low_start = -1;
    int32_t skip_from = -1, skip_to = -2;
    for (int32_t i = first; i <= last; ++i) {
        if (low_start < 0) {
            if (2 * p[i] < g) {
                low_start = i;
                // Look ahead for the end of this stretch.
                int32_t end = i;
                while (end <= last && 100 * p[end] < 30 * g)
                    ++end;
                if (end <= last && 100 * (end - i) > 90 * g) {
                    skip_from = i + 40 * g / 100 + 1;
                    skip_to = end - 1;
                }
            }
        } else if (100 * p[i] >= 30 * g) {
            low_start = -1;
        }
        if (i >= skip_from && i <= skip_to) continue;
        ++n_used;
        sum += p[i];
        sq += static_cast<int64_t>(p[i]) * p[i];
    }
    if (n_used == 0) return false;
    const int64_t V = (n_used * sq - sum * sum) / (n_used * n_used);
    int32_t D = 0;
    for (int32_t i = first; i <= last; ++i)
        if (p[i] > D) D = p[i];
    int64_t F = 0, I = 0;
    bool on = false;
    for (int32_t i = first; i <= last; ++i) {
        if (!on) {
            if (100 * p[i] > 30 * D) on = true;
        } else if (5 * p[i] > D) {
            I = 0;
        } else {
            ++F;
            if (100 * I >= 40 * g) on = false;
            ++I;
        }
    }
    if (on) ++F;
    *score = F == 0 ? V : V * F;
    return true;
}

}  // namespace

// Thin strokes of the text's own colour give the strong, concentrated responses; the ring of
// opposite response around them is weaker. The colour whose ink holds more response energy wins.
int16_t mt_judge_color(MT_WORK *rec, int32_t *colour)
{
    if (rec == nullptr || colour == nullptr || !mt_plane_ok(rec)) return MT_ERR_JUDGE_COLOR;
    const MT_COMPONENT *t = mt_comps(rec);
    for (int32_t i = 1; i <= MT_MAX_ID - 1; ++i) {
        if (t[i].state == 0) break;
        if (t[i].id < 1 || t[i].id > MT_MAX_ID || (t[i].state != 1 && t[i].state != -1)) return MT_ERR_JUDGE_COLOR;
    }
    const int16_t *ink1 = mt_plane(rec, rec->ink1);
    const int16_t *ink2 = mt_plane(rec, rec->ink2);
    const int64_t area = static_cast<int64_t>(rec->saved_w) * rec->saved_h;
    if (area <= 0 || area > static_cast<int64_t>(rec->plane_area)) return MT_ERR_JUDGE_COLOR;
    const int32_t T = rec->threshold;
    int64_t e1 = 0, e2 = 0;
    for (int64_t i = 0; i < area; ++i) {
        if (ink1[i] >= T && ink1[i] > 0) e1 += static_cast<int64_t>(ink1[i]) * ink1[i];
        if (ink2[i] >= T && ink2[i] > 0) e2 += static_cast<int64_t>(ink2[i]) * ink2[i];
    }
    *colour = e2 > e1 ? 2 : 1;
    return 0;
}

int16_t mt_auto_direction(MT_WORK *rec, int32_t *direction)
{
    if (rec == nullptr || direction == nullptr || rec->plane_w < 2 || rec->plane_h < 2 || rec->plane_w > 2715 ||
        rec->plane_h > 2715)
        return MT_ERR_AUTO_DIRECTION;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    const MT_COMPONENT *t = mt_comps(rec);
    int64_t sw = 0, sh = 0, n = 0;
    for (int32_t i = 1; i <= rec->comp_count && i < MT_COMPONENTS; ++i) {
        if (t[i].id <= 0 || t[i].state == -1 || t[i].state == 0) continue;
        sw += t[i].width;
        sh += t[i].height;
        ++n;
    }
    if (n == 0) return MT_ERR_AUTO_DIRECTION;
    const int32_t mw = static_cast<int32_t>(sw / n), mh = static_cast<int32_t>(sh / n);
    int32_t *prof = reinterpret_cast<int32_t *>(mt_flags(rec));
    const int16_t *lab = mt_plane(rec, rec->p1_rotated);
    for (int32_t x = 0; x < w; ++x)
        prof[x] = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            prof[x] += lab[static_cast<int64_t>(y) * w + x] != 0;
    int64_t col_score, row_score;
    if (!profile_score(prof, w, mw, &col_score)) return MT_ERR_AUTO_DIRECTION;
    for (int32_t y = 0; y < h; ++y) {
        int32_t c = 0;
        for (int32_t x = 0; x < w; ++x)
            c += lab[static_cast<int64_t>(y) * w + x] != 0;
        prof[y] = c;
    }
    if (!profile_score(prof, h, mh, &row_score)) return MT_ERR_AUTO_DIRECTION;
    *direction = col_score < row_score ? 16 : 32;
    return 0;
}

int16_t mt_set_direction(MT_WORK *rec, int32_t direction)
{
    if (rec == nullptr || (direction != MO_DIRECTION_HORIZONTAL && direction != MO_DIRECTION_VERTICAL) ||
        !mt_plane_ok(rec))
        return MT_ERR_SET_DIRECTION;
    if (rec->page_w < 32 || rec->page_w > 1920 || rec->page_h < 32 || rec->page_h > 1920 || rec->region_w < 32 ||
        rec->region_h < 32)
        return MT_ERR_SET_DIRECTION;
    if (direction == MO_DIRECTION_HORIZONTAL) return 0;
    const int32_t sw = rec->plane_w, sh = rec->plane_h;
    const int64_t area = static_cast<int64_t>(sw) * sh;
    uint32_t inks[2] = {rec->ink1, rec->ink2};
    uint32_t tmp[2] = {rec->p0_label, rec->p1_rotated};
    for (int k = 0; k < 2; ++k) {
        const int16_t *src = mt_plane(rec, inks[k]);
        int16_t *dst = mt_plane(rec, tmp[k]);
        // new (row r, column c) = old (row c, column sw - 1 - r); new width sh
        for (int32_t r = 0; r < sw; ++r)
            for (int32_t c = 0; c < sh; ++c)
                dst[static_cast<int64_t>(r) * sh + c] = src[static_cast<int64_t>(c) * sw + (sw - 1 - r)];
        int16_t *back = mt_plane(rec, inks[k]);
        for (int64_t i = 0; i < area; ++i)
            back[i] = dst[i];
    }
    const int32_t cx = rec->centre_x, cy = rec->centre_y;
    rec->centre_x = cy;
    rec->centre_y = sw - cx - 1;
    const int32_t rx = rec->region_x, ry = rec->region_y;
    rec->region_x = ry;
    rec->region_y = rec->page_w - rx - rec->region_w;
    swap_values(rec->page_w, rec->page_h);
    swap_values(rec->region_w, rec->region_h);
    swap_values(rec->plane_w, rec->plane_h);
    swap_values(rec->saved_w, rec->saved_h);
    return 0;
}

int16_t mt_back_direction(MT_WORK *rec, MT_RESULT *result, int32_t direction, int32_t layout)
{
    if (rec == nullptr || result == nullptr || layout != 0x2000 ||
        (direction != MO_DIRECTION_HORIZONTAL && direction != MO_DIRECTION_VERTICAL))
        return MT_ERR_BACK_DIRECTION;
    if (direction == MO_DIRECTION_HORIZONTAL) return 0;
    if (rec->region_h < 1 || rec->region_h > 1920) return MT_ERR_SET_DIRECTION;
    const int32_t n = result->count;
    if (n < 0 || n > MT_STRING_MAX) return MT_ERR_BACK_DIRECTION;
    const int32_t W = rec->page_w, H = rec->page_h;
    int64_t limw = W, limh = H;
    if (rec->skew) {
        const int32_t d = mt_sqrt(W * W + H * H);
        limw = limh = d;
    }
    for (int32_t i = 0; i < n; ++i) {
        const MT_STRING &e = result->str[i];
        const int32_t xs[4] = {e.x1, e.x2, e.x3, e.x4}, ys[4] = {e.y1, e.y2, e.y3, e.y4};
        for (int k = 0; k < 4; ++k)
            if (xs[k] < 0 || xs[k] >= W || ys[k] < 0 || ys[k] >= H) return MT_ERR_BACK_DIRECTION;
        if (e.width > limw || e.height > limh) return MT_ERR_BACK_DIRECTION;
    }
    // The planes cover the region's first s x plane height pixels across (the rest of a region
    // whose width is no multiple of s is not sampled), and the transposed top row is the last
    // plane column: a box turns back about that width, not the region's, or it moves by the
    // remainder towards the region's right edge.
    const int32_t f = rec->scale * rec->plane_h - 1;
    for (int32_t i = 0; i < n; ++i) {
        MT_STRING &e = result->str[i];
        const MT_STRING o = e;
        e.x1 = f - o.y4;
        e.y1 = o.x4;
        e.x2 = f - o.y1;
        e.y2 = o.x1;
        e.x3 = f - o.y2;
        e.y3 = o.x2;
        e.x4 = f - o.y3;
        e.y4 = o.x3;
        e.width = o.height;
        e.height = o.width;
    }
    return 0;
}
