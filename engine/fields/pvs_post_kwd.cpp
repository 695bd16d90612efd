// Keyword tables of the word dictionary, the pre-corrections of the post call and its category request.
#include <string.h>

#include "interface/mo_handle.h"
#include "interface/pvs_chartype.h"
#include "pvs_category.h"
#include "pvs_corr.h"
#include "pvs_lookalike.h"
#include "pvs_post.h"

const MO_INT32 pvs_rep_capacity[PVS_REP_TABLES] = {500, 1200, 100, 200, 200, 600};
const MO_INT32 pvs_rep_first_slot[PVS_REP_TABLES] = {0, 500, 1700, 1800, 2000, 2200};

namespace {

constexpr MO_INT32 kOnecharCandidates = 5;
constexpr MO_INT32 kCompCityMax = 200;
constexpr MO_INT32 kDelMaxNumber = 300;
constexpr MO_INT32 kMaxFields = 8;

struct Field {
    const MO_UINT16 *c;
    MO_INT32 n;
};

// Splits a notation at '%'; a field of more than 20 characters reads as empty. Returns the field count.
MO_INT32 split_fields(const MO_UINT16 *text, MO_INT32 len, Field *out, MO_INT32 max)
{
    MO_INT32 count = 0, start = 0;
    for (MO_INT32 i = 0; i <= len && count < max; ++i) {
        if (i == len || text[i] == 0x0025 || text[i] == 0) {
            const MO_INT32 n = i - start;
            out[count].c = text + start;
            out[count].n = n > PVS_KWD_FIELD_CHARS ? 0 : n;
            ++count;
            start = i + 1;
            if (i == len || text[i] == 0) break;
        }
    }
    for (MO_INT32 k = count; k < max; ++k)
        out[k] = Field{text, 0};
    return count;
}

MO_UINT16 sort_key(const PVS_KWD_REP &r)
{
    return r.src[0] == 0 ? 0xFFFF : r.src[0];
}

bool wide(MO_UINT16 c)
{
    return (c >> 8) != 0;
}

// Lookup word: prefix, then the number with the given digits (0 digits: the character extra).
void lookup_word(MO_UINT16 *w, const char *prefix, MO_INT32 number, MO_INT32 digits, MO_UINT16 extra)
{
    MO_INT32 n = 0;
    for (; prefix[n] != 0 && n < 24; ++n)
        w[n] = static_cast<MO_UINT8>(prefix[n]);
    if (digits == 0) {
        w[n++] = extra;
    } else {
        MO_INT32 div = 1;
        for (MO_INT32 k = 1; k < digits; ++k)
            div *= 10;
        for (MO_INT32 k = 0; k < digits; ++k, div /= 10)
            w[n++] = static_cast<MO_UINT16>('0' + (number / div) % 10);
    }
    w[n] = 0;
}

// Looks a word up: 1 found, 0 not found, or the lookup's error.
MO_INT32 lookup(PVS_SRCH_HANDLE *s, const MO_UINT16 *w)
{
    const MO_INT32 r = pvs_srch_awnn(s, w, PVS_SRCH_EXACT);
    if (r < 0) return r;
    return s->notation_len > 0 ? 1 : 0;
}

// Walks the entries prefix + 0001.. (digits wide) up to max, stopping at the first number not
// found; each is handed its first field. Ends with the first error of a lookup or of each.
template <class Each>
MO_INT32 numbered_entries(PVS_SRCH_HANDLE *s, const char *prefix, MO_INT32 digits, MO_INT32 max, Each &&each)
{
    MO_UINT16 w[32];
    for (MO_INT32 number = 1; number <= max; ++number) {
        lookup_word(w, prefix, number, digits, 0);
        MO_INT32 r = lookup(s, w);
        if (r < 0) return r;
        if (r == 0) break;
        Field first[1];
        split_fields(s->notation, s->notation_len, first, 1);
        if ((r = each(first[0])) != PVS_OK) return r;
    }
    return PVS_OK;
}

MO_UINT16 first_code(const PVS_STRING *s, MO_INT32 i)
{
    return pvs_char_code(&s->ch[i], 0);
}

bool context_before(const PVS_STRING *s, MO_INT32 h, MO_INT32 cls, MO_INT32 lang)
{
    if (cls == 0) return true;
    if (cls == 1) return h == 0 || first_code(s, h - 1) == 0x0020;
    return h > 0 && pvs_post_in_class(first_code(s, h - 1), cls, lang);
}

bool context_after(const PVS_STRING *s, MO_INT32 end, MO_INT32 cls, MO_INT32 lang)
{
    if (cls == 0) return true;
    if (cls == 2) return end >= s->char_num || first_code(s, end) == 0x0020;
    return end < s->char_num && pvs_post_in_class(first_code(s, end), cls, lang);
}

bool rule_applies(const PVS_KWD_REP &r, const PVS_STRING *s, MO_INT32 h, MO_UINT8 groups, MO_INT32 lang)
{
    if ((r.group & groups) != 0 || r.src_len < 1 || r.src_len > PVS_KWD_FIELD_CHARS) return false;
    if (h + r.src_len > s->char_num) return false;
    for (MO_INT32 k = 0; k < r.src_len; ++k)
        if (r.src[k] != PVS_WILDCARD && r.src[k] != first_code(s, h + k)) return false;
    // A bar read from its drawing keeps its code.
    for (MO_INT32 k = 0; k < r.src_len; ++k)
        if (s->ch[h + k].reserved == PVS_CHAR_DRAWN && (k >= r.rep_len || r.rep[k] != first_code(s, h + k)))
            return false;
    return context_before(s, h, r.before, lang) && context_after(s, h + r.src_len, r.after, lang);
}

// First rule of table t that applies at h, or nullptr.
const PVS_KWD_REP *find_rule(const PVS_KWD_TABLES *t, MO_INT32 table, const PVS_STRING *s, MO_INT32 h, MO_UINT8 groups,
                             MO_UINT16 category_filter, bool filtered, MO_INT32 lang)
{
    const MO_INT32 count = t->rep_count[table], front = t->rep_front[table];
    const MO_INT32 cap = pvs_rep_capacity[table];
    if (count <= 0 || count >= cap) return nullptr;
    const MO_UINT16 *ptr = &t->rep_ptr[pvs_rep_first_slot[table]];
    const MO_UINT16 c = first_code(s, h);
    bool jumped = false;
    for (MO_INT32 pos = 0; pos < count;) {
        const MO_UINT16 slot = ptr[pos];
        if (slot >= PVS_REP_SLOTS) return nullptr;
        const PVS_KWD_REP &r = t->rep[slot];
        if (pos >= front && r.src[0] != PVS_WILDCARD) {
            if (wide(c) && !jumped && pos < t->rep_boundary[table]) {
                jumped = true;
                pos = t->rep_boundary[table];
                continue;
            }
            if (sort_key(r) > c) return nullptr;
        }
        if ((!filtered || (r.category & category_filter) != 0) && rule_applies(r, s, h, groups, lang)) return &r;
        ++pos;
    }
    return nullptr;
}

// The rule's source at h becomes its replacement; returns the characters written.
MO_INT32 apply_rule(const PVS_KWD_REP &r, PVS_STRING *s, MO_INT32 h)
{
    const MO_INT32 n = r.src_len, m = r.rep_len;
    const MO_INT32 count = s->char_num;
    if (m < n) {
        pvs_post_remove_chars(s, h + m, n - m);
    } else if (m > n) {
        MO_INT32 grown = count - n + m;
        if (grown > PVS_CHARS) grown = PVS_CHARS;
        // tail moves down, cut at 100 characters
        for (MO_INT32 i = grown - 1; i >= h + m; --i)
            s->ch[i] = s->ch[i - (m - n)];
        const MO_INT32 last = h + m < grown ? h + m : grown;
        for (MO_INT32 i = h + n; i < last; ++i) {
            const PVS_CHAR prev = s->ch[i - 1];
            s->ch[i] = prev;
        }
        s->char_num = grown;
    }
    MO_INT32 written = 0;
    for (MO_INT32 k = 0; k < m && h + k < s->char_num; ++k, ++written) {
        PVS_CHAR *c = &s->ch[h + k];
        pvs_char_set_code(c, 0, r.rep[k]);
        c->cand_num = 1;
    }
    return written;
}

}  // namespace

