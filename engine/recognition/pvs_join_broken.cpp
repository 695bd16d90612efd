// Letters of high-contrast type whose hairlines are lost, read again as one box.
#include "pvs_line.h"
#include "pvs_linerecog.h"

namespace {

bool letter_or_digit(uint16_t code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

bool lower(uint16_t code)
{
    return code >= 'a' && code <= 'z';
}
bool upper(uint16_t code)
{
    return code >= 'A' && code <= 'Z';
}
bool digit(uint16_t code)
{
    return code >= '0' && code <= '9';
}

// The code of slot i of s when it lies in the same word as the box left..right (less than a
// quarter of the highest character apart), 0 otherwise.
uint16_t word_neighbour(const PVS_STRING* s, int i, int left, int right, int32_t M)
{
    if (i < 0 || i >= s->char_num || s->ch[i].cand_num <= 0) return 0;
    const PVS_CHAR& c = s->ch[i];
    const int gap = c.x >= right ? c.x - right : left - (c.x + c.width);
    return 4 * gap > M ? 0 : pvs_char_code(&c, 0);
}

// Whether code reads as a part of its word: a digit beside a digit or a capital, a small letter
// beside a small letter, a capital at the start of a word or among capitals and digits.
bool fits_word(uint16_t code, uint16_t before, uint16_t after)
{
    if (digit(code)) return digit(before) || digit(after) || upper(before) || upper(after);
    if (lower(code)) return lower(before) || lower(after);
    if (!upper(code)) return false;
    if (lower(before)) return false;
    return before == 0 || !lower(after);
}

// A slot that may be a letter's fragment: at most half the line's highest character wide; with
// the faint strokes that join it to the next in view, at most three quarters.
bool narrow_slot(const PVS_CHAR& c, int32_t M, bool faint)
{
    return c.cand_num > 0 && (faint ? 4 * c.width <= 3 * M : 2 * c.width <= M);
}

// The ink of the slots k..k+n-1 of s gathered with the faint strokes (grey below `faint`) it
// reaches within their columns, as one character image read into *out; false when the faint
// strokes do not join the ink of the first slot to that of every other (hairlines, not paper,
// between them) or the image does not fit. Marks in the character-image buffer while it grows:
// 0 a slot's ink, 4 that ink reached, 2 a faint stroke, 3 that stroke reached, 1 paper.
bool read_faint_group(PVS_HANDLE* p, PVS_CHAR* out, const uint8_t* band, const uint8_t* grey, int W, int H, int faint,
                      const PVS_STRING* s, int k, int n, int pass)
{
    uint8_t* image = pvs_char_image(p);
    const PVS_CHAR& a = s->ch[k];
    int left = a.x, right = a.x + a.width;
    for (int i = 1; i < n; ++i) {
        const PVS_CHAR& b = s->ch[k + i];
        left = left < b.x ? left : b.x;
        right = right > b.x + b.width ? right : b.x + b.width;
    }
    const int w = right - left;
    if (!image || left < 0 || right > W || w < 2 || static_cast<uint32_t>(w * H) > PVS_CHAR_IMAGE_BYTES) return false;
    // Paper across a column between two slots parts them.
    for (int i = 1; i < n; ++i) {
        const PVS_CHAR& before = s->ch[k + i - 1];
        for (int c = before.x + before.width; c < s->ch[k + i].x; ++c) {
            bool stroke = false;
            for (int r = 0; r < H && !stroke; ++r)
                stroke = grey[r * W + c] < faint;
            if (!stroke) return false;
        }
    }
    auto in_slot = [&](int i, int r, int c) {
        const PVS_CHAR& b = s->ch[k + i];
        return c >= b.x && c < b.x + b.width && r >= b.y && r < b.y + b.height;
    };
    for (int r = 0; r < H; ++r)
        for (int c = left; c < right; ++c) {
            uint8_t& m = image[r * w + c - left];
            const bool ink = band[r * W + c] != 1;
            bool own = false;
            for (int i = 0; i < n && ink && !own; ++i)
                own = in_slot(i, r, c);
            m = own ? 0 : grey[r * W + c] < faint ? 2 : 1;
        }
    // The faint strokes the first slot's ink reaches, in sweeps down and up until none is added.
    for (int r = 0; r < H; ++r)
        for (int c = a.x; c < a.x + a.width; ++c)
            if (in_slot(0, r, c) && image[r * w + c - left] == 0) image[r * w + c - left] = 4;
    auto touches = [&](int r, int c) {
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int rr = r + dr, cc = c + dc;
                if (rr >= 0 && rr < H && cc >= 0 && cc < w && image[rr * w + cc] >= 3) return true;
            }
        return false;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < w * H; ++i) {
            const int r = i / w, c = i % w;
            if ((image[i] == 0 || image[i] == 2) && touches(r, c)) {
                image[i] = image[i] == 0 ? 4 : 3;
                grew = true;
            }
        }
        for (int i = w * H - 1; i >= 0; --i) {
            const int r = i / w, c = i % w;
            if ((image[i] == 0 || image[i] == 2) && touches(r, c)) {
                image[i] = image[i] == 0 ? 4 : 3;
                grew = true;
            }
        }
    }
    // Every other slot's ink reached outside the first slot's box.
    for (int i = 1; i < n; ++i) {
        bool reached = false;
        const PVS_CHAR& b = s->ch[k + i];
        for (int r = b.y < 0 ? 0 : b.y; r < b.y + b.height && r < H && !reached; ++r)
            for (int c = b.x; c < b.x + b.width && !reached; ++c)
                reached = image[r * w + c - left] == 4 && !in_slot(0, r, c);
        if (!reached) return false;
    }
    // The slots' ink and the faint strokes reached, trimmed to their rows and columns.
    int top = H, bottom = -1, first = w, last = -1;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t& m = image[r * w + c];
            m = m == 0 || m >= 3 ? 0 : 1;
            if (m != 0) continue;
            top = top < r ? top : r;
            bottom = r;
            first = first < c ? first : c;
            last = last > c ? last : c;
        }
    if (bottom < top || last - first < 1 || bottom - top < 1) return false;
    const PVS_BOX box{left + first, top, last - first + 1, bottom - top + 1};
    if (first != 0 || top != 0 || box.w != w)
        for (int r = 0; r < box.h; ++r)
            for (int c = 0; c < box.w; ++c)
                image[r * box.w + c] = image[(top + r) * w + first + c];
    return pvs_line_classify(p, out, image, &box, pass) == 0;
}

