// Post list: accessors, sorting, renumbering, joins, keyword deletion, e-mail and URL clean-up.
#include <string.h>

#include "pvs_address.h"
#include "pvs_judge.h"
#include "pvs_post.h"

// Entry i of this table and entry i of pvs_post_category_values name the same category, so the two
// conversion functions below rely on both tables keeping one order.
const MO_UINT16 pvs_post_category_bits[PVS_CATEGORIES] = {
    PVS_CAT_TEL,  PVS_CAT_EMAIL,   PVS_CAT_URL, PVS_CAT_ADDRESS,    PVS_CAT_ZIPCODE,
    PVS_CAT_NAME, PVS_CAT_COMPANY, PVS_CAT_FAX, PVS_CAT_DEPARTMENT, PVS_CAT_TITLE};
const MO_UINT32 pvs_post_category_values[PVS_CATEGORIES] = {
    MO_CATEGORY_TEL,  MO_CATEGORY_EMAIL,   MO_CATEGORY_URL, MO_CATEGORY_ADDRESS,    MO_CATEGORY_ZIPCODE,
    MO_CATEGORY_NAME, MO_CATEGORY_COMPANY, MO_CATEGORY_FAX, MO_CATEGORY_DEPARTMENT, MO_CATEGORY_TITLE};

// Each set bit that appears in the table adds its paired value. Bits missing from the table are
// dropped, and 0 gives 0. For example, PVS_CAT_TEL|PVS_CAT_FAX becomes
// MO_CATEGORY_TEL|MO_CATEGORY_FAX.
MO_UINT32 pvs_post_bits_to_value(MO_UINT16 bits)
{
    MO_UINT32 v = 0;
    for (int i = 0; i < PVS_CATEGORIES; ++i)
        if (bits & pvs_post_category_bits[i]) v |= pvs_post_category_values[i];
    return v;
}

MO_UINT16 pvs_post_value_to_bits(MO_UINT32 value)
{
    MO_UINT16 b = 0;
    for (int i = 0; i < PVS_CATEGORIES; ++i)
        if (value & pvs_post_category_values[i]) b = static_cast<MO_UINT16>(b | pvs_post_category_bits[i]);
    return b;
}

namespace {

PVS_STRING *list_of(PVS_HANDLE *p)
{
    // A null handle yields a null list, so every accessor reports PVS_ERR_POST_NULL instead of
    // calling pvs_post_list with it.
    return p == nullptr ? nullptr : pvs_post_list(p);
}

bool single_byte(MO_UINT16 c)
{
    // A code counts as single-byte when its high byte is zero.
    return (c >> 8) == 0;
}

// A single-byte character that is neither a letter, a digit nor a space.
bool sign(MO_UINT16 c)
{
    // Only ASCII letters and digits count as alphanumeric. So a Latin-1 letter above 0x7F is a
    // sign, and no double-byte code is ever a sign.
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return single_byte(c) && !alnum && c != ' ';
}

// What a column read across leaves among letters: kanji, kana, their repeat marks and the
// sideways eight (the long mark stays out: a Latin line reads its hyphens as one).
bool column_stray(MO_UINT16 c)
{
    // Every code at or above the first bound counts as a stray, so the test takes in all higher
    // double-byte codes.
    return c >= 0x889F || (c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396) ||
           (c >= 0x8152 && c <= 0x8155) || c == 0x8187;
}

// Strays that make an open string a column read across.
constexpr MO_INT32 kColumnStrays = 2;

// An inserted space: one candidate, no cut, the given buffer and left edge.
void make_space(PVS_CHAR *c, MO_INT32 buf, MO_INT32 x)
{
    // Zeroing the whole record first leaves every other candidate, score and attribute at zero, so
    // only candidate 0 holds the space.
    memset(c, 0, sizeof *c);
    c->cand_num = 1;
    pvs_char_set_code(c, 0, 0x0020);
    c->reserved = -1;
    c->buf = buf;
    c->x = x;
}

}  // namespace

// Counting stops at the first string whose string_index is -1, or at capacity. Strings after that
// terminator are never counted, and an empty list gives 0.
MO_INT32 pvs_post_get_str_num(PVS_HANDLE *p, MO_INT32 *count)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || count == nullptr) return PVS_ERR_POST_NULL;
    MO_INT32 n = 0;
    while (n < PVS_LIST_STRINGS && l[n].string_index != -1)
        ++n;
    *count = n;
    return PVS_OK;
}

