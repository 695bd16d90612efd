// Keywords of Latin strings read with look-alike letters: a dictionary walk over the letters of a
// word where each letter may stand for the others of its shape class.
#include "pvs_lookalike.h"

#include "dictionary/pvs_wordcorr.h"
#include "pvs_corr.h"
#include "pvs_judge.h"

namespace {

// Letters drawn alike, one class a row: upright strokes, rounds, and pairs a stroke or a bowl apart.
// A letter may stand in two classes (v is like y and like u, not y like u).
constexpr const char *kClasses[] = {"il1Ij!|", "oO0", "sS5", "zZ2", "b6", "B8", "gq9", "ce", "vy", "uv", "hn"};

// Longest word walked whole; a longer one is walked by its last kTail letters (the keyword table
// keeps long keywords by their tail as well).
constexpr MO_INT32 kLongest = 12;
constexpr MO_INT32 kTail = 8;
// Walk costs: a letter of another case, a letter of the same shape class.
constexpr MO_INT32 kCaseCost = 1, kShapeCost = 16;
// Alternatives of one letter at most (itself, its other case, its class).
constexpr MO_INT32 kAlternatives = 12;

bool single(MO_UINT16 c)
{
    return c != 0 && (c >> 8) == 0;
}

bool ascii_letter(MO_UINT16 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

MO_UINT16 other_case(MO_UINT16 c)
{
    if (c >= 'a' && c <= 'z') return static_cast<MO_UINT16>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<MO_UINT16>(c - 'A' + 'a');
    return c;
}

bool in_class(const char *row, MO_UINT16 c)
{
    for (const char *k = row; *k != 0; ++k)
        if (static_cast<MO_UINT8>(*k) == c) return true;
    return false;
}

bool in_any_class(MO_UINT16 c)
{
    if (!single(c)) return false;
    for (const char *row : kClasses)
        if (in_class(row, c)) return true;
    return false;
}

// A character that may stand inside a word: a letter, a digit or a sign of a stroke class.
bool word_char(MO_UINT16 c)
{
    return ascii_letter(c) || (c >= '0' && c <= '9') || in_any_class(c);
}

// The alternatives of c with their costs; the count.
MO_INT32 alternatives(MO_UINT16 c, MO_UINT16 *code, MO_INT32 *cost)
{
    MO_INT32 n = 0;
    auto add = [&](MO_UINT16 a, MO_INT32 at) {
        for (MO_INT32 k = 0; k < n; ++k)
            if (code[k] == a) return;
        if (n < kAlternatives) {
            code[n] = a;
            cost[n++] = at;
        }
    };
    add(c, 0);
    if (ascii_letter(c)) add(other_case(c), kCaseCost);
    if (single(c))
        for (const char *row : kClasses)
            if (in_class(row, c))
                for (const char *k = row; *k != 0; ++k)
                    add(static_cast<MO_UINT8>(*k), kShapeCost);
    return n;
}

// Two letters drawn as one: the pair read, the letter it stands for.
struct Pair {
    char first, second, letter;
};
constexpr Pair kPairs[] = {{'r', 'n', 'm'}, {'v', 'v', 'w'}, {'u', 'u', 'w'}, {'v', 'u', 'w'}, {'u', 'v', 'w'},
                           {'c', 'l', 'd'}};

struct Walk {
    PVS_SRCH_HANDLE *h;
    const PVS_STRING *s;
    MO_INT32 from, len;  // the word's characters in the string
    MO_UINT16 mask;
    MO_INT32 max_cost;  // shape changes allowed, as a cost
    bool pairs;         // two characters may stand for one letter
    MO_UINT16 key[kLongest + 1];
    MO_INT32 at[kLongest];  // the character each letter of the key starts at
    MO_UINT16 best[kLongest];
    MO_INT32 best_at[kLongest];
    MO_INT32 best_len;
    MO_INT32 best_cost;  // -1 none
    bool ambiguous;
};

// The key of d letters spells the whole word at cost: kept when it is a keyword of an admitted
// category and some letter changed its shape.
MO_INT32 finish(Walk *w, MO_INT32 d, MO_INT32 cost)
{
    if (cost < kShapeCost) return PVS_OK;
    const MO_INT32 r = pvs_srch_awnn(w->h, w->key, PVS_SRCH_EXACT);
    if (r < 0) return r;
    if (w->h->result_len <= 0) return PVS_OK;
    MO_UINT16 category = 0;
    if (pvs_post_dstng_get_category(&category, w->h) < 0 || (category & w->mask) == 0) return PVS_OK;
    if ((category & PVS_CAT_KEYWORD_FLAGS) == PVS_CAT_WHOLE) return PVS_OK;
    if (w->best_cost < 0 || cost < w->best_cost) {
        w->best_cost = cost;
        w->best_len = d;
        w->ambiguous = false;
        for (MO_INT32 k = 0; k < d; ++k) {
            w->best[k] = w->key[k];
            w->best_at[k] = w->at[k];
        }
    } else if (cost == w->best_cost) {
        bool same = d == w->best_len;
        for (MO_INT32 k = 0; k < d && same; ++k)
            same = w->best[k] == w->key[k];
        w->ambiguous = w->ambiguous || !same;
    }
    return PVS_OK;
}

// Letter d of the key from character i on, the next character (or two) read as code at cost.
MO_INT32 step(Walk *w, MO_INT32 d, MO_INT32 i, MO_INT32 used, MO_UINT16 code, MO_INT32 cost);

MO_INT32 extend(Walk *w, MO_INT32 d, MO_INT32 i, MO_INT32 cost)
{
    const MO_UINT16 c = pvs_post_first(w->s, w->from + i);
    MO_UINT16 code[kAlternatives];
    MO_INT32 costs[kAlternatives];
    const MO_INT32 n = alternatives(c, code, costs);
    for (MO_INT32 a = 0; a < n; ++a) {
        const MO_INT32 r = step(w, d, i, 1, code[a], cost + costs[a]);
        if (r < 0) return r;
    }
    if (!w->pairs || i + 1 >= w->len) return PVS_OK;
    const MO_UINT16 letter = pvs_post_two_pieces(c, pvs_post_first(w->s, w->from + i + 1));
    return letter != 0 ? step(w, d, i, 2, letter, cost + kShapeCost) : PVS_OK;
}

MO_INT32 step(Walk *w, MO_INT32 d, MO_INT32 i, MO_INT32 used, MO_UINT16 code, MO_INT32 cost)
{
    if (cost > w->max_cost + kCaseCost * w->len) return PVS_OK;
    if ((cost / kShapeCost) * kShapeCost > w->max_cost) return PVS_OK;
    w->key[d] = code;
    w->key[d + 1] = 0;
    w->at[d] = i;
    if (i + used >= w->len) return finish(w, d + 1, cost);
    const MO_INT32 r = pvs_srch_awnn(w->h, w->key, PVS_SRCH_PREFIX);
    if (r < 0) return r;
    if (w->h->result_len <= 0) return PVS_OK;
    return extend(w, d + 1, i + used, cost);
}

// Shape changes a word of len letters may take.
MO_INT32 shape_changes(MO_INT32 len)
{
    return len >= 10 ? 3 : (len >= 7 ? 2 : 1);
}

bool address_string(const PVS_STRING *s)
{
    for (MO_INT32 k = 0; k < s->char_num; ++k) {
        const MO_UINT16 c = pvs_post_first(s, k);
        if (c == '@') return true;
        if (c == '/' && k + 1 < s->char_num && pvs_post_first(s, k + 1) == '/') return true;
        if (k + 3 < s->char_num && (c == 'w' || c == 'W') && pvs_post_first(s, k + 3) == '.' &&
            (pvs_post_first(s, k + 1) | 0x20) == 'w' && (pvs_post_first(s, k + 2) | 0x20) == 'w')
            return true;
    }
    return false;
}

}  // namespace

void pvs_post_second_candidate(PVS_CHAR *c, MO_UINT16 code)
{
    MO_INT32 n = pvs_post_cands(c);
    if (n == 0) return;
    MO_INT32 from = n;  // the place that frees up
    for (MO_INT32 k = 1; k < n; ++k)
        if (pvs_char_code(c, k) == code) from = k;
    if (from == n && n == PVS_CANDIDATES) from = n - 1;
    for (MO_INT32 k = from; k > 1; --k) {
        pvs_char_set_code(c, k, pvs_char_code(c, k - 1));
        pvs_char_set_score(c, k, pvs_char_score(c, k - 1));
        c->attr[k] = c->attr[k - 1];
    }
    pvs_char_set_code(c, 1, code);
    pvs_char_set_score(c, 1, pvs_char_score(c, 0));
    c->attr[1] = c->attr[0];
    if (from == n) c->cand_num = n + 1;
}

bool pvs_post_lookalike(MO_UINT16 a, MO_UINT16 b)
{
    if (a == b) return true;
    if (ascii_letter(a) && other_case(a) == b) return true;
    if (!single(a) || !single(b)) return false;
    for (const char *row : kClasses)
        if (in_class(row, a) && in_class(row, b)) return true;
    return false;
}

MO_UINT16 pvs_post_two_pieces(MO_UINT16 first, MO_UINT16 second)
{
    for (const Pair &p : kPairs)
        if (first == static_cast<MO_UINT8>(p.first) && second == static_cast<MO_UINT8>(p.second))
            return static_cast<MO_UINT8>(p.letter);
    return 0;
}

MO_INT32 pvs_post_lookalike_keywords(PVS_STRING *s, MO_UINT16 mask, bool lift, PVS_SRCH_HANDLE *h, MO_INT32 *words)
{
    if (s == nullptr || h == nullptr || words == nullptr) return PVS_ERR_POST_NULL;
    *words = 0;
    if (pvs_post_bad_count(s)) return PVS_ERR_POST_RANGE;
    if (address_string(s)) return PVS_OK;
    MO_INT32 start = 0;
    while (start < s->char_num) {
        if (!word_char(pvs_post_first(s, start))) {
            ++start;
            continue;
        }
        MO_INT32 end = start;
        MO_INT32 letters = 0;
        while (end < s->char_num && word_char(pvs_post_first(s, end))) {
            if (ascii_letter(pvs_post_first(s, end))) ++letters;
            ++end;
        }
        const MO_INT32 len = end - start;
        // a word mostly of letters, long enough not to meet a keyword by chance
        if (len >= PVS_LOOKALIKE_MIN_LETTERS && 2 * letters > len) {
            Walk w{};
            w.h = h;
            w.s = s;
            w.mask = mask;
            w.max_cost = shape_changes(len) * kShapeCost;
            w.pairs = lift;
            w.best_cost = -1;
            const MO_INT32 tries = len > kTail ? 2 : 1;
            for (MO_INT32 t = 0; t < tries && w.best_cost < 0; ++t) {
                if (t == 0 && len > kLongest) continue;
                w.from = t == 0 ? start : end - kTail;
                w.len = t == 0 ? len : kTail;
                const MO_INT32 r = extend(&w, 0, 0, 0);
                if (r < 0) return r;
            }
            if (w.best_cost >= 0 && !w.ambiguous) {
                // from the last letter, so that a pair made one leaves the earlier places as they are
                for (MO_INT32 k = w.best_len - 1; k >= 0; --k) {
                    const MO_INT32 at = w.from + w.best_at[k];
                    const MO_INT32 next = k + 1 < w.best_len ? w.from + w.best_at[k + 1] : w.from + w.len;
                    PVS_CHAR *c = &s->ch[at];
                    if (w.best[k] != pvs_post_first(s, at)) {
                        pvs_post_second_candidate(c, w.best[k]);
                        if (lift) pvs_corr_lift(c, 1);
                    }
                    if (next - at == 2) {
                        const PVS_CHAR &second = s->ch[at + 1];
                        c->width = second.x + second.width - c->x;
                        pvs_post_remove_chars(s, at + 1, 1);
                        end -= 1;
                    }
                }
                ++*words;
            }
        }
        start = end;
    }
    return PVS_OK;
}