// One sweep over the slots: groups of fragments joined, read from the grey's faint strokes when
// grey is given, from the band otherwise. Whether any group was joined.
bool join_sweep(PVS_HANDLE* p, PVS_STRING* s, const uint8_t* band, int W, int H, const uint8_t* grey, int faint,
                int32_t M, int pass)
{
    bool joined = false;
    for (int k = 0; k + 1 < s->char_num; ++k) {
        const PVS_CHAR& a = s->ch[k];
        if (!narrow_slot(a, M, grey != nullptr)) continue;
        PVS_CHAR best{};
        int best_n = 0;
        int32_t best_score = PVS_SCORE_NONE, worst = pvs_first_score(&a);
        int right = a.x + a.width, top = a.y, bottom = a.y + a.height;
        bool marked = pvs_odd_mark(pvs_char_code(&a, 0));
        for (int n = 2; n <= 3 && k + n <= s->char_num; ++n) {
            const PVS_CHAR& b = s->ch[k + n - 1];
            const PVS_CHAR& before = s->ch[k + n - 2];
            // Slots side by side, at most a quarter of the highest character apart, within one
            // highest character's width together (a quarter more with the faint strokes).
            if (!narrow_slot(b, M, grey != nullptr) || 4 * (b.x - (before.x + before.width)) > M) break;
            right = right > b.x + b.width ? right : b.x + b.width;
            top = top < b.y ? top : b.y;
            bottom = bottom > b.y + b.height ? bottom : b.y + b.height;
            if (grey ? 4 * (right - a.x) > 5 * M : right - a.x > M) break;
            worst = worst > pvs_first_score(&b) ? worst : pvs_first_score(&b);
            marked = marked || pvs_odd_mark(pvs_char_code(&b, 0));
            PVS_CHAR whole{};
            if (grey) {
                if (!read_faint_group(p, &whole, band, grey, W, H, faint, s, k, n, pass) || whole.cand_num <= 0)
                    continue;
            } else {
                // Only slots of which one reads weakly are read together.
                if (worst < PVS_PIECE_WEAK) continue;
                // A box the classifier does not take (too tall for it) is no letter.
                const PVS_BOX box{a.x, top, right - a.x, bottom - top};
                if (!pvs_read_band_box(p, &whole, band, W, H, box, pass) || whole.cand_num <= 0) break;
            }
            const uint16_t code = pvs_char_code(&whole, 0);
            const int32_t u = pvs_first_score(&whole);
            if (!letter_or_digit(code) || pvs_latin_bar(code) || u >= best_score) continue;
            if (grey ? (u > PVS_FAINT_MOST && !marked) || u >= worst + PVS_FAINT_SLACK ||
                           !fits_word(code, word_neighbour(s, k - 1, a.x, right, M),
                                      word_neighbour(s, k + n, a.x, right, M))
                     : u + PVS_PIECE_MARGIN >= worst)
                continue;
            best = whole;
            best_n = n;
            best_score = u;
        }
        if (best_n == 0) continue;
        // The pieces become one character in the first one's slot.
        pvs_join_slots(s, k, best_n, best);
        joined = true;
    }
    return joined;
}

}  // namespace