// Unlike the other getters, this one also requires u to lie before the terminator that
// pvs_post_get_str_num finds, and char_num to lie within 0..PVS_CHARS.
MO_INT32 pvs_post_get_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 u)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || count == nullptr) return PVS_ERR_POST_NULL;
    MO_INT32 n = 0;
    // The result is ignored: l and &n are both non-null here, so the count cannot fail.
    pvs_post_get_str_num(p, &n);
    if (u < 0 || u >= PVS_LIST_STRINGS || u >= n) return PVS_ERR_POST_RANGE;
    if (l[u].char_num < 0 || l[u].char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
    *count = l[u].char_num;
    return PVS_OK;
}

// Here u is checked only against capacity, not against the list terminator. k must also lie below
// the string's own char_num.
MO_INT32 pvs_post_get_candidate_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 u, MO_INT32 k)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || count == nullptr) return PVS_ERR_POST_NULL;
    if (u < 0 || u >= PVS_LIST_STRINGS || k < 0 || k >= PVS_CHARS || k >= l[u].char_num) return PVS_ERR_POST_RANGE;
    const MO_INT32 c = l[u].ch[k].cand_num;
    if (c < 0 || c > PVS_CANDIDATES) return PVS_ERR_POST_RANGE;
    *count = c;
    return PVS_OK;
}

// The checks for p, u and k are left to pvs_post_get_candidate_num. Once it succeeds, list_of(p)
// is non-null and both indices are valid.
MO_INT32 pvs_post_get_char(PVS_HANDLE *p, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c)
{
    MO_INT32 cands = 0;
    if (code == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 r = pvs_post_get_candidate_num(p, &cands, u, k);
    if (r != PVS_OK) return r;
    if (c < 0 || c >= PVS_CANDIDATES || c >= cands) return PVS_ERR_POST_RANGE;
    const PVS_STRING *s = &list_of(p)[u];
    // Both stored bytes of the candidate are copied in their stored order, without going through
    // pvs_char_code.
    code[0] = s->ch[k].code[c][0];
    code[1] = s->ch[k].code[c][1];
    return PVS_OK;
}

MO_INT32 pvs_post_get_category(PVS_HANDLE *p, MO_UINT16 *bits, MO_INT32 u)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || bits == nullptr) return PVS_ERR_POST_NULL;
    if (u < 0 || u >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    *bits = l[u].category;
    return PVS_OK;
}

MO_INT32 pvs_post_get_color(PVS_HANDLE *p, MO_INT32 *colour, MO_INT32 u)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || colour == nullptr) return PVS_ERR_POST_NULL;
    if (u < 0 || u >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    *colour = l[u].colour;
    return PVS_OK;
}

// The scaled length is computed in 64 bits so that scale times length cannot overflow. It is
// truncated and then 1 is added. For example, scale at half of PVS_SCALE_ONE and length 40 give 20
// + 1 = 21.
MO_INT32 pvs_post_get_sep(PVS_HANDLE *p, MO_INT32 *string_index, MO_INT32 *separator, MO_INT32 *length, MO_INT32 u)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || string_index == nullptr || separator == nullptr || length == nullptr) return PVS_ERR_POST_NULL;
    if (u < 0 || u >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    *string_index = l[u].string_index;
    *separator = l[u].sep_no;
    *length = static_cast<MO_INT32>(static_cast<MO_INT64>(l[u].scale) * l[u].length / PVS_SCALE_ONE + 1);
    return PVS_OK;
}

// This is a bubble sort of the first n strings into ascending string_index, then ascending sep_no.
// Equal keys are never swapped, so their order is kept. n = 1 leaves the list unchanged.
MO_INT32 pvs_post_multi_sort(PVS_HANDLE *p, MO_INT32 n)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr) return PVS_ERR_POST_NULL;
    if (n < 1 || n > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    // The handle's line.spare record serves as the swap buffer, so any contents it had are
    // overwritten.
    PVS_STRING *spare = &p->line.spare;
    for (MO_INT32 i = 0; i < n - 1; ++i) {
        for (MO_INT32 j = n - 1; j > i; --j) {
            const PVS_STRING &a = l[j - 1], &b = l[j];
            const bool after =
                a.string_index > b.string_index || (a.string_index == b.string_index && a.sep_no > b.sep_no);
            if (after) {
                memcpy(spare, &l[j - 1], sizeof *spare);
                memcpy(&l[j - 1], &l[j], sizeof *spare);
                memcpy(&l[j], spare, sizeof *spare);
            }
        }
    }
    return PVS_OK;
}

