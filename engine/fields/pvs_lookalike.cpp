// Keywords of Latin strings read with look-alike letters: a dictionary walk over the letters of a
// word where each letter may stand for the others of its shape class.
#include "pvs_lookalike.h"

#include <stdint.h>
#include <string.h>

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
constexpr Pair kPairs[] = {{'r', 'n', 'm'}, {'v', 'v', 'w'}, {'u', 'u', 'w'},
                           {'v', 'u', 'w'}, {'u', 'v', 'w'}, {'c', 'l', 'd'}};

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

void pvs_post_set_reading(PVS_STRING *s, MO_INT32 i, MO_UINT16 code)
{
    PVS_CHAR *c = &s->ch[i];
    pvs_char_set_code(c, 0, code);
    for (MO_INT32 k = 1; k < PVS_CANDIDATES; ++k) {
        pvs_char_set_code(c, k, 0);
        pvs_char_set_score(c, k, 0xFFFF);
    }
    c->cand_num = 1;
}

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

namespace {

// Keywords of a category gathered from the search handle's dictionary into its keyword list.
struct Titles {
    PVS_SRCH_HANDLE *h;
    MO_UINT16 mask = PVS_CAT_TITLE;
    MO_INT32 n = 0;
    MO_INT32 len[PVS_SRCH_KEYWORDS];
    bool tails = false;                              // a keyword kept by its tail alone may end a longer word
    MO_INT32 least = PVS_MISREAD_TITLE_MIN_LETTERS;  // shortest keyword gathered
};

// Letters a word may hold before a keyword kept by its tail ("Dev" of "elopment").
constexpr MO_INT32 kHeadMost = 6;

// A keyword kept by its tail: it opens with a small letter.
bool tail_keyword(const MO_UINT16 *k)
{
    return k[0] >= 'a' && k[0] <= 'z';
}

constexpr MO_INT32 kTitleChars = PVS_SRCH_KEYWORD_CHARS - 1;
// Entries read per capital: the rule entries all begin with one capital.
constexpr MO_INT32 kEntriesPerCapital = 4000;

bool gather_title(void *context, const PVS_SRCH_HANDLE *h)
{
    Titles *t = static_cast<Titles *>(context);
    const MO_INT32 len = h->reading_len;
    if (len < t->least || len > kTitleChars) return false;
    MO_INT32 capitals = 0;
    for (MO_INT32 k = 0; k < len; ++k) {
        if (!ascii_letter(h->reading[k])) return false;
        capitals += h->reading[k] >= 'A' && h->reading[k] <= 'Z';
    }
    // a keyword in capitals is its word in other letters: words are aligned without their case
    if (capitals == len) return false;
    // nor a tail of a keyword gathered (the whole keywords come first)
    if (tail_keyword(h->reading))
        for (MO_INT32 q = 0; q < t->n; ++q) {
            const MO_INT32 shift = t->len[q] - len;
            bool ends = shift > 0;
            for (MO_INT32 k = 0; k < len && ends; ++k)
                ends = t->h->keywords[q][shift + k] == h->reading[k];
            if (ends) return false;
        }
    MO_UINT16 category = 0;
    if (pvs_post_dstng_get_category(&category, h) < 0 || (category & t->mask) == 0 ||
        (category & PVS_CAT_KEYWORD_FLAGS) == PVS_CAT_WHOLE)
        return false;
    for (MO_INT32 k = 0; k < len; ++k)
        t->h->keywords[t->n][k] = h->reading[k];
    t->h->keywords[t->n][len] = 0;
    t->len[t->n] = len;
    return ++t->n == PVS_SRCH_KEYWORDS;
}

MO_INT32 gather_titles(Titles *t)
{
    for (MO_UINT16 c = 'A'; c <= 'Z' && t->n < PVS_SRCH_KEYWORDS; ++c) {
        const MO_UINT16 key[2] = {c, 0};
        const MO_INT32 r = pvs_srch_each_prefixed(t->h, key, kEntriesPerCapital, gather_title, t);
        if (r < 0) return r;
    }
    // and the keywords kept by their tails alone, which open with a small letter
    for (MO_UINT16 c = 'a'; c <= 'z' && t->tails && t->n < PVS_SRCH_KEYWORDS; ++c) {
        const MO_UINT16 key[2] = {c, 0};
        const MO_INT32 r = pvs_srch_each_prefixed(t->h, key, kEntriesPerCapital, gather_title, t);
        if (r < 0) return r;
    }
    // a long keyword is kept by its last letters as well: the tail is no keyword of its own
    MO_INT32 kept = 0;
    for (MO_INT32 q = 0; q < t->n; ++q) {
        bool tail = false;
        for (MO_INT32 o = 0; o < t->n && !tail; ++o) {
            const MO_INT32 shift = t->len[o] - t->len[q];
            if (shift <= 0) continue;
            tail = true;
            for (MO_INT32 k = 0; k < t->len[q] && tail; ++k)
                tail = t->h->keywords[q][k] == t->h->keywords[o][shift + k];
        }
        if (tail) continue;
        if (kept != q) {
            memcpy(t->h->keywords[kept], t->h->keywords[q], sizeof t->h->keywords[q]);
            t->len[kept] = t->len[q];
        }
        ++kept;
    }
    t->n = kept;
    return PVS_OK;
}

// Edit costs: a letter of the other case, an edit of letters drawn alike, an edit; a word's case
// costs stay under one edit of shape, two edits of shape cost one edit.
constexpr MO_INT32 kEditCost = 64, kShapeEdit = 32, kCaseOnly = 1;
constexpr MO_INT32 kWordMost = 24;

MO_UINT16 folded(MO_UINT16 c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<MO_UINT16>(c - 'A' + 'a') : c;
}

enum Edit : MO_UINT8 { kKeep, kSwap, kExtra, kMissing, kTwoForOne, kOneForTwo, kTwoForTwo };
// Marks an edit of letters drawn alike.
constexpr MO_UINT8 kShaped = 0x80;

// Letters drawn alike besides the shape classes: a stem with a bar or a hook.
constexpr const char *kStemPairs[] = {"ft", "fi", "fl"};

// A read letter for a printed one drawn alike (of one shape class, or a stem with a bar or hook).
bool shape_alike(MO_UINT16 read, MO_UINT16 printed)
{
    if (pvs_post_lookalike(read, printed)) return true;
    const MO_UINT16 a = folded(read), b = folded(printed);
    for (const char *p : kStemPairs)
        if ((a == static_cast<MO_UINT8>(p[0]) && b == static_cast<MO_UINT8>(p[1])) ||
            (a == static_cast<MO_UINT8>(p[1]) && b == static_cast<MO_UINT8>(p[0])))
            return true;
    return false;
}

// Printed letters read as other letters of a like outline: the letters printed, the letters read.
struct Outline {
    const char *printed, *read;
};
constexpr Outline kOutlines[] = {
    {"ld", "M"}, {"ll", "M"}, {"rt", "n"}, {"rv", "nr"}, {"m", "rn"},
    {"w", "vv"}, {"w", "uu"}, {"d", "cl"}, {"Fi", "H"},
};

// Whether the read codes r (rn) stand for the printed codes k (kn) by an outline of the table.
bool outline(const MO_UINT16 *r, MO_INT32 rn, const MO_UINT16 *k, MO_INT32 kn)
{
    for (const Outline &o : kOutlines) {
        if (static_cast<MO_INT32>(strlen(o.printed)) != kn || static_cast<MO_INT32>(strlen(o.read)) != rn) continue;
        bool same = true;
        for (MO_INT32 x = 0; x < kn && same; ++x)
            same = k[x] == static_cast<MO_UINT8>(o.printed[x]);
        for (MO_INT32 x = 0; x < rn && same; ++x)
            same = r[x] == static_cast<MO_UINT8>(o.read[x]);
        if (same) return true;
    }
    return false;
}

// A sign a lost stroke of a letter is read as.
bool stroke_sign(MO_UINT16 c)
{
    return c == '`' || c == '\'' || c == ';' || c == ',' || c == '.';
}

bool stroke(MO_UINT16 c)
{
    return c == 'l' || c == 'I' || c == '|' || c == '1' || c == 'i' || c == '!';
}

// A capital drawn on an upright stem at its left, which a stroke alone is read for when the rest
// of the letter is lost.
bool stem_capital(MO_UINT16 c)
{
    return c > 0 && c < 0x80 && strchr("BDEFHKLMNPR", static_cast<int>(c)) != nullptr;
}

// Cheapest alignment of read codes w (m) with keyword k (n): costs and the edit reaching each cell.
struct Alignment {
    MO_INT32 cost[kWordMost + 1][kTitleChars + 1];
    MO_UINT8 edit[kWordMost + 1][kTitleChars + 1];

