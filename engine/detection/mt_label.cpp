// Connected components of the selected ink plane and the noise tests.
#include "mt_work.h"

namespace {

int16_t *eq_table(MT_WORK *rec)
{
    return mt_flags(rec);
}  // flag table continued by the scratch area

int32_t find_root(const int16_t *eq, int32_t v)
{
    for (int32_t i = 0; i < MT_EQUIV && eq[v] != v; ++i)
        v = eq[v];
    return v;
}

// An entry fit for a test: id 1..9,999, a known state, box inside the plane.
bool entry_ok(const MT_WORK *rec, const MT_COMPONENT &c)
{
    if (c.state != 0 && c.state != 1 && c.state != -1) return false;
    if (c.state == 0) return true;
    return c.id >= 1 && c.id <= MT_MAX_ID && c.width >= 1 && c.height >= 1 && c.width <= rec->plane_w &&
           c.height <= rec->plane_h && c.x0 >= 0 && c.y0 >= 0 && c.x0 + c.width <= rec->plane_w &&
           c.y0 + c.height <= rec->plane_h;
}

// Walk the used entries; calls fn(entry) for kept ones. Returns false on a bad entry.
template <typename F>
bool walk_kept(MT_WORK *rec, F fn)
{
    MT_COMPONENT *t = mt_comps(rec);
    for (int32_t i = 1; i < MT_COMPONENTS; ++i) {
        if (t[i].state == 0) break;
        if (!entry_ok(rec, t[i])) return false;
        if (t[i].state == 1) fn(t[i]);
    }
    return true;
}

void reject(MT_WORK *rec, MT_COMPONENT &c)
{
    c.state = -1;
    mt_flags(rec)[c.id] = -1;
}

void finish_box(MT_COMPONENT &c)
{
    const int32_t right = c.width, bottom = c.height;
    c.cx = static_cast<int16_t>((c.x0 + right) / 2);
    c.cy = static_cast<int16_t>((c.y0 + bottom) / 2);
    c.width = static_cast<int16_t>(right - c.x0 + 1);
    c.height = static_cast<int16_t>(bottom - c.y0 + 1);
}

}  // namespace

