// From components to strings: border bands, column areas, bands, pieces and lines.
#include "mt_work.h"

namespace {

// Scratch layout (16-bit entries): profiles of one plane side each.
enum { SCR_COLS = 0, SCR_CTT = 3000, SCR_ROWS = 6000, SCR_MAP = 9000 };
enum { MAX_DEPTH = 5, MAX_PIECES = 7 };

int32_t imax(int32_t a, int32_t b)
{
    return a > b ? a : b;
}
int32_t imin(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

bool window_ok(const MT_WORK *rec, const MT_WINDOW *win)
{
    if (rec == nullptr || win == nullptr || !mt_plane_ok(rec)) return false;
    if (win->top < 0 || win->left < 0 || win->bottom >= rec->plane_h || win->right >= rec->plane_w ||
        win->top > win->bottom || win->left > win->right)
        return false;
    return rec->comp_count >= 1 && rec->comp_count <= MT_MAX_ID;
}

bool inside(const MT_COMPONENT &c, const MT_WINDOW *win)
{
    return c.cx >= win->left && c.cx <= win->right && c.cy >= win->top && c.cy <= win->bottom;
}

bool live(const MT_COMPONENT &c)
{
    return c.state == 1 && c.id > 0;
}

// Splits component `id` at row `bound`: rows from bound down (below) or above it go to a new entry.
int16_t split_at(MT_WORK *rec, int32_t id, int32_t bound, bool lower_part, int16_t *lab)
{
    MT_COMPONENT *t = mt_comps(rec);
    if (rec->comp_count >= MT_MAX_ID) return MT_ERR_COMPONENTS_FULL;
    MT_COMPONENT &c = t[id];
    const int32_t top = c.y0, bottom = c.y0 + c.height - 1, left = c.x0, right = c.x0 + c.width - 1;
    const int32_t nid = rec->comp_count + 1;
    MT_COMPONENT &p = t[nid];
    p = c;
    p.id = static_cast<int16_t>(nid);
    p.state = 1;
    rec->comp_count = nid;
    MT_WINDOW moved =
        lower_part ? mt_make_window(rec, bound, bottom, left, right) : mt_make_window(rec, top, bound - 1, left, right);
    MT_WINDOW kept =
        lower_part ? mt_make_window(rec, top, bound - 1, left, right) : mt_make_window(rec, bound, bottom, left, right);
    if (mt_create_rect(rec, &moved, id, lab, nid) != 0) return MT_ERR_CUT_HORIZONTALLY;
    if (mt_create_rect(rec, &kept, id, lab, id) != 0) return MT_ERR_CUT_HORIZONTALLY;
    return 0;
}

bool row_has_ink(const MT_WORK *rec, const int16_t *lab, const MT_WINDOW *win, int32_t row)
{
    const int16_t *p = lab + static_cast<int64_t>(row) * rec->plane_w;
    for (int32_t x = win->left; x <= win->right; ++x)
        if (p[x] != 0) return true;
    return false;
}

}  // namespace

MT_WINDOW mt_make_window(const MT_WORK *rec, int32_t top, int32_t bottom, int32_t left, int32_t right)
{
    MT_WINDOW w;
    w.table = rec->comp_table;
    w.count = static_cast<uint32_t>(reinterpret_cast<const uint8_t *>(&rec->comp_count) -
                                    reinterpret_cast<const uint8_t *>(rec));
    w.top = top;
    w.bottom = bottom;
    w.left = left;
    w.right = right;
    return w;
}

int16_t mt_make_domain(MT_WORK *rec, const MT_WINDOW *win, int16_t *map)
{
    if (!window_ok(rec, win) || map == nullptr) return MT_ERR_MAKE_DOMAIN;
    const MT_COMPONENT *t = mt_comps(rec);
    const int32_t top = win->top, bottom = win->bottom;
    for (int32_t r = top; r <= bottom; ++r)
        map[r] = 0;
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        const MT_COMPONENT &c = t[i];
        if (!live(c) || !inside(c, win)) continue;
        if (c.height < 1) return MT_ERR_MAKE_DOMAIN_FLAT;
        const int32_t y = c.y0, h = c.height;
        const int16_t id = c.id;
        auto in = [&](int32_t r) { return r >= top && r <= bottom; };
        if (h == 1) {
            const int16_t a = in(y) ? map[y] : 0, b = in(y + 1) ? map[y + 1] : 0;
            if (a == 0 && b == 0) {
                if (in(y)) map[y] = id;
            } else if (a == 0 && in(y)) {
                map[y] = b;
            }
        } else if (h == 2) {
            const int16_t a = in(y) ? map[y] : 0, b = in(y + 1) ? map[y + 1] : 0;
            if (a == 0 && b == 0 && in(y + 1)) {
                const int16_t c2 = in(y + 2) ? map[y + 2] : 0;
                map[y + 1] = c2 != 0 ? c2 : id;
            }
        } else {
            int16_t d = in(y + 1) ? map[y + 1] : 0;
            if (d == 0) d = id;
            for (int32_t r = y + 1; r <= y + h - 2; ++r) {
                if (!in(r)) continue;
                const int16_t o = map[r];
                if (o != 0 && o != d) {
                    for (int32_t q = r; q <= bottom && map[q] == o; ++q)
                        map[q] = d;
                }
                map[r] = d;
            }
        }
    }
    return 0;
}

