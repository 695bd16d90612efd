// Field normalisation after classification: telephone and postal digits, URLs, names, companies,
// departments and titles, address prefixes and address characters.
#include <string.h>

#include "dictionary/pvs_ocrpost.h"
#include "dictionary/pvs_wordcorr.h"
#include "pvs_address.h"
#include "pvs_cardwords.h"
#include "pvs_corr.h"
#include "pvs_housenum.h"
#include "pvs_judge.h"
#include "pvs_lettercase.h"
#include "pvs_lookalike.h"
#include "pvs_nearform.h"
#include "pvs_normalise.h"
#include "pvs_rules_jp.h"
#include "pvs_words.h"

namespace {

constexpr MO_UINT16 kPostalMark = 0x81A7;
constexpr MO_UINT16 kKanjiZero = 0x815A;
constexpr MO_UINT16 kLongMark = 0x815B;
constexpr MO_INT32 kScoreLimit = 256;
constexpr MO_INT32 kCombLimit = 500;
constexpr MO_INT32 kPrefixMax = 5;

// Characters read as digits: ASCII digits, "d", "l" and the kanji numerals.
struct DigitOf {
    MO_UINT16 code;
    MO_UINT8 digit;
};
constexpr DigitOf kNumstr[22] = {{0x0030, '0'}, {0x0031, '1'}, {0x0032, '2'}, {0x0033, '3'}, {0x0034, '4'},
                                 {0x0035, '5'}, {0x0036, '6'}, {0x0037, '7'}, {0x0038, '8'}, {0x0039, '9'},
                                 {0x0064, '4'}, {0x006C, '1'}, {0x815A, '0'}, {0x88EA, '1'}, {0x93F1, '2'},
                                 {0x8E4F, '3'}, {0x8E6C, '4'}, {0x8CDC, '5'}, {0x985A, '6'}, {0x8EB5, '7'},
                                 {0x94AA, '8'}, {0x8BE3, '9'}};
// Kanji that stand for separators in vertical numbers.
constexpr MO_UINT16 kParenRep[2] = {0x88EA, 0x94AA};

MO_INT32 digit_of(MO_UINT16 code)
{
    for (const DigitOf &d : kNumstr)
        if (d.code == code) return d.digit;
    return -1;
}

bool letter_digit(MO_UINT16 code)
{
    return code == 0x0064 || code == 0x006C;
}
bool separator(MO_UINT16 code)
{
    return code == 0x0028 || code == 0x0029 || code == 0x002D;
}
bool paren_rep(MO_UINT16 code)
{
    return code == kParenRep[0] || code == kParenRep[1];
}
bool single_byte(MO_UINT16 code)
{
    return (code >> 8) == 0;
}
bool ascii_digit(MO_UINT16 code)
{
    return code >= 0x0030 && code <= 0x0039;
}

MO_UINT16 first(const PVS_STRING *s, MO_INT32 k)
{
    return pvs_char_code(&s->ch[k], 0);
}

MO_INT32 chars_of(const PVS_STRING *s)
{
    return s->char_num < 0 ? 0 : (s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num);
}

MO_INT32 cands_of(const PVS_CHAR *c)
{
    return c->cand_num < 0 ? 0 : (c->cand_num > PVS_CANDIDATES ? PVS_CANDIDATES : c->cand_num);
}

// A digit or a separator that is not a letter read as a digit.
bool number_char(MO_UINT16 code)
{
    return (digit_of(code) >= 0 && !letter_digit(code)) || separator(code);
}

// A character that holds a digit among its candidates, or whose first one is a separator or a kanji
// numeral (the digits of a vertical number).
bool numeric_char(const PVS_CHAR *c)
{
    const MO_UINT16 c0 = pvs_char_code(c, 0);
    if (separator(c0) || (!single_byte(c0) && digit_of(c0) >= 0)) return true;
    const MO_INT32 cands = cands_of(c);
    for (MO_INT32 i = 0; i < cands; ++i)
        if (ascii_digit(pvs_char_code(c, i))) return true;
    return false;
}

// the digit counts only as one of the next two candidates
constexpr MO_INT32 kOtherDigitRank = 2;

// Candidate to read at character k of a number: a first candidate that is no digit, separator or "+"
// (an "O" for a zero) gives way to a digit among the next two candidates when a neighbour is numeric.
MO_INT32 other_digit(const PVS_STRING *s, MO_INT32 k, MO_INT32 n)
{
    const MO_UINT16 c0 = first(s, k);
    if (digit_of(c0) >= 0 || separator(c0) || c0 == 0x002B) return 0;
    if (!((k > 0 && numeric_char(&s->ch[k - 1])) || (k + 1 < n && numeric_char(&s->ch[k + 1])))) return 0;
    const MO_INT32 cands = cands_of(&s->ch[k]);
    for (MO_INT32 i = 1; i < cands && i <= kOtherDigitRank; ++i)
        if (ascii_digit(pvs_char_code(&s->ch[k], i))) return i;
    return 0;
}

// The character becomes one candidate: code with the given score, the other slots cleared.
void make_single(PVS_CHAR *c, MO_UINT16 code, MO_UINT16 score, MO_UINT16 attr)
{
    c->cand_num = 1;
    pvs_char_set_code(c, 0, code);
    pvs_char_set_score(c, 0, score);
    c->attr[0] = attr;
    for (MO_INT32 k = 1; k < PVS_CANDIDATES; ++k) {
        pvs_char_set_code(c, k, 0);
        pvs_char_set_score(c, k, 0xFFFF);
        c->attr[k] = 0;
    }
}

// Long mark, full-width hyphen-minus, hyphen and dash: a hyphen as a Japanese face draws it.
bool dash_mark(MO_UINT16 code)
{
    return code == 0x815B || code == 0x817C || code == 0x815D || code == 0x815C;
}

bool kanji_numeral(MO_UINT16 code)
{
    return !single_byte(code) && digit_of(code) >= 0;
}

// A bar that reads as a one: the kanji one (a flat bar), or '1', 'l', 'I', '|' and 'i' (a standing
// bar, with a speck of the photograph's noise over it).
bool flat_one(MO_UINT16 code)
{
    return code == 0x88EA;
}
bool standing_one(MO_UINT16 code)
{
    return code == 0x0031 || code == 0x006C || code == 0x0049 || code == 0x007C || code == 0x8754 || code == 0x0069;
}

// A bar between two digits of the other kind: a standing one between kanji numerals, the kanji one
// between Arabic digits.
bool bar_between(const PVS_STRING *s, MO_INT32 k, MO_INT32 n)
{
    if (k == 0 || k + 1 >= n) return false;
    const MO_UINT16 c = first(s, k), before = first(s, k - 1), after = first(s, k + 1);
    if (flat_one(c)) return ascii_digit(before) && ascii_digit(after);
    return standing_one(c) && kanji_numeral(before) && kanji_numeral(after) && !standing_one(before) &&
           !standing_one(after);
}

// A number is written in Arabic digits or in kanji numerals, never in both: where one kind holds
// most of the digits, a bar of the other kind between two digits of the main kind is the hyphen
// (an upright dash read as the kanji one, a dash in vertical form read as '1').
bool mixed_separator(const PVS_STRING *s, MO_INT32 k, MO_INT32 n)
{
    const MO_UINT16 c = first(s, k);
    if (!flat_one(c) && !standing_one(c)) return false;
    MO_INT32 arabic = 0, kanji = 0;
    for (MO_INT32 i = 0; i < n; ++i) {
        const MO_UINT16 ci = first(s, i);
        arabic += ascii_digit(ci) ? 1 : 0;
        kanji += kanji_numeral(ci) ? 1 : 0;
    }
    constexpr MO_INT32 kLeast = 3;
    const bool arabic_number = arabic >= kLeast && arabic > 2 * kanji;
    const bool kanji_number = kanji >= kLeast && kanji > 2 * arabic;
    return (flat_one(c) ? arabic_number : kanji_number) && bar_between(s, k, n);
}

// Keeps the characters whose keep flag is set, in order.
void keep_chars(PVS_STRING *s, const bool *keep)
{
    const MO_INT32 n = chars_of(s);
    MO_INT32 j = 0;
    for (MO_INT32 k = 0; k < n; ++k)
        if (keep[k]) {
            if (j != k) s->ch[j] = s->ch[k];
            ++j;
        }
    s->char_num = j;
}

// A character whose first candidate is the low byte of an address pair's first character becomes
// the pair's second character when that is among its other candidates.
void apply_pair(PVS_CHAR *c, const PVS_NORM_LISTS *l)
{
    const MO_UINT16 code = pvs_char_code(c, 0);
    if (!single_byte(code)) return;
    const MO_INT32 pairs = l->addr_count > PVS_NORM_ADDR_PAIRS ? PVS_NORM_ADDR_PAIRS : l->addr_count;
    for (MO_INT32 i = 0; i < pairs; ++i)
        if (l->addr[i][0] == code && pvs_post_promote(c, l->addr[i][1])) return;
}

bool has_candidate(const PVS_CHAR *c, bool (*test)(MO_UINT16, MO_UINT16), MO_UINT16 extra)
{
    const MO_INT32 n = cands_of(c);
    for (MO_INT32 k = 0; k < n; ++k)
        if (test(pvs_char_code(c, k), extra)) return true;
    return false;
}

bool house_number_char(MO_UINT16 code, MO_UINT16 mark)
{
    return (single_byte(code) && ascii_digit(code)) || code == 0x002D || code == mark;
}

// '%'-separated field f of a notation: its start and length (0 when absent or over 20 characters).
MO_INT32 field_of(const MO_UINT16 *text, MO_INT32 len, MO_INT32 f, const MO_UINT16 **start)
{
    MO_INT32 at = 0;
    for (MO_INT32 i = 0; i < f; ++i) {
        while (at < len && text[at] != 0x0025 && text[at] != 0)
            ++at;
        if (at >= len || text[at] == 0) return 0;
        ++at;
    }
    MO_INT32 end = at;
    while (end < len && text[end] != 0x0025 && text[end] != 0)
        ++end;
    *start = text + at;
    return end - at > PVS_KWD_FIELD_CHARS ? 0 : end - at;
}

// Walks prefix + 001, 002 .. up to max, stopping at the first number not found; each found entry
// is handed to each through the search handle's notation. 0 or the lookup's error.
template <class Each>
MO_INT32 numbered_entries(PVS_SRCH_HANDLE *s, const char *prefix, MO_INT32 max, Each &&each)
{
    MO_UINT16 w[32];
    MO_INT32 n = 0;
    for (; prefix[n] != 0 && n < 24; ++n)
        w[n] = static_cast<MO_UINT8>(prefix[n]);
    for (MO_INT32 number = 1; number <= max; ++number) {
        w[n] = static_cast<MO_UINT16>('0' + number / 100 % 10);
        w[n + 1] = static_cast<MO_UINT16>('0' + number / 10 % 10);
        w[n + 2] = static_cast<MO_UINT16>('0' + number % 10);
        w[n + 3] = 0;
        const MO_INT32 r = pvs_srch_awnn(s, w, PVS_SRCH_EXACT);
        if (r < 0) return r;
        if (s->notation_len <= 0) break;
        each();
    }
    return PVS_OK;
}

// Exact lookup of count first candidates from first: true when found.
MO_INT32 lookup_first(PVS_SRCH_HANDLE *h, const PVS_STRING *s, MO_INT32 from, MO_INT32 count, bool *found)
{
    MO_UINT16 word[PVS_CHARS + 1];
    pvs_srch_first_word(s, from, count, word);
    const MO_INT32 r = pvs_srch_awnn(h, word, PVS_SRCH_EXACT);
    *found = r == 0 && h->result_len > 0;
    return r;
}

// Exact lookup, then the combination search when allowed, over count characters from first.
MO_INT32 find_word(PVS_SRCH_HANDLE *h, const PVS_STRING *s, MO_INT32 from, MO_INT32 count, const MO_UINT16 *prefix,
                   MO_INT32 prefix_len, MO_INT32 cands, MO_INT32 search, bool *found)
{
    *found = false;
    MO_INT32 r = 0;
    if (prefix_len == 0) {
        r = lookup_first(h, s, from, count, found);
        if (r < 0 || *found) return r;
    }
    if (!search) {
        if (prefix_len == 0) return r;
        // without the search only the first candidates after the prefix are tried
        MO_UINT16 word[2 * PVS_CHARS + 2];
        memcpy(word, prefix, sizeof(MO_UINT16) * prefix_len);
        pvs_srch_first_word(s, from, count, word + prefix_len);
        r = pvs_srch_awnn(h, word, PVS_SRCH_EXACT);
        *found = r == 0 && h->result_len > 0;
        return r;
    }
    r = pvs_srch_same(h, s, PVS_SRCH_EXACT, from, count, prefix, prefix_len, kScoreLimit, cands, kCombLimit, 1);
    *found = r == 0 && h->result_len > 0;
    return r;
}

}  // namespace

