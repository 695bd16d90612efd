// The dot of an i that the box trims left above a stem read as a bar.
#include <cstdint>

#include "pvs_line.h"

namespace {

bool ink_at(const uint8_t* band, int W, int x, int y)
{
    return band[y * W + x] != 1;
}

// First and last ink column of row r within columns x0..x1; false when the row holds none.
bool row_span(const uint8_t* band, int W, int r, int x0, int x1, int* left, int* right)
{
    *left = *right = -1;
    for (int c = x0; c <= x1; ++c)
        if (ink_at(band, W, c, r)) {
            if (*left < 0) *left = c;
            *right = c;
        }
    return *left >= 0;
}

}  // namespace

bool pvs_bar_dot_above(const uint8_t* band, int W, int H, const PVS_CHAR* box)
{
    if (!band || !box || box->width < 1 || box->height < 6 || box->x < 0 || box->y < 2 ||
        box->x + box->width > W || box->y + box->height > H)
        return false;
    const int x0 = box->x, x1 = box->x + box->width - 1, top = box->y, h = box->height;
    // The stem: the ink of the box's middle row, narrow against the box's height.
    int sl = 0, sr = 0;
    if (!row_span(band, W, top + h / 2, x0, x1, &sl, &sr)) return false;
    const int sw = sr - sl + 1;
    if (3 * sw > h) return false;
    // Above the box, in its columns: empty rows, then a blob over the stem, then nothing up to the
    // band's top. The gap is at most half the stem's height, the blob no taller or wider than two
    // stems and at most half the stem's height.
    int r = top - 1, l = 0, rt = 0;
    while (r >= 0 && !row_span(band, W, r, x0, x1, &l, &rt))
        --r;
    const int gap = top - 1 - r;
    if (r < 0 || gap < 1 || gap > h / 2 + 1) return false;
    int dl = W, dr = -1;
    const int dot_bottom = r;
    while (r >= 0 && row_span(band, W, r, x0, x1, &l, &rt)) {
        dl = l < dl ? l : dl;
        dr = rt > dr ? rt : dr;
        // A blob that runs on past the box's columns is a stroke of a neighbour.
        if ((x0 > 0 && ink_at(band, W, x0 - 1, r) && l == x0) || (x1 < W - 1 && ink_at(band, W, x1 + 1, r) && rt == x1))
            return false;
        --r;
    }
    const int dot = dot_bottom - r;
    if (dot > 2 * sw + 2 || 2 * dot > h || dr - dl + 1 > 2 * sw + 2) return false;
    for (; r >= 0; --r)
        if (row_span(band, W, r, x0, x1, &l, &rt)) return false;
    return dl <= sr && dr >= sl;
}

bool pvs_dot_above_bar(PVS_CHAR* box, const uint8_t* band, int W, int H)
{
    if (!box || !band || box->cand_num <= 0) return false;
    // A bar, or a letter read for a stem with its arm and foot but without its dot.
    const uint16_t first = pvs_char_code(box, 0);
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (first != '1' && first != '|' && (!letter || first == 'i' || first == 'j')) return false;
    if (!pvs_bar_dot_above(band, W, H, box)) return false;
    pvs_put_first(box, pvs_dotted_letter(box));
    return true;
}

uint16_t pvs_dotted_letter(const PVS_CHAR* c)
{
    for (int i = 1; i < c->cand_num && i < PVS_CAND_MAX; ++i) {
        const uint16_t other = pvs_char_code(c, i);
        if (other == 'i' || other == 'j') return other;
    }
    return 'i';
}
