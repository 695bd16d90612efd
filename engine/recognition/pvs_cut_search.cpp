// Ink searches, box trims, character images and ink hiding over the ink band.
#include "pvs_line.h"

namespace {

constexpr int32_t kSrchMissing = pvs_missing(PVS_M_SRCH), kSrchRange = pvs_range(PVS_M_SRCH);
constexpr int32_t kTrimMissing = pvs_missing(PVS_M_TRIM), kTrimRange = pvs_range(PVS_M_TRIM);
constexpr int32_t kImgMissing = pvs_missing(PVS_M_IMAGE), kImgRange = pvs_range(PVS_M_IMAGE);
constexpr int32_t kPaintMissing = pvs_missing(PVS_M_PAINT), kPaintRange = pvs_range(PVS_M_PAINT);

bool band_ok(int W, int H)
{
    return W >= 1 && W <= 2048 && H >= 1 && H <= 64;
}

// Ink pixels of row r over columns left..right, or left..edge-1 with row edges.
int row_ink(const uint8_t* band, int W, int r, int left, int right, const uint16_t* edges)
{
    if (edges) right = edges[r] - 1;
    if (left < 0) left = 0;
    if (right > W - 1) right = W - 1;
    int n = 0;
    for (int c = left; c <= right; ++c)
        n += band[r * W + c] == 0;
    return n;
}

bool col_ink(const uint8_t* band, int W, int c, int top, int bottom)
{
    for (int r = top; r <= bottom; ++r)
        if (band[r * W + c] == 0) return true;
    return false;
}

// Pixel of slanted column s in row i: band column s - i / 4, background outside.
bool slanted_ink(const uint8_t* band, int W, int i, int s)
{
    const int c = s - i / 4;
    return c >= 0 && c < W && band[i * W + c] == 0;
}
bool slanted_col_ink(const uint8_t* band, int W, int H, int s)
{
    for (int i = 0; i < H; ++i)
        if (slanted_ink(band, W, i, s)) return true;
    return false;
}

int32_t trim_line_top(const uint8_t* band, int W, int left, int right, const uint16_t* edges, int32_t* top, int bottom)
{
    if (!band || !top) return kTrimMissing;
    if (W < 1 || W > 2048 || *top < 0 || bottom > 63 || *top > bottom || left < 0 || (!edges && right >= W))
        return kTrimRange;
    const int h = bottom - *top + 1, w = right - left + 1;
    int e = 0;
    for (int i = 0; i < h; ++i) {
        if (row_ink(band, W, *top + i, left, right, edges) == 0) {
            ++e;
            continue;
        }
        const bool cut = (h - i) < 2 * w ? h <= 6 * e : e >= h / 2;
        if (cut && i > 0) {
            *top += i;
            return 0;
        }
        if (i > 4) return 0;
    }
    return 0;
}

int32_t trim_line_bottom(const uint8_t* band, int W, int left, int right, const uint16_t* edges, int top,
                         int32_t* bottom)
{
    if (!band || !bottom) return kTrimMissing;
    if (W < 1 || W > 2048 || top < 0 || *bottom > 63 || top > *bottom || left < 0 || (!edges && right >= W))
        return kTrimRange;
    const int h = *bottom - top + 1, start = *bottom;
    int e = 0;
    for (int r = start; r >= top; --r) {
        if (row_ink(band, W, r, left, right, edges) == 0) {
            ++e;
            continue;
        }
        if (r < start && e >= h / 8 && e > 0) {
            *bottom = r;
            return 0;
        }
        if (start - r > 4) return 0;
    }
    return 0;
}

// Character trim from one end towards the bound: strokes of at most 4 pixels split off by 5 empty rows go.
int32_t trim_char(const uint8_t* band, int W, int left, int right, const uint16_t* edges, int32_t* end, int bound,
                  int dir)
{
    if (!band || !end) return kTrimMissing;
    if (W < 1 || W > 2048 || *end < 0 || *end > 63 || bound < 0 || bound > 63 || left < 0 || (!edges && right >= W))
        return kTrimRange;
    const int w = right - left + 1;
    int e = 0, m = 0;
    for (int r = *end; dir > 0 ? r <= bound : r >= bound; r += dir) {
        const int n = row_ink(band, W, r, left, right, edges);
        if (n == 0) {
            ++e;
            continue;
        }
        if (e < 5) {
            if (n > m) m = n;
            continue;
        }
        if (m <= 4 && m < w / 4) {
            *end = r;
            e = 0;
            m = n;
        } else {
            return 0;
        }
    }
    return 0;
}

}  // namespace

int32_t pvs_srch_left(int32_t* out, const uint8_t* band, int W, int x, int top, int bottom, int count)
{
    if (!out || !band) return kSrchMissing;
    if (W < 1 || W > 2048 || x < 0 || x > W || top < 0 || bottom > 63 || count < 0) return kSrchRange;
    *out = PVS_NONE;
    for (int c = x; c < x + count && c < W; ++c)
        if (col_ink(band, W, c, top, bottom)) {
            *out = c;
            break;
        }
    return 0;
}