int16_t mt_make_histgram(MT_WORK *rec, const MT_WINDOW *win, int16_t *profile)
{
    if (!window_ok(rec, win) || profile == nullptr) return MT_ERR_MAKE_HISTGRAM;
    const MT_COMPONENT *t = mt_comps(rec);
    int16_t *lo = profile;
    int16_t *hi = mt_scratch(rec) + SCR_MAP;
    for (int32_t x = win->left; x <= win->right; ++x) {
        lo[x] = 32767;
        hi[x] = -1;
    }
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        const MT_COMPONENT &c = t[i];
        if (!live(c) || !inside(c, win)) continue;
        const int32_t a = imax(c.y0, win->top), b = imin(c.y0 + c.height - 1, win->bottom);
        for (int32_t x = imax(c.x0, win->left); x <= imin(c.x0 + c.width - 1, win->right); ++x) {
            if (a < lo[x]) lo[x] = static_cast<int16_t>(a);
            if (b > hi[x]) hi[x] = static_cast<int16_t>(b);
        }
    }
    for (int32_t x = win->left; x <= win->right; ++x)
        profile[x] = static_cast<int16_t>(hi[x] >= lo[x] ? hi[x] - lo[x] + 1 : 0);
    return 0;
}

int16_t mt_make_ctt_hist(MT_WORK *rec, const MT_WINDOW *win, int16_t *profile)
{
    if (!window_ok(rec, win) || profile == nullptr) return MT_ERR_MAKE_CTT_HIST;
    const MT_COMPONENT *t = mt_comps(rec);
    const int32_t mid = (win->top + win->bottom) / 2;
    int16_t *top = mt_scratch(rec) + SCR_MAP;
    for (int32_t x = win->left; x <= win->right; ++x)
        top[x] = 32767;
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        const MT_COMPONENT &c = t[i];
        if (!live(c) || !inside(c, win)) continue;
        const int32_t a = imax(c.y0, win->top);
        if (a > imin(c.y0 + c.height - 1, win->bottom)) continue;
        for (int32_t x = imax(c.x0, win->left); x <= imin(c.x0 + c.width - 1, win->right); ++x)
            if (a < top[x]) top[x] = static_cast<int16_t>(a);
    }
    for (int32_t x = win->left; x <= win->right; ++x) {
        if (top[x] == 32767)
            profile[x] = 0;
        else if (top[x] == mid)
            profile[x] = 1;
        else
            profile[x] = static_cast<int16_t>(mid - top[x]);
    }
    return 0;
}

int16_t mt_check_strname(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch)
{
    if (!window_ok(rec, win) || scratch == nullptr) return MT_ERR_CHECK_STRNAME;
    int16_t *p = scratch + SCR_COLS;
    if (mt_make_histgram(rec, win, p) != 0) return MT_ERR_CHECK_STRNAME;
    int32_t run = 0, longest = 0, empty = 0;
    for (int32_t x = win->left; x <= win->right; ++x) {
        if (p[x] == 0) {
            ++run;
            ++empty;
        } else {
            if (run > longest) longest = run;
            run = 0;
        }
    }
    const int32_t H = win->bottom - win->top + 1, width = win->right - win->left + 1;
    const int32_t E = 100 * empty / width;
    return (H / 2 >= longest || E < 26) ? 1 : 0;
}

