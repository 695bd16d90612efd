// Corrected sampling of the page: the affine turn and the projective map of the
// distortion correction, used by the reductions and by the rewrite of the boxes.
#include "mt_distortion.h"

namespace {

uint8_t fill_value(int32_t colour)
{
    return colour == MO_COLOUR_LIGHT_ON_DARK ? 0 : 255;
}

int32_t clamp_byte(int64_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v));
}

int32_t clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

bool inside(int64_t x, int64_t y, int32_t W, int32_t H)
{
    return x >= 0 && y >= 0 && x < W && y < H;
}

// Bilinear mix of four page bytes with fractions out of 1 << bits.
int32_t mix(const uint8_t *page, int32_t W, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t fx, int64_t fy,
            int32_t bits)
{
    const int64_t one = int64_t{1} << bits;
    const int64_t b00 = page[y0 * W + x0], b10 = page[y0 * W + x1];
    const int64_t b01 = page[y1 * W + x0], b11 = page[y1 * W + x1];
    const int64_t v = (one - fy) * ((one - fx) * b00 + fx * b10) + fy * ((one - fx) * b01 + fx * b11);
    return clamp_byte((v + (one * one / 2)) >> (2 * bits));
}

bool reduce_args_ok(const uint8_t *page, const MT_WORK *rec, int32_t fill_colour)
{
    if (page == nullptr || rec == nullptr || !mt_scale_ok(rec->scale) || !mt_plane_ok(rec)) return false;
    if (fill_colour != MO_COLOUR_DARK_ON_LIGHT && fill_colour != MO_COLOUR_LIGHT_ON_DARK &&
        fill_colour != MO_COLOUR_DECIDE)
        return false;
    if (rec->page_w < 32 || rec->page_w > 1920 || rec->page_h < 32 || rec->page_h > 1920) return false;
    if (rec->region_x < 0 || rec->region_y < 0) return false;
    return rec->region_x + static_cast<int64_t>(rec->plane_w) * rec->scale <= rec->page_w &&
           rec->region_y + static_cast<int64_t>(rec->plane_h) * rec->scale <= rec->page_h;
}

}  // namespace

int16_t mt_affine_map(const int32_t *affine, int32_t W, int32_t s, MT_AFFINE_MAP *map)
{
    if (affine == nullptr || map == nullptr || W < 32 || W > 1920 || !mt_scale_ok(s)) return MT_ERR_RESIZE_AFFINE;
    const int64_t f = (-50000 - static_cast<int64_t>(affine[0]) * W) / 100000;
    const int64_t sq = static_cast<int64_t>(W) * W + f * f;
    if (sq > INT32_MAX) return MT_ERR_RESIZE_AFFINE_DEGENERATE;
    const int64_t L = mt_sqrt(static_cast<int32_t>(sq));
    if (L <= 0) return MT_ERR_RESIZE_AFFINE_DEGENERATE;
    const int64_t C = (L / 2 + 1024 * static_cast<int64_t>(W)) / L;
    const int64_t S = (L / 2 + 1024 * f) / L;
    if (C == 0 || S == 0) return MT_ERR_RESIZE_AFFINE_DEGENERATE;
    map->C = static_cast<int32_t>(C);
    map->S = static_cast<int32_t>(S);
    map->half_w = W / 2;
    map->c = s * (affine[1] / 1000 - affine[3] / 1000) / 2;
    return 0;
}

void mt_affine_sample(const MT_AFFINE_MAP *m, int32_t x, int32_t y, int64_t *X, int64_t *Y)
{
    const int64_t dx = x - m->half_w, dy = static_cast<int64_t>(y) - m->c;
    *X = static_cast<int64_t>(m->half_w) * 1024 + dx * m->C - dy * m->S;
    *Y = static_cast<int64_t>(m->c) * 1024 + dx * m->S + dy * m->C;
}

