// Character-correction passes: spaces in wide gaps, characters that look like
// others, candidate order by the neighbours, kana size.
#include "pvs_ocrpost.h"

#include "fields/pvs_corr.h"
#include "pvs_chartype.h"
#include "recognition/pvs_line.h"

namespace {

constexpr int32_t MAX_CHARS = PVS_CHARS;
constexpr uint16_t SPACE = 0x0020;

// A + B -> R1 + R2 between a character of class before and one of class after;
// B or R2 of 0 is absent.
struct SimilarRule {
    uint16_t a, b, r1, r2;
    uint8_t before, after;
};

#define PAIR_30_03(A, B, R)                                                                                            \
    {A, B, R, 0, 3, 0},                                                                                                \
    {                                                                                                                  \
        A, B, R, 0, 0, 3                                                                                               \
    }

const SimilarRule similar_char[] = {
    {0x0027, 0x0027, 0x0022, 0, 0, 0}, {'l', 0, 0x815B, 0, 3, 0},       {'l', 0, 0x815B, 0, 0, 3},
    {'l', 0, 0x815B, 0, 13, 0},        {'l', 0, 0x815B, 0, 0, 13},      {'o', 0, 0x8142, 0, 11, 11},
    {'o', 0, 0x8142, 0, 11, 2},        {0x8E4F, 0, 0x837E, 0, 3, 3},    {0x8E4F, 0, 0x837E, 0, 3, 2},
    {0x8E4F, 0, 0x837E, 0, 1, 3},      {0x8E4F, 0, 0x837E, 0, 0, 15},   PAIR_30_03(0x8DCB, 0, 0x8349),
    PAIR_30_03(0x975B, 0, 0x835E),     PAIR_30_03(0x8D48, 0, 0x8347),   PAIR_30_03(0x97CD, 0, 0x834A),
    PAIR_30_03(0x8754, 0, 0x815B),     PAIR_30_03(0x8CFB, 0, 0x838D),   {'L', 0, 0x82B5, 0, 13, 11},
    {'L', 0, 0x82B5, 0, 11, 13},       {0x93F1, 0, 0x836A, 0, 3, 3},    {0x93F1, 0, 0x836A, 0, 1, 3},
    {0x93F1, 0, 0x836A, 0, 3, 2},      {0x93F1, 0, 0x836A, 0, 6, 3},    {0x93F1, 0, 0x836A, 0, 3, 6},
    {0x93F1, 0, 0x836A, 0, 0, 15},     {0x97B9, 0, 0x8341, 0, 3, 0},    {0x97B9, 0, 0x8341, 0, 0, 3},
    {0x97B9, 0, 0x8341, 0, 3, 3},      PAIR_30_03(0x82E8, 0, 0x838A),   PAIR_30_03(0x82D7, 0, 0x8378),
    PAIR_30_03(':', 0x836D, 0x8393),   PAIR_30_03('J', 0x838C, 0x838B), PAIR_30_03('J', 0x82B5, 0x838B),
    PAIR_30_03(')', 0x838C, 0x838B),   PAIR_30_03(')', 0x82B5, 0x838B), PAIR_30_03('/', 0x82B5, 0x838B),
    PAIR_30_03('/', 0x838C, 0x838B),   PAIR_30_03('j', 0x838C, 0x838B),
};
#undef PAIR_30_03

static_assert(sizeof similar_char / sizeof similar_char[0] == 54, "similar_char rules");

const uint8_t symbol_str[] = {0xAA, 0xA1, '!', '$', '[', ']', '{', '}', ':', ';'};

bool single(uint16_t c)
{
    return c <= 0xFF;
}
bool digit_low(uint16_t c)
{
    return (c & 0xFF) >= '0' && (c & 0xFF) <= '9';
}
bool sb_digit(uint16_t c)
{
    return single(c) && digit_low(c);
}
bool sb_upper(uint16_t c)
{
    return single(c) && pvs_ocrpost_isupper(c);
}
bool sb_lower(uint16_t c)
{
    return single(c) && pvs_ocrpost_islower(c);
}

bool is_symbol(uint16_t c)
{
    for (uint8_t v : symbol_str) {
        if (c == v) {
            return true;
        }
    }
    return false;
}

uint16_t first_code(const PVS_STRING *s, int32_t i)
{
    return pvs_char_code(&s->ch[i], 0);
}

void clear_char(PVS_CHAR *c)
{
    for (int32_t k = 0; k < PVS_CANDIDATES; ++k) {
        pvs_char_set_code(c, k, 0);
        pvs_char_set_score(c, k, 0);
        c->attr[k] = 0;
    }
    c->exclude = 0;
    c->reserved = -1;
    c->italic_start = 0;
    c->italic_end = 0;
}

void set_single(PVS_CHAR *c, uint16_t code)
{
    clear_char(c);
    c->cand_num = 1;
    pvs_char_set_code(c, 0, code);
}

// Opens a slot after character i (the count grows); its box starts at the end
// of character i and reaches to the next character.
void open_after(PVS_STRING *s, int32_t i, uint16_t code)
{
    const int32_t n = s->char_num;
    const int32_t spare_buf = s->ch[n].buf;
    for (int32_t m = n; m > i + 1; --m) {
        s->ch[m] = s->ch[m - 1];
    }
    PVS_CHAR *prev = &s->ch[i];
    PVS_CHAR *c = &s->ch[i + 1];
    set_single(c, code);
    c->x = prev->x + prev->width;
    c->y = prev->y;
    c->height = prev->height;
    c->width = i + 2 <= n ? s->ch[i + 2].x - c->x : 0;
    if (c->width < 0) {
        c->width = 0;
    }
    c->buf = spare_buf;
    c->cut_id = PVS_CUT_NONE;
    s->char_num = n + 1;
}

void remove_at(PVS_STRING *s, int32_t i)
{
    for (int32_t m = i; m + 1 < s->char_num; ++m) {
        s->ch[m] = s->ch[m + 1];
    }
    --s->char_num;
}

bool context_ok(const PVS_STRING *s, int32_t before_at, int32_t after_at, const SimilarRule &r, uint32_t lang)
{
    if (before_at < 0) {
        if (r.before != 0 && r.before != 1) {
            return false;
        }
    } else if (!pvs_char_is_class(first_code(s, before_at), r.before, lang)) {
        return false;
    }
    if (after_at >= s->char_num) {
        return r.after == 0 || r.after == 2;
    }
    return pvs_char_is_class(first_code(s, after_at), r.after, lang);
}

// A -> R1: R1 moves to first place, or is put in front of the others.
void lift_or_insert(PVS_CHAR *c, uint16_t code)
{
    const int32_t k = pvs_corr_find(c, code);
    if (k > 0) {
        pvs_corr_lift(c, k);
    } else {
        int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
        if (top < 0) {
            top = 0;
        }
        // a list of 9 or 10 keeps its count and loses its last candidate
        const int32_t kept = top >= PVS_CANDIDATES - 1 ? top - 1 : top;
        for (int32_t m = kept; m > 0; --m) {
            pvs_char_set_code(c, m, pvs_char_code(c, m - 1));
            pvs_char_set_score(c, m, pvs_char_score(c, m - 1));
            c->attr[m] = c->attr[m - 1];
        }
        pvs_char_set_code(c, 0, code);
        c->attr[0] = 0;
        c->cand_num = kept + 1;
    }
    pvs_char_set_score(c, 0, 0);
}

enum class Applied { None, Same, Merged, Split };

// Tries one rule at position i.
Applied apply_rule(PVS_STRING *s, int32_t i, const SimilarRule &r, uint32_t lang)
{
    if (i < 0 || i >= s->char_num || first_code(s, i) != r.a) {
        return Applied::None;
    }
    const bool pair = r.b != 0;
    if (pair && (i + 1 >= s->char_num || first_code(s, i + 1) != r.b)) {
        return Applied::None;
    }
    if (!context_ok(s, i - 1, i + (pair ? 2 : 1), r, lang)) {
        return Applied::None;
    }
    PVS_CHAR *c = &s->ch[i];
    if (pair && r.r2 != 0) {
        set_single(c, r.r1);
        set_single(&s->ch[i + 1], r.r2);
        return Applied::Same;
    }
    if (pair) {
        set_single(c, r.r1);
        c->width += s->ch[i + 1].width;
        c->height += s->ch[i + 1].height;
        remove_at(s, i + 1);
        return Applied::Merged;
    }
    if (r.r2 == 0) {
        lift_or_insert(c, r.r1);
        return Applied::Same;
    }
    if (s->char_num >= MAX_CHARS) {
        return Applied::None;
    }
    set_single(c, r.r1);
    open_after(s, i, r.r2);
    return Applied::Split;
}

// Moves the first candidate to the last place with the former last score plus 1.
void first_to_last(PVS_CHAR *c)
{
    const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
    if (top < 2) {
        return;
    }
    const uint16_t code = pvs_char_code(c, 0);
    const uint16_t attr = c->attr[0];
    const uint16_t last = pvs_char_score(c, top - 1);
    for (int32_t m = 0; m + 1 < top; ++m) {
        pvs_char_set_code(c, m, pvs_char_code(c, m + 1));
        pvs_char_set_score(c, m, pvs_char_score(c, m + 1));
        c->attr[m] = c->attr[m + 1];
    }
    pvs_char_set_code(c, top - 1, code);
    pvs_char_set_score(c, top - 1, static_cast<uint16_t>(last + 1));
    c->attr[top - 1] = attr;
}

bool qualifies(uint16_t code, int32_t choice, uint32_t lang)
{
    switch (choice) {
    case PVS_CHOICE_UPPER:
        return pvs_ocrpost_isupper(code);
    case PVS_CHOICE_LOWER:
        return pvs_ocrpost_islower(code);
    case PVS_CHOICE_DIGIT:
        return digit_low(code);
    case PVS_CHOICE_KATAKANA:
        return pvs_char_is_class(code, PVS_CT_NOT_KATAKANA, lang);
    default:
        return false;
    }
}

// Letters drawn as one upright stroke in many faces.
bool is_bar(uint16_t c)
{
    return c == 'l' || c == 'I' || c == '1' || c == '|';
}

// A character of a word: a letter, a digit or a bar.
bool word_char(uint16_t c)
{
    return sb_digit(c) || (single(c) && pvs_ocrpost_isalphabet(c)) || is_bar(c);
}

// The kind the neighbours in its word (prev, next; 0 at the word's ends) give a bar read first,
// by the candidate order's rules for an inner and a last letter, with a word's first letter taking
// a capital or a digit after it, or before lower-case letters the case the line's other words all
// begin with (initials: a choice or 0), and its last a digit before it; a 1 changes only between
// two capitals or two lower-case letters. 0 when the neighbours do not say.
int32_t bar_choice(uint16_t own, uint16_t prev, uint16_t next, int32_t number, int32_t initials)
{
    if (own == '1') {
        return sb_upper(prev) && sb_upper(next)   ? PVS_CHOICE_UPPER
               : sb_lower(prev) && sb_lower(next) ? PVS_CHOICE_LOWER
                                                  : 0;
    }
    if (prev != 0 && next != 0) {
        if (sb_upper(prev) && sb_upper(next)) {
            return PVS_CHOICE_UPPER;
        }
        if (sb_lower(prev) && pvs_ocrpost_isalphabet(next)) {
            return PVS_CHOICE_LOWER;
        }
        return sb_digit(prev) && sb_digit(next) ? PVS_CHOICE_DIGIT : 0;
    }
    if (prev != 0) {
        return sb_lower(prev)                 ? PVS_CHOICE_LOWER
               : sb_upper(prev) && number > 1 ? PVS_CHOICE_UPPER
               : sb_digit(prev)               ? PVS_CHOICE_DIGIT
                                              : 0;
    }
    if (sb_lower(next)) {
        return initials;
    }
    return sb_upper(next) ? PVS_CHOICE_UPPER : sb_digit(next) ? PVS_CHOICE_DIGIT : 0;
}

// Candidate k becomes the first, scored just below the one it passed.
void lift_first(PVS_CHAR *c, int32_t k)
{
    pvs_corr_lift(c, k);
    const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
    if (top >= 2) {
        const uint16_t second = pvs_char_score(c, 1);
        if (second == 0) {
            pvs_char_set_score(c, 0, 0);
            pvs_char_set_score(c, 1, 1);
        } else {
            pvs_char_set_score(c, 0, static_cast<uint16_t>(second - 1));
        }
    }
}

// Moves the first candidate of a choice to first place, as the candidate order does; with
// bars_only only a bar letter qualifies.
int32_t order_sub(PVS_STRING *s, int32_t i, int32_t choice, int32_t lang_id, bool bars_only)
{
    if (s == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    if (i < 0 || i >= s->char_num || i >= MAX_CHARS) {
        return PVS_OCRPOST_ERR_RANGE;
    }
    PVS_CHAR *c = &s->ch[i];
    const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
    int32_t k = 0;
    while (k < top && !(qualifies(pvs_char_code(c, k), choice, static_cast<uint32_t>(lang_id)) &&
                        (!bars_only || is_bar(pvs_char_code(c, k))))) {
        ++k;
    }
    if (k >= top) {
        return 0;
    }
    lift_first(c, k);
    return 0;
}

// Letters a digit is drawn like in some faces.
struct DigitLetters {
    uint8_t digit;
    const char *letters;
};
const DigitLetters digit_letters[] = {{'0', "OoDQ"}, {'1', "liI"}, {'2', "Zz"}, {'5', "Ss"},
                                      {'6', "bG"},   {'8', "B"},   {'9', "gq"}};

// Position (1..) of the first candidate of c that is a letter the digit code is drawn like, or -1.
int32_t letter_of_digit(const PVS_CHAR *c, uint16_t code)
{
    const char *letters = nullptr;
    for (const DigitLetters &d : digit_letters) {
        if (d.digit == code) {
            letters = d.letters;
        }
    }
    const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
    for (int32_t k = 1; letters != nullptr && k < top; ++k) {
        for (const char *l = letters; *l != 0; ++l) {
            if (pvs_char_code(c, k) == static_cast<uint8_t>(*l)) {
                return k;
            }
        }
    }
    return -1;
}

}  // namespace

int32_t pvs_ocrpost_checked_string(PVS_HANDLE *p, int32_t position, int32_t list_flag, PVS_STRING **s)
{
    if (p == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    *s = pvs_ocrpost_string(p, position, list_flag);
    return *s == nullptr ? PVS_OCRPOST_ERR_RANGE : 0;
}

bool pvs_ocrpost_islower(uint16_t code)
{
    const uint8_t b = static_cast<uint8_t>(code & 0xFF);
    return (b >= 'a' && b <= 'z') || (b >= 0xDF && b != 0xF7);
}

bool pvs_ocrpost_isupper(uint16_t code)
{
    const uint8_t b = static_cast<uint8_t>(code & 0xFF);
    return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
}

bool pvs_ocrpost_isalphabet(uint16_t code)
{
    return pvs_ocrpost_islower(code) || pvs_ocrpost_isupper(code);
}

int32_t pvs_ocrpost_kind_of(uint16_t code, int32_t lang_id)
{
    const uint32_t lang = static_cast<uint32_t>(lang_id);
    static const int32_t kinds[] = {PVS_KIND_HIRAGANA, PVS_KIND_KATAKANA, PVS_KIND_KANJI, PVS_KIND_LETTER};
    for (int32_t k : kinds) {
        if (pvs_char_is_class(code, static_cast<uint32_t>(k), lang)) {
            return k;
        }
    }
    return PVS_KIND_OTHER;
}

int32_t pvs_ocrpost_get_char_kind(const PVS_HANDLE *p, const PVS_CHAR *c)
{
    if (p == nullptr || c == nullptr) {
        return PVS_KIND_OTHER;
    }
    return pvs_ocrpost_kind_of(pvs_char_code(c, 0), p->preset.lang_id);
}

PVS_STRING *pvs_ocrpost_string(PVS_HANDLE *p, int32_t position, int32_t list_flag)
{
    if (p == nullptr || position < 0 || position >= PVS_LIST_STRINGS) {
        return nullptr;
    }
    PVS_STRING *list = list_flag != 0 ? pvs_post_list(p) : pvs_raw_list(p);
    if (list == nullptr || list[position].char_num < 0 || list[position].char_num > MAX_CHARS) {
        return nullptr;
    }
    return &list[position];
}

int32_t pvs_ocrpost_get_current_index(const PVS_HANDLE *p, int32_t *out)
{
    if (p == nullptr || out == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    *out = p->line.work.string_index;
    return 0;
}

int32_t pvs_ocrpost_insert_space(PVS_HANDLE *p, PVS_STRING *s, int32_t first, int32_t last)
{
    if (p == nullptr || s == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    if (last < first) {
        last = s->char_num - 1;
    }
    if (first < 0 || first > MAX_CHARS - 1 || last > MAX_CHARS - 1 || first >= last || s->char_num > MAX_CHARS - 1 ||
        last >= s->char_num) {
        return 0;
    }
    int64_t widths = 0;
    for (int32_t i = first; i <= last; ++i) {
        widths += s->ch[i].width;
    }
    const int64_t w = widths * 100 / (last - first + 1);
    int64_t small = 0;
    int32_t small_n = 0;
    for (int32_t i = first; i < last; ++i) {
        const int64_t gap = s->ch[i + 1].x - s->ch[i].x - s->ch[i].width;
        if (gap >= 1 && gap * 250 < w) {
            small += gap;
            ++small_n;
        }
    }
    // Monospaced type: gaps against the cells (as the line recogniser judges them).
    const int32_t pitch = pvs_cell_pitch(s, first, last);
    if (small_n == 0 && pitch == 0) {
        return 0;
    }
    const int64_t g = small_n > 0 ? small * 100 / small_n : 0;
    bool open[MAX_CHARS] = {};
    int32_t gaps[MAX_CHARS] = {};
    for (int32_t i = first; i < last; ++i) {
        const int64_t gap = s->ch[i + 1].x - s->ch[i].x - s->ch[i].width;
        gaps[i] = static_cast<int32_t>(gap);
        const bool letters = first_code(s, i) != SPACE && first_code(s, i + 1) != SPACE;
        const int cell = letters ? pvs_cell_gap(s->ch[i], s->ch[i + 1], pitch) : -1;
        if (cell >= 0) {
            open[i] = gap >= 1 && cell == 1;
        } else {
            open[i] = small_n > 0 && gap * 100 > g * 25 / 10 && gap * 250 > w;
        }
    }
    pvs_mark_gaps(s, first, last, open, gaps);
    // the count stops at 100: no character is pushed out
    for (int32_t i = first, o = first; o < last && s->char_num < MAX_CHARS; ++i, ++o) {
        if (open[o]) {
            open_after(s, i, SPACE);
            ++i;
        }
    }
    return 0;
}

int32_t pvs_ocrpost_replace_char(PVS_HANDLE *p, int32_t position, int32_t list_flag)
{
    PVS_STRING *s = nullptr;
    const int32_t r = pvs_ocrpost_checked_string(p, position, list_flag, &s);
    if (r != 0) {
        return r;
    }
    const uint32_t lang = static_cast<uint32_t>(p->preset.lang_id);
    constexpr int32_t rules = static_cast<int32_t>(sizeof similar_char / sizeof similar_char[0]);
    // each round either moves on or shortens the string
    int32_t i = 0;
    for (int32_t guard = 0; i < s->char_num && guard < 4 * MAX_CHARS; ++guard) {
        int32_t next = i + 1;
        for (int32_t k = 0; k < rules && i < s->char_num; ++k) {
            const Applied a = apply_rule(s, i, similar_char[k], lang);
            if (a == Applied::Merged) {
                // the rules left are tried before it; the next round starts at the merged character
                for (int32_t m = k + 1; m < rules && i > 0; ++m) {
                    if (apply_rule(s, i - 1, similar_char[m], lang) == Applied::Merged) {
                        break;
                    }
                }
                next = i;
                break;
            }
            if (a == Applied::Split) {
                next = i + 2;
                break;
            }
        }
        i = next;
    }
    return 0;
}

int32_t pvs_ocrpost_replace_candi_order_sub(PVS_STRING *s, int32_t i, int32_t choice, int32_t lang_id)
{
    return order_sub(s, i, choice, lang_id, false);
}

int32_t pvs_ocrpost_replace_candi_order(PVS_STRING *s, int32_t i, int32_t place, int32_t number, int32_t lang_id,
                                        int32_t mode)
{
    if (s == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    if (i < 0 || i >= s->char_num || s->char_num > MAX_CHARS || place < 0 || place > 2 || mode < 1 || mode > 2) {
        return PVS_OCRPOST_ERR_RANGE;
    }
    const uint32_t lang = static_cast<uint32_t>(lang_id);
    const uint16_t own = first_code(s, i);
    const bool has_prev = i > 0;
    const bool has_next = i + 1 < s->char_num;
    const uint16_t prev = has_prev ? first_code(s, i - 1) : 0;
    const uint16_t next = has_next ? first_code(s, i + 1) : 0;
    PVS_CHAR *c = &s->ch[i];
    auto lift = [&](int32_t choice) { return pvs_ocrpost_replace_candi_order_sub(s, i, choice, lang_id); };

    if (!single(own)) {
        const bool kata = pvs_char_is_class(own, PVS_CT_NOT_KATAKANA, lang);
        if (mode == 2 && place == PVS_PLACE_INNER && has_prev && has_next && !kata &&
            pvs_char_is_class(prev, PVS_CT_NOT_KATAKANA, lang) && pvs_char_is_class(next, PVS_CT_NOT_KATAKANA, lang)) {
            return lift(PVS_CHOICE_KATAKANA);
        }
        return 0;
    }
    const bool prev_double = has_prev && !single(prev);
    const bool both_upper = has_prev && has_next && sb_upper(prev) && sb_upper(next);
    const bool both_lower = has_prev && has_next && sb_lower(prev) && sb_lower(next);
    const bool digits_around = has_prev && has_next && sb_digit(prev) && sb_digit(next);
    if (place == PVS_PLACE_INNER) {
        if (pvs_ocrpost_isalphabet(own)) {
            if (prev_double) {
                return 0;
            }
            if (both_upper) {
                return lift(PVS_CHOICE_UPPER);
            }
            if (has_next && sb_lower(prev) && single(next) && pvs_ocrpost_isalphabet(next)) {
                return lift(PVS_CHOICE_LOWER);
            }
            return digits_around ? lift(PVS_CHOICE_DIGIT) : 0;
        }
        if (digit_low(own)) {
            if (prev_double) {
                return 0;
            }
            if (both_upper) {
                return lift(PVS_CHOICE_UPPER);
            }
            return both_lower ? lift(PVS_CHOICE_LOWER) : 0;
        }
        if (is_symbol(own)) {
            if (prev_double) {
                first_to_last(c);
                return 0;
            }
            if (both_upper) {
                return lift(PVS_CHOICE_UPPER);
            }
            if (both_lower) {
                return lift(PVS_CHOICE_LOWER);
            }
            if (digits_around) {
                return lift(PVS_CHOICE_DIGIT);
            }
            first_to_last(c);
        }
        return 0;
    }
    if (place == PVS_PLACE_LAST) {
        if (own == 0xAA || own == 0xA1 || own == '$') {
            return lift(PVS_CHOICE_LOWER);
        }
        if (pvs_ocrpost_islower(own) && has_prev && sb_upper(prev) && number > 1) {
            return lift(PVS_CHOICE_UPPER);
        }
        if (pvs_ocrpost_isupper(own) && has_prev && sb_lower(prev)) {
            return lift(PVS_CHOICE_LOWER);
        }
        return 0;
    }
    if (own == 0xAA || own == '!') {
        first_to_last(c);
    }
    return 0;
}

int32_t pvs_ocrpost_bar_order(PVS_STRING *s, int32_t lang_id)
{
    if (s == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    const int32_t n = s->char_num < MAX_CHARS ? s->char_num : MAX_CHARS;
    // Words of the line that begin with a letter other than a bar: with capitals, lower-case letters.
    int32_t capitals = 0, lower = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t c = first_code(s, i);
        if ((i == 0 || !word_char(first_code(s, i - 1))) && !is_bar(c)) {
            capitals += sb_upper(c);
            lower += sb_lower(c);
        }
    }
    const int32_t initials = capitals > 0 && lower == 0   ? PVS_CHOICE_UPPER
                             : lower > 0 && capitals == 0 ? PVS_CHOICE_LOWER
                                                          : 0;
    int32_t from = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t own = first_code(s, i);
        // An exclamation mark between two lower-case letters takes a lower-case bar, as the
        // candidate order has it for its signs.
        if (own == '!' && i > 0 && i + 1 < n && sb_lower(first_code(s, i - 1)) && sb_lower(first_code(s, i + 1))) {
            const int32_t r = order_sub(s, i, PVS_CHOICE_LOWER, lang_id, true);
            if (r != 0) {
                return r;
            }
            own = first_code(s, i);
        }
        if (!word_char(own)) {
            from = i + 1;
            continue;
        }
        if (!is_bar(own)) {
            continue;
        }
        const uint16_t prev = i > from ? first_code(s, i - 1) : 0;
        const uint16_t next = i + 1 < n && word_char(first_code(s, i + 1)) ? first_code(s, i + 1) : 0;
        // After a plus sign a number follows.
        const bool after_plus = i == from && i > 0 && first_code(s, i - 1) == '+';
        const int32_t choice = after_plus ? PVS_CHOICE_DIGIT : bar_choice(own, prev, next, i - from, initials);
        // A bar already of the kind chosen keeps its candidates and scores.
        if (choice == 0 || qualifies(own, choice, static_cast<uint32_t>(lang_id))) {
            continue;
        }
        const int32_t r = order_sub(s, i, choice, lang_id, true);
        if (r != 0) {
            return r;
        }
    }
    return 0;
}

int32_t pvs_ocrpost_digit_letters(PVS_STRING *s, int32_t word_ends)
{
    if (s == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    const int32_t n = s->char_num < MAX_CHARS ? s->char_num : MAX_CHARS;
    auto letter = [&](int32_t i) {
        const uint16_t c = first_code(s, i);
        return single(c) && pvs_ocrpost_isalphabet(c);
    };
    for (int32_t from = 0; from < n;) {
        // A word: letters and digits; it reads as letters with a lower-case letter or four letters
        // (a postal or model code such as "EC1V" keeps its digits).
        int32_t to = from, letters = 0;
        bool lower = false;
        for (; to < n && (letter(to) || sb_digit(first_code(s, to))); ++to) {
            letters += letter(to);
            lower = lower || sb_lower(first_code(s, to));
        }
        if (to == from) {
            ++from;
            continue;
        }
        for (int32_t i = from; i < to && letters > 0 && (lower || letters >= 4); ++i) {
            if (!sb_digit(first_code(s, i))) {
                continue;
            }
            // A run of digits with letters on both sides (or, with word_ends, at an end).
            int32_t end = i;
            while (end < to && sb_digit(first_code(s, end))) {
                ++end;
            }
            if (word_ends != 0 || (i > from && end < to)) {
                for (int32_t k = i; k < end; ++k) {
                    const int32_t at = letter_of_digit(&s->ch[k], first_code(s, k));
                    if (at > 0) {
                        lift_first(&s->ch[k], at);
                    }
                }
            }
            i = end;
        }
        from = to;
    }
    return 0;
}

int32_t pvs_ocrpost_kana(PVS_HANDLE *p, int32_t position, int32_t list_flag)
{
    PVS_STRING *s = nullptr;
    const int32_t r = pvs_ocrpost_checked_string(p, position, list_flag, &s);
    if (r != 0) {
        return r;
    }
    pvs_corr_kana_string(s, p->preset.lang_id);
    return 0;
}
