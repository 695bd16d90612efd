// Name tests, the choice of the card's name and the agreement of strings with the card's
// e-mail and web addresses.
#include <string.h>

#include "interface/pvs_chartype.h"
#include "pvs_judge.h"
#include "pvs_name.h"

namespace {

constexpr MO_INT32 NAME_CANDIDATES = 10;

// Words that may stand in a name string; they only mark it.
constexpr MO_UINT16 include_keyword[8][6] = {
    {0x91E3, 0x979D}, {0x91E3, 0x8D73}, {0x948E, 0x8E6D}, {0x8F54, 0x8AA7},
    {0x8EE5, 0x90C8}, {0x8E73, 0x8FEA}, {0x8372, 0x838B}, {'C', 'T', 'O'},
};

bool single_byte(MO_UINT16 c)
{
    return c < 0x100;
}
bool upper_ascii(MO_UINT16 c)
{
    return c >= 'A' && c <= 'Z';
}
bool lower_ascii(MO_UINT16 c)
{
    return c >= 'a' && c <= 'z';
}
bool latin1_letter(MO_UINT16 c)
{
    return c >= 192 && c <= 255;
}
bool letter(MO_UINT16 c)
{
    return upper_ascii(c) || lower_ascii(c) || latin1_letter(c);
}
bool upper_letter(MO_UINT16 c)
{
    return upper_ascii(c) || (c >= 192 && c <= 223);
}
bool digit(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}
MO_UINT8 lower_byte(MO_UINT8 c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<MO_UINT8>(c + 32) : c;
}

MO_UINT16 first_code(const PVS_STRING *s, MO_INT32 k)
{
    return pvs_char_code(&s->ch[k], 0);
}
MO_INT32 char_count(const PVS_STRING *s)
{
    return s->char_num < 0 ? 0 : s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num;
}

bool one_of(MO_UINT16 c, const char *set)
{
    for (const char *q = set; *q != 0; ++q)
        if (c == static_cast<MO_UINT8>(*q)) return true;
    return false;
}

// ---- agreement --------------------------------------------------------------------------

// Length of a 0-terminated text, or -1 when it is longer than the agreement allows.
MO_INT32 bounded_length(const MO_UINT8 *t)
{
    for (MO_INT32 n = 0; n <= PVS_AGREE_MAX_CHARS; ++n)
        if (t[n] == 0) return n;
    return -1;
}

// A text of up to 100 bytes and 0.
struct Text {
    MO_UINT8 c[PVS_CHARS + 1];
    MO_INT32 n;
};

void text_clear(Text *t)
{
    t->n = 0;
    t->c[0] = 0;
}

void text_add(Text *t, MO_UINT8 c)
{
    if (t->n < PVS_CHARS) t->c[t->n++] = c;
    t->c[t->n] = 0;
}

bool is_sep(MO_UINT8 c, const char *seps)
{
    return c != 0 && one_of(c, seps);
}

// Next word of t from *at (split at seps) with more than 3 characters, 0-terminated in out;
// false when none is left.
bool next_word(const Text &t, MO_INT32 *at, const char *seps, MO_UINT8 *out)
{
    while (*at < t.n) {
        const MO_INT32 from = *at;
        MO_INT32 end = from;
        while (end < t.n && !is_sep(t.c[end], seps))
            ++end;
        *at = end + 1;
        if (end - from > 3) {
            memcpy(out, &t.c[from], static_cast<size_t>(end - from));
            out[end - from] = 0;
            return true;
        }
    }
    return false;
}

// Largest agreement of any word of a with any word of b.
MO_INT32 best_word_agreement(const Text &a, const char *a_seps, const Text &b, const char *b_seps)
{
    MO_INT32 best = 0;
    MO_UINT8 wa[PVS_CHARS + 1], wb[PVS_CHARS + 1];
    for (MO_INT32 i = 0; next_word(a, &i, a_seps, wa);) {
        for (MO_INT32 j = 0; next_word(b, &j, b_seps, wb);) {
            const MO_INT32 v = pvs_post_get_string_agreement(wa, wb, 0);
            if (v > best) best = v;
        }
    }
    return best;
}

// First candidate of a character that passes the test, or 0.
template <typename Test>
MO_UINT16 first_candidate(const PVS_CHAR *c, Test test)
{
    const MO_INT32 n = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 code = pvs_char_code(c, k);
        if (test(code)) return code;
    }
    return 0;
}