int16_t mt_proj_map(const int32_t *apex, int32_t W, MT_PROJ_MAP *map)
{
    if (apex == nullptr || map == nullptr || W < 32 || W > 1920) return MT_ERR_RESIZE_PROJTRANS;
    const int32_t right = W - 1;
    if (apex[0] != 0 || apex[2] != right || apex[4] != right || apex[6] != 0) return MT_ERR_RESIZE_PROJTRANS;
    const int64_t yTL = apex[1], yTR = apex[3], yBR = apex[5], yBL = apex[7];
    if (yTL >= yBL || yTR >= yBR) return MT_ERR_RESIZE_PROJTRANS;
    const int64_t top = yTL < yTR ? yTL : yTR, bottom = yBR > yBL ? yBR : yBL;
    map->W = W;
    map->yTL = apex[1];
    // The band keeps its place on the page even when it starts above the top row.
    map->m0 = static_cast<int32_t>(top);
    map->HL = yBL - yTL;
    map->HR = yBR - yTR;
    map->cprime = right * (map->HL * map->HR / (bottom - top)) / 16;
    map->tstep = map->HL * (yTR - yTL) / 16;
    map->xstep = right * map->HL / 16;
    return 0;
}

bool mt_proj_column(const MT_PROJ_MAP *m, int32_t x, int64_t *D, int64_t *X4)
{
    *D = ((m->W - 1) * m->HR + x * (m->HL - m->HR)) / 64;
    if (*D <= 0) return false;
    *X4 = x * m->xstep / *D;
    return true;
}

bool mt_proj_sample(const MT_PROJ_MAP *m, int32_t x, int32_t y, int64_t *X, int64_t *Y)
{
    int64_t D, X4;
    if (!mt_proj_column(m, x, &D, &X4)) return false;
    *X = X4;
    *Y = 4 * static_cast<int64_t>(m->yTL) + ((static_cast<int64_t>(y) - m->m0) * m->cprime + x * m->tstep) / D;
    return true;
}

namespace {

struct Sampler {
    int32_t kind;
    MT_AFFINE_MAP affine;
    MT_PROJ_MAP proj;
};

// Source position of a page position under either map, in 1 / (1 << *bits) pixels.
bool map_point(const Sampler &sm, int32_t x, int32_t y, int64_t *X, int64_t *Y, int32_t *bits)
{
    if (sm.kind == MT_CORRECT_AFFINE) {
        mt_affine_sample(&sm.affine, x, y, X, Y);
        *bits = 10;
        return true;
    }
    *bits = 2;
    return mt_proj_sample(&sm.proj, x, y, X, Y);
}

// Corrected reduction: each reduced pixel mixes the samples of its first and
// its second point (s / 2 further right and down) with the first point's fractions.
void reduce(const uint8_t *page, MT_WORK *rec, int32_t fill_colour, const Sampler &sm)
{
    const int32_t s = rec->scale, pw = rec->plane_w, ph = rec->plane_h, W = rec->page_w, H = rec->page_h;
    const int16_t fill = fill_value(fill_colour);
    int16_t *out = mt_plane(rec, rec->p1_reduced);
    for (int32_t j = 0; j < ph; ++j)
        for (int32_t k = 0; k < pw; ++k) {
            const int32_t px = rec->region_x + k * s, py = rec->region_y + j * s;
            int64_t Xa, Ya, Xb, Yb;
            int32_t bits = 0;
            int16_t v = fill;
            if (map_point(sm, px, py, &Xa, &Ya, &bits) && map_point(sm, px + s / 2, py + s / 2, &Xb, &Yb, &bits) &&
                Xa >= 0 && Ya >= 0 && Xb >= 0 && Yb >= 0) {
                const int64_t x0 = Xa >> bits, y0 = Ya >> bits, x1 = Xb >> bits, y1 = Yb >> bits;
                const int64_t mask = (int64_t{1} << bits) - 1;
                if (inside(x0, y0, W, H) && inside(x1, y1, W, H))
                    v = static_cast<int16_t>(mix(page, W, x0, y0, x1, y1, Xa & mask, Ya & mask, bits));
            }
            out[static_cast<int64_t>(j) * pw + k] = v;
        }
}

}  // namespace

int16_t mt_resize_affine(const uint8_t *page, MT_WORK *rec, int32_t fill_colour)
{
    if (!reduce_args_ok(page, rec, fill_colour)) return MT_ERR_RESIZE_AFFINE;
    Sampler sm{};
    sm.kind = MT_CORRECT_AFFINE;
    const int16_t rc = mt_affine_map(rec->affine, rec->page_w, rec->scale, &sm.affine);
    if (rc != 0) return rc == MT_ERR_RESIZE_AFFINE ? MT_ERR_RESIZE_AFFINE : MT_ERR_RESIZE_AFFINE_DEGENERATE;
    reduce(page, rec, fill_colour, sm);
    return 0;
}