PVS_KWD_TABLES *pvs_post_tables(PVS_HANDLE *p)
{
    return p == nullptr ? nullptr : reinterpret_cast<PVS_KWD_TABLES *>(p->keyword.area);
}

PVS_SRCH_HANDLE *pvs_post_srch(PVS_HANDLE *p)
{
    return p == nullptr ? nullptr
                        : reinterpret_cast<PVS_SRCH_HANDLE *>(reinterpret_cast<MO_UINT8 *>(p) + PVS_HANDLE_SIZE);
}

bool pvs_post_in_class(MO_UINT16 code, MO_INT32 cls, MO_INT32 lang_id)
{
    MO_INT32 flag = 0;
    pvs_check_char_type(code, static_cast<MO_UINT32>(cls), static_cast<MO_UINT32>(lang_id), &flag);
    switch (cls) {
    case PVS_CT_DOT_AT:
    case PVS_CT_DOUBLE_BYTE:
    case PVS_CT_SINGLE_BYTE:
    case PVS_CT_KANJI_NUM:
    case PVS_CT_MAIL:
        return flag == 1;
    default:
        return flag == 0;
    }
}

MO_INT32 pvs_convert_num(MO_INT32 *out, const MO_UINT16 *chars, MO_INT32 count)
{
    if (out == nullptr || chars == nullptr) return PVS_ERR_POST_NULL;
    if (count < 1 || count > 4) return PVS_ERR_POST_RANGE;
    MO_INT32 v = 0;
    for (MO_INT32 i = 0; i < count; ++i) {
        if (chars[i] < '0' || chars[i] > '9') return PVS_ERR_POST_RANGE;
        v = v * 10 + (chars[i] - '0');
    }
    *out = v;
    return PVS_OK;
}