int32_t pvs_srch_right(int32_t* out, const uint8_t* band, int W, int x, int top, int bottom, int count)
{
    if (!out || !band) return kSrchMissing;
    if (W < 1 || W > 2048 || x < 0 || x > W || top < 0 || bottom > 63 || count < 0) return kSrchRange;
    if (bottom < top) {
        *out = x - 1;
        return 0;
    }
    *out = PVS_NONE;
    for (int c = x; c < x + count && c < W; ++c)
        if (!col_ink(band, W, c, top, bottom)) {
            *out = c - 1;
            break;
        }
    return 0;
}

int32_t pvs_srch_top(int32_t* out, const uint8_t* band, int W, int H, int r, int left, int right)
{
    if (!out || !band) return kSrchMissing;
    if (!band_ok(W, H) || r < 0 || left < 0 || right >= W) return kSrchRange;
    *out = PVS_NONE;
    for (int i = r; i < H; ++i)
        if (row_ink(band, W, i, left, right, nullptr) > 0) {
            *out = i;
            break;
        }
    return 0;
}

int32_t pvs_srch_bottom(int32_t* out, const uint8_t* band, int W, int H, int r, int left, int right)
{
    if (!out || !band) return kSrchMissing;
    if (!band_ok(W, H) || r >= H || left < 0 || right >= W) return kSrchRange;
    *out = PVS_NONE;
    for (int i = r; i >= 0; --i)
        if (row_ink(band, W, i, left, right, nullptr) > 0) {
            *out = i;
            break;
        }
    return 0;
}

int32_t pvs_srch_left_italic(int32_t* out, const uint8_t* band, int W, int H, int x, int count)
{
    if (!out || !band) return kSrchMissing;
    const int limit = W + (H - 1) / 4;
    if (!band_ok(W, H) || x < 0 || x > limit || count < 0) return kSrchRange;
    *out = PVS_NONE;
    for (int s = x; s < x + count && s < limit; ++s)
        if (slanted_col_ink(band, W, H, s)) {
            *out = s;
            break;
        }
    return 0;
}

int32_t pvs_srch_right_italic(int32_t* out, const uint8_t* band, int W, int H, int x, int count)
{
    if (!out || !band) return kSrchMissing;
    const int limit = W + (H - 1) / 4;
    if (!band_ok(W, H) || x < 0 || x > limit || count < 0) return kSrchRange;
    *out = PVS_NONE;
    for (int s = x; s < x + count && s < limit; ++s)
        if (!slanted_col_ink(band, W, H, s)) {
            *out = s - 1;
            break;
        }
    return 0;
}

int32_t pvs_srch_top_kern(int32_t* out, const uint8_t* band, int W, int H, int r, int left, const uint16_t* edges)
{
    if (!out || !band || !edges) return kSrchMissing;
    if (!band_ok(W, H) || r < 0 || left < 0 || left >= W) return kSrchRange;
    *out = PVS_NONE;
    for (int i = r; i < H; ++i)
        if (row_ink(band, W, i, left, 0, edges) > 0) {
            *out = i;
            break;
        }
    return 0;
}

int32_t pvs_srch_bottom_kern(int32_t* out, const uint8_t* band, int W, int H, int r, int left, const uint16_t* edges)
{
    if (!out || !band || !edges) return kSrchMissing;
    if (!band_ok(W, H) || r >= H || left < 0 || left >= W) return kSrchRange;
    *out = PVS_NONE;
    for (int i = r; i >= 0; --i)
        if (row_ink(band, W, i, left, 0, edges) > 0) {
            *out = i;
            break;
        }
    return 0;
}

int32_t pvs_srch_right_rev(int32_t* out, const uint8_t* band, int W, int x, int top, int bottom, int count)
{
    if (!out || !band) return kSrchMissing;
    if (W < 1 || W > 2048 || x >= W || top < 0 || bottom > 63 || count < 0) return kSrchRange;
    *out = PVS_NONE;
    for (int c = x; c > x - count && c >= 0; --c)
        if (col_ink(band, W, c, top, bottom)) {
            *out = c;
            break;
        }
    return 0;
}

int32_t pvs_trim_line_top(const uint8_t* band, int W, int left, int right, int32_t* top, int bottom)
{
    return trim_line_top(band, W, left, right, nullptr, top, bottom);
}
int32_t pvs_trim_line_bottom(const uint8_t* band, int W, int left, int right, int top, int32_t* bottom)
{
    return trim_line_bottom(band, W, left, right, nullptr, top, bottom);
}
int32_t pvs_trim_char_top(const uint8_t* band, int W, int left, int right, int32_t* top, int bottom)
{
    return trim_char(band, W, left, right, nullptr, top, bottom, 1);
}
int32_t pvs_trim_char_bottom(const uint8_t* band, int W, int left, int right, int top, int32_t* bottom)
{
    return trim_char(band, W, left, right, nullptr, bottom, top, -1);
}

// Width of a kerned box for the trims' width rule: the widest row.
static int kern_right(int left, const uint16_t* edges, int top, int bottom)
{
    int right = left;
    for (int r = top; r <= bottom; ++r)
        if (edges[r] - 1 > right) right = edges[r] - 1;
    return right;
}