PVS_NORM_LISTS *pvs_post_norm_lists(PVS_HANDLE *p)
{
    if (p == nullptr) return nullptr;
    return reinterpret_cast<PVS_NORM_LISTS *>(p->keyword.area + PVS_GROUP_KEYWORD_BYTES - sizeof(PVS_NORM_LISTS));
}

MO_INT32 pvs_post_norm_load(PVS_NORM_LISTS *l, PVS_SRCH_HANDLE *s)
{
    if (l == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    const MO_UINT16 *a = nullptr, *b = nullptr;
    MO_INT32 r = PVS_OK;
    if (l->addr_count <= 0) {
        l->addr_count = 0;
        r = numbered_entries(s, "SCH_KEY_ADDR_", PVS_NORM_ADDR_PAIRS, [&] {
            if (field_of(s->notation, s->notation_len, 0, &a) != 1 ||
                field_of(s->notation, s->notation_len, 1, &b) != 1)
                return;
            l->addr[l->addr_count][0] = static_cast<MO_UINT8>(a[0] & 0xFF);
            l->addr[l->addr_count][1] = static_cast<MO_UINT8>(b[0] & 0xFF);
            ++l->addr_count;
        });
        if (r != PVS_OK) return r;
    }
    if (l->addrep_count <= 0) {
        l->addrep_count = 0;
        r = numbered_entries(s, "SCH_KEY_ADDREP_", PVS_NORM_ADDREP_PAIRS, [&] {
            const MO_INT32 na = field_of(s->notation, s->notation_len, 0, &a);
            const MO_INT32 nb = field_of(s->notation, s->notation_len, 1, &b);
            if (na < 1 || nb < 1) return;
            const MO_INT32 k = l->addrep_count++;
            memcpy(l->addrep_from[k], a, sizeof(MO_UINT16) * na);
            memcpy(l->addrep_to[k], b, sizeof(MO_UINT16) * nb);
            l->addrep_from_len[k] = static_cast<MO_UINT16>(na);
            l->addrep_to_len[k] = static_cast<MO_UINT16>(nb);
        });
        if (r != PVS_OK) return r;
    }
    if (l->url_count <= 0) {
        l->url_count = 0;
        r = numbered_entries(s, "SCH_KEY_URL_", PVS_NORM_URL_KEYWORDS, [&] {
            const MO_INT32 na = field_of(s->notation, s->notation_len, 0, &a);
            if (na < 1) return;
            memcpy(l->url[l->url_count], a, sizeof(MO_UINT16) * na);
            l->url_len[l->url_count] = static_cast<MO_UINT16>(na);
            ++l->url_count;
        });
    }
    return r;
}

namespace {

// Box c between the digit boxes a and b holds one upright stem: at least twice as tall as wide, as
// tall as the taller of the two within a fifth, narrower than the wider by a quarter, and
// overlapping both down the line.
bool stem_between(const PVS_CHAR *a, const PVS_CHAR *c, const PVS_CHAR *b)
{
    const MO_INT32 tall = a->height > b->height ? a->height : b->height;
    const MO_INT32 wide = a->width > b->width ? a->width : b->width;
    if (c->width < 1 || 2 * c->width > c->height || 5 * c->height < 4 * tall || 4 * c->width > 3 * wide) return false;
    const auto overlaps = [c](const PVS_CHAR *d) { return c->y < d->y + d->height && d->y < c->y + c->height; };
    return overlaps(a) && overlaps(b);
}

// Character k - 1 is the flag of the stem at k cut off from it: a mark no taller than a third of
// the stem, within the stem's upper half and ending no farther than the stem's width before it.
bool flag_of_stem(const PVS_STRING *s, MO_INT32 k)
{
    if (k < 1) return false;
    const PVS_CHAR *f = &s->ch[k - 1], *c = &s->ch[k];
    if (f->width < 1 || f->height < 1 || 3 * f->height > c->height) return false;
    const MO_INT32 gap = c->x - (f->x + f->width);
    return gap >= -f->width && gap <= c->width && f->y >= c->y - f->height &&
           2 * (f->y + f->height) <= 2 * c->y + c->height;
}

}  // namespace

void pvs_post_norm_tel(PVS_STRING *s, MO_INT32 vertical, MO_INT32 latin)
{
    const MO_INT32 n = chars_of(s);
    enum : MO_UINT8 { kNone, kDigit, kSeparator };
    MO_UINT8 kind[PVS_CHARS] = {};
    struct Entry {
        MO_INT32 pos;
        MO_UINT16 code;  // the candidate read
        MO_UINT16 score;
        MO_UINT16 attr;
        MO_UINT8 out;  // '0'..'9' or '+'
        bool drop;
    } dig[PVS_NORM_TEL_DIGITS];
    MO_INT32 nd = 0;

    // the label at the start is not part of the number
    MO_INT32 k = 0;
    const MO_INT32 label = s->keyword_len < n ? s->keyword_len : n;
    while (k < label && !number_char(first(s, k)) && first(s, k) != 0x002B && other_digit(s, k, n) == 0)
        ++k;

    bool seen = false;  // a digit or separator came before
    for (; k < n; ++k) {
        const PVS_CHAR *c = &s->ch[k];
        const MO_INT32 cands = cands_of(c);
        if (dash_mark(first(s, k)) || mixed_separator(s, k, n)) {
            kind[k] = kSeparator;
            seen = true;
            continue;
        }
        for (MO_INT32 i = other_digit(s, k, n); i < cands; ++i) {
            const MO_UINT16 code = pvs_char_code(c, i);
            const MO_INT32 d = digit_of(code);
            if (d >= 0) {
                // "l" and "d" are digits only beside a digit or a separator, or right after the "+"
                // of a country code; the flag of a thin 1 cut off before it stands aside
                const MO_INT32 b = !vertical && flag_of_stem(s, k) ? k - 2 : k - 1;
                if (letter_digit(code) && !((b >= 0 && (number_char(first(s, b)) || first(s, b) == 0x002B)) ||
                                            (k + 1 < n && number_char(first(s, k + 1)))))
                    break;
                if (nd >= PVS_NORM_TEL_DIGITS) continue;
                dig[nd++] = {k, code, pvs_char_score(c, i), c->attr[i], static_cast<MO_UINT8>(d), false};
                kind[k] = kDigit;
                seen = true;
                break;
            }
            if (code == 0x002B && !seen) {
                if (nd >= PVS_NORM_TEL_DIGITS) continue;
                dig[nd++] = {k, code, pvs_char_score(c, i), c->attr[i], '+', false};
                kind[k] = kDigit;
                break;
            }
            if (separator(code)) {
                kind[k] = kSeparator;
                seen = true;
            }
            break;
        }
    }

    // a thin 1 read as no digit at all (a stem with a hook read as a letter or kana) between two
    // digits of an across line, no space: its box stands as tall as theirs and narrower than one of them
    for (MO_INT32 k = 1; !vertical && k + 1 < n && nd < PVS_NORM_TEL_DIGITS; ++k) {
        if (kind[k] != kNone || kind[k - 1] != kDigit || kind[k + 1] != kDigit || cands_of(&s->ch[k]) <= 0) continue;
        const MO_UINT16 c0 = first(s, k);
        if (c0 == 0x0020 || c0 == 0x8140 || !stem_between(&s->ch[k - 1], &s->ch[k], &s->ch[k + 1])) continue;
        MO_INT32 at = nd;
        while (at > 0 && dig[at - 1].pos > k)
            --at;
        for (MO_INT32 j = nd; j > at; --j)
            dig[j] = dig[j - 1];
        const PVS_CHAR *c = &s->ch[k];
        dig[at] = {k, 0x0031, pvs_char_score(c, 0), c->attr[0], '1', false};
        ++nd;
        kind[k] = kDigit;
    }

    // vertical numbers in kanji digits: one and eight may stand for the separators
    MO_INT32 p = 0;
    while (p < n && kind[p] == kNone)
        ++p;
    if (vertical && nd > 10 && dig[0].code == kKanjiZero && p + 9 < n) {
        const bool starts_sep = kind[p] == kSeparator;
        MO_INT32 start = starts_sep ? p + 1 : p;
        const bool short_area = dig[1].code == 0x8E4F || dig[1].code == 0x985A;
        const MO_INT32 e0 = short_area ? 2 : 3, e1 = short_area ? 2 : 4;
        MO_INT32 x = 6, need = 10, first_kanji = -1, second_kanji = -1;
        bool first_found = false, second_found = false;
        if ((start + e0 < n && kind[start + e0] == kSeparator) || (start + e1 < n && kind[start + e1] == kSeparator)) {
            first_found = true;
            ++start;
        } else if (paren_rep(dig[e0].code) || paren_rep(dig[e1].code)) {
            first_found = true;
            first_kanji = paren_rep(dig[e0].code) ? e0 : e1;
            x = 7;
            need = 11;
        }
        if (start + x < n && kind[start + x] == kSeparator) {
            second_found = true;
        } else if (x < nd && paren_rep(dig[x].code)) {
            second_found = true;
            second_kanji = x;
            ++need;
        }
        if (first_kanji >= 0 && ((starts_sep && first_found) || (first_found && second_found)))
            dig[first_kanji].drop = true;
        if (second_kanji >= 0 && first_found && second_found && nd >= need) dig[second_kanji].drop = true;
    }

    bool keep[PVS_CHARS] = {};
    for (MO_INT32 i = 0; i < nd; ++i) {
        if (dig[i].drop) continue;
        make_single(&s->ch[dig[i].pos], dig[i].out, dig[i].score, dig[i].attr);
        keep[dig[i].pos] = true;
    }
    keep_chars(s, keep);
    if (s->char_num < 1 || (latin && s->char_num < 7)) s->category = 0;
}

void pvs_post_norm_zip(PVS_STRING *s)
{
    const MO_INT32 n = chars_of(s);
    // digits in three groups ("1-25-10") are a house number, not a postal code
    MO_INT32 inner_dashes = 0;
    for (MO_INT32 k = 1; k + 1 < n; ++k)
        if (first(s, k) == 0x002D && ascii_digit(first(s, k - 1)) && ascii_digit(first(s, k + 1))) ++inner_dashes;
    if (inner_dashes >= 2) {
        s->category = 0;
        return;
    }
    bool keep[PVS_CHARS] = {};
    bool hyphen[PVS_CHARS] = {};  // judged before any character turns into a digit
    for (MO_INT32 k = 0; k < n; ++k)
        hyphen[k] = dash_mark(first(s, k)) || mixed_separator(s, k, n);
    MO_INT32 kept = 0;
    for (MO_INT32 k = 0; k < n; ++k) {
        PVS_CHAR *c = &s->ch[k];
        const MO_INT32 cands = cands_of(c);
        if (hyphen[k]) continue;
        for (MO_INT32 i = 0; i < cands; ++i) {
            const MO_UINT16 code = pvs_char_code(c, i);
            // a separator read as such stays one, although a kanji one may stand below it; so does
            // a long mark or dash under a first candidate that is no digit
            if (code == kPostalMark || separator(code) || (i > 0 && dash_mark(code))) break;
            const MO_INT32 d = digit_of(code);
            if (d < 0) continue;
            if (kept < PVS_NORM_ZIP_DIGITS) {
                make_single(c, static_cast<MO_UINT16>(d), pvs_char_score(c, i), c->attr[i]);
                keep[k] = true;
                ++kept;
            }
            break;
        }
    }
    keep_chars(s, keep);
    if (s->char_num <= 2) s->category = 0;
}

MO_INT32 pvs_post_norm_url(PVS_STRING *s, const PVS_NORM_LISTS *l, MO_INT32 latin, PVS_HANDLE *p)
{
    pvs_post_www_in_pieces(s);
    const MO_INT32 n = chars_of(s);
    // the earliest keyword decides, so a keyword inside the address never cuts away its scheme
    MO_INT32 cut = -1;
    const MO_INT32 keywords = l->url_count > PVS_NORM_URL_KEYWORDS ? PVS_NORM_URL_KEYWORDS : l->url_count;
    for (MO_INT32 u = 0; u < keywords; ++u) {
        const MO_INT32 len = l->url_len[u];
        if (len < 1 || len > PVS_KWD_FIELD_CHARS) continue;
        for (MO_INT32 at = 0; at + len <= n && (cut < 0 || at < cut); ++at) {
            MO_INT32 m = 0;
            while (m < len && first(s, at + m) == l->url[u][m])
                ++m;
            if (m == len) {
                cut = at;
                break;
            }
        }
    }
    if (cut > 0 && !pvs_post_scheme_before(s, cut)) pvs_post_remove_chars(s, 0, cut);
    if (s->char_num < 1 || (latin && s->char_num <= 10)) s->category = 0;
    return pvs_post_email_url(s, p);
}

void pvs_post_norm_name(PVS_STRING *s)
{
    const MO_INT32 n = chars_of(s);
    bool keep[PVS_CHARS] = {};
    MO_INT32 wide = 0;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 code = first(s, k);
        if (single_byte(code)) continue;
        ++wide;
        keep[k] = code != 0x8145 && code != 0x815E;
    }
    if (wide == 0) {
        if (n < PVS_NORM_NAME_MIN_LATIN) s->category = 0;
        return;
    }
    keep_chars(s, keep);
    if (s->char_num < 2) s->category = 0;
}

