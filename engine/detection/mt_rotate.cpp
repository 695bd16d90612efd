// Skew search, rotation of the label plane and extraction of the corners.
#include "mt_work.h"

namespace {

int32_t iabs(int32_t v)
{
    return v < 0 ? -v : v;
}

MT_STRING *pass_strings(MT_WORK *rec, MT_RESULT *result, int32_t **count)
{
    if (rec->colour_decide == 1 && rec->pass_colour == MO_COLOUR_LIGHT_ON_DARK) {
        *count = &result->count2;
        return result->str2;
    }
    *count = &result->count;
    return result->str;
}

}  // namespace

int16_t mt_hough(MT_WORK *rec, int32_t *angle)
{
    if (!mt_plane_ok(rec) || angle == nullptr || rec->diag < 1 || rec->diag > 2715 / rec->scale + 1 ||
        rec->comp_count < 1 || rec->comp_count > MT_MAX_ID)
        return MT_ERR_HOUGH;
    const int32_t d = rec->diag, sw = rec->plane_w, sh = rec->plane_h;
    const MT_COMPONENT *t = mt_comps(rec);
    int16_t *bins = mt_scratch(rec);
    bool have = false;
    int32_t best = 0;
    int64_t Nb = 0, Vb = 0;
    for (int32_t g = -179; g <= 179; ++g) {
        int32_t S, C;
        if (mt_get_sin(g, &S) != 0 || mt_get_cos(g, &C) != 0) return -1;
        for (int32_t i = 0; i < d; ++i)
            bins[i] = 0;
        for (int32_t i = 1; i <= rec->comp_count; ++i) {
            if (t[i].state == 0) break;
            if (t[i].state == -1) continue;
            const int64_t v =
                (static_cast<int64_t>(t[i].cx - sw / 2) * -S + static_cast<int64_t>(t[i].cy - sh / 2) * C) / 1024;
            int64_t b = d / 2 + v;
            if (b < 0) b = 0;
            if (b > d - 1) b = d - 1;
            if (bins[b] < 32767) ++bins[b];
        }
        int64_t N = 0, sum = 0, Q = 0;
        for (int32_t i = 0; i < d; ++i) {
            if (bins[i] == 0) continue;
            ++N;
            sum += bins[i];
            Q += static_cast<int64_t>(bins[i]) * bins[i];
        }
        if (Q >= 4194304) {
            *angle = g;
            return 0;
        }
        if (N == 0) return MT_ERR_HOUGH_NO_VOTE;
        const int64_t V = d * Q - sum * sum;
        if (!have) {
            have = true;
            best = g;
            Nb = N;
            Vb = V;
        } else if (V * Nb > N * Vb) {
            best = g;
            Nb = N;
            Vb = V;
        } else if (N < Nb) {
            best = g;
            Nb = N;
        }
    }
    *angle = best;
    return 0;
}

int16_t mt_rotate(MT_WORK *rec, int32_t angle)
{
    if (!mt_plane_ok(rec) || angle < -179 || angle > 179 || rec->comp_count < 1 || rec->comp_count > MT_MAX_ID)
        return MT_ERR_ROTATE;
    const int32_t sw = rec->plane_w, sh = rec->plane_h, s = rec->scale;
    MT_COMPONENT *t = mt_comps(rec);
    const int16_t *flags = mt_flags(rec);
    int16_t *map = mt_scratch(rec);
    const int16_t *src = mt_plane(rec, rec->p0_label);
    int16_t *dst = mt_plane(rec, rec->p1_rotated);
    for (int32_t i = 0; i <= rec->comp_count; ++i) {
        MT_COMPONENT &c = t[i];
        c.x0 = static_cast<int16_t>(sw);
        c.y0 = static_cast<int16_t>(sh);
        c.width = c.height = c.cx = c.cy = 0;
        c.count = c.peak = c.mean = 0;
        c.state = 0;
        c.id = -1;
        c.strno = c.area = 0;
    }
    for (int32_t i = 0; i < MT_COMPONENTS; ++i)
        map[i] = 0;
    int32_t o = sw, j = sh, S = 0, C = 1024;
    if (rec->skew) {
        if (mt_get_sin(angle, &S) != 0 || mt_get_cos(angle, &C) != 0) return MT_ERR_ROTATE;
        o = (iabs(sh * S) + iabs(sw * C)) / 1024;
        j = (iabs(sh * C) + iabs(sw * S)) / 1024;
        if (static_cast<int64_t>(o) * j > static_cast<int64_t>(rec->diag) * rec->diag || o < 1 || j < 1)
            return MT_ERR_ROTATE;
    }
    int32_t ids = 0;
    for (int32_t f = 0; f < j; ++f) {
        for (int32_t l = 0; l < o; ++l) {
            int32_t label = 0;
            if (rec->skew) {
                const int32_t x = sw / 2 + (C * (l - o / 2) - S * (f - j / 2)) / 1024;
                const int32_t y = sh / 2 + (S * (l - o / 2) + C * (f - j / 2)) / 1024;
                if (x >= 0 && x < sw && y >= 0 && y < sh) label = src[static_cast<int64_t>(y) * sw + x];
            } else {
                label = src[static_cast<int64_t>(f) * sw + l];
            }
            int32_t nid = 0;
            if (label > 0 && label <= MT_MAX_ID && flags[label] == 1) {
                nid = map[label];
                if (nid == 0) {
                    if (ids >= MT_MAX_ID) return MT_ERR_ROTATE_KEPT_FULL;
                    nid = ++ids;
                    map[label] = static_cast<int16_t>(nid);
                    t[nid].id = static_cast<int16_t>(nid);
                    t[nid].state = 1;
                    t[nid].x0 = static_cast<int16_t>(o);
                    t[nid].y0 = static_cast<int16_t>(j);
                }
                MT_COMPONENT &c = t[nid];
                if (l < c.x0) c.x0 = static_cast<int16_t>(l);
                if (f < c.y0) c.y0 = static_cast<int16_t>(f);
                if (l > c.width) c.width = static_cast<int16_t>(l);
                if (f > c.height) c.height = static_cast<int16_t>(f);
                c.count += 1;
            }
            dst[static_cast<int64_t>(f) * o + l] = static_cast<int16_t>(nid);
        }
    }
    // Boxes; components taller than 150 / s go, the rest are numbered again.
    int32_t kept = 0;
    for (int32_t i = 1; i <= ids; ++i) {
        MT_COMPONENT c = t[i];
        const int32_t right = c.width, bottom = c.height;
        c.cx = static_cast<int16_t>((c.x0 + right) / 2);
        c.cy = static_cast<int16_t>((c.y0 + bottom) / 2);
        c.width = static_cast<int16_t>(right - c.x0 + 1);
        c.height = static_cast<int16_t>(bottom - c.y0 + 1);
        if (c.height > 150 / s) {
            map[i] = 0;
            continue;
        }
        ++kept;
        c.id = static_cast<int16_t>(kept);
        t[kept] = c;
        map[i] = static_cast<int16_t>(kept);
    }
    for (int32_t i = kept + 1; i <= ids; ++i)
        t[i].state = 0;
    if (kept != ids) {
        for (int64_t p = 0; p < static_cast<int64_t>(o) * j; ++p)
            if (dst[p] > 0) dst[p] = map[dst[p]];
    }
    rec->saved_w = sw;
    rec->saved_h = sh;
    rec->plane_w = o;
    rec->plane_h = j;
    rec->comp_count = kept;
    return kept == 0 ? MT_ERR_ROTATE_NONE_LEFT : 0;
}

