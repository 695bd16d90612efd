// Latin letters decided by their size and their word.
#include "pvs_lettercase.h"

#include "pvs_corr.h"
#include "pvs_judge.h"
#include "pvs_lookalike.h"

namespace {

bool small_letter(MO_UINT16 c)
{
    return c >= 'a' && c <= 'z';
}

bool capital(MO_UINT16 c)
{
    return c >= 'A' && c <= 'Z';
}

bool letter(MO_UINT16 c)
{
    return small_letter(c) || capital(c);
}

bool digit(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}

bool one_of(const char *set, MO_UINT16 c)
{
    for (const char *k = set; *k != 0; ++k)
        if (static_cast<MO_UINT8>(*k) == c) return true;
    return false;
}

MO_UINT16 lower(MO_UINT16 c)
{
    return capital(c) ? static_cast<MO_UINT16>(c + 0x20) : c;
}

MO_UINT16 upper(MO_UINT16 c)
{
    return small_letter(c) ? static_cast<MO_UINT16>(c - 0x20) : c;
}

// Letters drawn alike in both cases but for their size.
constexpr const char *kTwins = "cosuvwxz";
// Small letters without ascender or descender and unlike their capital; capitals unlike their
// small letter (I and the bars left out); ascenders, whose tops stand about as high.
constexpr const char *kSmall = "aemnr";
constexpr const char *kCapitals = "ABDEFGHKLMNPRT";
constexpr const char *kAscenders = "bdhk";

MO_INT32 abs_of(MO_INT32 v)
{
    return v < 0 ? -v : v;
}

// Heights of a kind kept for the median.
constexpr MO_INT32 kHeights = 32;

struct Heights {
    MO_INT32 h[kHeights];
    MO_INT32 n = 0;
    void add(MO_INT32 v)
    {
        if (n < kHeights) h[n++] = v;
    }
    MO_INT32 median()
    {
        for (MO_INT32 i = 1; i < n; ++i)
            for (MO_INT32 k = i; k > 0 && h[k - 1] > h[k]; --k) {
                const MO_INT32 t = h[k];
                h[k] = h[k - 1];
                h[k - 1] = t;
            }
        return n > 0 ? h[n / 2] : 0;
    }
};

// code becomes the first candidate of c, with the first score; the reading moves down one place.
void make_first(PVS_CHAR *c, MO_UINT16 code)
{
    if (pvs_post_cands(c) == 0 || pvs_char_code(c, 0) == code) return;
    const MO_UINT16 score = pvs_char_score(c, 0);
    MO_INT32 at = pvs_corr_find(c, code);
    if (at < 0) {
        pvs_post_second_candidate(c, code);
        at = 1;
    }
    pvs_corr_lift(c, at);
    pvs_char_set_score(c, 0, score);
}

// The first candidate of c among the letters of set, or 0.
MO_UINT16 ranked_letter(const PVS_CHAR *c, const char *set)
{
    for (MO_INT32 k = 1; k < pvs_post_cands(c); ++k)
        if (one_of(set, pvs_char_code(c, k))) return pvs_char_code(c, k);
    return 0;
}

// The letter a digit between prev and next (0 at a word's end) stands for: the first of its
// candidates that is a letter it is drawn like, else, beside a small letter, l for 1 and o for 0;
// 0 for none.
MO_UINT16 letter_for_digit(const PVS_CHAR *c, MO_UINT16 d, MO_UINT16 prev, MO_UINT16 next)
{
    const bool capitals = (prev == 0 || capital(prev)) && (next == 0 || capital(next));
    const bool beside_small = small_letter(prev) || small_letter(next);
    switch (d) {
    case '1': {
        const MO_UINT16 ranked = ranked_letter(c, capitals ? "Il" : "liI");
        return ranked != 0 || !beside_small ? ranked : 'l';
    }
    case '0': {
        const MO_UINT16 ranked = ranked_letter(c, capitals ? "Oo" : "oO");
        return ranked != 0 || !beside_small ? ranked : 'o';
    }
    case '2':
        return ranked_letter(c, "Zz");
    case '5':
        return ranked_letter(c, "Ss");
    case '6':
        return ranked_letter(c, "bG");
    case '8':
        return ranked_letter(c, "B");
    case '9':
        return ranked_letter(c, "gq");
    default:
        return 0;
    }
}

bool word_char(MO_UINT16 c)
{
    return letter(c) || digit(c);
}

// The end of the word that starts at from.
MO_INT32 word_end(const PVS_STRING *s, MO_INT32 from)
{
    MO_INT32 to = from;
    while (to < s->char_num && word_char(pvs_post_first(s, to)))
        ++to;
    return to;
}

// The case of the letters of one shape in characters from..to-1, read on one line; the count
// changed.
MO_INT32 case_of_line(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    Heights small, capitals, ascenders, small_top, capital_top, ascender_top, small_bottom;
    MO_INT32 highest = 0;  // the tallest box of the other letters and digits
    for (MO_INT32 k = from; k < to; ++k) {
        const MO_UINT16 c = pvs_post_first(s, k);
        const PVS_CHAR &ch = s->ch[k];
        if (ch.height < PVS_CASE_MIN_HEIGHT) continue;
        if (word_char(c) && !one_of(kTwins, lower(c)) && ch.height > highest) highest = ch.height;
        if (one_of(kSmall, c)) {
            small.add(ch.height);
            small_top.add(ch.y);
            small_bottom.add(ch.y + ch.height);
        } else if (one_of(kCapitals, c)) {
            capitals.add(ch.height);
            capital_top.add(ch.y);
        } else if (one_of(kAscenders, c)) {
            ascenders.add(ch.height);
            ascender_top.add(ch.y);
        }
    }
    // capitals measure the tall letters; ascenders, which stand a little higher, only without them
    const bool by_capitals = capitals.n > 0;
    const MO_INT32 x = small.median(), cap = by_capitals ? capitals.median() : ascenders.median();
    const MO_INT32 x_top = small_top.median(), cap_top = by_capitals ? capital_top.median() : ascender_top.median();
    // the two kinds must stand apart, else neither tells
    if (x > 0 && cap > 0 && 8 * cap < 9 * x) return 0;
    if (x == 0 && cap == 0) return 0;
    // small letters alone measure only a line whose boxes differ in height (not cut to one height)
    if (cap == 0 && 5 * highest < 6 * x) return 0;
    const MO_INT32 base = small_bottom.median();
    MO_INT32 changed = 0;
    for (MO_INT32 k = from; k < to; ++k) {
        PVS_CHAR *c = &s->ch[k];
        const MO_UINT16 code = pvs_post_first(s, k);
        if (c->height < PVS_CASE_MIN_HEIGHT) continue;
        const MO_INT32 h = c->height;
        // a small letter unlike its capital opening a word of small letters, as tall as a capital
        // and with a capital among its candidates, is that capital
        if (one_of(kSmall, code) && (k == from || !letter(pvs_post_first(s, k - 1))) && k + 1 < to &&
            small_letter(pvs_post_first(s, k + 1))) {
            const MO_UINT16 big = ranked_letter(c, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            const bool tall = x > 0 && cap > 0
                                  ? abs_of(h - cap) + abs_of(c->y - cap_top) < abs_of(h - x) + abs_of(c->y - x_top)
                                  : x > 0 && 5 * h >= 6 * x;
            if (big != 0 && tall) {
                make_first(c, big);
                ++changed;
            }
            continue;
        }
        if (!one_of(kTwins, lower(code))) continue;
        // a v whose box starts at the small letters' top and reaches a quarter of their height (and
        // three pixels) under their base has the tail of a y
        const MO_INT32 under = c->y + h - base;
        if (lower(code) == 'v' && x > 0 && 4 * abs_of(c->y - x_top) <= x && 4 * under >= x && under >= 3) {
            make_first(c, 'y');
            ++changed;
            continue;
        }
        bool big;
        if (x > 0 && cap > 0) {
            // nearer the capitals than the small letters by height and by top (blur grows every
            // box, so that the heights of the two kinds draw closer while their tops stay apart)
            const MO_INT32 to_cap = abs_of(h - cap) + abs_of(c->y - cap_top);
            const MO_INT32 to_small = abs_of(h - x) + abs_of(c->y - x_top);
            if (to_cap == to_small) continue;
            big = to_cap < to_small;
        } else if (x > 0) {
            // a fifth above the small letters; under a tenth above them is small
            if (10 * h >= 11 * x && 5 * h < 6 * x) continue;
            big = 5 * h >= 6 * x;
        } else {
            // under seven eighths of the capitals; over nineteen twentieths is a capital
            if (8 * h >= 7 * cap && 20 * h <= 19 * cap) continue;
            big = 20 * h > 19 * cap;
        }
        const MO_UINT16 want = big ? upper(code) : lower(code);
        if (want == code) continue;
        make_first(c, want);
        ++changed;
    }
    return changed;
}

// A word of capitals and digits with a digit, but for round letters: its rounds beside a digit
// are zeros.
MO_INT32 zeros_of_code(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    bool digits = false;
    for (MO_INT32 k = from; k < to; ++k) {
        const MO_UINT16 c = pvs_post_first(s, k);
        if (small_letter(c) && c != 'o') return 0;
        digits = digits || digit(c);
    }
    if (!digits) return 0;
    MO_INT32 changed = 0;
    for (MO_INT32 k = from; k < to; ++k) {
        const MO_UINT16 c = pvs_post_first(s, k);
        if (c != 'o' && c != 'O') continue;
        const bool beside =
            (k > from && digit(pvs_post_first(s, k - 1))) || (k + 1 < to && digit(pvs_post_first(s, k + 1)));
        if (!beside) continue;
        make_first(&s->ch[k], '0');
        ++changed;
    }
    return changed;
}

}  // namespace

void pvs_post_case_by_height(PVS_STRING *s, MO_INT32 *changed)
{
    if (changed != nullptr) *changed = 0;
    if (s == nullptr || pvs_post_bad_count(s)) return;
    // each line of a string joined from lines measured apart: a line's boxes start again at its left
    for (MO_INT32 from = 0; from < s->char_num;) {
        MO_INT32 to = from + 1;
        while (to < s->char_num && 2 * s->ch[to].x + s->ch[to].width >= 2 * s->ch[to - 1].x)
            ++to;
        const MO_INT32 n = case_of_line(s, from, to);
        if (changed != nullptr) *changed += n;
        from = to;
    }
}

void pvs_post_word_digits(PVS_STRING *s, PVS_WORD_DIGITS where, MO_INT32 *changed)
{
    if (changed != nullptr) *changed = 0;
    if (s == nullptr || pvs_post_bad_count(s)) return;
    MO_INT32 count = 0;
    for (MO_INT32 from = 0; from < s->char_num;) {
        const MO_INT32 to = word_end(s, from);
        if (to == from) {
            ++from;
            continue;
        }
        count += zeros_of_code(s, from, to);
        // words of capitals and digits are codes
        bool small = false;
        for (MO_INT32 k = from; k < to; ++k)
            small = small || small_letter(pvs_post_first(s, k));
        if (!small) {
            from = to;
            continue;
        }
        for (MO_INT32 i = from; i < to; ++i) {
            if (!digit(pvs_post_first(s, i))) continue;
            MO_INT32 end = i;
            while (end < to && digit(pvs_post_first(s, end)))
                ++end;
            const MO_UINT16 prev = i > from ? pvs_post_first(s, i - 1) : 0;
            const MO_UINT16 next = end < to ? pvs_post_first(s, end) : 0;
            bool take = prev != 0 && next != 0;
            if (where == PVS_DIGITS_ENDS) take = true;
            if (where == PVS_DIGITS_TAIL_BARS && next == 0 && small_letter(prev)) {
                take = true;
                for (MO_INT32 k = i; k < end; ++k)
                    take = take && pvs_post_first(s, k) == '1';
            }
            if (take)
                for (MO_INT32 k = i; k < end; ++k) {
                    const MO_UINT16 l = letter_for_digit(&s->ch[k], pvs_post_first(s, k), prev, next);
                    if (l == 0) continue;
                    make_first(&s->ch[k], l);
                    ++count;
                }
            i = end;
        }
        from = to;
    }
    if (changed != nullptr) *changed = count;
}

namespace {

// A comma glued before the character at k, its box reaching into that character's: the foot of a
// letter whose thin stroke is lost. The comma goes and its box joins the character's.
bool join_foot(PVS_STRING *s, MO_INT32 k)
{
    if (k < 1 || pvs_post_first(s, k - 1) != ',' || (k >= 2 && pvs_post_first(s, k - 2) != ' ')) return false;
    const PVS_CHAR &foot = s->ch[k - 1];
    PVS_CHAR *c = &s->ch[k];
    if (foot.x + foot.width <= c->x || foot.x >= c->x) return false;
    c->width = c->x + c->width - foot.x;
    c->x = foot.x;
    pvs_post_remove_chars(s, k - 1, 1);
    return true;
}

}  // namespace

void pvs_post_hairline_capitals(PVS_STRING *s, MO_INT32 *changed)
{
    if (changed != nullptr) *changed = 0;
    if (s == nullptr || pvs_post_bad_count(s)) return;
    MO_INT32 count = 0;
    for (MO_INT32 k = 0; k < s->char_num;) {
        MO_INT32 end = k;
        while (end < s->char_num && pvs_post_first(s, end) != ' ')
            ++end;
        const MO_UINT16 c = pvs_post_first(s, k);
        MO_INT32 small = 0, capitals = 0;
        for (MO_INT32 i = k + 1; i < end; ++i) {
            small += small_letter(pvs_post_first(s, i));
            capitals += capital(pvs_post_first(s, i));
        }
        const MO_INT32 rest = end - k - 1;
        // a backslash opens no word of letters; a one does before small letters only when the
        // reader saw a backslash or an A in it too
        const bool lost =
            rest >= 2 && (c == '\\' ? small + capitals == rest
                                    : c == '1' && small == rest &&
                                          (pvs_corr_find(&s->ch[k], '\\') > 0 || pvs_corr_find(&s->ch[k], 'A') > 0));
        if (lost) {
            make_first(&s->ch[k], 'A');
            ++count;
        } else if (c == ',' && rest >= 3 && pvs_post_first(s, k + 1) == '\\' && small == rest - 1 &&
                   join_foot(s, k + 1)) {
            // the foot of the A read as a comma before the backslash
            make_first(&s->ch[k], 'A');
            ++count;
            --end;
        }
        k = end + 1;
    }
    if (changed != nullptr) *changed = count;
}

namespace {

bool bar(MO_UINT16 c)
{
    return c == 'I' || c == 'l' || c == '|' || c == '!' || c == 'i';
}

bool round_letter(MO_UINT16 c)
{
    return c == 'O' || c == 'o';
}

// The capital a digit is drawn like, or 0.
MO_UINT16 capital_of_digit(MO_UINT16 d)
{
    switch (d) {
    case '0':
        return 'O';
    case '1':
        return 'I';
    case '2':
        return 'Z';
    case '5':
        return 'S';
    case '6':
        return 'G';
    case '8':
        return 'B';
    default:
        return 0;
    }
}

// The digit a letter or sign in a number is drawn like, or 0.
MO_UINT16 digit_of_letter(MO_UINT16 c)
{
    if (bar(c)) return '1';
    if (round_letter(c)) return '0';
    switch (c) {
    case 'z':
    case 'Z':
        return '2';
    case 'S':
        return '5';
    case 'G':
    case 'b':
        return '6';
    case 'B':
        return '8';
    case 'g':
    case 'q':
        return '9';
    default:
        return 0;
    }
}

// The words of a string: first character and length, at most n of them; the count.
MO_INT32 words_of(const PVS_STRING *s, MO_INT32 *at, MO_INT32 *len, MO_INT32 n)
{
    MO_INT32 count = 0;
    for (MO_INT32 k = 0; k < s->char_num;) {
        const MO_UINT16 c = pvs_post_first(s, k);
        if (c == ' ' || c == ',') {
            ++k;
            continue;
        }
        MO_INT32 end = k;
        while (end < s->char_num && pvs_post_first(s, end) != ' ' && pvs_post_first(s, end) != ',')
            ++end;
        if (count == n) {
            for (MO_INT32 w = 1; w < n; ++w) {
                at[w - 1] = at[w];
                len[w - 1] = len[w];
            }
            --count;
        }
        at[count] = k;
        len[count++] = end - k;
        k = end;
    }
    return count;
}

// A digit read for its look-alike character at k.
MO_INT32 as_digit(PVS_STRING *s, MO_INT32 k)
{
    const MO_UINT16 c = pvs_post_first(s, k);
    const MO_UINT16 d = bar(c) ? '1' : (round_letter(c) ? '0' : 0);
    if (d == 0) return 0;
    make_first(&s->ch[k], d);
    return 1;
}

// Whether the characters from..to-1 may be a number: digits, or letters drawn like digits.
bool number_like(const PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    for (MO_INT32 k = from; k < to; ++k)
        if (!digit(pvs_post_first(s, k)) && digit_of_letter(pvs_post_first(s, k)) == 0) return false;
    return to > from;
}

// The postal code stands apart from the town before it: an outward code glued to the town
// ("CardiffCF10 1FT") gets its space, a dot read between the town and the code goes ("Cardiff.
// CF10 1FT"), and before a state and a ZIP code is the comma ("Boston. MA 02110"). The count of
// characters changed.
MO_INT32 part_town(PVS_STRING *s)
{
    auto code = [&](MO_INT32 k) { return pvs_post_first(s, k); };
    const MO_INT32 n = s->char_num;
    MO_INT32 b = n;  // the last word
    while (b > 0 && code(b - 1) != ' ')
        --b;
    if (b < 2 || n - b < 3) return 0;
    MO_INT32 a = b - 1;  // the word before it
    while (a > 0 && code(a - 1) != ' ')
        --a;
    const MO_INT32 bl = n - b, al = b - 1 - a;
    const bool inward = bl == 3 && number_like(s, b, b + 1) && capital(code(b + 1)) && capital(code(b + 2));
    const bool zip = bl == 5 && number_like(s, b, n);
    // the code's first word: one or two capitals, then digits (or letters drawn like them)
    auto outward_at = [&](MO_INT32 from, MO_INT32 to) {
        MO_INT32 k = from;
        while (k < to && k - from < 2 && capital(code(k)))
            ++k;
        return k > from && to - k >= 1 && to - k <= 2 && number_like(s, k, to);
    };
    // a dot after a town's name, no abbreviation ("St.", "Blvd."): four letters or more, a vowel
    // after the first
    bool town_dot = a >= 3 && code(a - 1) == ' ' && code(a - 2) == '.' && small_letter(code(a - 3));
    if (town_dot) {
        MO_INT32 t = a - 2, vowel = 0;
        while (t > 0 && (small_letter(code(t - 1)) || capital(code(t - 1)))) {
            --t;
            vowel += t < a - 3 && one_of("aeiouy", lower(code(t + 1)));
        }
        town_dot = a - 2 - t >= 4 && vowel > 0;
    }
    if (inward && town_dot && al >= 2 && al <= 4 && outward_at(a, a + al)) {
        pvs_post_remove_chars(s, a - 2, 1);
        return 1;
    }
    if (zip && town_dot && al == 2 && capital(code(a)) && capital(code(a + 1))) {
        make_first(&s->ch[a - 2], ',');
        return 1;
    }
    if (!inward || n >= PVS_CHARS) return 0;
    // glued: a small letter, then the outward code to the word's end
    for (MO_INT32 k = b - 3; k >= a + 2 && k >= b - 5; --k) {
        if (!small_letter(code(k - 1)) || !outward_at(k, b - 1)) continue;
        return pvs_post_insert_space(s, k) ? 1 : 0;
    }
    return 0;
}

// The two-letter codes of the US states, the federal district and the territories.
constexpr char kStates[][3] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN",
                               "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV",
                               "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN",
                               "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC", "AS", "GU", "MP", "PR", "VI"};

bool state_code(MO_UINT16 a, MO_UINT16 b)
{
    for (const char *k : kStates)
        if (static_cast<MO_UINT8>(k[0]) == a && static_cast<MO_UINT8>(k[1]) == b) return true;
    return false;
}

// Capitals drawn alike, one class a row: bars with or without an arm, rounds, a stroke or a bowl
// apart. A letter may stand in two rows.
constexpr const char *kCapitalShapes[] = {"ITLJ", "ODQCG", "EF", "PRB", "UV", "MN", "HN", "KX", "VY"};

bool capitals_alike(MO_UINT16 a, MO_UINT16 b)
{
    if (a == b) return true;
    for (const char *row : kCapitalShapes)
        if (one_of(row, a) && one_of(row, b)) return true;
    return false;
}

// A state of two capitals that is no state code takes the one code its letters are drawn like
// (each letter itself or one of its shape), when one alone fits. The count of letters changed.
MO_INT32 state_by_shape(PVS_STRING *s, MO_INT32 a)
{
    const MO_UINT16 x = pvs_post_first(s, a), y = pvs_post_first(s, a + 1);
    if (!capital(x) || !capital(y) || state_code(x, y)) return 0;
    MO_UINT16 fit[2] = {0, 0};
    MO_INT32 fits = 0;
    for (const char *k : kStates) {
        const MO_UINT16 p = static_cast<MO_UINT8>(k[0]), q = static_cast<MO_UINT8>(k[1]);
        if (!capitals_alike(x, p) || !capitals_alike(y, q)) continue;
        fit[0] = p;
        fit[1] = q;
        ++fits;
    }
    if (fits != 1) return 0;
    MO_INT32 count = 0;
    for (MO_INT32 k = 0; k < 2; ++k) {
        if (pvs_post_first(s, a + k) == fit[k]) continue;
        make_first(&s->ch[a + k], fit[k]);
        ++count;
    }
    return count;
}

// The letters of an inward code (a digit and two letters) after an outward code (two to four
// characters, a capital or a digit drawn like one first, a digit after it): two bars side by side
// are the strokes of an H, and a digit drawn like a capital reads as it (2 Z, 5 S, 6 G, 8 B); then
// the outward code's first character, and its second when it has four, read as capitals (0 O too).
// The count of characters changed.
MO_INT32 inward_letters(PVS_STRING *s)
{
    auto code = [&](MO_INT32 k) { return pvs_post_first(s, k); };
    const MO_INT32 n = s->char_num;
    MO_INT32 b = n;
    while (b > 0 && code(b - 1) != ' ')
        --b;
    MO_INT32 a = b - 1;
    while (a > 0 && code(a - 1) != ' ')
        --a;
    const MO_INT32 al = b - 1 - a;
    // a letter drawn like a digit: 0 O, 2 Z, 5 S, 6 G, 8 B
    auto drawn_capital = [&](MO_UINT16 c) { return c == '0' || c == '2' || c == '5' || c == '6' || c == '8'; };
    if (b < 2 || al < 2 || al > 4 || (!capital(code(a)) && !drawn_capital(code(a)))) return 0;
    bool digits = false;
    for (MO_INT32 k = a + 1; k < a + al; ++k)
        digits = digits || digit(code(k));
    if (!digits || n - b < 3 || n - b > 4 || !digit(code(b))) return 0;
    MO_INT32 count = 0;
    if (n - b == 4) {
        // the bars of an H: the second and third characters or the third and fourth
        const MO_INT32 h = bar(code(b + 1)) && bar(code(b + 2)) && capital(code(b + 3))   ? b + 1
                           : capital(code(b + 1)) && bar(code(b + 2)) && bar(code(b + 3)) ? b + 2
                                                                                          : -1;
        if (h < 0) return 0;
        PVS_CHAR *c = &s->ch[h];
        const PVS_CHAR &second = s->ch[h + 1];
        c->width = second.x + second.width - c->x;
        make_first(c, 'H');
        pvs_post_remove_chars(s, h + 1, 1);
        ++count;
    }
    // a capital among the letters: three digits are no inward code
    if (!capital(code(b + 1)) && !capital(code(b + 2))) return count;
    for (MO_INT32 k = b + 1; k < b + 3; ++k) {
        const MO_UINT16 c = code(k);
        const MO_UINT16 l = c != '0' && drawn_capital(c) ? capital_of_digit(c) : 0;
        if (l != 0) {
            make_first(&s->ch[k], l);
            ++count;
        }
    }
    if (!capital(code(b + 1)) || !capital(code(b + 2))) return count;
    // the outward code opens with a letter, and one of four characters with two (no A999)
    for (MO_INT32 k = a; k < a + (al == 4 ? 2 : 1); ++k)
        if (drawn_capital(code(k))) {
            make_first(&s->ch[k], capital_of_digit(code(k)));
            ++count;
        }
    return count;
}

}  // namespace