int16_t mt_label(MT_WORK *rec)
{
    if (!mt_plane_ok(rec) || rec->threshold < 0) return MT_ERR_LABEL;
    const int32_t w = rec->plane_w, h = rec->plane_h, T = rec->threshold;
    const int16_t *ink = mt_plane(rec, rec->ink_sel);
    int16_t *lab = mt_plane(rec, rec->p0_label);
    int16_t *eq = eq_table(rec);
    mt_clear_frame(lab, w, h);
    eq[0] = 0;
    int32_t next = 0;
    for (int32_t y = 2; y < h - 2; ++y) {
        for (int32_t x = 2; x < w - 2; ++x) {
            const int64_t i = static_cast<int64_t>(y) * w + x;
            if (ink[i] < T) {
                lab[i] = 0;
                continue;
            }
            const int32_t u = lab[i - w], v = lab[i - 1];
            if (u != 0 && v != 0) {
                int32_t ru = find_root(eq, u), rv = find_root(eq, v);
                int32_t lo = ru < rv ? ru : rv, hi = ru < rv ? rv : ru;
                eq[hi] = static_cast<int16_t>(lo);
                lab[i] = lab[i - w] = lab[i - 1] = static_cast<int16_t>(lo);
            } else if (u != 0) {
                lab[i] = static_cast<int16_t>(u);
            } else if (v != 0) {
                lab[i] = static_cast<int16_t>(v);
            } else {
                if (next >= MT_EQUIV - 1) return MT_ERR_LABEL_PROVISIONAL_FULL;
                ++next;
                eq[next] = static_cast<int16_t>(next);
                lab[i] = static_cast<int16_t>(next);
            }
        }
    }
    // Every root precedes its members, so one upward walk flattens and renumbers.
    int32_t m = 0;
    for (int32_t i = 1; i <= next; ++i) {
        eq[i] = static_cast<int16_t>(find_root(eq, i));
    }
    for (int32_t i = 1; i <= next; ++i) {
        if (eq[i] == i) {
            ++m;
            if (m > MT_MAX_ID) return MT_ERR_LABEL_COMPONENTS_FULL;
            eq[i] = static_cast<int16_t>(-m);  // mark as renumbered
        } else {
            eq[i] = eq[eq[i]];
        }
    }
    if (m <= 1) return MT_ERR_LABEL_TOO_FEW;
    MT_COMPONENT *t = mt_comps(rec);
    for (int32_t i = 0; i < MT_COMPONENTS; ++i) {
        MT_COMPONENT &c = t[i];
        c.x0 = static_cast<int16_t>(w);
        c.y0 = static_cast<int16_t>(h);
        c.width = c.height = c.cx = c.cy = 0;
        c.count = c.peak = c.mean = 0;
        c.state = 0;
        c.id = static_cast<int16_t>(i);
        c.strno = c.area = 0;
    }
    for (int32_t y = 2; y < h - 2; ++y) {
        for (int32_t x = 2; x < w - 2; ++x) {
            const int64_t i = static_cast<int64_t>(y) * w + x;
            if (lab[i] == 0) continue;
            const int32_t id = -eq[lab[i]];
            lab[i] = static_cast<int16_t>(id);
            MT_COMPONENT &c = t[id];
            c.state = 1;
            if (x < c.x0) c.x0 = static_cast<int16_t>(x);
            if (y < c.y0) c.y0 = static_cast<int16_t>(y);
            if (x > c.width) c.width = static_cast<int16_t>(x);
            if (y > c.height) c.height = static_cast<int16_t>(y);
            c.count += 1;
            if (ink[i] > c.peak) c.peak = ink[i];
            c.mean += ink[i];
        }
    }
    for (int32_t id = 1; id <= m; ++id) {
        MT_COMPONENT &c = t[id];
        finish_box(c);
        c.mean = static_cast<int32_t>((static_cast<int64_t>(c.mean) * 10 + c.count / 2) / c.count);
    }
    rec->comp_count = m;
    return 0;
}

int16_t mt_create_rect(MT_WORK *rec, const MT_WINDOW *win, int32_t label, int16_t *plane, int32_t component)
{
    if (!mt_plane_ok(rec) || win == nullptr || plane == nullptr) return MT_ERR_CREATE_RECT;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    if (win->top < 0 || win->left < 0 || win->bottom >= h || win->right >= w || win->top > win->bottom ||
        win->left > win->right)
        return MT_ERR_CREATE_RECT;
    if (label < 1 || label > MT_MAX_ID || component < 1 || component > MT_MAX_ID || rec->comp_count < 1 ||
        rec->comp_count > MT_MAX_ID)
        return MT_ERR_CREATE_RECT;
    MT_COMPONENT &c = mt_comps(rec)[component];
    int32_t x0 = win->right, y0 = win->bottom, x1 = win->left, y1 = win->top, n = 0;
    for (int32_t y = win->top; y <= win->bottom; ++y) {
        int16_t *row = plane + static_cast<int64_t>(y) * w;
        for (int32_t x = win->left; x <= win->right; ++x) {
            if (row[x] != label) continue;
            row[x] = c.id;
            ++n;
            if (x < x0) x0 = x;
            if (y < y0) y0 = y;
            if (x > x1) x1 = x;
            if (y > y1) y1 = y;
        }
    }
    if (n == 0) {
        x0 = x1 = win->left;
        y0 = y1 = win->top;
    }
    c.x0 = static_cast<int16_t>(x0);
    c.y0 = static_cast<int16_t>(y0);
    c.width = static_cast<int16_t>(x1);
    c.height = static_cast<int16_t>(y1);
    c.count = n;
    finish_box(c);
    return 0;
}

