// Page reduction, 3 x 3 smoothing, 5 x 5 centre-surround response and ink planes.
#include "mt_distortion.h"
#include "mt_work.h"

void mt_clear_frame(int16_t *plane, int32_t w, int32_t h)
{
    for (int32_t y = 0; y < h; ++y) {
        int16_t *row = plane + static_cast<int64_t>(y) * w;
        if (y < 2 || y >= h - 2) {
            for (int32_t x = 0; x < w; ++x)
                row[x] = 0;
        } else {
            row[0] = row[1] = row[w - 2] = row[w - 1] = 0;
        }
    }
}

int16_t mt_resize(const uint8_t *page, MT_WORK *rec)
{
    if (page == nullptr || !mt_plane_ok(rec)) return MT_ERR_RESIZE;
    const int32_t s = rec->scale, W = rec->page_w, H = rec->page_h;
    if (W < 32 || W > 1920 || H < 32 || H > 1920 || rec->region_x < 0 || rec->region_y < 0) return MT_ERR_RESIZE;
    const int32_t pw = rec->plane_w, ph = rec->plane_h;
    if (rec->region_x + pw * s > W || rec->region_y + ph * s > H) return MT_ERR_RESIZE;
    int16_t *out = mt_plane(rec, rec->p1_reduced);
    const int32_t half = s / 2;
    for (int32_t j = 0; j < ph; ++j) {
        const uint8_t *r0 = page + static_cast<int64_t>(rec->region_y + j * s) * W + rec->region_x;
        const uint8_t *r1 = r0 + static_cast<int64_t>(half) * W;
        int16_t *o = out + static_cast<int64_t>(j) * pw;
        for (int32_t i = 0; i < pw; ++i) {
            const int32_t c = i * s;
            o[i] = static_cast<int16_t>((r0[c] + r0[c + half] + r1[c] + r1[c + half]) >> 2);
        }
    }
    return 0;
}

// Corrected reductions belong to the distortion correction; kind 0 reduces plainly.
int16_t mt_resize_convert(const uint8_t *page, MT_WORK *rec, int32_t kind)
{
    if (rec == nullptr) return MT_ERR_RESIZE;
    const int32_t c = rec->pass_colour;
    if ((c != 1 && c != 2 && c != 4) || kind < 0 || kind > 2) return MT_ERR_RESIZE;
    // Pixels that a corrected reduction reads from outside the page take the ground colour.
    const int32_t fill = rec->colour_decide == 1 ? 1 : c;
    if (kind == 1) return mt_resize_affine(page, rec, fill);
    if (kind == 2) return mt_resize_projtrans(page, rec, fill);
    return mt_resize(page, rec);
}

int16_t mt_flat_img(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_FLAT_IMG;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    const int16_t *in = mt_plane(rec, rec->p1_reduced);
    int16_t *out = mt_plane(rec, rec->p0_smoothed);
    for (int32_t y = 0; y < h; ++y) {
        const int16_t *r = in + static_cast<int64_t>(y) * w;
        int16_t *o = out + static_cast<int64_t>(y) * w;
        if (y == 0 || y == h - 1) {
            for (int32_t x = 0; x < w; ++x)
                o[x] = r[x];
            continue;
        }
        o[0] = r[0];
        o[w - 1] = r[w - 1];
        // column sums over the three rows, moved along the row
        const auto column = [&](int32_t x) { return r[x - w] + r[x] + r[x + w]; };
        int32_t left = column(0), centre = column(1);
        for (int32_t x = 1; x < w - 1; ++x) {
            const int32_t right = column(x + 1);
            o[x] = static_cast<int16_t>((left + centre + right) / 9);
            left = centre;
            centre = right;
        }
    }
    return 0;
}