int32_t pvs_trim_line_top_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int32_t* top, int bottom)
{
    if (!edges || !top) return kTrimMissing;
    if (*top < 0 || bottom > 63) return kTrimRange;
    return trim_line_top(band, W, left, kern_right(left, edges, *top, bottom), edges, top, bottom);
}
int32_t pvs_trim_line_bottom_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int top, int32_t* bottom)
{
    if (!edges || !bottom) return kTrimMissing;
    if (top < 0 || *bottom > 63) return kTrimRange;
    return trim_line_bottom(band, W, left, kern_right(left, edges, top, *bottom), edges, top, bottom);
}
int32_t pvs_trim_char_top_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int32_t* top, int bottom)
{
    if (!edges || !top) return kTrimMissing;
    if (*top < 0 || bottom > 63 || *top > 63) return kTrimRange;
    return trim_char(band, W, left, kern_right(left, edges, *top, bottom), edges, top, bottom, 1);
}
int32_t pvs_trim_char_bottom_kern(const uint8_t* band, int W, int left, const uint16_t* edges, int top, int32_t* bottom)
{
    if (!edges || !bottom) return kTrimMissing;
    if (top < 0 || *bottom > 63 || top > 63) return kTrimRange;
    return trim_char(band, W, left, kern_right(left, edges, top, *bottom), edges, bottom, top, -1);
}

static bool box_in(int W, const PVS_BOX* b)
{
    return W >= 1 && W <= 2048 && b->x >= 0 && b->y >= 0 && b->w >= 1 && b->h >= 1 && b->x + b->w <= W &&
           b->y + b->h <= 64;
}

int32_t pvs_get_image(uint8_t* image, int W, const uint8_t* band, const PVS_BOX* box)
{
    if (!image || !band || !box) return kImgMissing;
    if (!box_in(W, box)) return kImgRange;
    for (int i = 0; i < box->h; ++i)
        for (int j = 0; j < box->w; ++j)
            image[i * box->w + j] = band[(box->y + i) * W + box->x + j] == 0 ? 0 : 1;
    return 0;
}

int32_t pvs_get_image_kern(uint8_t* image, int W, const uint8_t* band, const PVS_BOX* box, const uint16_t* edges)
{
    if (!image || !band || !box || !edges) return kImgMissing;
    if (!box_in(W, box)) return kImgRange;
    for (int i = 0; i < box->h; ++i) {
        const int r = box->y + i;
        for (int j = 0; j < box->w; ++j) {
            const int c = box->x + j;
            image[i * box->w + j] = (c < edges[r] && band[r * W + c] == 0) ? 0 : 1;
        }
    }
    return 0;
}

int32_t pvs_get_image_italic(uint8_t* image, int W, const uint8_t* band, const PVS_BOX* box, int left, int right)
{
    if (!image || !band || !box) return kImgMissing;
    if (!box_in(W, box)) return kImgRange;
    for (int i = 0; i < box->h; ++i) {
        const int r = box->y + i;
        for (int j = 0; j < box->w; ++j) {
            const int c = box->x + j;
            const bool inside = c >= left - r / 4 && c <= right - r / 4;
            image[i * box->w + j] = (inside && band[r * W + c] == 0) ? 0 : 1;
        }
    }
    return 0;
}

static void paint_row(uint8_t* band, int W, int r, int from, int to)
{
    if (from < 0) from = 0;
    if (to > W - 1) to = W - 1;
    for (int c = from; c <= to; ++c)
        if (band[r * W + c] == 0) band[r * W + c] = 2;
}

static int32_t paint_kern(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges, int slant)
{
    if (!next || !band || !edges) return kPaintMissing;
    if (!band_ok(W, H)) return kPaintRange;
    int d = W;
    for (int r = 0; r < H; ++r) {
        if (edges[r] > W) return kPaintRange;
        if (edges[r] < d) d = edges[r];
    }
    for (int r = 0; r < H; ++r)
        paint_row(band, W, r, slant ? d - r / 4 : d, edges[r] - 1);
    *next = d;
    return 0;
}

int32_t pvs_paint_kern(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges)
{
    return paint_kern(next, band, W, H, edges, 0);
}
int32_t pvs_paint_italic_kern(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges)
{
    return paint_kern(next, band, W, H, edges, 1);
}

int32_t pvs_paint_italic(int32_t* next, uint8_t* band, int W, int H, int x)
{
    if (!next || !band) return kPaintMissing;
    const int s = (H - 1) / 4;
    if (!band_ok(W, H) || x < 0 || x >= W + s) return kPaintRange;
    // Clipped to the band: a slanted column past the right end must not reach the next row.
    for (int i = 0; i < H; ++i)
        paint_row(band, W, i, x - s - i / 4, x - i / 4);
    *next = x - s + 1 > 0 ? x - s + 1 : 0;
    return 0;
}

int32_t pvs_paint_return(uint8_t* band, int W, int H)
{
    if (!band) return kPaintMissing;
    if (!band_ok(W, H)) return kPaintRange;
    for (int k = 0; k < W * H; ++k)
        if (band[k] == 2) band[k] = 0;
    return 0;
}
