// Page reduction, 3 x 3 smoothing, 5 x 5 centre-surround response and ink planes.
#include "mt_distortion.h"
#include "mt_work.h"

namespace {

const int32_t k_kernel[5][5] = {
    {1, 6, 9, 6, 1}, {6, 11, -9, 11, 6}, {9, -9, -96, -9, 9}, {6, 11, -9, 11, 6}, {1, 6, 9, 6, 1},
};

void clear_frame(int16_t *plane, int32_t w, int32_t h)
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

}  // namespace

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
        for (int32_t x = 1; x < w - 1; ++x) {
            int32_t sum = 0;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const int16_t *q = r + static_cast<int64_t>(dy) * w + x;
                sum += q[-1] + q[0] + q[1];
            }
            o[x] = static_cast<int16_t>(sum / 9);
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
    clear_frame(out, w, h);
    int32_t m = 0;
    for (int32_t y = 2; y < h - 2; ++y) {
        for (int32_t x = 2; x < w - 2; ++x) {
            int32_t v = 0;
            for (int32_t ky = 0; ky < 5; ++ky) {
                const int16_t *q = in + static_cast<int64_t>(y + ky - 2) * w + x - 2;
                for (int32_t kx = 0; kx < 5; ++kx)
                    v += k_kernel[ky][kx] * q[kx];
            }
            const int32_t a = v < 0 ? -v : v;
            if (a > m) m = a;
            if (v > 32767) v = 32767;
            if (v < -32767) v = -32767;
            out[static_cast<int64_t>(y) * w + x] = static_cast<int16_t>(v);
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
    if (make1) clear_frame(ink1, w, h);
    if (make2) clear_frame(ink2, w, h);
    for (int32_t y = 2; y < h - 2; ++y) {
        for (int32_t x = 2; x < w - 2; ++x) {
            const int64_t i = static_cast<int64_t>(y) * w + x;
            int32_t a = v[i], b = -v[i];
            if (v[i] > -T && v[i] < T) {
                bool pos = false, neg = false;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int32_t n = v[i + static_cast<int64_t>(dy) * w + dx];
                        if (n >= T) pos = true;
                        if (n <= -T) neg = true;
                    }
                if (pos && neg) a = b = -T;
            }
            if (make1) ink1[i] = static_cast<int16_t>(a);
            if (make2) ink2[i] = static_cast<int16_t>(b);
        }
    }
    return 0;
}
