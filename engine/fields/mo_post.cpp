// The post call: recognised strings of a card become card fields in the post list.
#include <string.h>

#include "interface/mo_handle.h"
#include "detection/mt_work.h"
#include "pvs_judge.h"
#include "pvs_post.h"

namespace {

// Digits of the fax-label test: ASCII and the kanji numerals.
constexpr MO_UINT16 kNumstrAll[20] = {0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039,
                                      0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};

MO_INT32 candidates_per_char(MO_INT32 type)
{
    if (type == MO_LANG_ENGLISH || (type >= MO_LANG_GERMAN && type <= MO_LANG_SPANISH)) return 10;
    if (type == MO_LANG_JAPANESE_CARD || type == MO_LANG_CHINESE_CARD) return 1;
    return 5;
}

bool has_digit(const PVS_STRING &s)
{
    for (MO_INT32 k = 0; k < s.char_num && k < PVS_CHARS; ++k) {
        const MO_UINT16 c = pvs_char_code(&s.ch[k], 0);
        for (MO_UINT16 d : kNumstrAll)
            if (c == d) return true;
    }
    return false;
}

MO_INT32 clamp(MO_INT32 v, MO_INT32 lo, MO_INT32 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

MO_INT32 lower_status(MO_INT32 code)
{
    return code == PVS_ERR_POST_RANGE ? MO_ERROR_INVALID_PARAMETER : MO_NG;
}

void swap_strings(PVS_STRING *a, PVS_STRING *b, PVS_STRING *spare)
{
    memcpy(spare, a, sizeof *spare);
    memcpy(a, b, sizeof *spare);
    memcpy(b, spare, sizeof *spare);
}

// Reverses the string order on pages read against the recorded orientation.
void reverse_order(PVS_HANDLE *p, MT_RESULT *r, MO_INT32 detected)
{
    PVS_STRING *raw = pvs_raw_list(p);
    PVS_STRING *post = pvs_post_list(p);
    for (MO_INT32 i = 0; i < detected / 2; ++i) {
        const MO_INT32 j = detected - 1 - i;
        const MT_STRING e = r->str[i];
        r->str[i] = r->str[j];
        r->str[j] = e;
        swap_strings(&raw[i], &raw[j], &p->line.spare);
        raw[i].string_index = i;
        raw[j].string_index = j;
        swap_strings(&post[i], &post[j], &p->line.spare);
        if (post[i].string_index >= 0) post[i].string_index = i;
        if (post[j].string_index >= 0) post[j].string_index = j;
    }
}

// Later parts of split strings become detection entries of their own.
MO_INT32 split_parts(PVS_HANDLE *p, MT_RESULT *r, MO_INT32 n)
{
    const bool vertical = p->line.vertical != 0;
    const MO_INT32 W = r->page_width, H = r->page_height;
    for (MO_INT32 i = 0; i < n; ++i) {
        MO_INT32 index = 0, sep = 0, L = 0;
        if (pvs_post_get_sep(p, &index, &sep, &L, i) != PVS_OK) return MO_NG;
        if (sep < 0 || index < 0 || index >= r->count) continue;
        if (sep == 0) {
            MT_STRING &e = r->str[index];
            if (!vertical) {
                e.x2 = e.x3 = clamp(e.x1 + L - 1, 0, W - 1);
                e.width = L;
            } else {
                e.y3 = e.y4 = clamp(e.y1 + L - 1, 0, H - 1);
                e.height = L;
            }
            continue;
        }
        if (r->count >= MT_STRING_MAX) continue;  // the part keeps its first part's entry
        const MO_INT32 at = index + 1;
        memmove(&r->str[at + 1], &r->str[at], sizeof(MT_STRING) * (r->count - at));
        ++r->count;
        pvs_post_multi_add(p, n, i);
        const MT_STRING &prev = r->str[at - 1];
        MT_STRING &e = r->str[at];
        e = prev;
        if (!vertical) {
            e.x1 = e.x4 = clamp(prev.x2 + 1, 0, W - 1);
            e.x2 = e.x3 = clamp(prev.x2 + L, 0, W - 1);
            e.width = L;
        } else {
            e.y1 = e.y2 = clamp(prev.y4 + 1, 0, H - 1);
            e.y3 = e.y4 = clamp(prev.y4 + L, 0, H - 1);
            e.height = L;
        }
    }
    return pvs_post_multi_clrsepdata(p, n) == PVS_OK ? MO_OK : MO_NG;
}

// String b follows string a on its line: to its right, or below it on a vertical page.
bool same_line(const PVS_STRING *post, MO_INT32 n, MO_INT32 a, MO_INT32 b, MO_INT32 vertical)
{
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    MO_INT32 distance = 0;
    const MO_INT32 flags = pvs_post_get_position_relation(post, a, b, &distance);
    return flags > 0 && (flags & (vertical ? 2 : 4)) != 0;
}

// A FAX label without digits hands its category to the bare number before it; a label cut from the
// number after it, or a number cut from a label of its own, is not such a pair.
void lend_fax_label(PVS_STRING *post, MO_INT32 n, MO_INT32 vertical)
{
    for (MO_INT32 i = n - 1; i >= 1; --i) {
        PVS_STRING &s = post[i];
        if ((s.category & PVS_CAT_FAX) == 0 || has_digit(s) || same_line(post, n, i, i + 1, vertical)) continue;
        for (MO_INT32 j = i - 1; j >= 0 && j >= i - 2; --j) {
            if (post[j].category == PVS_CAT_TEL && post[j].keyword_len == 0 &&
                !same_line(post, n, j - 1, j, vertical)) {
                post[j].category = s.category;
                s.char_num = 0;
                s.category = 0;
                break;
            }
        }
    }
}

// A string naming TEL and FAX becomes a FAX string and a TEL string with the same box.
MO_INT32 split_tel_fax(PVS_HANDLE *p, MT_RESULT *r, MO_INT32 *count)
{
    PVS_STRING *post = pvs_post_list(p);
    MO_INT32 n = *count;
    for (MO_INT32 j = 0; j < n && j < PVS_LIST_STRINGS; ++j) {
        if (post[j].category != PVS_CAT_TELFAX) continue;
        const MO_INT32 index = post[j].string_index;
        if (n >= PVS_LIST_STRINGS || r->count >= MT_STRING_MAX || index < 0 || index >= r->count) {
            post[j].category = PVS_CAT_TEL;
            continue;
        }
        memmove(&post[j + 1], &post[j], sizeof(PVS_STRING) * (n - j));
        ++n;
        post[j].category = PVS_CAT_FAX;
        post[j + 1].category = PVS_CAT_TEL;
        memmove(&r->str[index + 1], &r->str[index], sizeof(MT_STRING) * (r->count - index));
        ++r->count;
        if (pvs_post_multi_add(p, n, j + 1) != PVS_OK) return MO_NG;
    }
    *count = n;
    return MO_OK;
}

MO_INT32 two_line_stage(MO_HANDLE h, MO_UINT16 requested)
{
    struct Step {
        bool join;
        MO_UINT16 bits;
    };
    static const Step kSteps[] = {{true, PVS_CAT_TEL},      {true, PVS_CAT_FAX},       {true, PVS_CAT_EMAIL},
                                  {true, PVS_CAT_URL},      {true, PVS_CAT_ADDRESS},   {true, PVS_CAT_ZIPCODE},
                                  {true, PVS_CAT_NAME},     {true, PVS_CAT_COMPANY},   {true, PVS_CAT_COMPANY},
                                  {true, PVS_CAT_TITLE},    {false, PVS_CAT_TEL},      {false, PVS_CAT_ZIPCODE},
                                  {false, PVS_CAT_ADDRESS}, {true, PVS_CAT_DEPARTMENT}};
    for (const Step &s : kSteps) {
        if ((requested & s.bits) == 0) continue;
        const MO_INT32 r = s.join ? mo_post_reaches_two_lines(h, s.bits) : mo_post_remove_category(h, s.bits);
        if (r != 0) return r == MO_ERROR_INVALID_PARAMETER ? MO_ERROR_INVALID_PARAMETER : MO_NG;
    }
    return MO_OK;
}

// Empty strings leave the list; a company string that is only its keyword loses its category.
void drop_empty(PVS_STRING *post, MO_INT32 *count)
{
    MO_INT32 n = *count;
    for (MO_INT32 i = 0; i < n;) {
        PVS_STRING &s = post[i];
        if (s.char_num <= 0 || ((s.category & PVS_CAT_COMPANY) && s.keyword_len >= s.char_num)) s.category = 0;
        if (s.char_num > 0) {
            ++i;
            continue;
        }
        if (n - i - 1 > 0) memmove(&post[i], &post[i + 1], sizeof(PVS_STRING) * (n - i - 1));
        --n;
        pvs_string_reset(&post[n]);
    }
    *count = n;
}

}  // namespace

extern "C" MO_INT32 mo_post(MO_HANDLE h, MO_INT32 all, MO_INT32 decide, MO_UINT32 request, MO_INT32 count,
                            MO_INT32 index)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if ((all != 0 && all != 1) || (decide != 0 && decide != 1)) return MO_ERROR_INVALID_PARAMETER;
    PVS_HANDLE *p = mo_hb_pvs(h);
    MT_RESULT *r = mo_hb_result(h);
    PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(h));
    if (p == nullptr || r == nullptr || s == nullptr) return MO_ERROR_INVALID_PARAMETER;
    p->post_cands = candidates_per_char(h->language_type);

    MO_INT32 detected = 0;
    if (mt_get_string_number(r, &detected) != 0) return MO_ERROR_INVALID_PARAMETER;
    if (detected == 0) {
        if (count != 1 || index != 0) return MO_ERROR_INVALID_PARAMETER;
    } else if (count < 1 || count > detected || index < 0 || index >= detected) {
        return MO_ERROR_INVALID_PARAMETER;
    }

    if (h->language_type == MO_LANG_ENGLISH) request &= ~static_cast<MO_UINT32>(MO_CATEGORY_ZIPCODE);
    const MO_UINT16 bits = pvs_post_value_to_bits(request);
    MO_INT32 asked = 0;
    for (MO_INT32 k = 0; k < PVS_CATEGORIES; ++k)
        if (request & pvs_post_category_values[k]) ++asked;
    if (decide == 0 && asked > 1) return MO_ERROR_INVALID_PARAMETER;
    if (!((all == 0 && count == 1) || (all == 1 && index == 0))) return MO_ERROR_INVALID_PARAMETER;
    if (pvs_raw_list(p) == nullptr || pvs_post_list(p) == nullptr) return MO_NG;

    const MO_INT32 orient = p->jobs.orient_first;
    const bool vertical = p->line.vertical != 0;
    if ((p->preset.option & 0x80u) &&
        (((orient == 1 || orient == 3) && vertical) || ((orient == 2 || orient == 3) && !vertical)))
        reverse_order(p, r, detected);

    // a later call over the whole card covers the strings that earlier splits added
    MO_INT32 cover = count;
    MO_INT32 current = 0;
    if (all == 1 && pvs_post_get_str_num(p, &current) == PVS_OK && current > cover) cover = current;
    // a request for one string refreshes the strings up to it, so that it is in the post list
    if (all == 0 && index + 1 > cover) cover = index + 1 < PVS_LIST_STRINGS ? index + 1 : PVS_LIST_STRINGS;
    MO_INT32 rc = pvs_post_before(p, cover, s);
    if (rc < 0) return lower_status(rc);
    rc = pvs_post_ex(p, all, decide, bits, all == 1 ? cover : count, index, s);
    if (rc < 0) return lower_status(rc);

    MO_INT32 n = 0;
    if (pvs_post_get_str_num(p, &n) != PVS_OK || n > PVS_LIST_STRINGS) return MO_NG;
    if (n > 0 && pvs_post_multi_sort(p, n) != PVS_OK) return MO_NG;
    if (split_parts(p, r, n) != MO_OK) return MO_NG;

    PVS_STRING *post = pvs_post_list(p);
    lend_fax_label(post, n, p->line.vertical);
    if (split_tel_fax(p, r, &n) != MO_OK) return MO_NG;

    const bool two_lines = (p->preset.option & 0x80u) || p->preset.lang_id == PVS_LANG_ID_LATIN;
    if (two_lines) {
        rc = two_line_stage(h, bits);
        if (rc != MO_OK) return rc;
        if (pvs_post_get_str_num(p, &n) != PVS_OK) return MO_NG;
        drop_empty(post, &n);
    }
    for (MO_INT32 i = 0; i < n; ++i)
        if (post[i].category & (PVS_CAT_WHOLE | PVS_CAT_NOT_FIELD)) post[i].category = 0;

    if (two_lines && n == 0) return pvs_post_ex_post(p, all, 0, 0, s) < 0 ? MO_NG : MO_OK;
    MO_INT32 position = 0;
    for (MO_INT32 i = 0; i < n; ++i)
        if (post[i].string_index == index) {
            position = i;
            break;
        }
    return pvs_post_ex_post(p, all, n, position, s) < 0 ? MO_NG : MO_OK;
}