bool label_char(MO_UINT16 c)
{
    return upper_ascii(c) || lower_ascii(c) || digit(c) || c == '-' || c == '.';
}

// Position of the '@' of an e-mail string (first candidates), or -1.
MO_INT32 at_sign(const PVS_STRING *s)
{
    for (MO_INT32 k = 0; k < char_count(s); ++k)
        if (first_code(s, k) == '@') return k;
    return -1;
}

// Longest '.'-separated label of more than `shortest` characters among characters from..end;
// a character without a label candidate breaks the label too.
void longest_label(const PVS_STRING *s, MO_INT32 from, MO_INT32 shortest, Text *out)
{
    text_clear(out);
    Text cur;
    text_clear(&cur);
    const MO_INT32 n = char_count(s);
    for (MO_INT32 k = from; k <= n; ++k) {
        const MO_UINT16 c = k < n ? first_candidate(&s->ch[k], label_char) : 0;
        if (c != 0 && c != '.') {
            text_add(&cur, static_cast<MO_UINT8>(c));
            continue;
        }
        if (cur.n > shortest && cur.n > out->n) *out = cur;
        text_clear(&cur);
    }
}

// The piece of string t that string p is compared with; false when t gives none.
bool piece_of(const PVS_STRING *t, MO_INT32 kind, Text *piece)
{
    text_clear(piece);
    const MO_INT32 n = char_count(t);
    const MO_INT32 from = t->keyword_len > 0 && t->keyword_len < n ? t->keyword_len : 0;
    switch (kind) {
    case PVS_AGREE_MAIL_LOCAL: {
        const MO_INT32 at = at_sign(t);
        if (at < 0) return false;
        for (MO_INT32 k = from; k < at; ++k) {
            const MO_UINT16 c =
                first_candidate(&t->ch[k], [](MO_UINT16 v) { return pvs_post_check_valid_char_email(v) == 1; });
            if (c != 0) text_add(piece, static_cast<MO_UINT8>(c));
        }
        return piece->n >= 4;
    }
    case PVS_AGREE_MAIL_DOMAIN: {
        const MO_INT32 at = at_sign(t);
        if (at < 0) return false;
        longest_label(t, at + 1, 2, piece);
        break;
    }
    case PVS_AGREE_URL:
        longest_label(t, from, 3, piece);
        break;
    default:
        // a name or company: every character, words kept apart at spaces
        for (MO_INT32 k = 0; k < n; ++k) {
            const MO_UINT16 c = first_candidate(
                &t->ch[k], [](MO_UINT16 v) { return v == ' ' || pvs_post_check_valid_char_email(v) == 1; });
            if (c != 0) text_add(piece, static_cast<MO_UINT8>(c));
        }
        break;
    }
    return piece->n >= 3;
}

bool boxes_overlap(const PVS_STRING *a, const PVS_STRING *b)
{
    return a->box_x < b->box_x + b->box_width && b->box_x < a->box_x + a->box_width &&
           a->box_y < b->box_y + b->box_height && b->box_y < a->box_y + a->box_height;
}

// ---- name test ----------------------------------------------------------------------------

bool is_include_keyword(const PVS_SRCH_HANDLE *s)
{
    const MO_INT32 n = s->reading_len;
    if (n < 1 || n > 6) return false;
    for (const auto &word : include_keyword) {
        MO_INT32 len = 0;
        while (len < 6 && word[len] != 0)
            ++len;
        if (len != n) continue;
        if (memcmp(word, s->reading, sizeof(MO_UINT16) * static_cast<size_t>(n)) == 0) return true;
    }
    return false;
}