int16_t mt_log_nrej(MT_WORK *rec, int32_t *sumH, int32_t *sumW, int32_t *n)
{
    if (!mt_plane_ok(rec) || sumH == nullptr || sumW == nullptr || n == nullptr) return MT_ERR_LOG_NREJ;
    const int32_t g = rec->threshold;
    int32_t P, M;
    if (rec->layout == MO_LAYOUT_LINES || rec->layout == MO_LAYOUT_LINES_TIGHT) {
        P = 40 * g;
        M = 250 * g;
    } else if (rec->layout == MO_LAYOUT_LARGE_TEXT) {
        P = 20 * g;
        M = 200 * g;
    } else {
        P = 20 * g;
        M = 50 * g;
    }
    int32_t hsum = 0, wsum = 0, cnt = 0;
    int16_t *flags = mt_flags(rec);
    bool ok = walk_kept(rec, [&](MT_COMPONENT &c) {
        if (c.peak > P && c.mean > M) {
            flags[c.id] = 1;
            hsum += c.height;
            wsum += c.width;
            ++cnt;
        } else {
            reject(rec, c);
        }
    });
    if (!ok) return MT_ERR_LOG_NREJ;
    *sumH = hsum;
    *sumW = wsum;
    *n = cnt;
    return cnt == 0 ? MT_ERR_REJECT_NOISE_NONE_LEFT : 0;
}

int16_t mt_under_line_nrej(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_UNDER_LINE_NREJ;
    if (rec->comp_count > MT_MAX_ID - 1) return 0;
    const int32_t w = rec->plane_w, s = rec->scale;
    MT_COMPONENT *t = mt_comps(rec);
    int16_t *lab = mt_plane(rec, rec->p0_label);
    int16_t *hist = mt_plane(rec, rec->hist);
    for (int32_t i = 1; i < MT_COMPONENTS; ++i) {
        if (t[i].state == 0) break;
        if (!entry_ok(rec, t[i])) return MT_ERR_UNDER_LINE_NREJ;
        MT_COMPONENT &c = t[i];
        if (c.state != 1 || 3 * c.width < w || c.height * s < 40 || c.height > 150 / s) continue;
        const int32_t top = c.y0, bottom = c.y0 + c.height - 1, left = c.x0, right = c.x0 + c.width - 1;
        int32_t C = 0, B = top;
        for (int32_t y = top; y <= bottom; ++y) {
            int32_t n = 0;
            const int16_t *row = lab + static_cast<int64_t>(y) * w;
            for (int32_t x = left; x <= right; ++x)
                n += row[x] == c.id;
            hist[y - top] = static_cast<int16_t>(n);
            if (n > C) {
                C = n;
                B = y;
            }
        }
        if (10 * C < 9 * c.width || c.cy >= B) continue;
        int32_t F = -1;
        for (int32_t y = B; y >= top; --y)
            if (3 * hist[y - top] < C) {
                F = y;
                break;
            }
        if (F < 0 || F < top + 2) continue;
        if (rec->comp_count >= MT_MAX_ID) break;  // no room for the split-off part
        MT_WINDOW upper = {rec->comp_table, 0, top, F - 1, left, right};
        int16_t rc = mt_create_rect(rec, &upper, c.id, lab, c.id);
        if (rc != 0) return MT_ERR_UNDER_LINE_NREJ;
        const int32_t nid = ++rec->comp_count;
        MT_COMPONENT &p = t[nid];
        p.width = c.width;
        p.height = c.height;
        p.state = c.state;
        p.strno = c.strno;
        p.id = static_cast<int16_t>(nid);
        MT_WINDOW lower = {rec->comp_table, 0, F, bottom, left, right};
        rc = mt_create_rect(rec, &lower, c.id, lab, nid);
        if (rc != 0) return MT_ERR_UNDER_LINE_NREJ;
        mt_flags(rec)[nid] = 1;  // the rule part is judged by the later tests
    }
    return 0;
}