MO_INT32 pvs_post_multi_add(PVS_HANDLE *p, MO_INT32 n, MO_INT32 from)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr) return PVS_ERR_POST_NULL;
    if (n < 0 || n > PVS_LIST_STRINGS || from < 0 || from > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    // Only entries from..n-1 are shifted up by one. When from >= n, nothing changes.
    for (MO_INT32 i = from; i < n; ++i)
        ++l[i].string_index;
    return PVS_OK;
}

MO_INT32 pvs_post_multi_clrsepdata(PVS_HANDLE *p, MO_INT32 n)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr) return PVS_ERR_POST_NULL;
    if (n < 0 || n > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    // A sep_no of -1 marks the first n strings as having no separator data.
    for (MO_INT32 i = 0; i < n; ++i)
        l[i].sep_no = -1;
    return PVS_OK;
}

void pvs_post_remove_chars(PVS_STRING *s, MO_INT32 at, MO_INT32 n)
{
    // The count is clamped to PVS_CHARS. A negative char_num makes at >= count true, so nothing is
    // removed.
    MO_INT32 count = s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num;
    if (at < 0 || n <= 0 || at >= count) return;
    // n is cut to the characters that remain. With 10 characters, at 8 and n 5, only 2 go, nothing
    // is moved, and char_num becomes 8.
    if (n > count - at) n = count - at;
    if (count - at - n > 0) memmove(&s->ch[at], &s->ch[at + n], sizeof(PVS_CHAR) * (count - at - n));
    s->char_num = count - n;
}

bool pvs_post_insert_space(PVS_STRING *s, MO_INT32 at)
{
    const MO_INT32 n = s->char_num;
    // There must be room for one more character, and at must name an existing character, so this
    // call cannot append a space at the end.
    if (n < 0 || n >= PVS_CHARS || at < 0 || at >= n) return false;
    memmove(&s->ch[at + 1], &s->ch[at], sizeof(PVS_CHAR) * static_cast<size_t>(n - at));
    const PVS_CHAR *next = &s->ch[at + 1];
    // After the move, the character that was at position at sits at at + 1. The space takes that
    // character's buffer and left edge.
    make_space(&s->ch[at], next->buf, next->x);
    s->char_num = n + 1;
    return true;
}

// The box is widened to s's right and bottom edges, then raised to s's top edge. Raising it adds
// to the height, so the bottom stays where it was. Example: d at y 10 with height 20 and s at y 5
// with height 10 give d at y 5 with height 25.
void pvs_post_take_box(PVS_STRING *d, const PVS_STRING *s)
{
    const MO_INT32 right = s->box_x + s->box_width, bottom = s->box_y + s->box_height;
    if (right > d->box_x + d->box_width) d->box_width = right - d->box_x;
    if (bottom > d->box_y + d->box_height) d->box_height = bottom - d->box_y;
    if (s->box_y < d->box_y) {
        d->box_height += d->box_y - s->box_y;
        d->box_y = s->box_y;
    }
}

bool pvs_post_append_string(PVS_STRING *d, const PVS_STRING *s, MO_INT32 space)
{
    const MO_INT32 gap = space ? 1 : 0;
    // When the joined string would pass PVS_CHARS, the call fails and d is left unchanged.
    if (d->char_num < 0 || s->char_num < 0 || d->char_num + gap + s->char_num > PVS_CHARS) return false;
    MO_INT32 n = d->char_num;
    if (gap) {
        // The inserted space takes the buffer of d's last character (0 when d is empty) and a left
        // edge of 0.
        make_space(&d->ch[n], n > 0 ? d->ch[n - 1].buf : 0, 0);
        ++n;
    }
    if (s->char_num > 0) memcpy(&d->ch[n], &s->ch[0], sizeof(PVS_CHAR) * s->char_num);
    d->char_num = n + s->char_num;
    return true;
}