// Keyword windows from every start: 1 when a keyword other than a name-compatible one was
// found (no name), 0 otherwise; *marked when a name-compatible word came first.
MO_INT32 search_keywords(PVS_STRING *str, PVS_SRCH_HANDLE *s, PVS_HANDLE *p, bool *marked)
{
    const MO_INT32 n = char_count(str);
    const MO_INT32 widest = p->preset.lang_id == PVS_LANG_ID_LATIN ? 8 : 5;
    for (MO_INT32 i = 0; i + 2 <= n; ++i) {
        const MO_INT32 top = n - i < widest ? n - i : widest;
        for (MO_INT32 len = top; len >= 2; --len) {
            MO_UINT16 category = 0;
            const MO_INT32 r = pvs_post_search_window(str, i, len, s, p, &category);
            if (r < 0) return r;
            if (r == 0) continue;
            if (is_include_keyword(s)) {
                *marked = true;
                return 0;
            }
            return 1;
        }
    }
    return 0;
}

struct LatinLook {
    bool upper_start = false;
    bool doubtful = false;
};

// Steps of the Latin name test that can reject the string outright; false: not a name.
bool latin_shape(const PVS_STRING *str, MO_INT32 length_min, MO_INT32 mode, LatinLook *look)
{
    const MO_INT32 n = char_count(str);
    MO_INT32 noise = 0;
    for (MO_INT32 k = 0; k < n; ++k)
        if (one_of(first_code(str, k), "|-l1!.,':;()[]")) ++noise;
    if (noise * 2 >= n) return false;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 c = first_code(str, k);
        if (mode == 2) {
            if (one_of(c, "346789&")) return false;
        } else if (!letter(c) && !one_of(c, "|015!.[], -2")) {
            return false;
        }
    }
    if (n < length_min || n > 29) return false;
    look->upper_start = upper_letter(first_code(str, 0));
    MO_INT32 letters = 0, uppers = 0;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 c = first_code(str, k);
        if (letter(c)) {
            ++letters;
            if (upper_letter(c)) ++uppers;
        }
        if (one_of(c, ",-.") && k + 1 < n) {
            const MO_UINT16 next = first_code(str, k + 1);
            if (!upper_letter(next) && next != ' ') look->doubtful = true;
        }
    }
    if (uppers == 0 || uppers == letters) look->doubtful = true;
    return true;
}

struct JapaneseLook {
    bool rejected = false;
    MO_INT32 katakana = 0;
    MO_INT32 counted = 0;  // double-byte characters that count for the name
    bool single = false;   // some single-byte character besides spaces between words
};

// A single-byte space between two double-byte characters separates the parts of a name.
bool word_space(const PVS_STRING *str, MO_INT32 k)
{
    const MO_INT32 n = char_count(str);
    return first_code(str, k) == ' ' && k > 0 && k + 1 < n && !single_byte(first_code(str, k - 1)) &&
           !single_byte(first_code(str, k + 1));
}