    // head: the first letters of w, up to kHeadMost, may stand before the keyword at no cost
    MO_INT32 align(const MO_UINT16 *w, MO_INT32 m, const MO_UINT16 *k, MO_INT32 n, bool head = false)
    {
        for (MO_INT32 i = 0; i <= m; ++i)
            for (MO_INT32 j = 0; j <= n; ++j) {
                MO_INT32 best = (i == 0 || (head && i <= kHeadMost)) && j == 0 ? 0 : INT32_MAX;
                MO_UINT8 how = kKeep;
                auto offer = [&](MO_INT32 c, Edit e) {
                    if (c < best) {
                        best = c;
                        how = e;
                    }
                };
                if (i > 0 && j > 0) {
                    const MO_UINT16 a = w[i - 1], b = k[j - 1];
                    const MO_INT32 step = a == b ? 0 : (folded(a) == folded(b) ? kCaseOnly : kEditCost);
                    offer(cost[i - 1][j - 1] + step, step < kEditCost ? kKeep : kSwap);
                    // a stroke alone at the word's start for a capital on a stem ("l" of "F")
                    const bool stem = i == 1 && j == 1 && stroke(a) && stem_capital(b);
                    if (step == kEditCost && (shape_alike(a, b) || stem))
                        offer(cost[i - 1][j - 1] + kShapeEdit, static_cast<Edit>(kSwap | kShaped));
                }
                if (i > 0) offer(cost[i - 1][j] + kEditCost, kExtra);
                if (j > 0) offer(cost[i][j - 1] + kEditCost, kMissing);
                if (i > 1 && j > 0) {
                    // a capital and a stroke of it read as a sign ("L`" of "C") at the word's start
                    const bool torn = i == 2 && j == 1 && stroke_sign(w[1]) && k[0] >= 'A' && k[0] <= 'Z' &&
                                      ((w[0] >= 'A' && w[0] <= 'Z') || stroke(w[0]));
                    const bool shaped = torn || outline(w + i - 2, 2, k + j - 1, 1);
                    offer(cost[i - 2][j - 1] + (shaped ? kShapeEdit : kEditCost),
                          static_cast<Edit>(kTwoForOne | (shaped ? kShaped : 0)));
                }
                if (i > 0 && j > 1) {
                    const bool shaped = outline(w + i - 1, 1, k + j - 2, 2);
                    offer(cost[i - 1][j - 2] + (shaped ? kShapeEdit : kEditCost),
                          static_cast<Edit>(kOneForTwo | (shaped ? kShaped : 0)));
                }
                if (i > 1 && j > 1 && outline(w + i - 2, 2, k + j - 2, 2))
                    offer(cost[i - 2][j - 2] + kShapeEdit, static_cast<Edit>(kTwoForTwo | kShaped));
                cost[i][j] = best;
                edit[i][j] = how;
            }
        return cost[m][n];
    }