int16_t mt_resize_projtrans(const uint8_t *page, MT_WORK *rec, int32_t fill_colour)
{
    if (!reduce_args_ok(page, rec, fill_colour)) return MT_ERR_RESIZE_PROJTRANS;
    Sampler sm{};
    sm.kind = MT_CORRECT_PROJECTIVE;
    if (mt_proj_map(rec->apex, rec->page_w, &sm.proj) != 0) return MT_ERR_RESIZE_PROJTRANS;
    reduce(page, rec, fill_colour, sm);
    return 0;
}

namespace {

// Work layout of the rewrite, behind the detector's working record (which
// later steps still check): page copy, three column tables, batch counter.
struct Rewrite {
    uint8_t *copy;
    int32_t *t0, *t1, *t2;
    int32_t *counter;
};

Rewrite rewrite_area(uint8_t *work, int32_t W, int32_t H)
{
    const int64_t copy_bytes = (static_cast<int64_t>(W) * H + 3) & ~int64_t{3};
    Rewrite r;
    r.copy = work + MT_WORK_SIZE;
    r.t0 = reinterpret_cast<int32_t *>(r.copy + copy_bytes);
    r.t1 = r.t0 + MT_REWRITE_COLUMNS;
    r.t2 = r.t1 + MT_REWRITE_COLUMNS;
    r.counter = r.t2 + MT_REWRITE_COLUMNS;
    return r;
}

// A string's box clamped to the page; false when nothing of it is inside.
bool clamp_box(const MT_STRING &str, int32_t W, int32_t H, int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1)
{
    if (str.width <= 0 || str.height <= 0) return false;
    int64_t l = str.x1, t = str.y1, r = static_cast<int64_t>(str.x1) + str.width - 1,
            b = static_cast<int64_t>(str.y1) + str.height - 1;
    if (l < 0) l = 0;
    if (t < 0) t = 0;
    if (r > W - 1) r = W - 1;
    if (b > H - 1) b = H - 1;
    if (l > r || t > b) return false;
    *x0 = static_cast<int32_t>(l), *y0 = static_cast<int32_t>(t);
    *x1 = static_cast<int32_t>(r), *y1 = static_cast<int32_t>(b);
    return true;
}

// One rewritten pixel: bilinear between the sample and its right and lower neighbours.
uint8_t rewrite_pixel(const Sampler &sm, const Rewrite &area, const uint8_t *page, int32_t W, int32_t H, int32_t x,
                      int32_t y, uint8_t fill)
{
    int64_t X, Y;
    int32_t bits;
    if (sm.kind == MT_CORRECT_AFFINE) {
        const int64_t dy = static_cast<int64_t>(y) - sm.affine.c;
        X = static_cast<int64_t>(sm.affine.half_w) * 1024 + area.t0[x] - dy * sm.affine.S;
        Y = static_cast<int64_t>(sm.affine.c) * 1024 + area.t1[x] + dy * sm.affine.C;
        bits = 10;
    } else {
        const int64_t D = area.t0[x];
        if (D <= 0) return fill;
        X = area.t1[x];
        Y = 4 * static_cast<int64_t>(sm.proj.yTL) +
            ((static_cast<int64_t>(y) - sm.proj.m0) * sm.proj.cprime + x * sm.proj.tstep) / D;
        bits = 2;
    }
    if (X < 0 || Y < 0) return fill;
    const int64_t x0 = X >> bits, y0 = Y >> bits;
    if (x0 + 1 >= W || y0 + 1 >= H) return fill;
    const int64_t mask = (int64_t{1} << bits) - 1;
    return static_cast<uint8_t>(mix(page, W, x0, y0, x0 + 1, y0 + 1, X & mask, Y & mask, bits));
}

int16_t rewrite_step(uint8_t *page, int32_t W, int32_t H, uint8_t *work, const Sampler &sm, const MT_STRING *strings,
                     int32_t count, uint16_t *state, int16_t bad)
{
    const Rewrite area = rewrite_area(work, W, H);
    if (*state == MT_STATE_REWRITE_NEXT && (*area.counter < 0 || *area.counter > MT_STRING_MAX)) return bad;
    if (*state == MT_STATE_REWRITE) {
        for (int32_t x = 0; x < MT_REWRITE_COLUMNS; ++x) {
            area.t0[x] = area.t1[x] = area.t2[x] = 0;
            if (x >= W) continue;
            if (sm.kind == MT_CORRECT_AFFINE) {
                area.t0[x] = (x - sm.affine.half_w) * sm.affine.C;
                area.t1[x] = (x - sm.affine.half_w) * sm.affine.S;
            } else {
                int64_t D, X4;
                if (mt_proj_column(&sm.proj, x, &D, &X4)) {
                    area.t0[x] = clamp32(D);
                    area.t1[x] = clamp32(X4);
                }
            }
        }
        *area.counter = 0;
    }
    if (*state == MT_STATE_REWRITE_NEXT)
        *area.counter += MT_REWRITE_BATCH;
    else
        *state = MT_STATE_REWRITE_NEXT;
    const int32_t first = *area.counter;
    int32_t last = first + MT_REWRITE_BATCH - 1;
    if (first + MT_REWRITE_BATCH >= count - 1) {
        last = count - 1;
        *state = MT_STATE_REWRITE_DONE;
    }
    for (int32_t i = first; i <= last && i < count; ++i) {
        int32_t x0, y0, x1, y1;
        if (!clamp_box(strings[i], W, H, &x0, &y0, &x1, &y1)) continue;
        const uint8_t fill = fill_value(strings[i].colour);
        for (int32_t y = y0; y <= y1; ++y) {
            uint8_t *row = area.copy + static_cast<int64_t>(y) * W;
            for (int32_t x = x0; x <= x1; ++x)
                row[x] = rewrite_pixel(sm, area, page, W, H, x, y, fill);
        }
    }
    if (*state == MT_STATE_REWRITE_DONE) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t x0, y0, x1, y1;
            if (!clamp_box(strings[i], W, H, &x0, &y0, &x1, &y1)) continue;
            for (int32_t y = y0; y <= y1; ++y) {
                const int64_t at = static_cast<int64_t>(y) * W;
                for (int32_t x = x0; x <= x1; ++x)
                    page[at + x] = area.copy[at + x];
            }
        }
    }
    return 0;
}