void pvs_post_postal_codes(PVS_STRING *s, MO_INT32 *changed)
{
    if (changed != nullptr) *changed = 0;
    if (s == nullptr || pvs_post_bad_count(s)) return;
    const MO_INT32 parted = part_town(s) + inward_letters(s);
    MO_INT32 at[3], len[3];
    const MO_INT32 words = words_of(s, at, len, 3);
    if (words < 2) {
        if (changed != nullptr) *changed = parted;
        return;
    }
    MO_INT32 count = parted;
    const MO_INT32 a = at[words - 2], al = len[words - 2], b = at[words - 1], bl = len[words - 1];
    auto code = [&](MO_INT32 k) { return pvs_post_first(s, k); };
    // five characters after a state of two capitals that follows a comma, or that hold two digits,
    // are a ZIP code: letters drawn like digits read as them
    if (al == 2 && bl == 5 && capital(code(a)) && capital(code(a + 1))) {
        MO_INT32 real = 0, drawn = 0;
        for (MO_INT32 k = b; k < b + bl; ++k) {
            real += digit(code(k));
            drawn += !digit(code(k)) && digit_of_letter(code(k)) != 0;
        }
        const bool comma = (a >= 1 && code(a - 1) == ',') || (a >= 2 && code(a - 1) == ' ' && code(a - 2) == ',');
        if (drawn > 0 && real + drawn == bl && (comma || real >= 2))
            for (MO_INT32 k = b; k < b + bl; ++k) {
                if (digit(code(k))) continue;
                make_first(&s->ch[k], digit_of_letter(code(k)));
                ++count;
            }
    }
    // a state and a ZIP code
    bool zip = bl == 5 || (bl == 10 && code(b + 5) == '-');
    for (MO_INT32 k = 0; k < bl && zip; ++k)
        zip = k == 5 || digit(code(b + k));
    if (zip && al == 2 && (capital(code(a)) || capital(code(a + 1)))) {
        for (MO_INT32 k = a; k < a + 2; ++k) {
            const MO_UINT16 l = capital_of_digit(code(k));
            if (l == 0) continue;
            make_first(&s->ch[k], l);
            ++count;
        }
        count += state_by_shape(s, a);
    }
    // an outward and an inward code
    const bool inward = bl == 3 && (digit(code(b)) || bar(code(b)) || round_letter(code(b))) && capital(code(b + 1)) &&
                        capital(code(b + 2));
    bool outward = inward && al >= 2 && al <= 4 && capital(code(a));
    bool digits = false;
    for (MO_INT32 k = a; k < a + al && outward; ++k) {
        const MO_UINT16 c = code(k);
        outward = capital(c) || digit(c) || bar(c) || round_letter(c);
        digits = digits || (digit(c) && k > a);
    }
    // past its first two characters the outward code's digits end it: bars and rounds there, with
    // nothing but digits after them, are digits
    if (outward) {
        MO_INT32 from = a + al;
        while (from > a + 2 && (digit(code(from - 1)) || bar(code(from - 1)) || round_letter(code(from - 1))))
            --from;
        // (an outward code opens with one or two letters)
        MO_INT32 made = 0;
        for (MO_INT32 k = from; k < a + al && from == a + 2; ++k)
            made += as_digit(s, k);
        if (made > 0 || digits) count += made + as_digit(s, b);
    }
    // the house number opening the address: a word of digits and bars, rounds or z's, at least one
    // a digit
    MO_INT32 end = 0;
    while (end < s->char_num && code(end) != ' ' && code(end) != ',')
        ++end;
    MO_INT32 real = 0, drawn = 0;
    for (MO_INT32 k = 0; k < end; ++k) {
        const MO_UINT16 c = code(k);
        real += digit(c);
        drawn += bar(c) || round_letter(c) || c == 'z' || c == 'Z';
    }
    if (end <= 5 && end < s->char_num && real > 0 && drawn > 0 && real + drawn == end)
        for (MO_INT32 k = 0; k < end; ++k) {
            if (digit(code(k))) continue;
            make_first(&s->ch[k], digit_of_letter(code(k)));
            ++count;
        }
    if (changed != nullptr) *changed = count;
}

