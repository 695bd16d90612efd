// Corrections by the drawing of an upright Latin line: the cells of monospaced type, the dot of
// i and j, the flat top bar of a monospaced l.
#include <algorithm>
#include <cstdint>

#include "fields/pvs_corr.h"
#include "pvs_line.h"

namespace {

bool ink_at(const uint8_t* band, int W, int x, int y)
{
    return band[y * W + x] != 1;
}

// The first and last inked column of each row of c's box (-1 for a blank row) and its first and
// last inked rows; false for a box outside the band, taller than kBoxRows or without ink.
constexpr int kBoxRows = 64;
bool row_extents(const uint8_t* band, int W, int H, const PVS_CHAR* c, int* left, int* right, int* top, int* bottom)
{
    if (!band || !c || c->width < 1 || c->height < 1 || c->x < 0 || c->y < 0 || c->x + c->width > W ||
        c->y + c->height > H || c->height > kBoxRows)
        return false;
    const int x0 = c->x, y0 = c->y, w = c->width, h = c->height;
    *top = *bottom = -1;
    for (int r = 0; r < h; ++r) {
        left[r] = right[r] = -1;
        for (int k = 0; k < w; ++k)
            if (ink_at(band, W, x0 + k, y0 + r)) {
                if (left[r] < 0) left[r] = k;
                right[r] = k;
            }
        if (left[r] >= 0) {
            if (*top < 0) *top = r;
            *bottom = r;
        }
    }
    return *top >= 0;
}

bool read_as_bar(uint16_t code)
{
    return code == '1' || code == 'l' || code == 'I' || code == '|' || code == '!';
}

bool lower_code(uint16_t code)
{
    return code >= 'a' && code <= 'z';
}

}  // namespace

void pvs_put_first(PVS_CHAR* c, uint16_t code)
{
    const int n = c->cand_num < PVS_CAND_MAX ? c->cand_num : PVS_CAND_MAX;
    if (n > 0 && pvs_char_code(c, 0) == code) return;
    const uint16_t first_score = pvs_char_score(c, 0);
    int32_t at = pvs_corr_find(c, code);
    if (at < 0) {
        at = n < PVS_CAND_MAX ? n : PVS_CAND_MAX - 1;
        pvs_char_set_code(c, at, code);
        c->attr[at] = c->attr[0];
        if (at == n) c->cand_num = n + 1;
    }
    pvs_corr_lift(c, at);
    pvs_char_set_score(c, 0, first_score);
}

int32_t pvs_stem_shape(const uint8_t* band, int W, int H, const PVS_CHAR* c)
{
    int left[kBoxRows], right[kBoxRows];
    int top = -1, bottom = -1;
    if (!row_extents(band, W, H, c, left, right, &top, &bottom)) return PVS_STEM_OTHER;
    const int w = c->width;
    // Runs of inked rows: a dot over a stem is two, the upper one the shorter by far.
    int gap = -1, below = -1;
    for (int r = top + 1; r <= bottom; ++r) {
        if (left[r] >= 0) continue;
        gap = r;
        while (r <= bottom && left[r] < 0)
            ++r;
        below = r;
        for (int k = r; k <= bottom; ++k)
            if (left[k] < 0) return PVS_STEM_OTHER;
        break;
    }
    if (gap >= 0) {
        const int dot = gap - top, stem = bottom - below + 1;
        if (stem < 3 || 2 * dot > stem || below - gap > stem / 2 + 1) return PVS_STEM_OTHER;
        // A narrow stem, and a dot over it no wider than two stems: their columns meet.
        int dl = w, dr = -1;
        for (int r = top; r < gap; ++r) {
            dl = left[r] < dl ? left[r] : dl;
            dr = right[r] > dr ? right[r] : dr;
        }
        const int sl = left[below + stem / 2], sr = right[below + stem / 2], sw = sr - sl + 1;
        if (3 * sw > stem || dr - dl + 1 > 2 * sw + 2) return PVS_STEM_OTHER;
        return dl <= sr && dr >= sl ? PVS_STEM_DOTTED : PVS_STEM_OTHER;
    }
    const int height = bottom - top + 1;
    if (height < 6) return PVS_STEM_OTHER;
    // One run: the stem is the middle row's ink. A bar to the left that the very first row
    // holds, no ink right of the stem in the upper third, the stem alone just under the bar and
    // a foot draw an l; a flag of 1 reaches its far left only rows under the top.
    const int mid = top + height / 2;
    const int sl = left[mid], sr = right[mid], sw = sr - sl + 1;
    if (sw * 3 > height) return PVS_STEM_OTHER;
    int least = left[top], bar_rows = 0;
    for (int r = top; r <= top + height / 3; ++r) {
        if (left[r] < least) return PVS_STEM_OTHER;
        if (right[r] > sr + 1) return PVS_STEM_OTHER;
        if (left[r] <= sl - 2) ++bar_rows;
    }
    if (least > sl - 2 || bar_rows > (sw > 2 ? sw : 2)) return PVS_STEM_OTHER;
    for (int r = top; r < top + bar_rows; ++r)
        if (left[r] > least + 1) return PVS_STEM_OTHER;
    // A foot or a tail to the right at the bottom (a plain stem with a flat flag is a 1).
    for (int r = bottom - height / 4; r <= bottom; ++r)
        if (right[r] > sr + 1) return PVS_STEM_TOP_BAR;
    return PVS_STEM_OTHER;
}