void japanese_classes(const PVS_STRING *str, MO_INT32 class_min, MO_INT32 length_min, JapaneseLook *look)
{
    const MO_INT32 n = char_count(str);
    const MO_UINT32 lang = static_cast<MO_UINT32>(str->lang_id);
    // single-byte characters only before the double-byte ones or after all of them
    MO_INT32 phase = 0;
    MO_INT32 wide = 0;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 c = first_code(str, k);
        if (word_space(str, k)) continue;
        if (single_byte(c)) {
            look->single = true;
            if (phase == 1) phase = 2;
            continue;
        }
        if (phase == 2) {
            look->rejected = true;
            return;
        }
        phase = 1;
        ++wide;
    }
    if (str->lang_id == PVS_LANG_ID_CHINESE_CARD || str->lang_id == PVS_LANG_ID_CHINESE_LATIN_CARD) {
        if (wide == 0 ? length_min >= 1 : wide < class_min || wide > 10) look->rejected = true;
        look->counted = wide;
        return;
    }
    if (str->lang_id != PVS_LANG_ID_JAPANESE_CARD && str->lang_id != PVS_LANG_ID_JAPANESE_LATIN_CARD) {
        look->counted = wide;
        return;
    }
    MO_INT32 kanji = 0, numerals = 0, hira_after_kanji = 0;
    bool after_kanji = false;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 c = first_code(str, k);
        if (single_byte(c)) continue;
        if (pvs_char_is_class(c, PVS_CT_NOT_KATAKANA, lang)) {
            ++look->katakana;
            after_kanji = false;
        } else if (pvs_char_is_class(c, PVS_CT_NOT_HIRAGANA, lang)) {
            if (after_kanji) ++hira_after_kanji;
        } else if (pvs_char_is_class(c, PVS_CT_NOT_KANJI, lang)) {
            ++kanji;
            if (pvs_char_is_class(c, PVS_CT_NOT_KANJI_NUM, lang)) ++numerals;
            after_kanji = true;
        } else {
            look->rejected = true;
            return;
        }
    }
    if (kanji > 0 && numerals == kanji) {
        look->rejected = true;
        return;
    }
    if (look->katakana == wide && wide > 0) {
        look->counted = wide;
        if (wide < length_min || wide > 30) look->rejected = true;
        return;
    }
    look->counted = wide - hira_after_kanji;
    if (look->counted < class_min || look->counted > 10) look->rejected = true;
}

// ---- name choice --------------------------------------------------------------------------

// Letters of a that find a distinct letter of b, case-insensitive.
MO_INT32 shared_letters(const MO_UINT8 *a, MO_INT32 na, const MO_UINT8 *b, MO_INT32 nb)
{
    MO_INT32 pool[26] = {};
    for (MO_INT32 k = 0; k < nb; ++k) {
        const MO_UINT8 c = lower_byte(b[k]);
        if (c >= 'a' && c <= 'z') ++pool[c - 'a'];
    }
    MO_INT32 shared = 0;
    for (MO_INT32 k = 0; k < na; ++k) {
        const MO_UINT8 c = lower_byte(a[k]);
        if (c >= 'a' && c <= 'z' && pool[c - 'a'] > 0) {
            --pool[c - 'a'];
            ++shared;
        }
    }
    return shared;
}

// Low bytes of the first candidates.
MO_INT32 low_bytes(const PVS_STRING *s, MO_UINT8 *out)
{
    const MO_INT32 n = char_count(s);
    for (MO_INT32 k = 0; k < n; ++k)
        out[k] = static_cast<MO_UINT8>(first_code(s, k) & 0xFF);
    return n;
}

// Letters of an e-mail string's local part: after its keyword, up to the '@'.
MO_INT32 local_letters(const PVS_STRING *s, MO_UINT8 *out)
{
    const MO_INT32 n = char_count(s);
    MO_INT32 m = 0;
    for (MO_INT32 k = s->keyword_len > 0 ? s->keyword_len : 0; k < n; ++k) {
        const MO_UINT16 c = first_code(s, k);
        if (c == '@') break;
        if (c < 0x100 && !digit(c) && !one_of(c, "~_-:; .',\\")) out[m++] = static_cast<MO_UINT8>(c);
    }
    return m;
}

// The uncategorised string that shares most letters with an e-mail local part, or -1.
MO_INT32 name_by_mail(const PVS_STRING *list, MO_INT32 count)
{
    MO_INT32 best = -1, best_shared = 0;
    for (MO_INT32 i = 0; i < count; ++i) {
        const PVS_STRING *t = &list[i];
        const MO_INT32 n = char_count(t);
        if (t->category != 0 || n < 4 || n > 30) continue;
        MO_INT32 avg = -1;
        if (pvs_post_get_ave_conf(t, 0, -1, 0, &avg) < 0 || avg == -1 || avg > 149) continue;
        MO_UINT8 mine[PVS_CHARS];
        const MO_INT32 nm = low_bytes(t, mine);
        MO_INT32 shared = 0;
        for (MO_INT32 e = 0; e < count; ++e) {
            if (list[e].category != PVS_CAT_EMAIL) continue;
            MO_UINT8 local[PVS_CHARS];
            const MO_INT32 nl = local_letters(&list[e], local);
            const MO_INT32 v = shared_letters(mine, nm, local, nl);
            if (v > shared) shared = v;
        }
        if (shared > 3 && shared * 100 > 40 * n && shared > best_shared) {
            best = i;
            best_shared = shared;
        }
    }
    return best;
}