namespace {

// Street types of English addresses, as printed after the street's name.
constexpr const char *kStreetTypes[] = {"Street",    "Avenue",   "Road",    "Lane",   "Drive",   "Court",
                                        "Boulevard", "Place",    "Terrace", "Circle", "Parkway", "Square",
                                        "Highway",   "Crescent", "Close",   "Plaza",  "Trail",   "Grove",
                                        "Gardens",   "Parade",   "Gate",    "Hill",   "Walk",    "Mews"};
// Longest word of the tables read (a town of the keyword table may be longer than a street type).
constexpr MO_INT32 kStreetLongest = 13;

// The letter two characters side by side are read for in a street word (rn m; vv, uu, vu, uv w;
// cl d, rl d), or 0.
MO_UINT16 street_pair(MO_UINT16 first, MO_UINT16 second)
{
    if (first == 'r' && second == 'l') return 'd';
    return pvs_post_two_pieces(first, second);
}

// An A whose thin left stroke is lost, read as a backslash or a one: the first character of a word
// whose others are small letters.
bool hairline_capital_a(const MO_UINT16 *w, MO_INT32 len)
{
    if (len < 3 || (w[0] != '\\' && w[0] != '1')) return false;
    for (MO_INT32 i = 1; i < len; ++i)
        if (!small_letter(w[i])) return false;
    return true;
}

// Letters changed to read the word w (len characters) as the street type k (n letters), each
// character itself, a letter drawn like it, or two characters read for one letter; -1 when it
// cannot. pairs[i]: the character i opens a pair.
MO_INT32 street_changes(const MO_UINT16 *w, MO_INT32 len, const MO_UINT16 *k, MO_INT32 n, bool *pairs)
{
    const bool hairline = n > 0 && k[0] == 'A' && hairline_capital_a(w, len);
    // changes[i][j]: first i characters read as first j letters
    MO_INT32 changes[kStreetLongest + 2][kStreetLongest + 1];
    bool pair[kStreetLongest + 2][kStreetLongest + 1];
    for (MO_INT32 i = 0; i <= len; ++i)
        for (MO_INT32 j = 0; j <= n; ++j) {
            changes[i][j] = i == 0 && j == 0 ? 0 : -1;
            pair[i][j] = false;
            if (i == 0 || j == 0) continue;
            const MO_INT32 one = changes[i - 1][j - 1];
            if (one >= 0 && (pvs_post_lookalike(w[i - 1], k[j - 1]) || capitals_alike(w[i - 1], k[j - 1]) ||
                             (i == 1 && j == 1 && hairline)))
                changes[i][j] = one + (w[i - 1] != k[j - 1]);
            const MO_INT32 two = i > 1 ? changes[i - 2][j - 1] : -1;
            if (two >= 0 && street_pair(w[i - 2], w[i - 1]) == k[j - 1] &&
                (changes[i][j] < 0 || two + 1 < changes[i][j])) {
                changes[i][j] = two + 1;
                pair[i][j] = true;
            }
        }
    if (changes[len][n] < 0) return -1;
    for (MO_INT32 i = len, j = n; i > 0 && j > 0; --j) {
        pairs[i - 1] = false;
        if (pair[i][j]) {
            pairs[i - 2] = true;
            i -= 2;
        } else {
            --i;
        }
    }
    return changes[len][n];
}

}  // namespace