int32_t pvs_corr_stems(const uint8_t* band, int W, int H, PVS_STRING* s)
{
    if (!band || !s) return pvs_missing(PVS_M_CORR);
    if (s->char_num > PVS_CHARS) return pvs_range(PVS_M_CORR);
    const int n = s->char_num;
    auto code_at = [&](int k) { return k >= 0 && k < n && s->ch[k].cand_num > 0 ? pvs_char_code(&s->ch[k], 0) : 0; };
    for (int k = 0; k < n; ++k) {
        PVS_CHAR* c = &s->ch[k];
        const uint16_t code = code_at(k);
        if (!read_as_bar(code) && !lower_code(code) && !(code >= 'A' && code <= 'Z')) continue;
        const int32_t shape = pvs_stem_shape(band, W, H, c);
        if (shape == PVS_STEM_DOTTED && code != 'i' && code != 'j') {
            pvs_put_first(c, pvs_dotted_letter(c));
        } else if (shape == PVS_STEM_TOP_BAR && code == '1' &&
                   (lower_code(code_at(k - 1)) || lower_code(code_at(k + 1)))) {
            pvs_put_first(c, 'l');
        }
    }
    return 0;
}

namespace {

// Candidate code of c after the first taken out; the later ones move up one place.
void drop_later(PVS_CHAR* c, uint16_t code)
{
    const int n = c->cand_num < PVS_CAND_MAX ? c->cand_num : PVS_CAND_MAX;
    for (int k = 1; k < n; ++k) {
        if (pvs_char_code(c, k) != code) continue;
        for (int j = k; j + 1 < n; ++j) {
            pvs_char_set_code(c, j, pvs_char_code(c, j + 1));
            pvs_char_set_score(c, j, pvs_char_score(c, j + 1));
            c->attr[j] = c->attr[j + 1];
        }
        pvs_char_set_code(c, n - 1, 0);
        pvs_char_set_score(c, n - 1, 0xFFFF);
        c->attr[n - 1] = 0;
        c->cand_num = n - 1;
        return;
    }
}

}  // namespace

int32_t pvs_bar_foot(const uint8_t* band, int W, int H, const PVS_CHAR* c)
{
    int left[kBoxRows], right[kBoxRows];
    int top = -1, bottom = -1;
    if (!row_extents(band, W, H, c, left, right, &top, &bottom)) return PVS_BAR_AS_READ;
    const int height = bottom - top + 1;
    if (height < PVS_BAR_FOOT_MIN_HEIGHT) return PVS_BAR_AS_READ;
    // One run of rows (a dot apart is another drawing), the stem narrow at the middle row.
    for (int r = top; r <= bottom; ++r)
        if (left[r] < 0) return PVS_BAR_AS_READ;
    const int mid = top + height / 2;
    const int sl = left[mid], sr = right[mid], sw = sr - sl + 1;
    if (sw * 3 > height) return PVS_BAR_AS_READ;
    // Ink counts as beside the stem from half a stem (and two columns) past its edge.
    const int reach = sw / 2 + 1 > 2 ? sw / 2 + 1 : 2;
    auto left_of = [&](int r) { return left[r] <= sl - reach; };
    auto right_of = [&](int r) { return right[r] >= sr + reach; };
    // The stem stays where the middle row has it from two fifths down to the lowest quarter (a
    // flag may reach down that far).
    for (int r = top + 2 * height / 5; r <= bottom - height / 4; ++r)
        if (left_of(r) || right_of(r)) return PVS_BAR_AS_READ;
    int least = sl;
    for (int r = top; r <= top + height / 3; ++r) {
        least = left[r] < least ? left[r] : least;
        // An arm to the right at the top (t, r, a serif of I) is another letter's drawing.
        if (right_of(r)) return PVS_BAR_AS_READ;
    }
    // A flag slants: it reaches over a stem past the stem's edge, the top row a stem short of
    // its far end (a serif, which a lost foot leaves alone, is short and flat).
    const bool flag = sl - least > sw && sl - least >= 3 && left[top] >= least + sw;
    bool foot_left = false, foot_right = false;
    for (int r = bottom - height / 5; r <= bottom; ++r) {
        foot_left = foot_left || left_of(r);
        foot_right = foot_right || right_of(r);
    }
    if (foot_right && !foot_left) return PVS_BAR_TAIL_RIGHT;
    if (flag && !foot_left && !foot_right) return PVS_BAR_FLAG_ONLY;
    return PVS_BAR_AS_READ;
}