    // Letters of w (m) before the keyword (n) on the cheapest alignment; -1 when the keyword's first
    // letter is not read as itself.
    MO_INT32 head_of(MO_INT32 m, MO_INT32 n) const
    {
        MO_INT32 i = m, j = n;
        while (j > 0) {
            const MO_UINT8 e = edit[i][j] & ~kShaped;
            if ((j == 1 || (j == 2 && (e == kOneForTwo || e == kTwoForTwo))) && edit[i][j] != kKeep) return -1;
            switch (e) {
            case kExtra:
                --i;
                continue;
            case kMissing:
                --j;
                continue;
            case kTwoForOne:
                i -= 2;
                --j;
                continue;
            case kOneForTwo:
                --i;
                j -= 2;
                continue;
            case kTwoForTwo:
                i -= 2;
                j -= 2;
                continue;
            default:
                --i;
                --j;
            }
        }
        return i;
    }
};

// Edits allowed in a keyword of n letters.
MO_INT32 edits_allowed(MO_INT32 n)
{
    return n >= 8 ? 2 : 1;
}

// Edits of shape allowed in a keyword of n letters (at most most edits): two for each edit, and one
// alone in a keyword of four or five letters.
MO_INT32 shapes_allowed(MO_INT32 n, MO_INT32 most)
{
    if (n < PVS_MISREAD_TITLE_MIN_LETTERS) return 1;
    const MO_INT32 edits = edits_allowed(n) < most ? edits_allowed(n) : most;
    return 2 * edits;
}

// A character taking code, the read code kept as its second candidate.
void take(PVS_CHAR *c, MO_UINT16 code)
{
    if (pvs_char_code(c, 0) == code) return;
    pvs_post_second_candidate(c, code);
    pvs_corr_lift(c, 1);
}

struct TitleFit {
    MO_INT32 string = -1, from = 0, len = 0;  // the word
    MO_INT32 keyword = -1, edits = 0, cost = 0;
    bool ambiguous = false;
    bool exact = false;  // the word is a keyword
};

// Whether the word is the keyword with a letter more or less at its end ("Partners", "Office" for
// "Officer", "Operation"): a word of its own, not a misreading.
bool end_letter_apart(const MO_UINT16 *w, MO_INT32 len, const MO_UINT16 *k, MO_INT32 n)
{
    if (len - n != 1 && n - len != 1) return false;
    const MO_INT32 shorter = len < n ? len : n;
    for (MO_INT32 i = 0; i < shorter; ++i)
        if (folded(w[i]) != folded(k[i])) return false;
    return true;
}

// The title keyword nearest the word of len codes (folded texts that differ make a tie ambiguous).
void nearest_title(const Titles &t, const MO_UINT16 *w, MO_INT32 len, MO_INT32 most, Alignment *a, TitleFit *fit)
{
    for (MO_INT32 q = 0; q < t.n; ++q) {
        const MO_INT32 n = t.len[q];
        const bool head = t.tails && tail_keyword(t.h->keywords[q]);
        // a keyword kept by its tail, with letters of the word before it, at one edit; edits counted
        // in edits of shape, two to an edit
        const MO_INT32 allowed = head ? 2 : shapes_allowed(n, most);
        if (len > n + allowed + (head ? kHeadMost : 0) || len < n - allowed + (head ? 1 : 0)) continue;
        // a word that ends with a whole keyword is read right at its end ("ofOperations")
        if (t.tails && !head && len > n && a->align(w, len, t.h->keywords[q], n, true) < kShapeEdit &&
            a->head_of(len, n) == len - n) {
            fit->exact = true;
            continue;
        }
        const MO_INT32 cost = a->align(w, len, t.h->keywords[q], n, head);
        const MO_INT32 edits = cost / kShapeEdit;
        // a tail keyword ends a word that opens with letters of its own, and its first letter is read
        if (head && a->head_of(len, n) < 1) continue;
        const MO_INT32 skip = head ? a->head_of(len, n) : 0;
        // a word that is a keyword stays
        if (edits < 1 && len - skip == n) {
            fit->exact = true;
            continue;
        }
        if (edits < 1 || edits > allowed || end_letter_apart(w + skip, len - skip, t.h->keywords[q], n)) continue;
        // nor a word whose end and the keyword's are not one letter each ("Officc" is no "Officer",
        // "Strategic" no "Strategy"), but for letters of a like outline ("Suppon")
        const MO_UINT8 last = a->edit[len][n];
        if (last != kKeep && (last & ~kShaped) != kSwap && (last & kShaped) == 0) continue;
        if (fit->keyword >= 0 && edits > fit->edits) continue;
        // at as many edits a keyword of the whole word goes before one kept by its tail
        const bool best_tail = fit->keyword >= 0 && t.tails && tail_keyword(t.h->keywords[fit->keyword]);
        if (fit->keyword >= 0 && edits == fit->edits && head && !best_tail) continue;
        if (fit->keyword >= 0 && edits == fit->edits && !head && best_tail) fit->keyword = -1;
        if (fit->keyword >= 0 && edits == fit->edits) {
            bool same = n == t.len[fit->keyword];
            for (MO_INT32 k = 0; k < n && same; ++k)
                same = folded(t.h->keywords[q][k]) == folded(t.h->keywords[fit->keyword][k]);
            if (!same) fit->ambiguous = true;
            if (!same || cost >= fit->cost) continue;
        } else {
            fit->ambiguous = false;
        }
        fit->keyword = q;
        fit->edits = edits;
        fit->cost = cost;
    }
}

// The word of s at from (len characters) spelt as keyword q.
void mend_word(PVS_STRING *s, MO_INT32 from, MO_INT32 len, const Titles &t, MO_INT32 q, Alignment *a)
{
    const MO_INT32 n = t.len[q];
    MO_UINT16 w[kWordMost];
    MO_INT32 capitals = 0, small = 0;
    for (MO_INT32 i = 0; i < len; ++i) {
        w[i] = pvs_post_first(s, from + i);
        capitals += w[i] >= 'A' && w[i] <= 'Z';
        small += w[i] >= 'a' && w[i] <= 'z';
    }
    // a word printed in capitals keeps them
    MO_UINT16 k[kTitleChars];
    for (MO_INT32 j = 0; j < n; ++j) {
        const MO_UINT16 c = t.h->keywords[q][j];
        k[j] = capitals > 2 * small && c >= 'a' && c <= 'z' ? static_cast<MO_UINT16>(c - 'a' + 'A') : c;
    }
    const bool head = t.tails && tail_keyword(t.h->keywords[q]);
    a->align(w, len, t.h->keywords[q], n, head);
    PVS_CHAR made[kTitleChars];
    MO_INT32 i = len, j = n;
    while (j > 0) {
        const PVS_CHAR &near = s->ch[from + (i > 0 ? i - 1 : 0)];
        switch (a->edit[i][j] & ~kShaped) {
        case kExtra:
            --i;
            continue;
        case kMissing:
            made[--j] = near;
            made[j].cand_num = 1;
            pvs_char_set_code(&made[j], 0, k[j]);
            continue;
        case kTwoForOne:
            made[j - 1] = s->ch[from + i - 2];
            made[j - 1].width = near.x + near.width - made[j - 1].x;
            take(&made[j - 1], k[j - 1]);
            i -= 2;
            --j;
            continue;
        case kOneForTwo:
            made[j - 1] = near;
            made[j - 2] = near;
            made[j - 2].width = near.width / 2;
            made[j - 1].x = near.x + near.width / 2;
            made[j - 1].width = near.width - near.width / 2;
            take(&made[j - 1], k[j - 1]);
            take(&made[j - 2], k[j - 2]);
            --i;
            j -= 2;
            continue;
        case kTwoForTwo:
            made[j - 1] = near;
            made[j - 2] = s->ch[from + i - 2];
            take(&made[j - 1], k[j - 1]);
            take(&made[j - 2], k[j - 2]);
            i -= 2;
            j -= 2;
            continue;
        default:
            made[j - 1] = near;
            take(&made[j - 1], k[j - 1]);
            --i;
            --j;
        }
    }
    // the letters before a tail keyword stay as read
    const MO_INT32 kept = head ? i : 0;
    const MO_INT32 tail = s->char_num - from - len;
    memmove(&s->ch[from + kept + n], &s->ch[from + len], sizeof(PVS_CHAR) * static_cast<size_t>(tail));
    memcpy(&s->ch[from + kept], made, sizeof(PVS_CHAR) * static_cast<size_t>(n));
    s->char_num += kept + n - len;
}

constexpr MO_INT32 kWordsMost = 6;

// A sign a piece of a letter is read as ("Scieni.ist"), taken into a word between word characters.
bool piece_sign(MO_UINT16 c)
{
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '\'' || c == '`';
}

// The words of s, runs of word characters and signs between them, at most kWordsMost (more:
// kWordsMost + 1). The count.
MO_INT32 words_of(const PVS_STRING &s, MO_INT32 *from, MO_INT32 *len)
{
    MO_INT32 words = 0;
    for (MO_INT32 k = 0; k < s.char_num;) {
        if (!word_char(pvs_post_first(&s, k))) {
            ++k;
            continue;
        }
        MO_INT32 e = k;
        while (e < s.char_num &&
               (word_char(pvs_post_first(&s, e)) ||
                (piece_sign(pvs_post_first(&s, e)) && e + 1 < s.char_num && word_char(pvs_post_first(&s, e + 1)))))
            ++e;
        if (words == kWordsMost) return words + 1;
        from[words] = k;
        len[words++] = e - k;
        k = e;
    }
    return words;
}

// The nearest keyword of the word of s at from (len characters) with digits digits, mostly letters;
// a fit without a keyword when there is none.
TitleFit word_fit(const PVS_STRING &s, MO_INT32 from, MO_INT32 len, MO_INT32 digits, MO_INT32 most, const Titles &t,
                  Alignment *a)
{
    TitleFit fit;
    // a word as short as the shortest keyword gathered, or a letter shorter than a title's
    const MO_INT32 shortest = t.least >= PVS_MISREAD_TITLE_MIN_LETTERS ? t.least - 1 : t.least;
    if (len < shortest || len > kWordMost) return fit;
    // a word between spaces: a sign beside it may be a piece of its letters
    const MO_UINT16 before = from > 0 ? pvs_post_first(&s, from - 1) : ' ';
    const MO_UINT16 after = from + len < s.char_num ? pvs_post_first(&s, from + len) : ' ';
    if (before != ' ' || (after != ' ' && after != ',' && after != '.')) return fit;
    MO_UINT16 w[kWordMost];
    MO_INT32 letters = 0, inside = 0;
    for (MO_INT32 k = 0; k < len; ++k) {
        w[k] = pvs_post_first(&s, from + k);
        letters += ascii_letter(w[k]);
        inside += w[k] >= '0' && w[k] <= '9';
    }
    if (inside != digits || 2 * letters <= len) return fit;
    nearest_title(t, w, len, most, a, &fit);
    if (fit.ambiguous || fit.exact) fit.keyword = -1;
    fit.from = from;
    fit.len = len;
    return fit;
}

// A stroke alone at the line's start or after a space, a space and a word in small letters that
// spelt with a capital on a stem for the stroke is the keyword nearest it, by the rules above:
// the space goes and the word takes the keyword's letters. Whether it did.
bool join_stroke(PVS_STRING *s, const Titles &t, Alignment *a)
{
    for (MO_INT32 p = 0; p + 3 < s->char_num; ++p) {
        if ((p > 0 && pvs_post_first(s, p - 1) != ' ') || !stroke(pvs_post_first(s, p)) ||
            pvs_post_first(s, p + 1) != ' ')
            continue;
        const MO_UINT16 next = pvs_post_first(s, p + 2);
        if (next < 'a' || next > 'z') continue;
        MO_UINT16 w[kWordMost];
        w[0] = pvs_post_first(s, p);
        MO_INT32 len = 1;
        MO_INT32 e = p + 2;
        while (e < s->char_num && ascii_letter(pvs_post_first(s, e)) && len < kWordMost)
            w[len++] = pvs_post_first(s, e++);
        if (e < s->char_num && pvs_post_first(s, e) != ' ') continue;
        TitleFit fit;
        nearest_title(t, w, len, 2, a, &fit);
        if (fit.keyword < 0 || fit.ambiguous || fit.exact || !stem_capital(t.h->keywords[fit.keyword][0])) continue;
        pvs_post_remove_chars(s, p + 1, 1);
        mend_word(s, p, len, t, fit.keyword, a);
        return true;
    }
    return false;
}

bool title_string(const PVS_STRING &s)
{
    if (s.category != 0 || s.char_num < PVS_MISREAD_TITLE_MIN_LETTERS - 1 || s.char_num > 40) return false;
    if (pvs_post_bad_count(&s) || address_string(&s)) return false;
    for (MO_INT32 k = 0; k < s.char_num; ++k)
        if (pvs_post_wide(pvs_post_first(&s, k))) return false;
    return true;
}

}  // namespace