int32_t pvs_join_broken(PVS_HANDLE* p, const uint8_t* band, int W, int H, const uint8_t* grey, int faint)
{
    if (!p || !band) return pvs_missing(PVS_M_CORR);
    PVS_STRING* s = &p->line.work;
    if (s->char_num > PVS_CHARS) return pvs_range(PVS_M_CORR);
    const int32_t M = p->line.rcog.max_height;
    if (s->char_num < 2 || M < 8) return 0;
    const int pass = p->line.rcog.unusable ? 1 : 0;
    // Slots that the grey's faint strokes join first, swept again after a join (it gives the
    // slots after it a neighbour to fit); then the rest by their band box.
    if (grey)
        for (int sweep = 0; sweep < PVS_FAINT_SWEEPS && join_sweep(p, s, band, W, H, grey, faint, M, pass); ++sweep) {
        }
    join_sweep(p, s, band, W, H, nullptr, 0, M, pass);
    return 0;
}

bool pvs_read_band_box(PVS_HANDLE* p, PVS_CHAR* out, const uint8_t* band, int W, int H, const PVS_BOX& box, int pass)
{
    uint8_t* image = pvs_char_image(p);
    if (!image || box.x < 0 || box.y < 0 || box.w < 2 || box.h < 2 || box.x + box.w > W || box.y + box.h > H ||
        static_cast<uint32_t>(box.w * box.h) > PVS_CHAR_IMAGE_BYTES)
        return false;
    for (int r = 0; r < box.h; ++r)
        for (int c = 0; c < box.w; ++c)
            image[r * box.w + c] = band[(box.y + r) * W + box.x + c] == 1 ? 1 : 0;
    return pvs_line_classify(p, out, image, &box, pass) == 0;
}

void pvs_join_slots(PVS_STRING* s, int k, int n, const PVS_CHAR& whole)
{
    PVS_CHAR& into = s->ch[k];
    const int32_t buf = into.buf, cut = into.cut_id;
    into = whole;
    into.buf = buf;
    into.cut_id = cut;
    for (int i = 1; i < n; ++i)
        pvs_drop_slot(s, k + 1);
}

namespace {

bool figure(uint16_t code)
{
    return code >= '0' && code <= '9';
}

uint16_t first_code(const PVS_CHAR& c)
{
    return c.cand_num > 0 ? pvs_char_code(&c, 0) : 0;
}

// Median of n values (n >= 1); the values are reordered.
int32_t median(int32_t* v, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && v[j - 1] > v[j]; --j) {
            const int32_t t = v[j];
            v[j] = v[j - 1];
            v[j - 1] = t;
        }
    return v[n / 2];
}

