// Division cut: a background path between the first character of a kerned or
// touching pair and the rest, giving a row edge per band row.
#include "pvs_line.h"

namespace {

constexpr int32_t kDivMissing = pvs_missing(PVS_M_DIV), kDivRange = pvs_range(PVS_M_DIV);

// Scratch: row 0 background, rows 1..H the band window; outside reads as background.
struct Scratch {
    uint8_t* s;
    int rows, cols;
    uint8_t at(int r, int c) const { return (r < 0 || r >= rows || c < 0 || c >= cols) ? 1 : s[r * cols + c]; }
    bool ink(int r, int c) const { return at(r, c) == 0; }
    bool inkm(int r, int c) const
    {
        const uint8_t v = at(r, c);
        return v == 0 || v == 3;
    }
    void set(int r, int c, uint8_t v)
    {
        if (r >= 0 && r < rows && c >= 0 && c < cols) s[r * cols + c] = v;
    }
};

// First walk: the path right of the first character's contour, one column per scratch row.
bool first_walk(Scratch& S, int H, int32_t* pc)
{
    const int Wn = S.cols;
    const int64_t limit = static_cast<int64_t>(H) * Wn;
    int64_t steps = 0;
    int c = 0, r = 0;
    for (int guard = 0; r < H && guard < 4 * H * Wn + 4 * H; ++guard) {
        if (!S.ink(r, c))
            while (c >= 0 && !S.ink(r, c))
                --c;
        for (int inner = 0;; ++inner) {
            if (inner > 2 * Wn * (H + 1)) return false;
            int c2 = c + 1;
            if (c2 >= Wn) return false;
            if (S.ink(r, c2)) {
                S.set(r, c, 0);
                ++steps;
                if (S.ink(r - 1, c)) {
                    c2 = c - 1;
                } else {
                    --r;
                    c2 = c;
                }
                if (c2 < 0 || r < 0 || steps > limit) return false;
            }
            c = c2;
            if (!(S.ink(r, c) || S.ink(r + 1, c))) break;
        }
        pc[r] = c;
        ++r;
    }
    return r >= H;
}

// Second walk, upwards from row rm within columns m..L; returns the largest column when it ends normally.
int second_walk(Scratch& S, int rm, int m, int L)
{
    const int64_t limit = static_cast<int64_t>(L - m + 1) * rm;
    int64_t steps = 0;
    int c = m, r = rm, maxc = m;
    for (int guard = 0; r >= 0 && guard < 4 * rm + 4; ++guard) {
        while (c > m && !S.inkm(r, c))
            --c;
        for (int inner = 0;; ++inner) {
            if (inner > 2 * (L - m + 2) * (rm + 2)) return m;
            int c2 = c + 1;
            if (c2 > L) return m;
            if (S.inkm(r, c2)) {
                ++steps;
                if (!S.inkm(r, c)) S.set(r, c, 3);
                if (!S.inkm(r + 1, c)) {
                    ++r;
                    c2 = c;
                } else {
                    c2 = c - 1;
                }
                if (c2 < m || r > rm || steps > limit) return m;
            }
            c = c2;
            if (!(S.inkm(r, c) || S.inkm(r - 1, c))) break;
        }
        if (c > maxc) maxc = c;
        --r;
    }
    return maxc;
}

// Third walk, downwards from row 0 starting at column m: the column of every scratch row.
bool third_walk(Scratch& S, int H, int m, int32_t* col)
{
    const int Wn = S.cols;
    const int64_t limit = static_cast<int64_t>(H) * Wn;
    int64_t steps = 0;
    int c = m, r = 0;
    for (int guard = 0; r <= H && guard < 4 * (H + 1) * Wn + 4 * H; ++guard) {
        while (c < m + 1 && !S.ink(r, c))
            ++c;
        for (int inner = 0;; ++inner) {
            if (inner > 2 * Wn * (H + 1)) return false;
            int c2 = c - 1;
            if (c2 < 0 || r < 0) return false;
            if (S.ink(r, c2)) {
                S.set(r, c, 0);
                ++steps;
                if (S.ink(r - 1, c)) {
                    c2 = c + 1;
                } else {
                    --r;
                    c2 = c;
                }
                if (steps > limit || r < 0) return false;
            }
            c = c2;
            if (!(S.ink(r, c) || S.ink(r + 1, c))) break;
        }
        col[r] = c;
        ++r;
    }
    return true;
}

}  // namespace