int16_t mt_size_nrej(MT_WORK *rec, int32_t sumH, int32_t sumW, int32_t n)
{
    if (!mt_plane_ok(rec) || n < 1 || n > MT_MAX_ID) return MT_ERR_SIZE_NREJ;
    const int64_t lim = static_cast<int64_t>(MT_COMPONENTS) * 1920 / rec->scale;
    if (sumH < 0 || sumW < 0 || sumH > lim || sumW > lim) return MT_ERR_SIZE_NREJ;
    int32_t k = n;
    bool ok = walk_kept(rec, [&](MT_COMPONENT &c) {
        if (static_cast<int64_t>(k) * c.width > 12LL * sumW || static_cast<int64_t>(k) * c.height > 9LL * sumH) {
            reject(rec, c);
            if (k > 1) --k;
        }
    });
    return ok ? 0 : MT_ERR_SIZE_NREJ;
}

int16_t mt_wh_nrej(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_WH_NREJ;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    bool ok = walk_kept(rec, [&](MT_COMPONENT &c) {
        if (100 * c.width >= 60 * w || 100 * c.height >= 60 * h) reject(rec, c);
    });
    return ok ? 0 : MT_ERR_WH_NREJ;
}

int16_t mt_touch_nrej(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_TOUCH_NREJ;
    const int32_t w = rec->plane_w, h = rec->plane_h;
    bool ok = walk_kept(rec, [&](MT_COMPONENT &c) {
        if (c.x0 <= 2 || c.y0 <= 2 || c.x0 + c.width - 1 >= w - 3 || c.y0 + c.height - 1 >= h - 3) reject(rec, c);
    });
    return ok ? 0 : MT_ERR_TOUCH_NREJ;
}

int16_t mt_characteristic_nrej(MT_WORK *rec)
{
    if (!mt_plane_ok(rec)) return MT_ERR_CHARACTERISTIC_NREJ;
    const int32_t w = rec->plane_w;
    const int32_t strong =
        (rec->layout == MO_LAYOUT_LINES || rec->layout == MO_LAYOUT_LINES_TIGHT ? 8 : 4) * rec->threshold;
    const int16_t *lab = mt_plane(rec, rec->p0_label);
    const int16_t *ink = mt_plane(rec, rec->ink_sel);
    bool ok = walk_kept(rec, [&](MT_COMPONENT &c) {
        if (c.height <= 9) return;
        int32_t E = 0, Es = 0, S = 0;
        for (int32_t y = c.y0; y < c.y0 + c.height; ++y) {
            for (int32_t x = c.x0; x < c.x0 + c.width; ++x) {
                const int64_t i = static_cast<int64_t>(y) * w + x;
                if (lab[i] != c.id) continue;
                const bool st = ink[i] > strong;
                const bool edge = lab[i - 1] == 0 || lab[i + 1] == 0 || lab[i - w] == 0 || lab[i + w] == 0;
                S += st;
                E += edge;
                Es += edge && st;
            }
        }
        if (10 * Es < 6 * E || 10 * S < 4 * c.count) reject(rec, c);
    });
    return ok ? 0 : MT_ERR_CHARACTERISTIC_NREJ;
}

int16_t mt_reject_noize(MT_WORK *rec, int32_t row, int32_t mode)
{
    if (!mt_plane_ok(rec) || (mode != 4096 && mode != 8192) || row < 0 || row >= rec->plane_h)
        return MT_ERR_REJECT_NOISE;
    int32_t sumH = 0, sumW = 0, n = 0;
    int16_t rc = mt_log_nrej(rec, &sumH, &sumW, &n);
    if (rc != 0) return rc;
    if ((rc = mt_under_line_nrej(rec)) != 0) return rc;
    if ((rc = mt_size_nrej(rec, sumH, sumW, n)) != 0) return rc;
    if ((rc = mt_wh_nrej(rec)) != 0) return rc;
    if ((rc = mt_touch_nrej(rec)) != 0) return rc;
    if ((rc = mt_characteristic_nrej(rec)) != 0) return rc;
    int32_t kept = 0;
    if (!walk_kept(rec, [&](MT_COMPONENT &) { ++kept; })) return MT_ERR_REJECT_NOISE;
    return kept == 0 ? MT_ERR_REJECT_NOISE_NONE_LEFT : 0;
}