MO_INT32 pvs_convert_category(MO_INT32 *out, const MO_UINT16 *chars, MO_INT32 count)
{
    if (out == nullptr || chars == nullptr) return PVS_ERR_POST_NULL;
    if (count < 1 || count > 4) return PVS_ERR_POST_RANGE;
    MO_INT32 v = 0;
    for (MO_INT32 i = 0; i < count; ++i) {
        const MO_UINT16 c = chars[i];
        MO_INT32 d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return PVS_ERR_POST_RANGE;
        v = (v << 4) | d;
    }
    *out = v;
    return PVS_OK;
}

MO_INT32 pvs_post_sort_kwd_rep(PVS_KWD_TABLES *t, MO_UINT16 *ptr, MO_INT32 first, MO_INT32 last, MO_UINT16 *scratch)
{
    if (t == nullptr || ptr == nullptr || scratch == nullptr) return PVS_ERR_POST_NULL;
    if (first < 0 || last < first || last - first >= PVS_REP_SCRATCH) return PVS_ERR_POST_RANGE;
    if (first == last) return PVS_OK;
    const MO_INT32 middle = first + (last - first) / 2;
    pvs_post_sort_kwd_rep(t, ptr, first, middle, scratch);
    pvs_post_sort_kwd_rep(t, ptr, middle + 1, last, scratch);
    MO_INT32 i = first, j = middle + 1, k = 0;
    while (i <= middle && j <= last) {
        if (sort_key(t->rep[ptr[i]]) < sort_key(t->rep[ptr[j]]))
            scratch[k++] = ptr[i++];
        else
            scratch[k++] = ptr[j++];
    }
    while (i <= middle)
        scratch[k++] = ptr[i++];
    while (j <= last)
        scratch[k++] = ptr[j++];
    memcpy(&ptr[first], scratch, sizeof(MO_UINT16) * k);
    return PVS_OK;
}

void pvs_post_start_rep(PVS_KWD_TABLES *t, PVS_REP_LOAD *load)
{
    memset(t->rep, 0, sizeof t->rep);
    memset(load, 0, sizeof *load);
}