int32_t pvs_divcut_exe(PVS_HANDLE* p, int32_t* verdict, PVS_BOX* box, const uint8_t* band, int W, int H, int x,
                       uint16_t* edges, uint8_t* scratch, int32_t* italic_next)
{
    if (!p || !verdict || !box || !band || !edges || !scratch || !italic_next) return kDivMissing;
    if (W < 5 || W > 2048 || H < 1 || H > 64 || x < 0 || x >= W) return kDivRange;
    *verdict = PVS_V_REJECT;
    *italic_next = 0;
    int Wn = 4 * H;
    const bool short_window = W - x + 1 <= Wn;
    if (short_window) Wn = W - x + 1;
    Scratch S{scratch, H + 1, Wn};
    for (int c = 0; c < Wn; ++c)
        scratch[c] = 1;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < Wn; ++c) {
            const int bc = x + c;
            scratch[(r + 1) * Wn + c] = (bc < W && band[r * W + bc] == 0) ? 0 : 1;
        }
    int32_t pc[PVS_ROW_EDGES + 1];
    for (int r = 0; r <= H; ++r)
        pc[r] = 0;
    if (!first_walk(S, H, pc)) return 0;
    int m = 0, rm = 0;
    for (int r = 0; r < H; ++r)
        if (pc[r] > m) {
            m = pc[r];
            rm = r;
        }
    int L = m + H / 4 + H / 8;
    if (L > Wn - 1) L = Wn - 1;
    if (rm > 0) m = second_walk(S, rm, m, L);
    int32_t col[PVS_ROW_EDGES + 2];
    for (int r = 0; r <= H; ++r)
        col[r] = m;
    if (!third_walk(S, H, m, col)) return 0;
    for (int r = 0; r < H; ++r) {
        int e = x + col[r + 1];
        if (e < x) e = x;
        if (e > W) e = W;
        edges[r] = static_cast<uint16_t>(e);
    }
    for (int r = H; r < PVS_ROW_EDGES; ++r)
        edges[r] = static_cast<uint16_t>(x);
    if (m == 0) return 0;

    int32_t top = 0, bottom = 0;
    int32_t rc = pvs_srch_top_kern(&top, band, W, H, 0, x, edges);
    if (rc == 0) rc = pvs_srch_bottom_kern(&bottom, band, W, H, H - 1, x, edges);
    if (rc != 0) return rc;
    if (top == PVS_NONE || bottom < top) return 0;
    rc = pvs_trim_box(p, band, W, H, x, 0, edges, &top, &bottom);
    if (rc != 0) return rc;
    int32_t left = 0;
    rc = pvs_srch_left(&left, band, W, x, top, bottom, W - x);
    if (rc != 0) return rc;
    if (left == PVS_NONE) return 0;
    int width = 0, rho = top;
    for (int r = top; r <= bottom; ++r)
        if (edges[r] - left > width) {
            width = edges[r] - left;
            rho = r;
        }
    if (width <= 0) return 0;
    PVS_BOX b{left, top, width, bottom - top + 1};
    uint8_t* image = pvs_char_image(p);
    if (!image || static_cast<uint32_t>(b.w * b.h) > PVS_CHAR_IMAGE_BYTES) return kDivRange;
    rc = pvs_get_image_kern(image, W, band, &b, edges);
    if (rc != 0) return rc;
    int last = -1;
    for (int j = b.w - 1; j >= 0 && last < 0; --j)
        for (int i = 0; i < b.h; ++i)
            if (image[i * b.w + j] == 0) {
                last = j;
                break;
            }
    if (last < 0) return 0;
    if (last < b.w - 1) {
        b.w = last + 1;
        bool clipped = false;
        for (int r = 0; r < H; ++r)
            if (edges[r] > left + b.w) {
                edges[r] = static_cast<uint16_t>(left + b.w);
                if (!clipped && r >= top) {
                    rho = r;
                    clipped = true;
                }
            }
        rc = pvs_get_image_kern(image, W, band, &b, edges);
        if (rc != 0) return rc;
    }
    *box = b;
    if (p->line.lr.italic) {
        // Slanted end and start of the character (column + row / 4).
        int E0 = left - 1 + b.w + rho / 4, E = E0;
        for (int r = rho; r < H && E0 - r / 4 >= 0; ++r) {
            for (int c = edges[r] - 1; c > E0 - r / 4; --c)
                if (c < W && band[r * W + c] == 0) {
                    if (c + r / 4 > E) E = c + r / 4;
                    break;
                }
        }
        int j0 = b.h - 1;
        for (int i = 0; i < b.h; ++i)
            if (image[i * b.w] == 0) {
                j0 = i;
                break;
            }
        int q = (b.y + j0) / 4, Sx = left + q;
        for (int r = b.y + j0; r >= b.y; --r) {
            for (int c = left; c <= left + q - r / 4 && c < W; ++c)
                if (band[r * W + c] == 0) {
                    if (r / 4 < q) {
                        Sx = c + r / 4;
                        q = r / 4;
                    }
                    break;
                }
        }
        p->line.lr.cut[1].italic_start = Sx;
        p->line.lr.cut[1].italic_end = E;
        *italic_next = E;
    }
    *verdict = PVS_V_ACCEPT;
    return 0;
}