bool rewrite_args_ok(const uint8_t *page, int32_t W, int32_t H, const uint8_t *work, const void *params,
                     const MT_STRING *strings, int32_t count, int32_t s, const uint16_t *state)
{
    if (page == nullptr || work == nullptr || params == nullptr || state == nullptr) return false;
    if (W < 32 || W > 1920 || H < 32 || H > 1920 || !mt_scale_ok(s)) return false;
    if (count < 0 || count > MT_STRING_MAX || (count > 0 && strings == nullptr)) return false;
    return *state == MT_STATE_REWRITE || *state == MT_STATE_REWRITE_NEXT;
}

}  // namespace

int16_t mt_string_rect_affine(uint8_t *page, int32_t W, int32_t H, uint8_t *work, const int32_t *affine,
                              const MT_STRING *strings, int32_t count, int32_t s, uint16_t *state)
{
    if (!rewrite_args_ok(page, W, H, work, affine, strings, count, s, state)) return MT_ERR_STRING_RECT_AFFINE;
    Sampler sm{};
    sm.kind = MT_CORRECT_AFFINE;
    int16_t rc = mt_affine_map(affine, W, s, &sm.affine);
    if (rc != 0) return rc == MT_ERR_RESIZE_AFFINE ? MT_ERR_STRING_RECT_AFFINE : MT_ERR_STRING_RECT_AFFINE_DEGENERATE;
    return rewrite_step(page, W, H, work, sm, strings, count, state, MT_ERR_STRING_RECT_AFFINE);
}

int16_t mt_string_rect_projtrans(uint8_t *page, int32_t W, int32_t H, uint8_t *work, const int32_t *apex,
                                 const MT_STRING *strings, int32_t count, int32_t s, uint16_t *state)
{
    if (!rewrite_args_ok(page, W, H, work, apex, strings, count, s, state)) return MT_ERR_STRING_RECT_PROJTRANS;
    Sampler sm{};
    sm.kind = MT_CORRECT_PROJECTIVE;
    if (mt_proj_map(apex, W, &sm.proj) != 0) return MT_ERR_STRING_RECT_PROJTRANS;
    return rewrite_step(page, W, H, work, sm, strings, count, state, MT_ERR_STRING_RECT_PROJTRANS);
}