int32_t pvs_corr_bar_feet(const uint8_t* band, int W, int H, PVS_STRING* s)
{
    if (!band || !s) return pvs_missing(PVS_M_CORR);
    if (s->char_num > PVS_CHARS) return pvs_range(PVS_M_CORR);
    for (int k = 0; k < s->char_num; ++k) {
        PVS_CHAR* c = &s->ch[k];
        if (c->cand_num <= 0) continue;
        const uint16_t code = pvs_char_code(c, 0);
        if (code != '1' && code != 'l' && code != 'I' && code != '|') continue;
        const int32_t foot = pvs_bar_foot(band, W, H, c);
        if (foot == PVS_BAR_TAIL_RIGHT) {
            pvs_put_first(c, 'l');
            drop_later(c, '1');
            c->reserved = PVS_CHAR_DRAWN;
        } else if (foot == PVS_BAR_FLAG_ONLY) {
            pvs_put_first(c, '1');
            for (const uint16_t bar : {'l', 'i', 'I', '|'})
                drop_later(c, bar);
            c->reserved = PVS_CHAR_DRAWN;
        }
    }
    return 0;
}

int32_t pvs_join_cells(PVS_HANDLE* p, const uint8_t* band, int W, int H)
{
    if (!p || !band) return pvs_missing(PVS_M_CORR);
    PVS_STRING* s = &p->line.work;
    if (s->char_num > PVS_CHARS) return pvs_range(PVS_M_CORR);
    if (s->char_num < 2) return 0;
    bool together[PVS_CHARS] = {};
    const int32_t pitch = pvs_cell_pieces(s, 0, s->char_num - 1, together);
    if (pitch <= 0) return 0;
    const int pass = p->line.rcog.unusable ? 1 : 0;
    const int32_t limit = pvs_line_score_limit(p);
    for (int k = 0; k + 1 < s->char_num; ++k) {
        const PVS_CHAR& a = s->ch[k];
        const PVS_CHAR& b = s->ch[k + 1];
        if (a.cand_num <= 0 || b.cand_num <= 0) continue;
        // Two boxes whose centres stand under half a cell apart and whose ink fits one cell (the
        // pitch and the step between centres are in doubled pixels), or pieces of one cell.
        const PVS_BOX box = pvs_pair_box(a, b);
        const int32_t step = (2 * b.x + b.width) - (2 * a.x + a.width);
        if (!together[k] && (2 * step >= pitch || 16 * box.w > 9 * pitch)) continue;
        PVS_CHAR whole{};
        // A box the classifier does not take (too tall for it) is no letter of one cell.
        if (!pvs_read_band_box(p, &whole, band, W, H, box, pass)) continue;
        // Pieces of one cell are no two letters in monospaced type: their union needs but read
        // under half as much again as the limit.
        const int32_t bar = together[k] ? limit + limit / 2 : limit;
        if (whole.cand_num <= 0 || pvs_char_score(&whole, 0) >= bar || pvs_latin_bar(pvs_char_code(&whole, 0)))
            continue;
        // The pair becomes one character in a's slot.
        pvs_join_slots(s, k, 2, whole);
        // A third piece of the cell is tried with the joined pair.
        for (int i = k + 1; i + 1 < PVS_CHARS; ++i)
            together[i - 1] = together[i];
        if (together[k]) --k;
    }
    return 0;
}