int32_t pvs_divprojection(PVS_HANDLE* p, int32_t* verdict, uint8_t* image, uint8_t* band, int W, int H, int x,
                          uint16_t* edges, int32_t* italic_next, int pass)
{
    if (!p || !verdict || !image || !band || !edges || !italic_next) return kDivMissing;
    if (W < 5 || W > 2048 || H < 1 || H > 64 || x < 0 || x >= W || pass < 0 || pass > 1) return kDivRange;
    PVS_CHAR* slot = &p->line.lr.cut[1];
    PVS_BOX box{};
    int32_t rc = pvs_divcut_exe(p, verdict, &box, band, W, H, x, edges, image, italic_next);
    if (rc != 0 || *verdict != PVS_V_ACCEPT) return rc;
    const int32_t s0 = slot->italic_start, e0 = slot->italic_end;
    rc = pvs_get_image_kern(image, W, band, &box, edges);
    if (rc == 0) rc = pvs_line_classify(p, slot, image, &box, pass);
    if (rc != 0) return rc;
    slot->italic_start = p->line.lr.italic ? s0 : 0;
    slot->italic_end = p->line.lr.italic ? e0 : 0;
    const bool latin_upright = (p->preset.option & PVS_OPT_LATIN_CUTS) && !p->line.lr.italic;
    return latin_upright ? pvs_check_divcut_latin(verdict, slot, H) : pvs_check_divcut(verdict, slot, H);
}

int32_t pvs_check_divcut(int32_t* verdict, const PVS_CHAR* slot, int H)
{
    if (!verdict || !slot) return kDivMissing;
    if (H < 1 || H > 64) return kDivRange;
    const int32_t w = slot->width, h = slot->height, s = pvs_first_score(slot);
    const uint16_t code = slot->cand_num > 0 ? pvs_char_code(slot, 0) : 0;
    if ((code == 'm' || code == 'w' || code == 'M' || code == 'W') && (w < h || w >= 2 * h - h / 4)) {
        *verdict = s <= 125 ? PVS_V_ACCEPT : PVS_V_KEEP;
    } else if (code == '^' && 2 * h > H) {
        *verdict = PVS_V_KEEP;
    } else {
        *verdict = s > 184 ? PVS_V_KEEP : PVS_V_ACCEPT;
    }
    return 0;
}

int32_t pvs_check_divcut_latin(int32_t* verdict, const PVS_CHAR* slot, int H)
{
    const int32_t rc = pvs_check_divcut(verdict, slot, H);
    const bool bar = slot->cand_num > 0 && pvs_latin_bar(pvs_char_code(slot, 0));
    const int32_t doubt = bar ? PVS_LATIN_PAIR_DOUBT : PVS_LATIN_WHOLE_DOUBT;
    if (rc == 0 && *verdict == PVS_V_ACCEPT && pvs_first_score(slot) >= doubt) *verdict = PVS_V_KEEP;
    return rc;
}

int32_t pvs_kerncutout(int32_t* next, uint8_t* band, int W, int H, const uint16_t* edges, int italic)
{
    if (!next || !band || !edges) return kDivMissing;
    if (H < 1 || H > 64 || W < 5 || W > 2048) return kDivRange;
    return italic ? pvs_paint_italic_kern(next, band, W, H, edges) : pvs_paint_kern(next, band, W, H, edges);
}
