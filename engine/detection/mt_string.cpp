// String boxes: merging along lines, fitting into the result, merging the colour passes.
#include "mt_work.h"

namespace {

constexpr int64_t kMinInkPercent = 15;

int32_t iabs(int32_t v)
{
    return v < 0 ? -v : v;
}
int32_t imin(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
int32_t imax(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

// Boxes hold their rightmost column and bottom row in width and height here.
int32_t box_h(const MT_COMPONENT &c)
{
    return c.height - c.y0 + 1;
}
int32_t box_w(const MT_COMPONENT &c)
{
    return c.width - c.x0 + 1;
}
bool is_box(const MT_COMPONENT &c)
{
    return c.state == 1 && c.strno != 0;
}

struct Boxes {
    MT_WORK *rec;
    MT_COMPONENT *t;
    int32_t n;     // boxes at t[1..n]
    int16_t *map;  // id -> string number
    int32_t max_id;
};

void take_into(Boxes &b, MT_COMPONENT &q, MT_COMPONENT &p)
{
    if (p.x0 < q.x0) q.x0 = p.x0;
    if (p.y0 < q.y0) q.y0 = p.y0;
    if (p.width > q.width) q.width = p.width;
    if (p.height > q.height) q.height = p.height;
    const int16_t from = p.strno, to = q.strno;
    for (int32_t i = 1; i <= b.max_id; ++i)
        if (b.map[i] == from) b.map[i] = to;
    q.count += p.count;
    p.strno = to;
    p.state = -1;
}

// After a merge into q, every box wholly inside q joins it.
void absorb_inside(Boxes &b, MT_COMPONENT &q)
{
    for (int32_t i = 1; i <= b.n; ++i) {
        MT_COMPONENT &r = b.t[i];
        if (&r == &q || !is_box(r)) continue;
        if (r.x0 >= q.x0 && r.y0 >= q.y0 && r.width <= q.width && r.height <= q.height) take_into(b, q, r);
    }
}

bool overlaps_band(const Boxes &b, int32_t self, int32_t top, int32_t bottom, int32_t left, int32_t right)
{
    for (int32_t i = 1; i <= b.n; ++i) {
        if (i == self) continue;
        const MT_COMPONENT &q = b.t[i];
        if (!is_box(q)) continue;
        if (q.height > top && q.y0 < bottom && q.width > left && q.x0 < right) return true;
    }
    return false;
}

void merge_wide_layouts(Boxes &b, int32_t e)
{
    MT_WORK *rec = b.rec;
    const int32_t s = rec->scale, sw = rec->plane_w;
    const int32_t Kf = rec->layout == MO_LAYOUT_LINES ? 4 : 3, N = rec->layout == MO_LAYOUT_LINES ? 2 : 9;
    for (int32_t pi = 1; pi <= b.n; ++pi) {
        MT_COMPONENT &P = b.t[pi];
        if (!is_box(P)) continue;
        const int32_t o = box_h(P), B = box_w(P), C = (P.y0 + P.height) / 2;
        if (o > 3 * e) continue;
        enum { PLAIN, WIDE, MIDDLE } cls = PLAIN;
        if (3 * o <= B && B < 150 / s) {
            if (!overlaps_band(b, pi, C - B / 2, C + B / 2, P.x0, P.width)) cls = WIDE;
        } else if (o < B && 2 * B <= 3 * o && B < 150 / s) {
            cls = MIDDLE;
        }
        for (int32_t qi = 1; qi <= b.n; ++qi) {
            if (qi == pi) continue;
            MT_COMPONENT &Q = b.t[qi];
            if (!is_box(Q)) continue;
            const int32_t L = box_h(Q), QC = (Q.y0 + Q.height) / 2;
            const int32_t K = iabs(C - QC) * Kf;
            const int32_t E = Q.x0 > P.x0 ? Q.x0 - P.width - 1 : P.x0 - Q.width - 1;
            const int32_t D = cls == PLAIN ? iabs(o - L) : iabs(B - L);
            // Heights may differ by a quarter of the taller box (ascenders, descenders, kana).
            const int32_t Dt = imax(o, L) / 4;
            const int32_t M = imax(o, L);
            bool pass;
            if (cls == WIDE) {
                pass = D <= 2 * imax(N, Dt) && L >= K && 5 * E < sw;
            } else if (cls == MIDDLE) {
                pass = K <= L && D <= imax(N, Dt) && 5 * E < sw;
            } else if (rec->layout == MO_LAYOUT_LINES) {
                // Pieces of one line may stand up to two heights apart (wide spaces, faint strokes lost).
                const int32_t G = (e < M && B < 4 * o && box_w(Q) < 4 * L) ? 4 : 2;
                pass = K <= L && D <= imax(N, Dt) && E <= G * M;
            } else {
                const MT_COMPONENT &left = Q.x0 >= P.x0 ? P : Q;
                const int32_t S = box_w(left), U = box_h(left);
                pass = L >= K && 10 * D <= N * imin(o, L) &&
                       (10 * E < 15 * M || (S * 10 / imax(U, 1) <= 50 && E < sw / 15));
            }
            // On a vertical page a blank band across the whole card may run through a line (a
            // full-width space, the gap between two kanji ones) and part the card into two areas
            // there: the pieces of one line still join.
            const bool one_line = rec->pass_direction == 32 && K <= L && D <= imax(N, Dt) && E <= 2 * M;
            if (!pass || (Q.area != P.area && !one_line)) continue;
            take_into(b, Q, P);
            absorb_inside(b, Q);
            break;
        }
    }
}

void merge_other_layouts(Boxes &b, int32_t e)
{
    MT_WORK *rec = b.rec;
    if (e <= 0) return;
    // Marks above a box.
    for (int32_t pi = 1; pi <= b.n; ++pi) {
        MT_COMPONENT &P = b.t[pi];
        if (!is_box(P)) continue;
        const int32_t J = box_h(P);
        if (J <= 0 || 100 * e / J <= 79) continue;
        const int32_t C = (P.y0 + P.height) / 2;
        for (int32_t vi = 1; vi <= b.n; ++vi) {
            if (vi == pi) continue;
            MT_COMPONENT &V = b.t[vi];
            if (!is_box(V) || !is_box(P)) continue;
            const int32_t vcx = (V.x0 + V.width) / 2, vcy = (V.y0 + V.height) / 2;
            const int32_t vw = box_w(V), vh = box_h(V);
            if (vcx < P.x0 || vcx > P.width || vcy < P.y0 - J / 2 || vcy > C) continue;
            if (2 * vw * vh >= box_w(P) * J || vh <= 0) continue;
            const int32_t ratio = vw * 100 / vh;
            if (ratio < 70 || ratio > 130) continue;
            take_into(b, P, V);
            absorb_inside(b, P);
        }
    }
    // Joining to the right.
    for (int32_t pi = 1; pi <= b.n; ++pi) {
        MT_COMPONENT &P = b.t[pi];
        if (!is_box(P)) continue;
        const int32_t u = box_h(P);
        if (rec->layout == MO_LAYOUT_LARGE_TEXT && u <= 19) continue;
        const int32_t C = (P.y0 + P.height) / 2;
        for (int32_t vi = 1; vi <= b.n; ++vi) {
            if (vi == pi) continue;
            MT_COMPONENT &V = b.t[vi];
            if (!is_box(V) || !is_box(P)) continue;
            if (rec->layout == MO_LAYOUT_LARGE_TEXT && box_h(V) <= 19) continue;
            if (P.width >= V.x0 || C < V.y0 || C > V.height) continue;
            const int32_t gap = V.x0 - P.width - 1;
            const int32_t lim = rec->layout == MO_LAYOUT_WIDE_GAPS ? 3 * u / 2 : u / 8;
            if (gap > lim) continue;
            take_into(b, P, V);
            absorb_inside(b, P);
        }
    }
}

// Text fills a good part of its box; a chain of noise specks strung along a row does not.
bool dense_enough(const MT_WORK *rec, const int16_t *sp, const MT_COMPONENT &c)
{
    int64_t ink = 0;
    for (int32_t y = c.y0; y < c.y0 + c.height; ++y) {
        const int16_t *row = sp + static_cast<int64_t>(y) * rec->plane_w;
        for (int32_t x = c.x0; x < c.x0 + c.width; ++x)
            ink += row[x] == c.strno;
    }
    return 100 * ink >= kMinInkPercent * c.width * c.height;
}

MT_STRING *pass_array(MT_WORK *rec, MT_RESULT *result, int32_t **count)
{
    if (rec->colour_decide == 1 && rec->pass_colour != MO_COLOUR_DARK_ON_LIGHT) {
        *count = &result->count2;
        return result->str2;
    }
    *count = &result->count;
    return result->str;
}

bool same_side(int32_t a, int32_t b)
{
    return a != 0 && b != 0 && (a > 0) == (b > 0);
}

bool corner_inside(const MT_STRING &o, int32_t px, int32_t py)
{
    const int32_t top = mt_check_area(o.x1, o.y1, o.x2, o.y2, px, py);
    const int32_t bottom = mt_check_area(o.x4, o.y4, o.x3, o.y3, px, py);
    const int32_t left = mt_check_area(o.x1, o.y1, o.x4, o.y4, px, py);
    const int32_t right = mt_check_area(o.x2, o.y2, o.x3, o.y3, px, py);
    return !same_side(top, bottom) && !same_side(left, right);
}

bool covered(const MT_STRING &c, const MT_STRING *others, int32_t n)
{
    for (int32_t j = 0; j < n; ++j) {
        const int32_t k = corner_inside(others[j], c.x1, c.y1) + corner_inside(others[j], c.x2, c.y2) +
                          corner_inside(others[j], c.x3, c.y3) + corner_inside(others[j], c.x4, c.y4);
        if (k >= 2) return true;
    }
    return false;
}

struct Rect {
    int64_t x0, y0, x1, y1;
};

Rect rect_of(const MT_STRING &e)
{
    Rect r{e.x1, e.y1, e.x1, e.y1};
    const int32_t xs[4] = {e.x1, e.x2, e.x3, e.x4}, ys[4] = {e.y1, e.y2, e.y3, e.y4};
    for (int k = 0; k < 4; ++k) {
        if (xs[k] < r.x0) r.x0 = xs[k];
        if (xs[k] > r.x1) r.x1 = xs[k];
        if (ys[k] < r.y0) r.y0 = ys[k];
        if (ys[k] > r.y1) r.y1 = ys[k];
    }
    return r;
}

int64_t area(const Rect &r)
{
    return (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
}

// The ring of opposite response around a line of text makes a box of the other colour that
// encloses the line (holding at least 80 % of strings of the other pass that fill a fifth of it or
// more), or, cut into an upper and a lower part, boxes that lie at least half over that string:
// text of both colours cannot share a place. Strings of the other pass that fill less are the
// counters and gaps of the string's own strokes (large light characters on a dark ground), and
// the string stays.
bool rings_other(const MT_STRING &c, const MT_STRING *others, int32_t n)
{
    const Rect a = rect_of(c);
    int64_t enclosed = 0;
    for (int32_t j = 0; j < n; ++j) {
        const Rect b = rect_of(others[j]);
        const int64_t w = (a.x1 < b.x1 ? a.x1 : b.x1) - (a.x0 > b.x0 ? a.x0 : b.x0) + 1;
        const int64_t h = (a.y1 < b.y1 ? a.y1 : b.y1) - (a.y0 > b.y0 ? a.y0 : b.y0) + 1;
        if (w <= 0 || h <= 0) continue;
        if (10 * w * h >= 8 * area(b) && area(a) > area(b)) enclosed += w * h;
        if (2 * w * h >= area(a)) return true;
    }
    return enclosed > 0 && 5 * enclosed >= area(a);
}

// A checked string goes when it lies inside a string of the other pass or rings one.
int32_t remove_covered(MT_STRING *checked, int32_t n, const MT_STRING *others, int32_t m)
{
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (!covered(checked[i], others, m) && !rings_other(checked[i], others, m)) checked[k++] = checked[i];
    return k;
}

}  // namespace

int32_t mt_check_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py)
{
    int64_t v;
    if (x1 == x2)
        v = static_cast<int64_t>(x1) - px;
    else if (y1 == y2)
        v = static_cast<int64_t>(y1) - py;
    else {
        const int64_t yl = y1 + static_cast<int64_t>(y2 - y1) * (px - x1) / (x2 - x1);
        v = 100 * (yl - py);
    }
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Neighbours on one line swap when the later one lies further left.
void mt_sort_strings(MT_STRING *st, int32_t n)
{
    int32_t end = n - 1;
    for (int32_t pass = 0; pass < n && end > 0; ++pass) {
        int32_t last = 0;
        for (int32_t i = 0; i < end; ++i) {
            const MT_STRING &a = st[i], &b = st[i + 1];
            const int32_t D = (b.y1 + b.y3) - (a.y1 + a.y3), hgt = a.y3 - a.y1;
            if (-hgt < D && D < hgt && a.x1 + a.x3 > b.x1 + b.x3) {
                const MT_STRING t = st[i];
                st[i] = st[i + 1];
                st[i + 1] = t;
                last = i;
            }
        }
        end = last;
    }
}

int16_t mt_adjust_horizontally(MT_WORK *rec)
{
    if (!mt_plane_ok(rec) || rec->comp_count < 1 || rec->comp_count > MT_MAX_ID) return MT_ERR_ADJUST_HORIZONTALLY;
    const int32_t n = rec->comp_count, s = rec->scale;
    MT_COMPONENT *t = mt_comps(rec);
    int16_t *map = mt_flags(rec);
    for (int32_t i = 0; i < MT_COMPONENTS; ++i)
        map[i] = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (t[i].id > 0 && t[i].id <= MT_MAX_ID) map[t[i].id] = t[i].strno;
    // Boxes first, in table order, then sorted by left column.
    int32_t nb = 0, ne = 0;
    int64_t hsum = 0;
    for (int32_t i = 1; i <= n; ++i) {
        if (!is_box(t[i])) continue;
        if (box_h(t[i]) <= 0) return MT_ERR_ADJUST_HORIZONTALLY_FLAT;
        // The mean height counts boxes of string size: specks of noise would pull it down.
        if (box_h(t[i]) >= 20 / s && box_w(t[i]) >= 20 / s) {
            hsum += box_h(t[i]);
            ++ne;
        }
        const MT_COMPONENT c = t[i];
        for (int32_t k = i; k > nb + 1; --k)
            t[k] = t[k - 1];
        t[++nb] = c;
    }
    if (nb == 0) return MT_ERR_ADJUST_HORIZONTALLY;
    const int32_t e = ne > 0 ? static_cast<int32_t>(hsum / ne) : 0;
    int32_t end = nb;
    for (int32_t pass = 0; pass < nb && end > 1; ++pass) {
        int32_t last = 1;
        for (int32_t i = 1; i < end; ++i)
            if (t[i].x0 > t[i + 1].x0) {
                const MT_COMPONENT c = t[i];
                t[i] = t[i + 1];
                t[i + 1] = c;
                last = i;
            }
        end = last;
    }
    Boxes b{rec, t, nb, map, n};
    if (rec->layout == MO_LAYOUT_LINES || rec->layout == MO_LAYOUT_LINES_TIGHT)
        merge_wide_layouts(b, e);
    else
        merge_other_layouts(b, e);
    // Kept boxes back to x0, y0, width, height.
    for (int32_t i = 1; i <= nb; ++i) {
        MT_COMPONENT &c = t[i];
        if (c.state == -1) continue;
        c.width = static_cast<int16_t>(box_w(c));
        c.height = static_cast<int16_t>(box_h(c));
    }
    // String plane through the id map.
    const int16_t *lab = mt_plane(rec, rec->p1_rotated);
    int16_t *sp = mt_plane(rec, rec->p0_string);
    const int64_t area = static_cast<int64_t>(rec->plane_w) * rec->plane_h;
    for (int64_t p = 0; p < area; ++p)
        sp[p] = lab[p] > 0 && lab[p] <= MT_MAX_ID ? map[lab[p]] : 0;
    // Compaction.
    int32_t k = 0;
    for (int32_t i = 1; i <= nb; ++i) {
        const MT_COMPONENT c = t[i];
        if (c.state == -1 || c.id == -1 || c.strno == 0) continue;
        if (c.width < 20 / s || c.height < 20 / s) continue;
        if (c.width > 150 / s && c.height > 150 / s) continue;
        if (!dense_enough(rec, sp, c)) continue;
        t[k++] = c;
    }
    rec->comp_count = k;
    return 0;
}

namespace {

// How far past plane column q - 1 a string's foot reaches: the last column, at most limit on, where
// ink at the threshold lies across half the rows u..u+v-1 or more (a thin flat stroke that noise
// rejection left out of the string) after a blank column (the fringe of the string's own last
// stroke does not count); short of any other string, a rule or edge, and the plane's edge.
int32_t foot_reach(const int16_t *sp, const int16_t *ink, int32_t pw, int32_t ph, int32_t u, int32_t v, int32_t q,
                   int32_t limit, int32_t num, int32_t weak)
{
    int32_t reach = 0;
    bool fringe = true;
    for (int32_t run = 0; run < limit && q < pw; ++run, ++q) {
        int32_t inked = 0;
        for (int32_t y = u; y < u + v; ++y) {
            const int64_t i = static_cast<int64_t>(y) * pw + q;
            if (sp[i] != 0 && sp[i] != num) return reach;
            inked += ink[i] >= weak ? 1 : 0;
        }
        if (inked == 0) fringe = false;
        // a flat stroke lies across the column, within it (a rule or an edge runs on beyond it)
        const bool out_top = u > 0 && ink[static_cast<int64_t>(u - 1) * pw + q] >= weak;
        const bool out_bottom = u + v < ph && ink[static_cast<int64_t>(u + v) * pw + q] >= weak;
        if (!fringe && 2 * inked >= v && (out_top || out_bottom)) return reach;
        if (!fringe && 2 * inked >= v) reach = run + 1;
    }
    return reach;
}

}  // namespace

int16_t mt_adjust_vertically(MT_WORK *rec, MT_RESULT *result)
{
    if (!mt_plane_ok(rec) || result == nullptr || rec->comp_count < 0 || rec->comp_count > MT_COMPONENTS)
        return MT_ERR_ADJUST_VERTICALLY;
    const int32_t n = rec->comp_count, s = rec->scale, pw = rec->plane_w, ph = rec->plane_h;
    MT_COMPONENT *t = mt_comps(rec);
    int32_t end = n - 1;
    for (int32_t pass = 0; pass < n && end > 0; ++pass) {
        int32_t last = 0;
        for (int32_t i = 0; i < end; ++i)
            if (t[i].y0 > t[i + 1].y0 || (t[i].y0 == t[i + 1].y0 && t[i].x0 > t[i + 1].x0)) {
                const MT_COMPONENT c = t[i];
                t[i] = t[i + 1];
                t[i + 1] = c;
                last = i;
            }
        end = last;
    }
    int32_t *count;
    MT_STRING *st = pass_array(rec, result, &count);
    const int32_t m = imin(n, MT_STRING_MAX);
    const int16_t *sp = mt_plane(rec, rec->p0_string);
    const int16_t *ink = mt_plane(rec, rec->ink_sel);
    for (int32_t i = 0; i < m; ++i) {
        const MT_COMPONENT &c = t[i];
        const int32_t x = c.x0, y = c.y0, w = c.width, h = c.height, num = c.strno;
        if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > pw || y + h > ph) return MT_ERR_ADJUST_VERTICALLY;
        // A horizontal string gets one plane pixel more on each side across it: the thin tops
        // of tall letters often leave no mark in the reduced plane. Vertical strings keep the
        // component's width, which reads their columns better.
        const int32_t across = rec->pass_direction == 32 ? 0 : 1;
        const int32_t u = y == 0 ? y : y - across;
        const int32_t v = u + h + 1 < ph ? h + 2 * across : h;
        int32_t a = 0, f = 0, a2 = 0, f2 = 0;
        const int32_t lo = u + v - 1 < ph ? u + v - 1 : ph - 1;
        for (int32_t q = x; q < x + w; ++q) {
            const int16_t top = sp[static_cast<int64_t>(u) * pw + q], bot = sp[static_cast<int64_t>(lo) * pw + q];
            if (top == num)
                ++a;
            else if (top != 0)
                ++f;
            if (bot == num)
                ++a2;
            else if (bot != 0)
                ++f2;
        }
        const int32_t Af = a == 0 ? s * f : s * f / a;
        const int32_t Bf = imin(s * f2 / imax(a2, 1), s);
        MT_STRING &e = st[i];
        // A vertical string gets one plane pixel more at each end, and at its foot up to half its
        // width more over a flat stroke left out of it: the thin flat strokes of a last kanji one
        // or two are rejected as specks. The ink plane shares the string plane's grid unless the
        // page was turned by its skew.
        const bool vertical = rec->pass_direction == 32;
        const int32_t before = vertical ? 1 : 0;
        const int32_t reach =
            vertical && !rec->skew ? foot_reach(sp, ink, pw, ph, u, v, x + w, h / 2 + 1, num, rec->threshold) : 0;
        const int32_t after = vertical ? imax(1, reach) : 0;
        e.x1 = e.x4 = imax(s * (x - before), 0);
        e.x2 = e.x3 = imin(s * (x + w + after) - 1, s * pw - 1);
        e.y1 = e.y2 = s * u + imin(Af, s);
        e.y3 = e.y4 = s * (u + v) - Bf - 1;
        e.width = e.x2 - e.x1 + 1;
        e.height = s * (u + v) - Bf - e.y1;
        e.number = num;
        e.angle = 0;
        e.colour = 0;
    }
    *count = m;
    return 0;
}

int16_t mt_result_marge(MT_WORK *rec, MT_RESULT *result)
{
    if (rec == nullptr || result == nullptr) return MT_ERR_RESULT_MARGE;
    if (result->count < 0 || result->count > MT_STRING_MAX || result->count2 < 0 || result->count2 > MT_STRING_MAX)
        return MT_ERR_RESULT_MARGE;
    if (result->direction != MO_DIRECTION_HORIZONTAL && result->direction != MO_DIRECTION_VERTICAL)
        return MT_ERR_RESULT_MARGE;
    const int32_t colour = result->colour;
    if (colour != MO_COLOUR_DARK_ON_LIGHT && colour != MO_COLOUR_LIGHT_ON_DARK && colour != MO_COLOUR_DECIDE)
        return MT_ERR_RESULT_MARGE;
    int32_t n1 = result->count, n2 = result->count2;
    if (colour == MO_COLOUR_LIGHT_ON_DARK)
        n1 = remove_covered(result->str, n1, result->str2, n2);
    else
        n2 = remove_covered(result->str2, n2, result->str, n1);
    for (int32_t i = 0; i < n1; ++i)
        result->str[i].colour = 1;
    int32_t total = n1;
    for (int32_t i = 0; i < n2 && total < MT_STRING_MAX; ++i) {
        result->str[total] = result->str2[i];
        result->str[total].colour = 2;
        ++total;
    }
    result->count = total;
    result->count2 = 0;
    mt_sort_strings(result->str, total);
    return 0;
}