int16_t mt_check_oneline(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch)
{
    if (!window_ok(rec, win) || scratch == nullptr) return MT_ERR_CHECK_ONELINE;
    const int32_t H = win->bottom - win->top + 1;
    if (H <= 4) return 0;
    const MT_COMPONENT *t = mt_comps(rec);
    int64_t hs = 0, n = 0;
    for (int32_t i = 1; i <= rec->comp_count; ++i)
        if (live(t[i]) && inside(t[i], win)) {
            hs += t[i].height;
            ++n;
        }
    if (n == 0) return MT_ERR_CHECK_ONELINE_NOT_ONE;
    const int64_t mean = hs / n;
    int16_t *rows = scratch + SCR_ROWS;
    for (int32_t r = 0; r < H; ++r)
        rows[r] = 0;
    int32_t u = 0;
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        const MT_COMPONENT &c = t[i];
        if (!live(c) || !inside(c, win) || 2 * c.height > 3 * mean) continue;
        ++rows[c.cy - win->top];
        ++u;
    }
    for (int32_t l = H / 3 + 1; l < (2 * H + 2) / 3 && l < H; ++l) {
        if (3 * l <= H || 3 * l >= 2 * H) continue;
        int32_t sum = 0;
        for (int32_t r = l - 2; r <= l + 2; ++r)
            if (r >= 0 && r < H) sum += rows[r];
        if (10 * sum > 8 * u) return 0;
    }
    return MT_ERR_CHECK_ONELINE_NOT_ONE;
}

int16_t mt_check_string_number(MT_WORK *rec, const MT_WINDOW *win, int32_t components, int32_t *lines)
{
    if (!window_ok(rec, win) || lines == nullptr || components < 0) return MT_ERR_CHECK_STRING_NUMBER;
    const int32_t H = win->bottom - win->top + 1, s = rec->scale;
    int32_t size[7];
    bool usable[6];
    for (int32_t i = 0; i < 7; ++i)
        size[i] = H / (i + 1);
    for (int32_t i = 0; i < 6; ++i)
        usable[i] = i == 0 || size[i] != size[i - 1];
    int32_t cls[6] = {0, 0, 0, 0, 0, 0}, total = 0;
    const MT_COMPONENT *t = mt_comps(rec);
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        const MT_COMPONENT &c = t[i];
        if (!live(c) || !inside(c, win)) continue;
        ++total;
        for (int32_t k = 0; k < 6; ++k)
            if (c.height <= size[k] && c.height > size[k + 1]) {
                ++cls[k];
                break;
            }
    }
    if (total <= 2) {
        *lines = 1;
        return 0;
    }
    int32_t found = -1, counted = 0;
    int16_t *scr = mt_scratch(rec);
    for (int32_t i = 0; i < 6 && 2 * counted < total && size[i] >= 20 / s; ++i) {
        if (usable[i] && size[i] > 0) {
            bool all = true;
            for (int32_t b = 0; b <= i && all; ++b) {
                const int32_t top = win->top + b * size[i];
                const int32_t bottom = b == i ? win->bottom : top + size[i] - 1;
                if (top > bottom || bottom > win->bottom) {
                    all = false;
                    break;
                }
                MT_WINDOW band = mt_make_window(rec, top, bottom, win->left, win->right);
                const int16_t rc = mt_check_oneline(rec, &band, scr);
                if (rc == MT_ERR_CHECK_ONELINE_NOT_ONE)
                    all = false;
                else if (rc != 0)
                    return MT_ERR_CHECK_STRING_NUMBER;
            }
            if (all) found = i + 1;
        }
        counted += cls[i];
    }
    // An equal split must fall on nearly empty rows; large characters made of many strokes
    // otherwise pass for several lines. Without such rows the row histogram decides.
    if (found > 1) {
        const int16_t *lab = mt_plane(rec, rec->p1_rotated);
        int32_t *rows = reinterpret_cast<int32_t *>(scr + SCR_ROWS);
        int32_t peak = 0;
        for (int32_t r = win->top; r <= win->bottom; ++r) {
            const int16_t *row = lab + static_cast<int64_t>(r) * rec->plane_w;
            int32_t n = 0;
            for (int32_t x = win->left; x <= win->right; ++x)
                n += row[x] != 0;
            rows[r - win->top] = n;
            if (n > peak) peak = n;
        }
        for (int32_t k = 1; k < found; ++k) {
            const int32_t b = k * H / found;
            int32_t low = peak;
            for (int32_t r = b - 1; r <= b + 1; ++r)
                if (r >= 0 && r < H && rows[r] < low) low = rows[r];
            if (4 * low > peak) {
                found = -1;
                break;
            }
        }
    }
    *lines = found;
    return 0;
}