void pvs_post_norm_dep_title(PVS_STRING *s)
{
    if (chars_of(s) < 2) {
        s->category = 0;
        return;
    }
    if (first(s, 0) == 0x0028 && first(s, chars_of(s) - 1) == 0x0029) {
        pvs_post_remove_chars(s, chars_of(s) - 1, 1);
        pvs_post_remove_chars(s, 0, 1);
    }
    const MO_INT32 n = chars_of(s);
    if ((s->category == PVS_CAT_DEPARTMENT && n <= 2) || (s->category == PVS_CAT_TITLE && n < 2)) s->category = 0;
}

MO_INT32 pvs_post_norm_company(PVS_STRING *s, PVS_SRCH_HANDLE *h, MO_INT32 cands, MO_INT32 search)
{
    const MO_INT32 n = chars_of(s);
    if (n <= 2) {
        s->category = 0;
        return PVS_OK;
    }
    bool found = false;
    const MO_INT32 r = find_word(h, s, 0, n, nullptr, 0, cands, search, &found);
    if (r < 0) return r;
    if (!found) return PVS_OK;
    MO_INT32 category = 0;
    const MO_UINT16 *f = nullptr;
    const MO_INT32 len = field_of(h->notation, h->notation_len, 0, &f);
    // only a company keyword that is the whole string
    if (len == 4 && pvs_convert_category(&category, f, len) == PVS_OK && category == PVS_CAT_COMPANY &&
        h->reading_len >= n)
        s->category = 0;
    return PVS_OK;
}