// A Latin candidate made mostly of a company string's characters.
bool like_company(const PVS_STRING *list, MO_INT32 count, const PVS_STRING *t)
{
    MO_UINT8 mine[PVS_CHARS];
    const MO_INT32 nm = low_bytes(t, mine);
    for (MO_INT32 c = 0; c < count; ++c) {
        const PVS_STRING *comp = &list[c];
        if (!(comp->category & PVS_CAT_COMPANY) || comp == t) continue;
        MO_UINT8 theirs[PVS_CHARS];
        const MO_INT32 nc = low_bytes(comp, theirs);
        if (nc == 0) continue;
        MO_INT32 pool[256] = {};
        for (MO_INT32 k = 0; k < nm; ++k)
            ++pool[mine[k]];
        MO_INT32 matched = 0;
        for (MO_INT32 k = 0; k < nc; ++k)
            if (pool[theirs[k]] > 0) {
                --pool[theirs[k]];
                ++matched;
            }
        if (matched * 10 >= 7 * nc) return true;
    }
    return false;
}

// Height times length times scale; a small string drawn larger counts as the line it was cut from.
MO_INT64 size_of(const PVS_STRING *s)
{
    return static_cast<MO_INT64>(s->ref_height) * s->length * s->scale * pvs_unenlarged_scale(s);
}

// Distance of a box centre from the centre of all strings with characters.
MO_INT64 centre_distance(const PVS_STRING *list, MO_INT32 count, const PVS_STRING *s)
{
    MO_INT64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (MO_INT32 i = 0; i < count; ++i) {
        const PVS_STRING *t = &list[i];
        if (t->char_num <= 0) continue;
        const MO_INT64 l = t->box_x, r = static_cast<MO_INT64>(t->box_x) + t->box_width;
        const MO_INT64 u = t->box_y, b = static_cast<MO_INT64>(t->box_y) + t->box_height;
        if (!any || l < x0) x0 = l;
        if (!any || r > x1) x1 = r;
        if (!any || u < y0) y0 = u;
        if (!any || b > y1) y1 = b;
        any = true;
    }
    const MO_INT64 cx = 2 * static_cast<MO_INT64>(s->box_x) + s->box_width;
    const MO_INT64 cy = 2 * static_cast<MO_INT64>(s->box_y) + s->box_height;
    const MO_INT64 dx = cx - (x0 + x1), dy = cy - (y0 + y1);
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

}  // namespace

MO_INT32 pvs_post_get_string_agreement(const MO_UINT8 *text1, const MO_UINT8 *text2, MO_INT32 mode)
{
    if (text1 == nullptr || text2 == nullptr) return 0;
    const MO_INT32 l = bounded_length(text1), m = bounded_length(text2);
    if (l < 1 || m < 1) return 0;
    MO_UINT8 a[PVS_AGREE_MAX_CHARS], b[PVS_AGREE_MAX_CHARS];
    for (MO_INT32 k = 0; k < l; ++k)
        a[k] = lower_byte(text1[k]);
    for (MO_INT32 k = 0; k < m; ++k)
        b[k] = lower_byte(text2[k]);
    // edit distance, one row at a time
    MO_INT32 row[PVS_AGREE_MAX_CHARS + 1];
    for (MO_INT32 j = 0; j <= m; ++j)
        row[j] = j;
    for (MO_INT32 i = 1; i <= l; ++i) {
        MO_INT32 diag = row[0];
        row[0] = i;
        for (MO_INT32 j = 1; j <= m; ++j) {
            const MO_INT32 up = row[j];
            MO_INT32 v = diag + (a[i - 1] == b[j - 1] ? 0 : 1);
            if (up + 1 < v) v = up + 1;
            if (row[j - 1] + 1 < v) v = row[j - 1] + 1;
            row[j] = v;
            diag = up;
        }
    }
    const MO_INT32 d = row[m];
    if (m < l) return (l - d) * 100 / (mode == 1 ? m : l);
    return (m - d) * 100 / m;
}