int16_t mt_histgram_string_number(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch, int32_t *lines, int32_t *bounds)
{
    if (!window_ok(rec, win) || scratch == nullptr || lines == nullptr || bounds == nullptr)
        return MT_ERR_HISTGRAM_STRING_NUMBER;
    const int32_t N = win->bottom - win->top + 1, width = win->right - win->left + 1;
    bounds[0] = win->top;
    if (N <= 14 || (N <= 21 && 100 * N <= 160 * width && 100 * width <= 160 * N)) {
        *lines = 1;
        bounds[1] = win->bottom + 1;
        return 0;
    }
    const int16_t *lab = mt_plane(rec, rec->p1_rotated);
    int32_t *sq = reinterpret_cast<int32_t *>(scratch + SCR_ROWS);
    int64_t T = 0;
    for (int32_t r = 0; r < N; ++r) {
        const int16_t *row = lab + static_cast<int64_t>(win->top + r) * rec->plane_w;
        int32_t n = 0;
        for (int32_t x = win->left; x <= win->right; ++x)
            n += row[x] != 0;
        sq[r] = n >= 46341 ? 2147483647 : n * n;
        if (sq[r] > T) T = sq[r];
    }
    const int64_t U = T >= 178956971 ? T / 100 * 12 : T * 12 / 100;
    int32_t nb = 0, low_row = -1;
    int64_t low = 0;
    bool valley = false;
    for (int32_t r = 3; r <= N - 5 && nb < 5; ++r) {
        if (!valley) {
            if (sq[r] < U) {
                valley = true;
                low = sq[r];
                low_row = r;
            }
        } else if (sq[r] > U) {
            valley = false;
            bounds[++nb] = win->top + low_row;
        } else if (sq[r] < low) {
            low = sq[r];
            low_row = r;
        }
    }
    *lines = nb + 1;
    bounds[nb + 1] = win->bottom + 1;
    return 0;
}

int16_t mt_cut_vertically(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch, int32_t *pieces, int32_t *count)
{
    if (!window_ok(rec, win) || scratch == nullptr || pieces == nullptr || count == nullptr)
        return MT_ERR_CUT_VERTICALLY;
    const int32_t s = rec->scale, g = win->bottom - win->top + 1;
    int16_t *p = scratch + SCR_COLS;
    *count = 0;
    if (g > 150 / s) {
        const int16_t *lab = mt_plane(rec, rec->p1_rotated);
        int32_t A = 0;
        for (int32_t x = win->left; x <= win->right; ++x) {
            int32_t n = 0;
            for (int32_t y = win->top; y <= win->bottom; ++y)
                n += lab[static_cast<int64_t>(y) * rec->plane_w + x] != 0;
            p[x] = static_cast<int16_t>(n);
            if (n > A) A = n;
        }
        // Ink runs with their strong flag; cut at the first wide gap beside a strong run.
        int32_t prev_end = -1;
        bool prev_strong = false;
        int32_t x = win->left;
        while (x <= win->right) {
            if (p[x] == 0) {
                ++x;
                continue;
            }
            const int32_t start = x;
            bool strong = false;
            while (x <= win->right && p[x] != 0) {
                if (4 * p[x] > 3 * A) strong = true;
                ++x;
            }
            if (prev_end >= 0 && start - prev_end - 1 > 5 / s && (prev_strong || strong)) {
                const int32_t cut = prev_strong ? prev_end + 1 : start - 1;
                pieces[0] = win->left;
                pieces[1] = cut;
                pieces[2] = cut;
                pieces[3] = win->right;
                *count = 2;
                return 0;
            }
            prev_end = x - 1;
            prev_strong = strong;
        }
    }
    if (mt_make_histgram(rec, win, p) != 0) return MT_ERR_CUT_VERTICALLY;
    int32_t cw, cv, cu;
    if (rec->layout == MO_LAYOUT_LINES) {
        cw = 3;
        cv = 6;
        cu = 30;
    } else if (rec->layout == MO_LAYOUT_LINES_TIGHT) {
        cw = 3;
        cv = 6;
        cu = 20;
    } else {
        cw = 2;
        cv = 6;
        cu = 6;
    }
    cw = imax(cw / s, 1);
    cv = imax(cv / s, 1);
    cu = imax(cu / s, 1);
    const int32_t B = g * cw / cv;
    const int32_t n = cu < B ? cu : imax(B, 6 / s);
    // Fill short empty runs.
    int32_t run_start = -1;
    for (int32_t x = win->left; x <= win->right; ++x) {
        if (p[x] == 0) {
            if (run_start < 0) run_start = x;
        } else if (run_start >= 0) {
            if (x - run_start < n)
                for (int32_t q = run_start; q < x; ++q)
                    p[q] = 100;
            run_start = -1;
        }
    }
    // Pieces from the remaining runs.
    const int32_t wide = 4 * g / 3;
    int32_t np = 0, pend_first = -1, pend_last = -1;
    int32_t x = win->left;
    int32_t last_ink = -1;
    while (x <= win->right) {
        if (p[x] == 0) {
            ++x;
            continue;
        }
        const int32_t start = x;
        while (x <= win->right && p[x] != 0)
            ++x;
        const int32_t end = x - 1;
        last_ink = end;
        if (np >= MAX_PIECES - 1) {
            // The seventh piece takes everything after the sixth.
            if (pend_first < 0) pend_first = start;
            pend_last = end;
            continue;
        }
        if (end - start + 1 > wide) {
            if (pend_first >= 0) {
                pieces[2 * np] = pend_first;
                pieces[2 * np + 1] = pend_last;
                ++np;
                pend_first = -1;
            }
            if (np >= MAX_PIECES - 1) {
                pend_first = start;
                pend_last = end;
                continue;
            }
            pieces[2 * np] = start;
            pieces[2 * np + 1] = end;
            ++np;
        } else {
            if (pend_first < 0) pend_first = start;
            pend_last = end;
        }
    }
    (void)last_ink;
    if (pend_first >= 0 && np < MAX_PIECES) {
        pieces[2 * np] = pend_first;
        pieces[2 * np + 1] = pend_last;
        ++np;
    }
    *count = np;
    return 0;
}