MO_INT32 pvs_post_integration_of_data(PVS_HANDLE *p, MT_RESULT *boxes, MO_INT32 u1, MO_INT32 u2,
                                      const MO_INT32 *first_pos, const MO_INT32 *second_pos, MO_INT32 *counters,
                                      MO_INT32 kind, MO_INT32 *joined)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || boxes == nullptr || first_pos == nullptr || second_pos == nullptr || counters == nullptr ||
        joined == nullptr)
        return PVS_ERR_POST_NULL;
    if (u1 < 0 || u1 >= PVS_LIST_STRINGS || u2 < 0 || u2 >= PVS_LIST_STRINGS || (kind != 1 && kind != 2))
        return PVS_ERR_POST_RANGE;
    *joined = 0;
    // With kind 2, the order is decided by index 1 of the two position arrays; with kind 1, by
    // index 0. The string at the smaller position becomes the destination, and a tie keeps u1 as
    // the destination.
    const MO_INT32 at = kind == 2 ? 1 : 0;
    MO_INT32 dst = u1, src = u2;
    if (second_pos[at] < first_pos[at]) {
        dst = u2;
        src = u1;
    }
    PVS_STRING *d = &l[dst], *s = &l[src];
    if (d == s || d->char_num < 0 || s->char_num < 0 || d->char_num > PVS_CHARS || s->char_num > PVS_CHARS)
        return PVS_ERR_POST_RANGE;

    // Kind 2 always puts a space between the two strings. Kind 1 adds one only for a Latin company
    // or name string that starts with a capital A-Z, and only when neither string holds a space
    // yet.
    MO_INT32 gap = kind == 2 ? 1 : 0;
    if (kind == 1 && p->preset.lang_id == PVS_LANG_ID_LATIN &&
        (s->category == PVS_CAT_COMPANY || s->category == PVS_CAT_NAME) && s->char_num > 0) {
        const MO_UINT16 first = pvs_char_code(&s->ch[0], 0);
        bool has_space = false;
        for (MO_INT32 k = 0; k < d->char_num && !has_space; ++k)
            has_space = pvs_char_code(&d->ch[k], 0) == 0x0020;
        for (MO_INT32 k = 0; k < s->char_num && !has_space; ++k)
            has_space = pvs_char_code(&s->ch[k], 0) == 0x0020;
        if (first >= 0x0041 && first <= 0x005A && !has_space) gap = 1;
    }
    // A join that would be too long, or that would mix categories, is skipped: the call still
    // returns PVS_OK, with *joined left at 0.
    if (d->char_num + gap + s->char_num > PVS_CHARS || d->category != s->category) return PVS_OK;
    // both boxes must name detected strings before anything changes
    const MO_INT32 di = d->string_index, si = s->string_index;
    const bool boxes_ok =
        di >= 0 && si >= 0 && di < boxes->count && si < boxes->count && di < MT_STRING_MAX && si < MT_STRING_MAX;

    pvs_post_append_string(d, s, gap);
    // Emptying the source and clearing its category makes later passes skip it.
    s->category = 0;
    s->char_num = 0;

    // The destination's corner coordinates take the outer bounds of both quadrilaterals, and the
    // source's corners are zeroed. Indices of the same detected string are not merged with
    // themselves.
    if (boxes_ok && di != si) {
        MT_STRING &a = boxes->str[di];
        MT_STRING &b = boxes->str[si];
        auto lo = [](MO_INT32 x, MO_INT32 y) { return x < y ? x : y; };
        auto hi = [](MO_INT32 x, MO_INT32 y) { return x > y ? x : y; };
        a.x1 = lo(a.x1, b.x1);
        a.y1 = lo(a.y1, b.y1);
        a.y2 = lo(a.y2, b.y2);
        a.x4 = lo(a.x4, b.x4);
        a.x2 = hi(a.x2, b.x2);
        a.x3 = hi(a.x3, b.x3);
        a.y3 = hi(a.y3, b.y3);
        a.y4 = hi(a.y4, b.y4);
        b.x1 = b.y1 = b.x2 = b.y2 = b.x3 = b.y3 = b.x4 = b.y4 = 0;
    }
    // The destination keeps the source's count plus one for this join. For example, 0 and 1 become
    // 2 and 0.
    counters[dst] += counters[src] + 1;
    counters[src] = 0;
    *joined = 1;
    return PVS_OK;
}