MO_INT32 pvs_post_norm_address(PVS_STRING *s, const PVS_NORM_LISTS *l, MO_INT32 lang_id, PVS_SRCH_HANDLE *h,
                               MO_INT32 cands, MO_INT32 search)
{
    const MO_INT32 n = chars_of(s);
    const bool japanese = lang_id == PVS_LANG_ID_JAPANESE_CARD || lang_id == PVS_LANG_ID_JAPANESE_LATIN_CARD;
    const bool chinese = lang_id == PVS_LANG_ID_CHINESE_CARD || lang_id == PVS_LANG_ID_CHINESE_LATIN_CARD;
    if (!japanese && !chinese) {
        // a letter between digits is read as the digit it resembles
        auto numeric = [&](MO_INT32 k) {
            const MO_UINT16 c = first(s, k);
            return single_byte(c) && (ascii_digit(c) || c == 0x002D);
        };
        for (MO_INT32 k = n - 2; k >= 1; --k)
            if (numeric(k - 1) && numeric(k + 1)) apply_pair(&s->ch[k], l);
        return PVS_OK;
    }
    const MO_UINT16 city = japanese ? 0x8E73 : 0xCAD0;
    const MO_UINT16 ward = japanese ? 0x8BE6 : 0xC7F8;
    const MO_UINT16 mark = japanese ? 0x94D4 : 0xBAC5;

    // place name at the start, then what continues it
    MO_INT32 prefix_n = 0;
    MO_UINT16 prefix[kPrefixMax + 1];
    for (MO_INT32 m = n < kPrefixMax ? n : kPrefixMax; m >= 2 && prefix_n == 0; --m) {
        bool found = false;
        const MO_INT32 r = find_word(h, s, 0, m, nullptr, 0, cands, search, &found);
        if (r < 0) return r;
        if (!found) continue;
        pvs_srch_rrp_change(h, s, 0);
        prefix_n = m;
        pvs_srch_first_word(s, 0, m, prefix);
    }
    if (prefix_n > 0) {
        const MO_UINT16 last = prefix[prefix_n - 1];
        if (last != city && last != ward) {
            const MO_INT32 rest = n - prefix_n;
            for (MO_INT32 m = rest < kPrefixMax ? rest : kPrefixMax; m >= 2; --m) {
                bool found = false;
                const MO_INT32 r = find_word(h, s, prefix_n, m, prefix, prefix_n, cands, search, &found);
                if (r < 0) return r;
                if (!found) continue;
                pvs_srch_rrp_change(h, s, 0);
                break;
            }
        }
    }

    if (japanese) pvs_post_house_numbers(s);
    // the hyphens of house numbers read as bars of the other kind of digit
    for (MO_INT32 k = 1; k + 1 < n; ++k)
        if (bar_between(s, k, n)) make_single(&s->ch[k], kLongMark, 0, s->ch[k].attr[0]);

    // letters beside house numbers
    for (MO_INT32 k = n - 1; k >= 0; --k) {
        bool beside = k + 1 < n && has_candidate(&s->ch[k + 1], house_number_char, mark);
        if (!beside) beside = k > 0 && has_candidate(&s->ch[k - 1], house_number_char, mark);
        if (beside) apply_pair(&s->ch[k], l);
    }
    return PVS_OK;
}