int16_t mt_cut_smallbig(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch, int32_t *pieces, int32_t *count)
{
    if (!window_ok(rec, win) || scratch == nullptr || pieces == nullptr || count == nullptr) return MT_ERR_CUT_SMALLBIG;
    const int32_t s = rec->scale, H = win->bottom - win->top + 1;
    int16_t *p = scratch + SCR_CTT;
    if (mt_make_ctt_hist(rec, win, p) != 0) return MT_ERR_CUT_SMALLBIG;
    int32_t(*runs)[5] = rec->runs;  // peak, length, big, first, last
    int32_t nr = 0;
    for (int32_t x = win->left; x <= win->right && nr < MT_RUNS - 1;) {
        if (p[x] == 0) {
            ++x;
            continue;
        }
        int32_t peak = 0;
        const int32_t start = x;
        while (x <= win->right && p[x] != 0) {
            int32_t v = p[x] * 10;
            if (v < 0 || v > 32767) v = v < 0 ? 1 : 32767;
            if (v > peak) peak = v;
            ++x;
        }
        runs[nr][0] = peak;
        runs[nr][1] = x - start;
        runs[nr][2] = 0;
        runs[nr][3] = start;
        runs[nr][4] = x - 1;
        ++nr;
    }
    *count = 0;
    if (nr < 2) {
        if (nr == 1) {
            pieces[0] = runs[0][3];
            pieces[1] = runs[0][4];
            *count = 1;
        }
        return 0;
    }
    int32_t T = 0;
    for (int32_t i = 0; i < nr; ++i)
        T = imax(T, runs[i][0]);
    for (int32_t i = 0; i < nr; ++i)
        runs[i][2] = 100 * runs[i][0] > 65 * T;
    // Small runs between two big ones become big when the stretch is short.
    int32_t left_big = -1;
    for (int32_t i = 0; i < nr; ++i) {
        if (!runs[i][2]) continue;
        if (left_big >= 0 && i - left_big > 1) {
            const int32_t span = runs[i - 1][4] - runs[left_big + 1][3] + 1;
            if (span < 2 * H)
                for (int32_t k = i - 1; k > left_big; --k)
                    runs[k][2] = 1;
        }
        left_big = i;
    }
    int32_t cuts[3], nc = 0;
    bool too_many = false;
    int32_t S = 0;
    for (int32_t i = 0; i + 1 < nr; ++i) {
        const int32_t *a = runs[i], *b = runs[i + 1];
        S += a[1];
        if (a[2] == b[2]) continue;
        // Letters of one word stand closer than a word space: a cut falls only at a gap wider
        // than an eighth of the line's height (and wider than one column).
        const int32_t gap = b[3] - a[4] - 1;
        if (S >= 40 / s && gap > 1 && 8 * gap > H) {
            const bool cut_ab = (a[2] && a[0] > 59 && 16 * b[0] / 10 < T) || (b[2] && b[0] > 59 && 16 * a[0] / 10 < T);
            if (cut_ab) {
                int32_t wsum = 0;
                for (int32_t k = i + 1; k < nr && runs[k][2] == b[2]; ++k)
                    wsum += runs[k][1];
                if (wsum > 40 / s) {
                    if (nc == 2) {
                        too_many = true;
                        break;
                    }
                    cuts[nc++] = i;
                }
            }
        }
        S = 0;
    }
    if (too_many) nc = 0;
    int32_t first = 0;
    for (int32_t k = 0; k <= nc; ++k) {
        const int32_t last = k < nc ? cuts[k] : nr - 1;
        pieces[2 * k] = runs[first][3];
        pieces[2 * k + 1] = runs[last][4];
        first = last + 1;
    }
    *count = nc + 1;
    return 0;
}