MO_INT32 pvs_post_add_rep(PVS_KWD_TABLES *t, PVS_REP_LOAD *load, const MO_UINT16 *notation, MO_INT32 len)
{
    if (t == nullptr || load == nullptr || notation == nullptr) return PVS_ERR_POST_NULL;
    Field f[kMaxFields];
    split_fields(notation, len, f, kMaxFields);
    MO_INT32 placement = 0, direction = 0, category = 0, group = 0, before = 0, after = 0;
    MO_INT32 r;
    if (f[0].n != 1 || f[1].n != 1) return PVS_OK;
    if ((r = pvs_convert_num(&placement, f[0].c, 1)) != PVS_OK) return r;
    if ((r = pvs_convert_num(&direction, f[1].c, 1)) != PVS_OK) return r;
    if (placement > 1 || direction > 2) return PVS_OK;
    if (f[2].n < 1 || f[2].n > 4) return PVS_OK;
    if ((r = pvs_convert_category(&category, f[2].c, f[2].n)) != PVS_OK) return r;
    if (f[3].n < 1 || f[5].n != 1 || f[6].n < 1 || f[6].n > 2 || f[7].n < 1 || f[7].n > 2) return PVS_OK;
    if ((r = pvs_convert_num(&group, f[5].c, 1)) != PVS_OK) return r;
    if ((r = pvs_convert_category(&before, f[6].c, f[6].n)) != PVS_OK) return r;
    if ((r = pvs_convert_category(&after, f[7].c, f[7].n)) != PVS_OK) return r;

    const MO_INT32 table = direction * 2 + (category == 0 ? 1 : 0);
    const MO_INT32 cap = pvs_rep_capacity[table];
    if (load->front[table] + load->back[table] >= cap - 1) return PVS_ERR_POST_FULL;
    MO_INT32 pos;
    if (placement == 1)
        pos = load->front[table]++;
    else
        pos = cap - 1 - load->back[table]++;
    PVS_KWD_REP &e = t->rep[pvs_rep_first_slot[table] + pos];
    memset(&e, 0, sizeof e);
    e.category = static_cast<MO_UINT16>(category);
    e.src_len = static_cast<MO_UINT16>(f[3].n);
    memcpy(e.src, f[3].c, sizeof(MO_UINT16) * f[3].n);
    e.rep_len = static_cast<MO_UINT16>(f[4].n);
    if (f[4].n > 0) memcpy(e.rep, f[4].c, sizeof(MO_UINT16) * f[4].n);
    e.group = static_cast<MO_UINT8>(group);
    e.before = static_cast<MO_UINT8>(before);
    e.after = static_cast<MO_UINT8>(after);
    e.direction = static_cast<MO_UINT8>(direction);
    return PVS_OK;
}

