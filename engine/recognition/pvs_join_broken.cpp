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