int16_t mt_cut_horizontally(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch, int16_t *lab)
{
    if (!window_ok(rec, win) || scratch == nullptr || lab == nullptr) return MT_ERR_CUT_HORIZONTALLY;
    const int32_t H = win->bottom - win->top + 1, width = win->right - win->left + 1, s = rec->scale;
    MT_COMPONENT *t = mt_comps(rec);
    int32_t L = 1;
    if (rec->layout == MO_LAYOUT_LINES || rec->layout == MO_LAYOUT_LINES_TIGHT) {
        const int16_t one = mt_check_strname(rec, win, scratch);
        if (one < 0) return MT_ERR_CUT_HORIZONTALLY;
        if (one == 1 && H - 1 > 8 && width - 1 > 53) {
            if (mt_check_string_number(rec, win, rec->comp_count, &L) != 0) return MT_ERR_CUT_HORIZONTALLY;
        }
    }
    int32_t bounds[8];
    bool from_hist = false;
    if (L == -1) {
        if (mt_histgram_string_number(rec, win, scratch, &L, bounds) != 0) return MT_ERR_CUT_HORIZONTALLY;
        from_hist = true;
    } else {
        if (L < 1) L = 1;
        if (L > 6) L = 6;
        for (int32_t i = 0; i < L; ++i)
            bounds[i] = win->top + i * H / L;
        bounds[L] = win->bottom + 1;
    }
    const int32_t originals = rec->comp_count;
    int32_t line_id[7] = {0, 0, 0, 0, 0, 0, 0};
    const int32_t reach = 5 / s;
    for (int32_t i = 1; i <= originals; ++i) {
        MT_COMPONENT &c = t[i];
        if (!live(c) || !inside(c, win)) continue;
        int32_t k = 0;
        while (k < L - 1 && c.cy >= bounds[k + 1])
            ++k;
        if (line_id[k] == 0) line_id[k] = c.id;
        c.strno = static_cast<int16_t>(line_id[k]);
        const int32_t bottom = c.y0 + c.height - 1;
        if (k < L - 1 && bottom - (bounds[k + 1] - 1) > reach) {
            const int16_t rc = split_at(rec, i, bounds[k + 1], true, lab);
            if (rc != 0) return rc == MT_ERR_COMPONENTS_FULL ? MT_ERR_COMPONENTS_FULL : MT_ERR_CUT_HORIZONTALLY;
        }
        if (k > 0 && bounds[k] - t[i].y0 > reach) {
            const int16_t rc = split_at(rec, i, bounds[k], false, lab);
            if (rc != 0) return rc == MT_ERR_COMPONENTS_FULL ? MT_ERR_COMPONENTS_FULL : MT_ERR_CUT_HORIZONTALLY;
        }
    }
    if (from_hist && L > 1) {
        const int32_t F = rec->comp_count;
        for (int32_t i = 1; i <= originals; ++i) {
            const MT_COMPONENT c = t[i];
            if (!live(c) || !inside(c, win)) continue;
            if (rec->comp_count >= MT_MAX_ID) return MT_ERR_COMPONENTS_FULL;
            const int32_t nid = ++rec->comp_count;
            t[nid] = c;
            t[nid].id = static_cast<int16_t>(nid);
            t[nid].strno = static_cast<int16_t>(F + 1);
        }
    }
    // Within each line, column pieces and size ranges split the line into strings.
    for (int32_t k = 0; k < L; ++k) {
        if (line_id[k] == 0 || bounds[k] > bounds[k + 1] - 1) continue;
        MT_WINDOW line = mt_make_window(rec, bounds[k], bounds[k + 1] - 1, win->left, win->right);
        int32_t pc[2 * MAX_PIECES], np = 0, rg[6], nrg = 0;
        if (mt_cut_vertically(rec, &line, scratch, pc, &np) != 0) return MT_ERR_CUT_HORIZONTALLY;
        if (mt_cut_smallbig(rec, &line, scratch, rg, &nrg) != 0) return MT_ERR_CUT_HORIZONTALLY;
        if (np == 0 || nrg == 0) continue;
        int32_t ip = 0, ir = 0, from = win->left;
        for (int32_t guard = 0; guard < 16 && ip < np && ir < nrg; ++guard) {
            int32_t end;
            if (pc[2 * ip + 1] < rg[2 * ir + 1]) {
                end = pc[2 * ip + 1];
                ++ip;
            } else {
                end = rg[2 * ir + 1];
                if (pc[2 * ip + 1] == end) ++ip;
                ++ir;
            }
            int32_t number = 0;
            for (int32_t i = 1; i <= originals; ++i) {
                MT_COMPONENT &c = t[i];
                if (!live(c) || c.cx < from || c.cx > end || c.cy < line.top || c.cy > line.bottom) continue;
                if (number == 0) number = c.id;
                c.strno = static_cast<int16_t>(number);
            }
            from = end + 1;
        }
    }
    return 0;
}