// The first candidate that is a figure other than 1 among the first two, below the limit: its
// place, or -1.
int figure_place(const PVS_CHAR& c, int32_t limit)
{
    for (int i = 0; i < c.cand_num && i < 2; ++i) {
        const uint16_t code = pvs_char_code(&c, i);
        if (figure(code) && code != '1') return pvs_char_score(&c, i) < limit ? i : -1;
    }
    return -1;
}

// Ink bounds of the band inside box b (band value 1 is ink): false without ink.
bool ink_bounds(const uint8_t* band, int W, const PVS_BOX& b, PVS_BOX* out)
{
    int left = b.x + b.w, right = b.x - 1, top = b.y + b.h, bottom = b.y - 1;
    for (int r = b.y; r < b.y + b.h; ++r)
        for (int c = b.x; c < b.x + b.w; ++c) {
            if (band[r * W + c] != 1) continue;
            left = c < left ? c : left;
            right = c > right ? c : right;
            top = r < top ? r : top;
            bottom = r > bottom ? r : bottom;
        }
    if (right < left) return false;
    *out = PVS_BOX{left, top, right - left + 1, bottom - top + 1};
    return true;
}

// The first candidate among the first two that is a figure, under the limit, goes first; false
// without one.
bool figure_first(PVS_CHAR* d, int32_t limit)
{
    for (int i = 0; i < d->cand_num && i < 2; ++i) {
        const uint16_t code = pvs_char_code(d, i);
        if (!figure(code)) continue;
        if (pvs_char_score(d, i) >= limit) return false;
        if (i > 0) pvs_put_first(d, code);
        return true;
    }
    return false;
}

// A box as wide as two figures read as a letter (two figures touching, 01 read as M) is read again
// as two halves, cut at each column of its middle third: the cut whose halves both read as figures
// with the least sum of first scores.
bool read_two_figures(PVS_HANDLE* p, const uint8_t* band, int W, int H, const PVS_CHAR& c, int pass, int32_t limit,
                      PVS_CHAR* left, PVS_CHAR* right)
{
    if (c.x < 0 || c.y < 0 || c.x + c.width > W || c.y + c.height > H) return false;
    int32_t best = -1;
    for (int cut = c.x + c.width / 3; cut <= c.x + 2 * c.width / 3; ++cut) {
        PVS_BOX a{}, b{};
        if (cut <= c.x || !ink_bounds(band, W, PVS_BOX{c.x, c.y, cut - c.x, c.height}, &a) ||
            !ink_bounds(band, W, PVS_BOX{cut, c.y, c.x + c.width - cut, c.height}, &b))
            continue;
        PVS_CHAR l{}, r{};
        if (!pvs_read_band_box(p, &l, band, W, H, a, pass) || !pvs_read_band_box(p, &r, band, W, H, b, pass) ||
            l.cand_num <= 0 || r.cand_num <= 0 || !figure_first(&l, limit) || !figure_first(&r, limit))
            continue;
        const int32_t sum = pvs_first_score(&l) + pvs_first_score(&r);
        if (best >= 0 && sum >= best) continue;
        best = sum;
        *left = l;
        *right = r;
    }
    return best >= 0;
}

}  // namespace