int16_t mt_log_filter(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_LOG_FILTER;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    const int16_t *in = mt_plane(rec, rec->p0_smoothed);
    int16_t *out = mt_plane(rec, rec->p1_response);
    mt_clear_frame(out, w, h);
    int32_t m = 0;
    for (int32_t y = 2; y < h - 2; ++y) {
        const int16_t *r0 = in + static_cast<int64_t>(y - 2) * w;
        const int16_t *r1 = r0 + w, *r2 = r1 + w, *r3 = r2 + w, *r4 = r3 + w;
        // The 5 x 5 kernel, rows {1, 6, 9, 6, 1}, {6, 11, -9, 11, 6}, {9, -9, -96, -9, 9}, then
        // the first two again, is symmetric about both axes: over a column, with a the sum of
        // the outer rows, b of the inner ones and c the centre, its outer columns weigh
        // a + 6b + 9c, its inner ones 6a + 11b - 9c and its centre 9a - 9b - 96c.
        int32_t p[5], q[5], r[5];
        const auto column = [&](int32_t x, int32_t k) {
            const int32_t a = r0[x] + r4[x], b = r1[x] + r3[x], c = r2[x];
            p[k] = a + 6 * b + 9 * c;
            q[k] = 6 * a + 11 * b - 9 * c;
            r[k] = 9 * a - 9 * b - 96 * c;
        };
        for (int32_t k = 0; k < 4; ++k)
            column(k, k);
        int16_t *o = out + static_cast<int64_t>(y) * w;
        for (int32_t x = 2; x < w - 2; ++x) {
            column(x + 2, 4);
            int32_t v = p[0] + q[1] + r[2] + q[3] + p[4];
            for (int32_t k = 0; k < 4; ++k) {
                p[k] = p[k + 1];
                q[k] = q[k + 1];
                r[k] = r[k + 1];
            }
            const int32_t a = v < 0 ? -v : v;
            if (a > m) m = a;
            if (v > 32767) v = 32767;
            if (v < -32767) v = -32767;
            o[x] = static_cast<int16_t>(v);
        }
    }
    rec->threshold =
        (rec->layout == MO_LAYOUT_LINES || rec->layout == MO_LAYOUT_LINES_TIGHT) ? (m + 200) / 400 : (m + 100) / 200;
    return 0;
}

int16_t mt_make_binary(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_MAKE_BINARY;
    const int32_t T = rec->threshold;
    const bool wide = rec->layout == MO_LAYOUT_LINES || rec->layout == MO_LAYOUT_LINES_TIGHT;
    if (T < 0 || T >= (wide ? 85 : 169)) return MT_ERR_MAKE_BINARY;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    const bool make1 = rec->colour_decide == 1 || rec->pass_colour == MO_COLOUR_DARK_ON_LIGHT;
    const bool make2 = rec->colour_decide == 1 || rec->pass_colour == MO_COLOUR_LIGHT_ON_DARK;
    const int16_t *v = mt_plane(rec, rec->p1_response);
    int16_t *ink1 = mt_plane(rec, rec->ink1);
    int16_t *ink2 = mt_plane(rec, rec->ink2);
    if (make1) mt_clear_frame(ink1, w, h);
    if (make2) mt_clear_frame(ink2, w, h);
    for (int32_t y = 2; y < h - 2; ++y) {
        const int16_t *row = v + static_cast<int64_t>(y) * w;
        const int16_t *up = row - w, *down = row + w;
        // Marks of a column over rows y - 1 to y + 1: 1 when one reaches T, 2 when one reaches -T.
        const auto marks = [&](int32_t x) {
            const int32_t a = up[x], b = row[x], c = down[x];
            return static_cast<int32_t>(a >= T || b >= T || c >= T) |
                   static_cast<int32_t>(a <= -T || b <= -T || c <= -T) << 1;
        };
        int32_t left = marks(1), centre = marks(2);
        int16_t *o1 = ink1 + static_cast<int64_t>(y) * w;
        int16_t *o2 = ink2 + static_cast<int64_t>(y) * w;
        for (int32_t x = 2; x < w - 2; ++x) {
            const int32_t right = marks(x + 1);
            int32_t a = row[x], b = -row[x];
            // a weak response between ink of both signs (the centre itself is neither)
            if (a > -T && a < T && (left | centre | right) == 3) a = b = -T;
            if (make1) o1[x] = static_cast<int16_t>(a);
            if (make2) o2[x] = static_cast<int16_t>(b);
            left = centre;
            centre = right;
        }
    }
    return 0;
}