int16_t mt_string_divide(MT_WORK *rec, const MT_WINDOW *win, int16_t *scratch, int16_t *lab, int32_t depth)
{
    if (!window_ok(rec, win) || scratch == nullptr || lab == nullptr || depth < 0 || depth > MAX_DEPTH)
        return MT_ERR_STRING_DIVIDE;
    if (depth == MAX_DEPTH) {
        const int16_t rc = mt_cut_horizontally(rec, win, scratch, lab);
        return rc == MT_ERR_COMPONENTS_FULL ? rc : (rc != 0 ? MT_ERR_STRING_DIVIDE : 0);
    }
    int16_t *map = mt_flags(rec);
    if (mt_make_domain(rec, win, map) != 0) return MT_ERR_STRING_DIVIDE;
    int32_t band_start = -1;
    int16_t cur = 0;
    int32_t last_end = win->top - 1;
    for (int32_t r = win->top; r <= win->bottom + 1; ++r) {
        const int16_t v = r <= win->bottom ? map[r] : 0;
        if (band_start < 0) {
            if (v != 0) {
                band_start = r - 1 > last_end ? r - 1 : last_end + 1;
                if (band_start < win->top) band_start = win->top;
                cur = v;
            }
            continue;
        }
        if (v == cur) continue;
        // A band closes at an empty row; a touching domain continues it (the strokes of one line
        // of large characters often form domains of their own). Lines that touch are separated
        // by the line count of the band.
        if (v != 0 && r <= win->bottom) {
            cur = v;
            continue;
        }
        // The map leaves out the top and bottom rows of each component, so the stacked strokes
        // of one large character (apart at the plane's scale) leave a map gap with ink in every
        // row: such a gap does not close the band.
        int32_t next = r;
        while (next <= win->bottom && map[next] == 0 && row_has_ink(rec, lab, win, next))
            ++next;
        if (next > r && next <= win->bottom && map[next] != 0) {
            cur = map[next];
            r = next;
            continue;
        }
        const int32_t band_end = r > win->bottom ? win->bottom : r;
        MT_WINDOW band = mt_make_window(rec, band_start, band_end, win->left, win->right);
        int32_t pieces[2 * MAX_PIECES], np = 0;
        if (mt_cut_vertically(rec, &band, scratch, pieces, &np) != 0) return MT_ERR_STRING_DIVIDE;
        if (np <= 1) {
            MT_WINDOW piece = band;
            if (np == 1) {
                piece.left = pieces[0];
                piece.right = pieces[1];
            }
            const int16_t rc = mt_cut_horizontally(rec, &piece, scratch, lab);
            if (rc != 0) return rc == MT_ERR_COMPONENTS_FULL ? rc : MT_ERR_STRING_DIVIDE;
        } else {
            for (int32_t i = 0; i < np; ++i) {
                MT_WINDOW piece = band;
                piece.left = pieces[2 * i];
                piece.right = pieces[2 * i + 1];
                const int16_t rc = mt_string_divide(rec, &piece, scratch, lab, depth + 1);
                if (rc != 0) return rc;
            }
        }
        last_end = band_end;
        band_start = -1;
    }
    return 0;
}

