// Page turns of the rotation job: copy slices, corner, box and orientation-code maps.
#include "mo_rotate.h"

namespace {

int32_t half_runs(int32_t w, int32_t h)
{
    int64_t half = static_cast<int64_t>(w) * h / 2;
    return static_cast<int32_t>((half + h - 1) / h);
}

// Orientation codes after a turn, by [code][type]; type 0 leaves the code.
const int8_t k_first_code[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};
const int8_t k_second_code[4][4] = {{0, 3, 2, 1}, {1, 2, 3, 0}, {2, 0, 1, 3}, {3, 1, 0, 2}};

int32_t code_index(int32_t code)
{
    return code >= 0 && code <= 3 ? code : 0;
}
int32_t type_index(int32_t type)
{
    return type >= 0 && type <= 3 ? type : 0;
}

}  // namespace

int32_t mo_rotate_slice_count(int32_t w, int32_t h, int32_t type)
{
    if (w <= 0 || h <= 0) return 0;
    int32_t units = type == MO_ROTATE_HALF ? half_runs(w, h) : w;
    return (units + MO_ROTATE_SLICE - 1) / MO_ROTATE_SLICE;
}

int32_t mo_rotate_copy_slice(uint8_t *page, uint8_t *buffer, int32_t w, int32_t h, int32_t type, int32_t slice)
{
    const int64_t n = static_cast<int64_t>(w) * h;
    if (type == MO_ROTATE_HALF) {
        const int64_t half = n / 2;
        const int64_t runs = half_runs(w, h);
        int64_t first = static_cast<int64_t>(slice) * MO_ROTATE_SLICE;
        int64_t last = first + MO_ROTATE_SLICE;
        if (last > runs) last = runs;
        int64_t end = last * h < half ? last * h : half;
        for (int64_t i = first * h; i < end; ++i) {
            uint8_t t = page[i];
            page[i] = page[n - 1 - i];
            page[n - 1 - i] = t;
        }
        return last >= runs ? 1 : 0;
    }
    int32_t first = slice * MO_ROTATE_SLICE;
    int32_t last = first + MO_ROTATE_SLICE < w ? first + MO_ROTATE_SLICE : w;
    for (int32_t c = first; c < last; ++c) {
        uint8_t *row = buffer + static_cast<int64_t>(c) * h;
        if (type == MO_ROTATE_CCW) {
            const uint8_t *src = page + (w - 1 - c);
            for (int32_t r = 0; r < h; ++r)
                row[r] = src[static_cast<int64_t>(r) * w];
        } else {
            const uint8_t *src = page + c;
            for (int32_t r = 0; r < h; ++r)
                row[r] = src[static_cast<int64_t>(h - 1 - r) * w];
        }
    }
    return last >= w ? 1 : 0;
}

void mo_rotate_corners(int32_t *c, int32_t type, int32_t W, int32_t H)
{
    const int32_t x1 = c[0], y1 = c[1], x2 = c[2], y2 = c[3], x3 = c[4], y3 = c[5], x4 = c[6], y4 = c[7];
    if (type == MO_ROTATE_CW) {
        c[0] = W - y4 - 1, c[1] = x4;
        c[2] = W - y1 - 1, c[3] = x1;
        c[4] = W - y2 - 1, c[5] = x2;
        c[6] = W - y3 - 1, c[7] = x3;
    } else if (type == MO_ROTATE_CCW) {
        c[0] = y2, c[1] = H - x2 - 1;
        c[2] = y3, c[3] = H - x3 - 1;
        c[4] = y4, c[5] = H - x4 - 1;
        c[6] = y1, c[7] = H - x1 - 1;
    } else if (type == MO_ROTATE_HALF) {
        c[0] = W - x3 - 1, c[1] = H - y3 - 1;
        c[2] = W - x4 - 1, c[3] = H - y4 - 1;
        c[4] = W - x1 - 1, c[5] = H - y1 - 1;
        c[6] = W - x2 - 1, c[7] = H - y2 - 1;
    }
}

void mo_rotate_box(int32_t *b, int32_t type, int32_t W, int32_t H)
{
    const int32_t x = b[0], y = b[1], w = b[2], h = b[3];
    if (type == MO_ROTATE_CCW) {
        b[0] = y, b[1] = H - x - w, b[2] = h, b[3] = w;
    } else if (type == MO_ROTATE_CW) {
        b[0] = W - y - h, b[1] = x, b[2] = h, b[3] = w;
    } else if (type == MO_ROTATE_HALF) {
        b[0] = W - x - w, b[1] = H - y - h;
    }
}

int32_t mo_rotate_first_code(int32_t code, int32_t type)
{
    return k_first_code[code_index(code)][type_index(type)];
}

int32_t mo_rotate_second_code(int32_t code, int32_t type)
{
    return k_second_code[code_index(code)][type_index(type)];
}