int32_t pvs_join_broken_figures(PVS_HANDLE* p, const uint8_t* band, int W, int H)
{
    if (!p || !band) return pvs_missing(PVS_M_CORR);
    PVS_STRING* s = &p->line.work;
    if (s->char_num > PVS_CHARS) return pvs_range(PVS_M_CORR);
    const int n = s->char_num;
    if (n < PVS_FIGURES_MIN - 2) return 0;
    // The line's figures: widths and heights of those other than the narrow 1.
    int32_t widths[PVS_CHARS], heights[PVS_CHARS];
    int figures = 0, wide = 0;
    bool plus = false;
    for (int k = 0; k < n; ++k) {
        const uint16_t code = first_code(s->ch[k]);
        plus = plus || (code == '+' && figures == 0);
        if (!figure(code)) continue;
        ++figures;
        if (code == '1') continue;
        widths[wide] = s->ch[k].width;
        heights[wide] = s->ch[k].height;
        ++wide;
    }
    // A number: enough figures, a third of the line or more; after a "+" fewer, the line aside.
    const bool number = plus ? figures >= PVS_FIGURES_MIN - 2 : figures >= PVS_FIGURES_MIN && 3 * figures >= n;
    if (!number || wide < 3) return 0;
    const int32_t fw = median(widths, wide), fh = median(heights, wide);
    if (fw < 4 || fh < 8) return 0;
    const int pass = p->line.rcog.unusable ? 1 : 0;
    const int32_t limit = pvs_line_score_limit(p);
    for (int k = 0; k + 1 < s->char_num; ++k) {
        const PVS_CHAR& a = s->ch[k];
        const PVS_CHAR& b = s->ch[k + 1];
        if (a.cand_num <= 0 || b.cand_num <= 0) continue;
        // Not two figures read as such (a real 11 stays).
        if (figure(first_code(a)) && figure(first_code(b))) continue;
        const PVS_BOX box = pvs_pair_box(a, b);
        // Together the width of one figure (a fifth more at most) and about its height.
        if (5 * box.w > 6 * fw || 5 * box.h < 4 * fh || 5 * box.h > 6 * fh) continue;
        // Beside a figure, no farther from it than a figure's width.
        const bool before =
            k > 0 && figure(first_code(s->ch[k - 1])) && a.x - (s->ch[k - 1].x + s->ch[k - 1].width) <= fw;
        const bool after =
            k + 2 < s->char_num && figure(first_code(s->ch[k + 2])) && s->ch[k + 2].x - (box.x + box.w) <= fw;
        if (!before && !after) continue;
        PVS_CHAR whole{};
        if (!pvs_read_band_box(p, &whole, band, W, H, box, pass) || whole.cand_num <= 0) continue;
        const int place = figure_place(whole, limit);
        if (place < 0) continue;
        if (place > 0) pvs_put_first(&whole, pvs_char_code(&whole, place));
        pvs_join_slots(s, k, 2, whole);
    }
    // Two figures in one box that reads as a letter: as wide as two figures (from eight to twelve
    // fifths of one), about as tall, beside a figure.
    for (int k = 0; k < s->char_num && s->char_num < PVS_CHARS; ++k) {
        const PVS_CHAR c = s->ch[k];
        const uint16_t code = first_code(c);
        if (c.cand_num <= 0 || !((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))) continue;
        if (5 * c.width < 8 * fw || 5 * c.width > 12 * fw || 5 * c.height < 4 * fh || 5 * c.height > 6 * fh) continue;
        const bool before =
            k > 0 && figure(first_code(s->ch[k - 1])) && c.x - (s->ch[k - 1].x + s->ch[k - 1].width) <= fw;
        const bool after =
            k + 1 < s->char_num && figure(first_code(s->ch[k + 1])) && s->ch[k + 1].x - (c.x + c.width) <= fw;
        if (!before && !after) continue;
        PVS_CHAR left{}, right{};
        if (!read_two_figures(p, band, W, H, c, pass, limit, &left, &right)) continue;
        // the slots after it move up one, the freed last slot's buffer with them
        const int n = s->char_num;
        const int32_t spare = s->ch[n].buf;
        for (int m = n; m > k + 1; --m)
            s->ch[m] = s->ch[m - 1];
        s->char_num = n + 1;
        const int32_t buf = c.buf, cut = c.cut_id;
        s->ch[k] = left;
        s->ch[k].buf = buf;
        s->ch[k].cut_id = cut;
        s->ch[k + 1] = right;
        s->ch[k + 1].buf = spare;
        s->ch[k + 1].cut_id = cut;
        ++k;
    }
    return 0;
}