int16_t mt_connect_rect_multi(MT_WORK *rec)
{
    if (!mt_plane_ok(rec) || rec->comp_count < 1 || rec->comp_count > MT_MAX_ID) return MT_ERR_CONNECT_RECT;
    const int32_t sw = rec->plane_w, sh = rec->plane_h, s = rec->scale;
    MT_COMPONENT *t = mt_comps(rec);
    int16_t *lab = mt_plane(rec, rec->p1_rotated);
    int16_t *map = mt_flags(rec);
    int16_t *scr = mt_scratch(rec);
    MT_WINDOW whole = mt_make_window(rec, 0, sh - 1, 0, sw - 1);
    int16_t rc = mt_make_domain(rec, &whole, map);
    if (rc != 0) return rc == MT_ERR_MAKE_DOMAIN_FLAT ? rc : MT_ERR_CONNECT_RECT;
    // Text bands touching the top or bottom border go.
    const int32_t e = imin(sh / 2 - 2, 20 / s + 1);
    int32_t N = 0, Nb = 0;
    if (e >= 1) {
        if (map[2] != 0) {
            int32_t r = 2;
            while (r < 2 + e && map[r] != 0)
                ++r;
            while (r < 2 + e && map[r] == 0)
                ++r;
            N = r - 2;
        }
        if (map[sh - 3] != 0) {
            int32_t r = sh - 3;
            while (r > sh - 3 - e && map[r] != 0)
                --r;
            while (r > sh - 3 - e && map[r] == 0)
                --r;
            Nb = sh - 3 - r;
        }
    }
    for (int32_t y = 0; y < N && y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
            lab[static_cast<int64_t>(y) * sw + x] = 0;
    for (int32_t k = 0; k < Nb; ++k) {
        const int32_t y = sh - 3 - k;
        if (y < 0) break;
        for (int32_t x = 0; x < sw; ++x)
            lab[static_cast<int64_t>(y) * sw + x] = 0;
    }
    int16_t *idmap = scr + SCR_MAP;  // old id -> new id (10,000 entries fit in the scratch tail)
    int32_t m = 0;
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        MT_COMPONENT c = t[i];
        idmap[i] = 0;
        if (c.state != 1) continue;
        if ((N > 0 && c.cy <= N + 1) || (Nb > 0 && c.cy >= sh - Nb - 2)) continue;
        ++m;
        c.id = static_cast<int16_t>(m);
        c.strno = c.area = 0;
        t[m] = c;
        idmap[i] = static_cast<int16_t>(m);
    }
    for (int32_t i = m + 1; i <= rec->comp_count; ++i)
        t[i].state = 0;
    for (int64_t p = 0; p < static_cast<int64_t>(sw) * sh; ++p)
        if (lab[p] > 0) lab[p] = lab[p] <= MT_MAX_ID ? idmap[lab[p]] : 0;
    rec->comp_count = m;
    if (m == 0) return 0;
    // Column areas at wide empty gaps.
    int16_t *cols = scr + SCR_COLS;
    int32_t M = 0;
    for (int32_t x = 0; x < sw; ++x)
        cols[x] = 0;
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
            cols[x] += lab[static_cast<int64_t>(y) * sw + x] != 0;
    for (int32_t x = 0; x < sw; ++x)
        M = imax(M, cols[x]);
    for (int32_t a = 0; a < MT_AREAS; ++a)
        rec->area[a] = mt_make_window(rec, -1, -1, -1, -1);
    int32_t na = 0, area_start = 0, k = 0;
    for (int32_t x = 0; x < sw; ++x) {
        if (cols[x] == 0) {
            ++k;
            continue;
        }
        if (k > 0 && na < MT_AREAS - 1 && x - k > 0 && s * k > 10) {
            bool tall = false;
            for (int32_t q = x; q < x + 10 && q < sw; ++q)
                if (2 * cols[q] > M) tall = true;
            if (s * k > 100 || tall) {
                rec->area[na] = mt_make_window(rec, 0, sh - 1, area_start, x - k - 1);
                ++na;
                area_start = x - k;
            }
        }
        k = 0;
    }
    rec->area[na] = mt_make_window(rec, 0, sh - 1, area_start, sw - 1);
    ++na;
    for (int32_t a = 0; a < na; ++a) {
        rc = mt_string_divide(rec, &rec->area[a], scr, lab, 0);
        if (rc != 0) return rc == MT_ERR_COMPONENTS_FULL || rc == MT_ERR_MAKE_DOMAIN_FLAT ? rc : MT_ERR_CONNECT_RECT;
    }
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        MT_COMPONENT &c = t[i];
        for (int32_t a = 0; a < na; ++a)
            if (c.cx >= rec->area[a].left && c.cx <= rec->area[a].right) {
                c.area = static_cast<int16_t>(na - 1 - a);
                break;
            }
    }
    // One holder per string number widens over its members.
    for (int32_t i = 0; i < MT_COMPONENTS; ++i)
        map[i] = -1;
    for (int32_t i = 1; i <= rec->comp_count; ++i) {
        MT_COMPONENT &c = t[i];
        if (c.state != 1 || c.strno <= 0 || c.strno >= MT_COMPONENTS) continue;
        const int32_t right = c.x0 + c.width - 1, bottom = c.y0 + c.height - 1;
        const int32_t h = map[c.strno];
        if (h < 0) {
            map[c.strno] = static_cast<int16_t>(i);
            c.width = static_cast<int16_t>(right);
            c.height = static_cast<int16_t>(bottom);
            c.count = 1;
            continue;
        }
        MT_COMPONENT &o = t[h];
        if (c.x0 < o.x0) o.x0 = c.x0;
        if (c.y0 < o.y0) o.y0 = c.y0;
        if (right > o.width) o.width = static_cast<int16_t>(right);
        if (bottom > o.height) o.height = static_cast<int16_t>(bottom);
        o.count += 1;
        c.state = -1;
    }
    return 0;
}