MO_INT32 pvs_post_finish_rep(PVS_KWD_TABLES *t, const PVS_REP_LOAD *load)
{
    if (t == nullptr || load == nullptr) return PVS_ERR_POST_NULL;
    MO_INT32 total = 0;
    for (MO_INT32 k = 0; k < PVS_REP_TABLES; ++k)
        total += load->front[k] + load->back[k];
    if (total == 0) return PVS_ERR_POST_FULL;
    for (MO_INT32 k = 0; k < PVS_REP_TABLES; ++k) {
        const MO_INT32 first = pvs_rep_first_slot[k], cap = pvs_rep_capacity[k];
        MO_UINT16 *ptr = &t->rep_ptr[first];
        for (MO_INT32 i = 0; i < cap; ++i)
            ptr[i] = static_cast<MO_UINT16>(first + i);
        const MO_INT32 front = load->front[k];
        const MO_INT32 r = pvs_post_sort_kwd_rep(t, ptr, front, cap - 1, t->scratch);
        if (r != PVS_OK) return r;
        const MO_INT32 count = front + load->back[k];
        MO_INT32 boundary = cap - 1;
        for (MO_INT32 i = front; i < count; ++i)
            if (wide(t->rep[ptr[i]].src[0])) {
                boundary = i;
                break;
            }
        t->rep_boundary[k] = boundary;
        t->rep_front[k] = front;
        t->rep_count[k] = count;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_add_del(PVS_KWD_TABLES *t, const MO_UINT16 *notation, MO_INT32 len)
{
    if (t == nullptr || notation == nullptr) return PVS_ERR_POST_NULL;
    if (t->del_count < 0 || t->del_count >= PVS_DEL_SLOTS) return PVS_ERR_POST_FULL;
    Field f[3];
    split_fields(notation, len, f, 3);
    if (f[0].n < 1 || f[0].n > 4 || f[1].n < 1 || f[2].n != 1) return PVS_OK;
    MO_INT32 category = 0, group = 0, r;
    if ((r = pvs_convert_category(&category, f[0].c, f[0].n)) != PVS_OK) return r;
    if ((r = pvs_convert_num(&group, f[2].c, 1)) != PVS_OK) return r;
    PVS_KWD_DEL &d = t->del[t->del_count++];
    memset(&d, 0, sizeof d);
    d.category = static_cast<MO_UINT16>(category);
    d.len = static_cast<MO_UINT16>(f[1].n);
    memcpy(d.key, f[1].c, sizeof(MO_UINT16) * f[1].n);
    d.group = static_cast<MO_UINT16>(group);
    return PVS_OK;
}

MO_INT32 pvs_post_load_rep(PVS_HANDLE *p, PVS_SRCH_HANDLE *s)
{
    PVS_KWD_TABLES *t = pvs_post_tables(p);
    if (t == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    PVS_REP_LOAD load;
    pvs_post_start_rep(t, &load);
    const MO_INT32 r = numbered_entries(s, "SCH_KEY_REP_", 4, PVS_REP_MAX_NUMBER, [&](const Field &) {
        return pvs_post_add_rep(t, &load, s->notation, s->notation_len);
    });
    return r != PVS_OK ? r : pvs_post_finish_rep(t, &load);
}

MO_INT32 pvs_post_load_del(PVS_HANDLE *p, PVS_SRCH_HANDLE *s)
{
    PVS_KWD_TABLES *t = pvs_post_tables(p);
    if (t == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    t->del_count = 0;
    return numbered_entries(s, "SCH_KEY_DEL_", 3, kDelMaxNumber,
                            [&](const Field &) { return pvs_post_add_del(t, s->notation, s->notation_len); });
}

MO_INT32 pvs_post_read_keywords(PVS_SRCH_HANDLE *s, const char *prefix, MO_INT32 *count)
{
    if (s == nullptr || prefix == nullptr || count == nullptr) return PVS_ERR_POST_NULL;
    memset(s->keywords, 0, sizeof s->keywords);
    *count = 0;
    return numbered_entries(s, prefix, 3, kCompCityMax, [&](const Field &first) {
        if (first.n < 1) return PVS_OK;
        memcpy(s->keywords[*count], first.c, sizeof(MO_UINT16) * first.n);
        ++*count;
        return PVS_OK;
    });
}

MO_INT32 pvs_post_mark_candidates(PVS_HANDLE *p, MO_INT32 n, PVS_SRCH_HANDLE *s)
{
    PVS_STRING *raw = pvs_raw_list(p);
    if (raw == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (n < 1 || n > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    MO_UINT16 w[32];
    for (MO_INT32 j = 0; j < n; ++j) {
        PVS_STRING *str = &raw[j];
        const MO_INT32 chars = str->char_num < 0 ? 0 : (str->char_num > PVS_CHARS ? PVS_CHARS : str->char_num);
        for (MO_INT32 k = 0; k < chars; ++k) {
            PVS_CHAR *c = &str->ch[k];
            c->exclude = 0;
            const MO_INT32 cands = c->cand_num < kOnecharCandidates ? c->cand_num : kOnecharCandidates;
            for (MO_INT32 i = 0; i < cands; ++i) {
                const MO_UINT16 code = pvs_char_code(c, i);
                if (!wide(code)) {
                    c->exclude = static_cast<MO_UINT16>(c->exclude | (1u << i));
                    continue;
                }
                lookup_word(w, "SCH_ONECHAR", 0, 0, code);
                const MO_INT32 r = lookup(s, w);
                if (r < 0) return PVS_ERR_POST_LOOKUP;
                if (r == 0) c->exclude = static_cast<MO_UINT16>(c->exclude | (1u << i));
            }
        }
    }
    return PVS_OK;
}

MO_INT32 pvs_post_replace_str(PVS_HANDLE *p, PVS_STRING *s, MO_INT32 before_flag)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (s->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
    const PVS_KWD_TABLES *t = pvs_post_tables(p);
    const bool vertical = p->line.vertical != 0;
    const MO_INT32 primary = before_flag ? 1 : 0;
    const MO_INT32 secondary = before_flag ? (vertical ? 5 : 3) : (vertical ? 4 : 2);
    const MO_INT32 lang = p->preset.lang_id;
    MO_UINT8 groups = 0;
    MO_INT32 h = 0;
    // each round moves h on or shortens the string
    for (MO_INT32 round = 0; round < 4 * PVS_CHARS && h < s->char_num; ++round) {
        const PVS_KWD_REP *r = find_rule(t, primary, s, h, groups, s->category, !before_flag, lang);
        if (r == nullptr) r = find_rule(t, secondary, s, h, groups, s->category, !before_flag, lang);
        if (r == nullptr) {
            ++h;
            continue;
        }
        const MO_INT32 written = apply_rule(*r, s, h);
        if (groups == 0) groups = r->group;
        h += written;
    }
    return PVS_OK;
}

namespace {

// Urabe correction on mixed Japanese and Latin strings, then the kana-size rule.
MO_INT32 post_kana_corrections(PVS_HANDLE *p, MO_INT32 j)
{
    MO_INT32 r;
    if ((pvs_post_list(p)[j].lang_mask & 0x0001) && (r = pvs_corr_urabe(p, j)) != PVS_OK) return r;
    return pvs_corr_kana(p, j, 1);
}

bool tables_loaded(const PVS_KWD_TABLES *t)
{
    for (MO_INT32 k = 0; k < PVS_REP_TABLES; ++k)
        if (t->rep_count[k] > 0) return true;
    return false;
}

}  // namespace

MO_INT32 pvs_post_before(PVS_HANDLE *p, MO_INT32 n, PVS_SRCH_HANDLE *s)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (n < 0 || n > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    PVS_STRING *raw = pvs_raw_list(p);
    PVS_STRING *post = pvs_post_list(p);
    if (raw == nullptr || post == nullptr) return PVS_ERR_POST_NULL;
    s->work_area = MO_OFFSET_SHARED;
    PVS_KWD_TABLES *t = pvs_post_tables(p);
    MO_INT32 r;
    if (!tables_loaded(t)) {
        if ((r = pvs_post_load_rep(p, s)) != PVS_OK) return r;
    } else if ((r = pvs_post_mark_candidates(p, n, s)) != PVS_OK) {
        return r;
    }
    if (t->del_count == 0 && (r = pvs_post_load_del(p, s)) != PVS_OK) return r;
    for (MO_INT32 j = 0; j < n; ++j) {
        // a record without a raw string (added by a split) keeps its contents
        if (post[j].category != 0 || raw[j].string_index == -1) continue;
        memcpy(&post[j], &raw[j], sizeof post[j]);
        if ((r = post_kana_corrections(p, j)) != PVS_OK) return r;
        if ((r = pvs_post_replace_str(p, &post[j], 1)) != PVS_OK) return r;
        if ((r = pvs_post_replace_str(p, &post[j], 1)) != PVS_OK) return r;
        if ((r = pvs_post_del_str(p, &post[j], 1)) != PVS_OK) return r;
        if (p->preset.lang_id == PVS_LANG_ID_LATIN) {
            MO_INT32 words = 0;
            r = pvs_post_lookalike_keywords(&post[j], PVS_CAT_TITLE | PVS_CAT_DEPARTMENT | PVS_CAT_COMPANY, false,
                                            s, &words);
            if (r != PVS_OK) return r;
        } else if ((r = pvs_post_company_form_start(&post[j], s)) != PVS_OK) {
            return r;
        }
    }
    return PVS_OK;
}

MO_INT32 pvs_post_ex(PVS_HANDLE *p, MO_INT32 all, MO_INT32 decide, MO_UINT16 request, MO_INT32 count, MO_INT32 index,
                     PVS_SRCH_HANDLE *s)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if ((all != 0 && all != 1) || (decide != 0 && decide != 1) || count < 0 || index < 0) return PVS_ERR_POST_RANGE;
    s->work_area = MO_OFFSET_SHARED;
    if (!all && count != 1) return PVS_ERR_POST_RANGE;
    PVS_STRING *raw = pvs_raw_list(p);
    PVS_STRING *post = pvs_post_list(p);
    if (raw == nullptr || post == nullptr) return PVS_ERR_POST_NULL;
    bool carried = false;
    for (MO_INT32 i = 0; i < PVS_LIST_STRINGS && !carried; ++i)
        carried = raw[i].string_index == index;
    if (!carried) return PVS_ERR_POST_RANGE;
    if (decide) {
        const MO_INT32 r =
            pvs_post_multi_dstng_category(p, count < PVS_LIST_STRINGS ? count : PVS_LIST_STRINGS, request, s);
        return r < 0 ? r : PVS_OK;
    }
    // the post string that carries the string index takes the category
    for (MO_INT32 i = 0; i < PVS_LIST_STRINGS; ++i)
        if (post[i].string_index == index) {
            post[i].category = request;
            break;
        }
    return PVS_OK;
}