namespace {

// A house number cut from the line before it, a line with an address unit that is read as no field
// yet: it keeps its reading for the address that line becomes (read again alone, without the kanji
// beside it, the digits come out as anything).
bool awaits_address(const PVS_STRING *post, MO_INT32 i, MO_INT32 vertical)
{
    const PVS_STRING *b = &post[i];
    if (vertical || !pvs_post_house_number_apart(b)) return false;
    for (MO_INT32 j = 0; j < PVS_LIST_STRINGS && post[j].string_index != -1; ++j) {
        const PVS_STRING *a = &post[j];
        if (j == i || a->category != 0 || !pvs_post_right_after_on_line(a, b)) continue;
        // a line that holds an address unit
        MO_INT32 unit = 0;
        if (chars_of(a) > 0 && pvs_post_check_city_keyword(a, 0, chars_of(a) - 1, &unit) >= 0 && unit) return true;
    }
    return false;
}

// The case of letters drawn alike in both cases by their height, then digits inside words as letters.
void latin_letters(PVS_STRING *s, PVS_WORD_DIGITS where)
{
    MO_INT32 changed = 0;
    pvs_post_case_by_height(s, &changed);
    pvs_post_word_digits(s, where, &changed);
}

// The card's mail hosts and web hosts mended against each other, in the post and the raw list.
void agree_hosts(PVS_STRING *post, PVS_STRING *raw, MO_INT32 from, MO_INT32 to)
{
    for (MO_INT32 i = from; i < to && post[i].string_index != -1; ++i) {
        if (post[i].category != PVS_CAT_EMAIL) continue;
        for (MO_INT32 j = from; j < to && post[j].string_index != -1; ++j) {
            if (post[j].category != PVS_CAT_URL || !pvs_post_agree_hosts(&post[i], &post[j])) continue;
            memcpy(&raw[i], &post[i], sizeof raw[i]);
            memcpy(&raw[j], &post[j], sizeof raw[j]);
        }
    }
}

}  // namespace