MO_INT32 pvs_post_del_str(PVS_HANDLE *p, PVS_STRING *s, MO_INT32 any_category)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (s->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
    const PVS_KWD_TABLES *t = pvs_post_tables(p);
    // The entry count is clamped to 0..PVS_DEL_SLOTS, so a bad del_count cannot index past the
    // table.
    const MO_INT32 entries = t->del_count < 0 ? 0 : (t->del_count > PVS_DEL_SLOTS ? PVS_DEL_SLOTS : t->del_count);
    MO_UINT16 used = 0;
    MO_INT32 i = 0;
    // every removal shortens the string, so the walk ends within 2 x 100 rounds
    for (MO_INT32 round = 0; round < 2 * PVS_CHARS + 2 && i < s->char_num; ++round) {
        bool removed = false;
        for (MO_INT32 e = 0; e < entries && !removed; ++e) {
            const PVS_KWD_DEL &d = t->del[e];
            // With any_category 0, an entry applies when its category shares a bit with the
            // string's category. Otherwise, only entries with category 0 apply.
            const bool applies = any_category == 0 ? (d.category & s->category) != 0 : d.category == 0;
            if (!applies || (d.group & used) != 0 || d.len < 1 || d.len > PVS_KWD_FIELD_CHARS) continue;
            if (i + d.len > s->char_num) continue;
            bool match = true;
            for (MO_INT32 k = 0; k < d.len && match; ++k)
                match = d.key[k] == PVS_WILDCARD || d.key[k] == pvs_char_code(&s->ch[i + k], 0);
            if (!match) continue;
            // The group of the first removal is remembered. Any later entry sharing one of its
            // group bits is skipped, so that group removes at most once. If the first group is 0,
            // nothing is remembered and the next removal sets it instead.
            if (used == 0) used = d.group;
            pvs_post_remove_chars(s, i, d.len);
            removed = true;
        }
        if (!removed) ++i;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_email_url(PVS_STRING *s, PVS_HANDLE *p)
{
    if (s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (s->char_num < 0 || s->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
    // A leading colon on an e-mail string is removed once, before the candidate filter runs.
    if (s->category == PVS_CAT_EMAIL && s->char_num > 0 && pvs_char_code(&s->ch[0], 0) == 0x003A)
        pvs_post_remove_chars(s, 0, 1);
    // An address that its label made E-MAIL never went through the e-mail test: its "@" may
    // still stand behind another first candidate, where the test would have taken it.
    if (s->category == PVS_CAT_EMAIL) {
        MO_INT32 at_k = 0;
        const MO_INT32 at = pvs_post_email_at(s, &at_k);
        if (at > 0 && at_k > 0) pvs_post_replace_candidate(s, at, at_k);
    }
    const MO_INT32 before = s->char_num;
    MO_INT32 doubtful = 0;
    MO_INT32 k = 0;
    for (MO_INT32 i = 0; i < before; ++i) {
        PVS_CHAR c = s->ch[i];
        const MO_INT32 cands = c.cand_num < 0 ? 0 : (c.cand_num > PVS_CANDIDATES ? PVS_CANDIDATES : c.cand_num);
        MO_INT32 kept = 0;
        PVS_CHAR out = c;
        for (MO_INT32 j = 0; j < cands; ++j) {
            // Only candidates with a zero high byte and a non-zero low byte survive, moved forward
            // in their original order together with their scores and attributes.
            if (c.code[j][0] == 0 && c.code[j][1] != 0) {
                out.code[kept][0] = c.code[j][0];
                out.code[kept][1] = c.code[j][1];
                out.score[kept][0] = c.score[j][0];
                out.score[kept][1] = c.score[j][1];
                out.attr[kept] = c.attr[j];
                ++kept;
            }
        }
        // Unused slots are reset to code 0 and score 0xFFFF.
        for (MO_INT32 j = kept; j < PVS_CANDIDATES; ++j) {
            pvs_char_set_code(&out, j, 0);
            pvs_char_set_score(&out, j, 0xFFFF);
        }
        out.cand_num = kept;
        // A character left with no candidate is dropped and counted as doubtful. A kept character
        // with cut_id above 2 also counts as doubtful.
        if (kept == 0) {
            ++doubtful;
            continue;
        }
        if (out.cut_id > 2) ++doubtful;
        s->ch[k++] = out;
    }
    s->char_num = k;
    // The category is cleared when more than half of the original characters are doubtful. With 10
    // characters, 6 doubtful clears it (12 > 10), while 5 do not (10 > 10 is false).
    if (2 * doubtful > before) {
        s->category = 0;
        return PVS_OK;
    }
    if (s->category == PVS_CAT_EMAIL || s->category == PVS_CAT_URL)
        pvs_post_repair_address(s, s->category == PVS_CAT_EMAIL);
    if (p->preset.lang_id == PVS_LANG_ID_LATIN || (p->preset.option & 0x80u)) {
        // The minimum length applies to whatever category remains: 11 characters for URL and 6 for
        // every other category, e-mail included.
        const MO_INT32 minimum = s->category == PVS_CAT_URL ? 11 : 6;
        if (s->char_num < minimum) s->category = 0;
    }
    if (s->char_num == 0) s->category = 0;
    return PVS_OK;
}

MO_INT32 pvs_post_get_ave_conf(const PVS_STRING *s, MO_INT32 first, MO_INT32 last, MO_INT32 flag, MO_INT32 *average)
{
    if (s == nullptr || average == nullptr) return PVS_ERR_POST_NULL;
    if (s->char_num > PVS_CHARS || first < 0 || (s->char_num > 0 && first >= s->char_num) || last >= s->char_num)
        return PVS_ERR_POST_RANGE;
    // A last index below first means "to the end of the string". An empty string with first 0 and
    // last -1 leaves the loop empty and gives -1.
    if (last < first) last = s->char_num - 1;
    MO_INT64 sum = 0;
    MO_INT32 count = 0;
    for (MO_INT32 i = first; i <= last; ++i) {
        const MO_UINT16 score = pvs_char_score(&s->ch[i], 0);
        // Zero scores are left out of the mean. With flag set, single-byte first candidates are
        // left out too.
        if (score == 0) continue;
        if (flag && single_byte(pvs_char_code(&s->ch[i], 0))) continue;
        sum += score;
        ++count;
    }
    *average = count == 0 ? -1 : static_cast<MO_INT32>((sum + count / 2) / count);
    return PVS_OK;
}

MO_INT32 pvs_post_dstng_judgment(PVS_HANDLE *p, MO_INT32 a, MO_INT32 *result)
{
    PVS_STRING *l = list_of(p);
    if (l == nullptr || result == nullptr) return PVS_ERR_POST_NULL;
    if (a < 0 || a >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    PVS_STRING *s = &l[a];
    *result = 0;
    if (s->char_num < 0 || s->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
    // the raw record of the same detected string, not the one at the same place
    PVS_STRING *raw = nullptr;
    PVS_STRING *raws = pvs_raw_list(p);
    for (MO_INT32 i = 0; raws != nullptr && i < PVS_LIST_STRINGS && raw == nullptr; ++i)
        if (raws[i].string_index == s->string_index && s->string_index >= 0) raw = &raws[i];
    auto clear = [&]() {
        s->category = 0;
        if (raw) raw->category = 0;
        *result = 1;
    };
    if (s->char_num == 0) {
        *result = (s->lang_mask & 0x0001) ? 1 : 0;
        return PVS_OK;
    }
    const MO_UINT16 c = s->category;
    const bool single_field = c == 0 || c == PVS_CAT_TEL || c == PVS_CAT_EMAIL || c == PVS_CAT_URL ||
                              c == PVS_CAT_ZIPCODE || c == PVS_CAT_FAX || c == PVS_CAT_COMPANY || c == PVS_CAT_NAME;
    // Any category outside this set, such as address, department or title, is always cleared.
    if (!single_field) {
        clear();
        return PVS_OK;
    }
    if (c == 0) {
        // For an uncategorised string, one first-candidate score above 185 sets the result and
        // returns early. Nothing is cleared, and the wide-character test is skipped.
        for (MO_INT32 i = 0; i < s->char_num; ++i)
            if (pvs_char_score(&s->ch[i], 0) > 185) {
                *result = 1;
                return PVS_OK;
            }
    } else {
        MO_INT32 avg = 0;
        pvs_post_get_ave_conf(s, 0, -1, 0, &avg);
        // A categorised string whose average score exceeds 165 is cleared in both lists.
        if (avg > 165) {
            clear();
            return PVS_OK;
        }
    }
    if (c == 0 || c == PVS_CAT_NAME) {
        // wide characters, and on an open string signs too: a column of upright digits read across
        // the first time comes out as signs and stray kana; on an open string, kanji or kana among
        // its letters, or a third of wide characters, make it such a column too (a Latin line read
        // across holds none of its own)
        MO_INT32 wide = 0, double_byte = 0, stray = 0;
        for (MO_INT32 i = 0; i < s->char_num; ++i) {
            const MO_UINT16 code = pvs_char_code(&s->ch[i], 0);
            if (!single_byte(code) || (c == 0 && sign(code))) ++wide;
            if (!single_byte(code)) ++double_byte;
            if (column_stray(code)) ++stray;
        }
        // Integer division applies in the next test. With 7 characters, 3 wide ones clear the
        // string (3 >= 7/2 = 3). With 9 characters, 3 double-byte ones make an open string a
        // column (9 >= 9).
        const bool open_column = c == 0 && (stray >= kColumnStrays || 3 * double_byte >= s->char_num);
        if (wide >= s->char_num / 2 || open_column) clear();
    }
    return PVS_OK;
}