void pvs_post_street_words(PVS_STRING *s, const MO_UINT16 (*more)[PVS_SRCH_KEYWORD_CHARS], MO_INT32 more_count,
                           MO_INT32 *changed)
{
    if (changed != nullptr) *changed = 0;
    if (s == nullptr || pvs_post_bad_count(s)) return;
    MO_INT32 count = 0;
    MO_INT32 k = 0;
    bool after_word = false;
    while (k < s->char_num) {
        const MO_UINT16 c = pvs_post_first(s, k);
        if (c == ' ' || c == ',') {
            ++k;
            continue;
        }
        MO_INT32 end = k;
        while (end < s->char_num && pvs_post_first(s, end) != ' ' && pvs_post_first(s, end) != ',')
            ++end;
        const MO_INT32 len = end - k;
        // a word after the street's name, mostly letters and opening with a capital or a letter
        // drawn like one
        MO_UINT16 w[kStreetLongest + 1];
        MO_INT32 letters = 0, capitals = 0;
        for (MO_INT32 i = 0; i < len && i <= kStreetLongest; ++i) {
            w[i] = pvs_post_first(s, k + i);
            letters += letter(w[i]);
            capitals += capital(w[i]);
        }
        const bool open = after_word && len >= 4 && len <= kStreetLongest + 1 && 2 * letters > len;
        after_word = true;
        MO_INT32 fits = 0, best = -1;
        bool pairs[kStreetLongest + 1] = {};
        MO_UINT16 type[kStreetLongest + 1];
        MO_INT32 n = 0;
        const MO_INT32 types = static_cast<MO_INT32>(sizeof kStreetTypes / sizeof kStreetTypes[0]);
        for (MO_INT32 e = 0; open && e < types + (more != nullptr ? more_count : 0); ++e) {
            MO_UINT16 kw[kStreetLongest + 1];
            MO_INT32 m = 0;
            // a word printed in capitals is matched in capitals; a word of the table in small
            // letters is printed with a capital first
            bool word = true;
            for (; m <= kStreetLongest; ++m) {
                const MO_UINT16 t = e < types ? static_cast<MO_UINT8>(kStreetTypes[e][m]) : more[e - types][m];
                if (t == 0) break;
                word = word && letter(t);
                kw[m] = capitals == len || m == 0 ? upper(t) : t;
            }
            if (!word || m < 4 || m > kStreetLongest) continue;
            if (len < m || len > m + 2) continue;
            bool here[kStreetLongest + 1] = {};
            const MO_INT32 changes = street_changes(w, len, kw, m, here);
            if (changes == 0) {
                fits = 0;
                break;
            }
            // a change in a word of four letters, two in a longer one
            if (changes < 0 || changes > (m >= 5 ? 2 : 1)) continue;
            // a word both lists hold fits once
            bool again = fits > 0 && m == n;
            for (MO_INT32 i = 0; i < m && again; ++i)
                again = type[i] == kw[i];
            if (again) continue;
            ++fits;
            best = changes;
            n = m;
            for (MO_INT32 i = 0; i < m; ++i)
                type[i] = kw[i];
            for (MO_INT32 i = 0; i < len; ++i)
                pairs[i] = here[i];
        }
        if (fits == 1 && best > 0) {
            // an A that lost its thin stroke may have left its foot as a comma before it
            if (n > 0 && type[0] == 'A' && pvs_post_first(s, k) == '\\' && join_foot(s, k)) {
                --k;
                --end;
            }
            // from the last letter, so that a pair made one leaves the earlier places
            MO_INT32 i = len;
            for (MO_INT32 j = n - 1; j >= 0; --j) {
                const bool two = i >= 2 && pairs[i - 2];
                i -= two ? 2 : 1;
                PVS_CHAR *ch = &s->ch[k + i];
                if (two) {
                    const PVS_CHAR &second = s->ch[k + i + 1];
                    ch->width = second.x + second.width - ch->x;
                    pvs_post_remove_chars(s, k + i + 1, 1);
                    end -= 1;
                }
                if (pvs_post_first(s, k + i) != type[j]) {
                    make_first(ch, type[j]);
                    ++count;
                }
            }
        }
        k = end;
    }
    if (changed != nullptr) *changed = count;
}