int16_t mt_extract_string(MT_WORK *rec, int32_t angle, MT_RESULT *result)
{
    if (rec == nullptr || result == nullptr || angle < -179 || angle > 179) return MT_ERR_EXTRACT_STRING;
    int32_t *count;
    MT_STRING *st = pass_strings(rec, result, &count);
    if (*count < 1 || *count > MT_STRING_MAX) return MT_ERR_EXTRACT_STRING;
    if (angle == 0) {
        for (int32_t i = 0; i < *count; ++i)
            st[i].angle = 0;
        return 0;
    }
    const int32_t W = rec->region_w, H = rec->region_h;
    for (int32_t i = 0; i < *count; ++i) {
        MT_STRING &e = st[i];
        int32_t last_out = -1;
        bool done = false;
        for (int32_t round = 0; round < 8 && !done; ++round) {
            int32_t cx[4] = {e.x1, e.x2, e.x3, e.x4}, cy[4] = {e.y1, e.y2, e.y3, e.y4};
            int32_t ox[4], oy[4];
            int32_t out = -1;
            for (int32_t k = 0; k < 4 && out < 0; ++k) {
                if (mt_rotate_point(rec, cx[k], cy[k], angle, &ox[k], &oy[k], 3) != 0 || ox[k] < 0 || oy[k] < 0 ||
                    ox[k] >= W || oy[k] >= H)
                    out = k;
            }
            if (out < 0) {
                e.x1 = ox[0];
                e.y1 = oy[0];
                e.x2 = ox[1];
                e.y2 = oy[1];
                e.x3 = ox[2];
                e.y3 = oy[2];
                e.x4 = ox[3];
                e.y4 = oy[3];
                e.angle = angle;
                done = true;
                break;
            }
            if (out == last_out) return MT_ERR_EXTRACT_STRING;
            last_out = out;
            // Clamp the corner inside the region and take it back into the rotated frame.
            int32_t px = ox[out], py = oy[out], qx, qy;
            if (mt_rotate_point(rec, cx[out], cy[out], angle, &px, &py, 3) != 0) {
                // Outside the rotated frame itself: pull it into the frame's box.
                px = cx[out] < 0 ? 0 : cx[out];
                py = cy[out] < 0 ? 0 : cy[out];
                qx = px;
                qy = py;
            } else {
                if (px < 0)
                    px = 0;
                else if (px >= W)
                    px = W - 1;
                else if (py < 0)
                    py = 0;
                else if (py >= H)
                    py = H - 1;
                if (py < 0) py = 0;
                if (py >= H) py = H - 1;
                if (px < 0) px = 0;
                if (px >= W) px = W - 1;
                if (mt_rotate_point(rec, px, py, -angle, &qx, &qy, 4) != 0) return MT_ERR_EXTRACT_STRING;
            }
            // Move the corner and its two edges.
            switch (out) {
            case 0:
                e.x1 = e.x4 = qx;
                e.y1 = e.y2 = qy;
                break;
            case 1:
                e.x2 = e.x3 = qx;
                e.y1 = e.y2 = qy;
                break;
            case 2:
                e.x2 = e.x3 = qx;
                e.y3 = e.y4 = qy;
                break;
            default:
                e.x1 = e.x4 = qx;
                e.y3 = e.y4 = qy;
                break;
            }
            e.width = e.x2 - e.x1 + 1;
            e.height = e.y4 - e.y1 + 1;
        }
        if (!done) return MT_ERR_EXTRACT_STRING;
    }
    return 0;
}