MO_INT32 pvs_post_ex_post(PVS_HANDLE *p, MO_INT32 multi, MO_INT32 count, MO_INT32 position, PVS_SRCH_HANDLE *s)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (multi < 0 || multi > 1 || count < 0 || count > PVS_LIST_STRINGS || position < 0 || position >= PVS_LIST_STRINGS)
        return PVS_ERR_POST_RANGE;
    PVS_STRING *post = pvs_post_list(p);
    PVS_STRING *raw = pvs_raw_list(p);
    PVS_NORM_LISTS *lists = pvs_post_norm_lists(p);
    if (post == nullptr || raw == nullptr) return PVS_ERR_POST_NULL;
    if (count == 0) return PVS_OK;
    MO_INT32 from = multi ? 0 : position;
    MO_INT32 to = from + count;
    if (to > PVS_LIST_STRINGS) to = PVS_LIST_STRINGS;

    const bool latin = p->preset.lang_id == PVS_LANG_ID_LATIN || (p->preset.option & 0x80u);
    const bool japanese =
        p->preset.lang_id == PVS_LANG_ID_JAPANESE_CARD || p->preset.lang_id == PVS_LANG_ID_JAPANESE_LATIN_CARD;
    const MO_INT32 vertical = p->line.vertical != 0 ? 1 : 0;
    const MO_UINT8 *recognition = static_cast<const MO_UINT8 *>(mo_ptr_get(&p->preset.dic[0]));
    // the combination search runs only with its scratch attached
    const MO_INT32 search = pvs_srch_set_work_area(s, p) == 0 ? 1 : 0;
    MO_INT32 r;
    for (MO_INT32 i = from; i < to; ++i) {
        PVS_STRING *str = &post[i];
        if (str->string_index == -1) break;
        if (str->char_num < 0 || str->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
        if (str->category != 0) {
            if ((r = pvs_post_norm_load(lists, s)) != PVS_OK) return r;
            if ((r = pvs_post_del_str(p, str, 0)) != PVS_OK) return r;
            if ((r = pvs_post_replace_str(p, str, 0)) != PVS_OK) return r;
            if ((r = pvs_post_replace_str(p, str, 0)) != PVS_OK) return r;
            if (japanese && (r = pvs_post_fix_words(str, s)) != PVS_OK) return r;
            if (japanese && (r = pvs_post_fix_near_shapes(str, recognition, s)) != PVS_OK) return r;
            switch (str->category) {
            case PVS_CAT_URL:
                r = pvs_post_norm_url(str, lists, latin, p);
                break;
            case PVS_CAT_EMAIL:
                r = pvs_post_email_url(str, p);
                break;
            case PVS_CAT_ADDRESS:
                if (vertical) pvs_post_column_numerals(str);
                if (latin) {
                    latin_letters(str, PVS_DIGITS_INSIDE);
                    MO_INT32 changed = 0;
                    pvs_post_postal_codes(str, &changed);
                    // street types and the city keywords read with look-alike letters
                    MO_INT32 cities = 0;
                    if ((r = pvs_post_read_keywords(s, "SCH_KEY_CITY_", &cities)) < 0) return r;
                    pvs_post_street_words(str, s->keywords, cities, &changed);
                }
                r = pvs_post_norm_address(str, lists, p->preset.lang_id, s, p->post_cands, search);
                break;
            case PVS_CAT_ZIPCODE:
                if (vertical) pvs_post_column_numerals(str);
                if (!awaits_address(post, i, vertical)) pvs_post_norm_zip(str);
                break;
            case PVS_CAT_TEL:
            case PVS_CAT_FAX:
                pvs_post_norm_tel(str, vertical, latin);
                break;
            case PVS_CAT_NAME:
                // names, departments and titles hold no numbers: digits at a word's ends of a
                // Latin card read as letters too
                if (latin) pvs_post_hairline_capitals(str, nullptr);
                if (latin) r = pvs_ocrpost_digit_letters(str, 1);
                if (latin) latin_letters(str, PVS_DIGITS_ENDS);
                pvs_post_norm_name(str);
                break;
            case PVS_CAT_COMPANY:
                if (latin) pvs_post_hairline_capitals(str, nullptr);
                if (latin) latin_letters(str, PVS_DIGITS_TAIL_BARS);
                r = pvs_post_norm_company(str, s, p->post_cands, search);
                break;
            case PVS_CAT_DEPARTMENT:
            case PVS_CAT_TITLE:
                if (latin) pvs_post_hairline_capitals(str, nullptr);
                if (latin) r = pvs_ocrpost_digit_letters(str, 1);
                if (latin) latin_letters(str, PVS_DIGITS_ENDS);
                // a keyword read with look-alike letters takes the keyword's spelling
                if (r >= 0 && latin) {
                    MO_INT32 words = 0;
                    pvs_post_split_capital(str);
                    r = pvs_post_lookalike_keywords(str, PVS_CAT_TITLE | PVS_CAT_DEPARTMENT, true, s, &words);
                    // and one read with a letter of another shape, one missing or extra, or split
                    if (r >= 0) r = pvs_post_misread_keywords(str, PVS_CAT_TITLE | PVS_CAT_DEPARTMENT, s, &words);
                    // and a first word in small letters that is a keyword with its capital
                    if (r >= 0) r = pvs_post_keyword_capital(str, PVS_CAT_TITLE | PVS_CAT_DEPARTMENT, s, &words);
                }
                pvs_post_norm_dep_title(str);
                break;
            default:
                return PVS_ERR_POST_RANGE;
            }
            if (r < 0) return r;
            if (str->char_num == 0) str->category = 0;
        }
        memcpy(&raw[i], str, sizeof raw[i]);
    }
    // the name and company read against the addresses' clean words, then the addresses against the
    // card's name, company and each other
    MO_INT32 listed = 0;
    while (listed < PVS_LIST_STRINGS && post[listed].string_index != -1)
        ++listed;
    if (latin && pvs_post_card_words_by_addresses(post, listed, from, to, s) > 0)
        for (MO_INT32 i = from; i < to && i < listed; ++i)
            if (post[i].category == PVS_CAT_NAME || (post[i].category & PVS_CAT_COMPANY))
                memcpy(&raw[i], &post[i], sizeof raw[i]);
    if (pvs_post_addresses_by_card_words(post, listed, from, to) > 0)
        for (MO_INT32 i = from; i < to && i < listed; ++i)
            if (post[i].category == PVS_CAT_EMAIL || post[i].category == PVS_CAT_URL)
                memcpy(&raw[i], &post[i], sizeof raw[i]);
    agree_hosts(post, raw, from, to);
    return PVS_OK;
}