MO_INT32 pvs_post_misread_title(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *h, MO_INT32 *position)
{
    if (list == nullptr || h == nullptr || position == nullptr) return PVS_ERR_POST_NULL;
    *position = -1;
    if (count < 1 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    bool open = false;
    for (MO_INT32 i = 0; i < count && !open; ++i)
        open = title_string(list[i]);
    if (!open) return PVS_OK;
    Titles t;
    t.h = h;
    MO_INT32 r = gather_titles(&t);
    if (r < 0) return r;
    Alignment a;
    TitleFit best;
    for (MO_INT32 i = 0; i < count; ++i) {
        const PVS_STRING &s = list[i];
        if (!title_string(s)) continue;
        // a title has few words and no number
        MO_INT32 from[kWordsMost], len[kWordsMost], digits = 0;
        const MO_INT32 words = words_of(s, from, len);
        if (words > 5) continue;
        for (MO_INT32 k = 0; k < s.char_num; ++k)
            digits += pvs_post_first(&s, k) >= '0' && pvs_post_first(&s, k) <= '9';
        for (MO_INT32 q = 0; q < words; ++q) {
            TitleFit fit = word_fit(s, from[q], len[q], digits, 2, t, &a);
            if (fit.keyword < 0 || (best.keyword >= 0 && fit.edits >= best.edits)) continue;
            fit.string = i;
            best = fit;
        }
    }
    if (best.keyword < 0) return PVS_OK;
    PVS_STRING *s = &list[best.string];
    if (s->char_num - best.len + t.len[best.keyword] > PVS_CHARS) return PVS_OK;
    mend_word(s, best.from, best.len, t, best.keyword, &a);
    *position = best.string;
    return PVS_OK;
}

MO_INT32 pvs_post_misread_keywords(PVS_STRING *s, MO_UINT16 mask, PVS_SRCH_HANDLE *h, MO_INT32 *words)
{
    if (s == nullptr || h == nullptr || words == nullptr) return PVS_ERR_POST_NULL;
    *words = 0;
    if (pvs_post_bad_count(s) || address_string(s)) return pvs_post_bad_count(s) ? PVS_ERR_POST_RANGE : PVS_OK;
    for (MO_INT32 k = 0; k < s->char_num; ++k)
        if (pvs_post_wide(pvs_post_first(s, k))) return PVS_OK;
    MO_INT32 from[kWordsMost], len[kWordsMost];
    MO_INT32 n = words_of(*s, from, len);
    if (n > kWordsMost) return PVS_OK;
    bool open = false;
    for (MO_INT32 q = 0; q < n && !open; ++q)
        open = len[q] >= PVS_MISREAD_KEYWORD_MIN_LETTERS || (q + 1 < n && len[q] == 1);
    if (!open) return PVS_OK;
    Titles t;
    t.h = h;
    t.mask = mask;
    t.tails = true;
    t.least = PVS_MISREAD_KEYWORD_MIN_LETTERS;
    const MO_INT32 r = gather_titles(&t);
    if (r < 0) return r;
    Alignment a;
    // a capital on a stem read as a stroke alone before the rest of its word ("l inancial")
    if (join_stroke(s, t, &a)) {
        ++*words;
        n = words_of(*s, from, len);
    }
    // from the last word, so that a word mended leaves the places of the earlier ones
    for (MO_INT32 q = n - 1; q >= 0; --q) {
        MO_INT32 digits = 0;
        for (MO_INT32 k = from[q]; k < from[q] + len[q]; ++k)
            digits += pvs_post_first(s, k) >= '0' && pvs_post_first(s, k) <= '9';
        const TitleFit fit = word_fit(*s, from[q], len[q], digits, 2, t, &a);
        if (fit.keyword < 0 || s->char_num - fit.len + t.len[fit.keyword] > PVS_CHARS) continue;
        mend_word(s, fit.from, fit.len, t, fit.keyword, &a);
        ++*words;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_keyword_capital(PVS_STRING *s, MO_UINT16 mask, PVS_SRCH_HANDLE *h, MO_INT32 *changed)
{
    if (s == nullptr || h == nullptr || changed == nullptr) return PVS_ERR_POST_NULL;
    *changed = 0;
    if (pvs_post_bad_count(s)) return PVS_ERR_POST_RANGE;
    if (address_string(s)) return PVS_OK;
    // the first word in small letters; no other word of the line in small letters alone (a line
    // set in small letters keeps them)
    MO_INT32 words = 0;
    MO_INT32 end = 0;
    for (MO_INT32 k = 0; k < s->char_num;) {
        if (pvs_post_first(s, k) == ' ') {
            ++k;
            continue;
        }
        MO_INT32 e = k;
        bool small = true;
        while (e < s->char_num && pvs_post_first(s, e) != ' ') {
            const MO_UINT16 c = pvs_post_first(s, e);
            small = small && c >= 'a' && c <= 'z';
            ++e;
        }
        if (words == 0) {
            if (k != 0 || !small || e > kLongest) return PVS_OK;
            end = e;
        } else if (small && e - k >= 3) {
            return PVS_OK;
        }
        ++words;
        k = e;
    }
    if (end < PVS_LOOKALIKE_MIN_LETTERS) return PVS_OK;
    MO_UINT16 key[kLongest + 1];
    for (MO_INT32 k = 0; k < end; ++k)
        key[k] = pvs_post_first(s, k);
    key[0] = other_case(key[0]);
    key[end] = 0;
    const MO_INT32 r = pvs_srch_awnn(h, key, PVS_SRCH_EXACT);
    if (r < 0) return r;
    if (h->result_len <= 0) return PVS_OK;
    MO_UINT16 category = 0;
    if (pvs_post_dstng_get_category(&category, h) < 0 || (category & mask) == 0) return PVS_OK;
    pvs_post_second_candidate(&s->ch[0], key[0]);
    pvs_corr_lift(&s->ch[0], 1);
    *changed = 1;
    return PVS_OK;
}

MO_INT32 pvs_post_split_capital(PVS_STRING *s)
{
    if (s == nullptr || pvs_post_bad_count(s) || s->char_num < 5) return 0;
    auto bar = [](MO_UINT16 c) { return c == 'I' || c == 'l' || c == '|'; };
    const MO_UINT16 c3 = pvs_post_first(s, 3);
    if (!bar(pvs_post_first(s, 0)) || pvs_post_first(s, 1) != ' ' || !bar(pvs_post_first(s, 2)) || c3 < 'a' || c3 > 'z')
        return 0;
    PVS_CHAR *c = &s->ch[0];
    const PVS_CHAR &second = s->ch[2];
    c->width = second.x + second.width - c->x;
    pvs_post_second_candidate(c, 'H');
    pvs_corr_lift(c, 1);
    pvs_post_remove_chars(s, 1, 2);
    return 1;
}