MO_INT32 pvs_post_get_agrmnt_to_category(const PVS_STRING *list, MO_INT32 count, MO_INT32 position, MO_INT32 kind,
                                         MO_INT32 *best)
{
    if (list == nullptr || best == nullptr) return PVS_ERR_POST_NULL;
    // the list holds 50 records: a larger count would read past it
    if (position < 0 || position >= PVS_LIST_STRINGS || count < 0 || count > PVS_LIST_STRINGS || kind < 0 ||
        kind > PVS_AGREE_URL)
        return PVS_ERR_POST_RANGE;
    static const MO_UINT16 kind_bits[] = {PVS_CAT_NAME, PVS_CAT_COMPANY, PVS_CAT_EMAIL, PVS_CAT_EMAIL, PVS_CAT_URL};
    *best = 0;
    const PVS_STRING *sp = &list[position];
    if (char_count(sp) < 4) return PVS_OK;
    Text text;
    text_clear(&text);
    for (MO_INT32 k = 0; k < char_count(sp); ++k)
        text_add(&text, static_cast<MO_UINT8>(first_code(sp, k) & 0xFF));
    for (MO_INT32 t = 0; t < count; ++t) {
        const PVS_STRING *other = &list[t];
        if (t == position || !(other->category & kind_bits[kind]) || char_count(other) == 0) continue;
        // a string read twice at the same place is no other string
        if (boxes_overlap(sp, other)) continue;
        Text piece;
        if (!piece_of(other, kind, &piece)) continue;
        MO_INT32 v = text.n <= PVS_AGREE_MAX_CHARS ? pvs_post_get_string_agreement(text.c, piece.c, 1) : 0;
        const MO_INT32 w = best_word_agreement(text, ". ,", piece, ". ,-_");
        if (w > v) v = w;
        if (v > *best) *best = v;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_check_name(PVS_STRING *str, MO_INT32 class_min, MO_INT32 length_min, PVS_SRCH_HANDLE *s,
                             PVS_HANDLE *p, MO_INT32 *count, MO_INT32 *average, MO_UINT8 *verdict)
{
    if (str == nullptr || s == nullptr || p == nullptr || count == nullptr || average == nullptr || verdict == nullptr)
        return PVS_ERR_POST_NULL;
    if (str->char_num < 0 || str->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
    const MO_INT32 n = str->char_num;
    const MO_INT32 mode = p->name_mode;
    const bool latin = str->lang_id == PVS_LANG_ID_LATIN;
    *count = n;
    *average = -1;

    LatinLook latin_look;
    if (latin && !latin_shape(str, length_min, mode, &latin_look)) {
        *verdict = PVS_NAME_NO;
        return PVS_OK;
    }
    bool marked = false;
    MO_INT32 r = search_keywords(str, s, p, &marked);
    if (r < 0) return r;
    if (r == 1) {
        *verdict = PVS_NAME_NO;
        return PVS_OK;
    }
    JapaneseLook jp;
    const bool classes = !latin && (str->lang_mask & 0x0001);
    if (classes) {
        japanese_classes(str, class_min, length_min, &jp);
        if (jp.rejected) {
            *verdict = PVS_NAME_NO;
            return PVS_OK;
        }
        *count = jp.counted;
    }

    const bool wide_only =
        str->lang_id == PVS_LANG_ID_JAPANESE_LATIN_CARD || str->lang_id == PVS_LANG_ID_CHINESE_LATIN_CARD;
    if ((r = pvs_post_get_ave_conf(str, 0, -1, wide_only ? 1 : 0, average)) < 0) return r;
    const MO_INT32 avg = *average;
    if (mode == 2) {
        *verdict = avg != -1 && avg < 190 ? PVS_NAME_YES : PVS_NAME_NO;
        return PVS_OK;
    }
    const MO_INT32 limit = p->line.vertical ? 170 : 150;
    if (avg == -1) {
        *verdict = PVS_NAME_NO;
    } else if (avg >= limit) {
        *verdict = avg <= 190 ? PVS_NAME_DOUBTFUL : PVS_NAME_NO;
    } else {
        const MO_INT32 card = p->preset.lang_id;
        bool later = marked;
        if (card >= PVS_LANG_ID_CHINESE_CARD && card <= PVS_LANG_ID_LATIN) {
            if (latin && (!latin_look.upper_start || latin_look.doubtful)) later = true;
            if ((str->lang_id == PVS_LANG_ID_CHINESE_CARD || str->lang_id == PVS_LANG_ID_CHINESE_LATIN_CARD) &&
                jp.single)
                later = true;
        } else if (str->lang_mask & 0x0001) {
            if (jp.katakana > 1) later = true;
        } else if (card == PVS_LANG_ID_JAPANESE_CARD) {
            later = true;
        }
        *verdict = later ? PVS_NAME_NOT_NOW : PVS_NAME_YES;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_dstng_name(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s, MO_INT32 *position, PVS_HANDLE *p)
{
    if (list == nullptr || s == nullptr || position == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (count < 2 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    *position = -1;
    const bool latin = p->preset.lang_id == PVS_LANG_ID_LATIN;
    MO_INT32 candidates[NAME_CANDIDATES];
    MO_INT32 number = 0;
    MO_INT32 r =
        pvs_post_get_largestr_index(list, count, PVS_CAT_NAME, 0, candidates, &number, NAME_CANDIDATES, 2, 4, 12, 30);
    if (r < 0) return r;
    if (number > NAME_CANDIDATES) number = NAME_CANDIDATES;
    if (latin) {
        const MO_INT32 by_mail = name_by_mail(list, count);
        if (by_mail >= 0) {
            *position = by_mail;
            return PVS_OK;
        }
    }
    bool has_company = false;
    for (MO_INT32 i = 0; i < count && latin; ++i)
        has_company = has_company || (list[i].category & PVS_CAT_COMPANY);

    MO_INT32 taken = -1, taken_avg = -1, fallback = -1, first_later = -1, rejected_after = 0;
    for (MO_INT32 k = 0; k < number; ++k) {
        const MO_INT32 at = candidates[k];
        if (at < 0 || at >= count) continue;
        PVS_STRING *t = &list[at];
        MO_INT32 chars = 0, avg = -1;
        MO_UINT8 verdict = PVS_NAME_NO;
        if ((r = pvs_post_check_name(t, 2, 4, s, p, &chars, &avg, &verdict)) < 0) return r;
        if (has_company && verdict <= PVS_NAME_NOT_NOW && like_company(list, count, t)) verdict = PVS_NAME_NO;
        if (verdict == PVS_NAME_YES) {
            if (taken < 0) {
                taken = at;
                taken_avg = avg;
                continue;
            }
            // a second name ends the choice
            const PVS_STRING *first = &list[taken];
            bool replace = size_of(t) > size_of(first) && avg < taken_avg;
            if (p->line.vertical && !replace)
                replace =
                    centre_distance(list, count, t) < centre_distance(list, count, first) && avg <= taken_avg + 10;
            if (replace) taken = at;
            break;
        }
        if (verdict == PVS_NAME_DOUBTFUL && fallback < 0) fallback = at;
        if (verdict == PVS_NAME_NOT_NOW && first_later < 0) first_later = at;
        if (taken >= 0 && verdict >= PVS_NAME_NO && ++rejected_after == 2) break;
    }
    *position = taken >= 0 ? taken : fallback >= 0 ? fallback : first_later;
    return PVS_OK;
}
