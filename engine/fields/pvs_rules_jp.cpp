// Rules for the remaining strings of Japanese cards: names, address units, the area code of
// vertical telephone numbers and the digits after the postal mark, read again through partial
// recognition.
#include <string.h>

#include "interface/pvs_chartype.h"
#include "pvs_category.h"
#include "pvs_partial.h"
#include "pvs_rules_jp.h"
#include "pvs_words.h"

const PVS_POSTAL_ROW pvs_postal_rows[PVS_POSTAL_ROWS] = {
    {220, 1, {100, 100, 100}}, {260, 2, {50, 50, 100}}, {300, 3, {42, 14, 42}}, {1000, 3, {40, 20, 40}}};

namespace {

constexpr MO_UINT16 kPostalMark = 0x81A7;
constexpr MO_UINT16 kKanjiEight = 0x94AA;
constexpr MO_UINT16 kKanjiZero = 0x815A;
constexpr MO_INT32 kAreaPercents[3] = {100, 100, 100};
constexpr MO_INT32 kPageLimit = 1920;

MO_UINT16 first(const PVS_STRING *s, MO_INT32 k)
{
    return pvs_char_code(&s->ch[k], 0);
}

PVS_STRING *part_record(PVS_HANDLE *p, MO_INT32 k)
{
    if (k < 0 || k >= PVS_PART_STRINGS) return nullptr;
    return static_cast<PVS_STRING *>(pvs_mem_at(p, p->jobs.part_str[k], sizeof(PVS_STRING)));
}

// Widens the page box along the string by a third of its length on both sides, kept on the page
// and within 1920 pixels; the characters keep their page places. Returns the shift in line pixels.
MO_INT32 widen_box(PVS_STRING *s, MO_INT32 page_length, bool vertical)
{
    MO_INT32 &at = vertical ? s->box_y : s->box_x;
    MO_INT32 &len = vertical ? s->box_height : s->box_width;
    const MO_INT32 limit = page_length < kPageLimit ? page_length : kPageLimit;
    const MO_INT32 d = len / 3;
    const MO_INT32 from = at - d < 0 ? 0 : at - d;
    MO_INT32 to = at + len + d;
    if (to > limit) to = limit;
    if (to <= from) return 0;
    const MO_INT32 shift = static_cast<MO_INT32>(static_cast<MO_INT64>(at - from) * PVS_SCALE_ONE / s->scale);
    at = from;
    len = to - from;
    const MO_INT32 n = s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num;
    for (MO_INT32 k = 0; k < n; ++k)
        s->ch[k].x += shift;
    return shift;
}

}  // namespace

MO_INT32 pvs_post_digit_preset(PVS_HANDLE *p, PVS_PRESET_GROUP *saved)
{
    if (p == nullptr || saved == nullptr) return PVS_ERR_POST_NULL;
    const MO_UINT8 *digits = static_cast<const MO_UINT8 *>(mo_ptr_get(&p->preset.dic[1]));
    if (digits == nullptr) return 1;
    memcpy(saved, &p->preset, sizeof *saved);
    // the preset setters of a language switch, with the digit group's values
    pvs_set_language(p, 0x1000);
    pvs_set_class(p, 2);
    pvs_set_class_vert(p, 2);
    pvs_set_class_italic(p, 0x200);
    pvs_set_option(p, 0x10111, 0x111);
    mo_ptr_set(&p->preset.dic[0], digits);
    return PVS_OK;
}

void pvs_post_restore_preset(PVS_HANDLE *p, const PVS_PRESET_GROUP *saved)
{
    if (p != nullptr && saved != nullptr) memcpy(&p->preset, saved, sizeof *saved);
}

MO_INT32 pvs_post_postal_room(const PVS_STRING *s, MO_INT32 vertical)
{
    if (s == nullptr || s->char_num < 1 || s->scale <= 0) return -1;
    const PVS_CHAR &mark = s->ch[0];
    if (mark.width <= 0) return -1;
    // length of the string along the line in line pixels
    const MO_INT64 along = static_cast<MO_INT64>(vertical ? s->box_height : s->box_width) * PVS_SCALE_ONE / s->scale;
    const MO_INT64 room = (along - mark.x - mark.width) * 100 / mark.width;
    return room < 0 ? 0 : (room > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<MO_INT32>(room));
}

MO_INT32 pvs_post_zip_reread(PVS_HANDLE *p, PVS_STRING *s, MO_INT32 *replaced)
{
    if (p == nullptr || s == nullptr || replaced == nullptr) return PVS_ERR_POST_NULL;
    *replaced = 0;
    if (s->char_num < 2 || s->char_num > 4 || first(s, 0) != kPostalMark || s->scale <= 0) return PVS_OK;
    // the digit preset holds no kanji numerals: a code written in them keeps its own reading
    for (MO_INT32 k = 1; k < s->char_num; ++k)
        if (pvs_post_in_class(first(s, k), PVS_CT_KANJI_NUM, s->lang_id)) {
            s->category = PVS_CAT_ZIPCODE;
            s->keyword_len = 2;
            return PVS_OK;
        }
    const bool vertical = p->line.vertical != 0;
    const MO_INT32 room = pvs_post_postal_room(s, vertical ? 1 : 0);
    if (room < 0) return PVS_OK;
    MO_INT32 row = -1;
    for (MO_INT32 i = 0; i < PVS_POSTAL_ROWS && row < 0; ++i)
        if (pvs_postal_rows[i].limit > room) row = i;
    if (row < 0) return PVS_OK;

    // one trial per row up to the chosen one; most characters gained, then the lowest average score
    MO_INT32 best = -1, best_class = 0, best_avg = 0;
    const MO_INT32 page_length = vertical ? p->image.page_height : p->image.page_width;
    for (MO_INT32 t = 0; t <= row; ++t) {
        PVS_STRING *rec = part_record(p, t);
        if (rec == nullptr) return PVS_ERR_POST_NULL;
        memcpy(rec, s, sizeof *rec);
        widen_box(rec, page_length, vertical);
        const PVS_POSTAL_ROW &r = pvs_postal_rows[t];
        if (pvs_post_result_part_ocr(p, rec, 1, rec->char_num - 1, r.pieces, r.percents, 100, vertical ? 1 : 0) < 0)
            continue;
        const MO_INT32 gain = rec->char_num - s->char_num;
        const MO_INT32 cls = gain > 2 ? 2 : gain;
        MO_INT32 avg = -1;
        pvs_post_get_ave_conf(rec, 0, -1, 0, &avg);
        const bool better =
            best < 0 || cls > best_class || (cls == best_class && avg >= 0 && (best_avg < 0 || avg < best_avg));
        if (better) {
            best = t;
            best_class = cls;
            best_avg = avg;
        }
    }
    if (best < 0) return PVS_OK;
    PVS_STRING *chosen = part_record(p, best);
    const MO_INT32 box_x = s->box_x, box_y = s->box_y, box_w = s->box_width, box_h = s->box_height;
    const MO_INT32 shift = static_cast<MO_INT32>(
        static_cast<MO_INT64>(vertical ? chosen->box_y - box_y : chosen->box_x - box_x) * PVS_SCALE_ONE / s->scale);
    memcpy(s, chosen, sizeof *s);
    // back to the string's own box
    s->box_x = box_x;
    s->box_y = box_y;
    s->box_width = box_w;
    s->box_height = box_h;
    for (MO_INT32 k = 0; k < s->char_num && k < PVS_CHARS; ++k)
        s->ch[k].x += shift;
    s->category = PVS_CAT_ZIPCODE;
    s->keyword_len = 2;
    *replaced = 1;
    return PVS_OK;
}

MO_INT32 pvs_post_area_code_reread(PVS_HANDLE *p, PVS_STRING *s)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 n = s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num;
    const MO_INT32 lang = s->lang_id;
    for (MO_INT32 o = s->keyword_len > 0 ? s->keyword_len - 1 : 0; o < n; ++o) {
        if (first(s, o) != 0x0028) continue;
        MO_INT32 len = 0, odd = 0;
        for (MO_INT32 j = o + 1; j < n; ++j) {
            const MO_UINT16 c = first(s, j);
            if (pvs_post_in_class(c, PVS_CT_NOT_KANJI_NUM, lang) || c == 0x0029) break;
            if (!pvs_post_in_class(c, PVS_CT_NOT_DIGIT, lang) || c == 'O' || c == 'o') ++odd;
            ++len;
        }
        if (odd > 1 || len < 1 || len > 4 || s->ref_height <= 0 || s->scale <= 0) return PVS_OK;
        const PVS_CHAR &last = s->ch[o + len];
        const MO_INT64 m = static_cast<MO_INT64>(last.x + last.width - s->ch[o].x) * 100 / s->ref_height;
        PVS_STRING *rec = part_record(p, 0);
        if (rec == nullptr) return PVS_ERR_POST_NULL;
        memcpy(rec, s, sizeof *rec);
        MO_INT32 rc;
        if (m > 149) {
            const MO_INT32 count = o + len + 2 <= n ? len + 2 : n - o;
            rc = pvs_post_result_part_ocr(p, rec, o, count, 1, kAreaPercents, 150, 1);
            // "(" read as the kanji eight before a zero
            for (MO_INT32 i = o; rc == PVS_OK && i < rec->char_num && i < o + count; ++i) {
                if (first(rec, i) != kKanjiEight) continue;
                bool zero = false;
                for (MO_INT32 j = i + 1; j <= i + 10 && j < rec->char_num && !zero; ++j)
                    zero = first(rec, j) == kKanjiZero || first(rec, j) == 0x0030;
                if (zero) {
                    PVS_CHAR &c = rec->ch[o];
                    c.cand_num = 1;
                    pvs_char_set_code(&c, 0, 0x0028);
                    pvs_char_set_score(&c, 0, 0);
                }
                break;
            }
        } else {
            rc = pvs_post_result_part_ocr(p, rec, o + 1, len, 1, kAreaPercents, 150, 1);
        }
        if (rc == PVS_OK) memcpy(s, rec, sizeof *s);
        return PVS_OK;
    }
    return PVS_OK;
}

bool pvs_post_house_number_apart(const PVS_STRING *b)
{
    if (b == nullptr || b->char_num < 3 || b->char_num > PVS_CHARS) return false;
    MO_INT32 digits = 0, dashes = 0, first_dash = -1;
    for (MO_INT32 k = 0; k < b->char_num; ++k) {
        const MO_UINT16 c = first(b, k);
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '-') {
            if (first_dash < 0) first_dash = k;
            ++dashes;
        } else {
            return false;
        }
    }
    const bool postal = digits == 7 && (dashes == 0 || (dashes == 1 && first_dash == 3));
    return !postal && digits > 0 && dashes > 0;
}

bool pvs_post_right_after_on_line(const PVS_STRING *a, const PVS_STRING *b)
{
    if (a == nullptr || b == nullptr || a->box_height <= 0) return false;
    const MO_INT32 gap = b->box_x - (a->box_x + a->box_width), h = a->box_height;
    const MO_INT32 dy = b->box_y > a->box_y ? b->box_y - a->box_y : a->box_y - b->box_y;
    const MO_INT32 dh = b->box_height > h ? b->box_height - h : h - b->box_height;
    return !(gap < -h / 4 || gap > h || 3 * dy > h || 3 * dh > h);
}

namespace {

// The house number of an address printed apart from it on the same line ("広坂" "1-25-10"):
// digits and dashes, not shaped like a postal code (three digits, a dash, four), standing right
// after the address. It is appended to the address and the string keeps no field of its own.
void house_number_beside_address(PVS_STRING *list, MO_INT32 count)
{
    for (MO_INT32 j = 0; j < count; ++j) {
        PVS_STRING &b = list[j];
        if ((b.category != 0 && b.category != PVS_CAT_ZIPCODE) || !pvs_post_house_number_apart(&b)) continue;
        for (MO_INT32 i = 0; i < count; ++i) {
            PVS_STRING &a = list[i];
            if (i == j || a.category != PVS_CAT_ADDRESS || !pvs_post_right_after_on_line(&a, &b)) continue;
            if (!pvs_post_append_string(&a, &b, 0)) continue;
            pvs_post_take_box(&a, &b);
            b.category = 0;
            b.keyword_len = 0;
            break;
        }
    }
}

// The house number that ends an across address: the single-byte characters after its last
// double-byte one, at least three, a digit and a hyphen among them. *from: where it starts;
// *hyphens: its hyphens.
bool trailing_house_number(const PVS_STRING *s, MO_INT32 *from, MO_INT32 *hyphens)
{
    const MO_INT32 n = s->char_num;
    MO_INT32 k = n;
    while (k > 0 && !pvs_post_wide(first(s, k - 1)))
        --k;
    if (k == 0 || n - k < 3) return false;
    bool digit = false;
    *hyphens = 0;
    for (MO_INT32 j = k; j < n; ++j) {
        const MO_UINT16 c = first(s, j);
        digit = digit || (c >= '0' && c <= '9');
        if (c == '-') ++*hyphens;
    }
    *from = k;
    return digit && *hyphens > 0;
}

// Digits and hyphens only, no two hyphens together nor at either end; the hyphens counted.
bool house_number_reading(const PVS_STRING *s, MO_INT32 from, MO_INT32 *hyphens)
{
    *hyphens = 0;
    bool after_digit = false;
    for (MO_INT32 j = from; j < s->char_num; ++j) {
        const MO_UINT16 c = first(s, j);
        if (c == '-') {
            if (!after_digit) return false;
            ++*hyphens;
            after_digit = false;
        } else if (c >= '0' && c <= '9') {
            after_digit = true;
        } else {
            return false;
        }
    }
    return after_digit;
}

// The highest (worst) first score of the characters from from on.
MO_INT32 worst_score(const PVS_STRING *s, MO_INT32 from)
{
    MO_INT32 worst = 0;
    for (MO_INT32 j = from; j < s->char_num; ++j) {
        const MO_INT32 score = pvs_char_score(&s->ch[j], 0);
        if (score > worst) worst = score;
    }
    return worst;
}

// A house number in a light face is read poorly among kanji (a thin 3 as 5, an 8 cut in two halves
// read as braces): each across address reads its house number again under the digit preset, and
// takes that reading when it is digits and hyphens alone with the hyphens the address had; a
// house number read so already gives way only to a reading whose worst character scores better.
MO_INT32 reread_house_numbers(PVS_HANDLE *p, PVS_STRING *list, MO_INT32 count)
{
    PVS_PRESET_GROUP saved;
    const MO_INT32 preset = pvs_post_digit_preset(p, &saved);
    if (preset != 0) return preset < 0 ? preset : PVS_OK;
    MO_INT32 rc = PVS_OK;
    for (MO_INT32 i = 0; i < count && rc == PVS_OK; ++i) {
        PVS_STRING &a = list[i];
        MO_INT32 from = 0, hyphens = 0, read_hyphens = 0;
        if (a.category != PVS_CAT_ADDRESS || a.scale <= 0 || !trailing_house_number(&a, &from, &hyphens)) continue;
        PVS_STRING *rec = part_record(p, 0);
        if (rec == nullptr) {
            rc = PVS_ERR_POST_NULL;
            break;
        }
        memcpy(rec, &a, sizeof *rec);
        if (pvs_post_result_part_ocr(p, rec, from, a.char_num - from, 1, kAreaPercents, 100, 0) != PVS_OK) continue;
        if (!house_number_reading(rec, from, &read_hyphens) || read_hyphens != hyphens) continue;
        MO_INT32 had = 0;
        if (house_number_reading(&a, from, &had) && worst_score(rec, from) >= worst_score(&a, from)) continue;
        memcpy(&a, rec, sizeof a);
    }
    pvs_post_restore_preset(p, &saved);
    return rc;
}

}  // namespace

MO_INT32 pvs_post_multi_conv_unknown_jpn(PVS_STRING *list, MO_UINT16 request, MO_INT32 *count, MO_INT32 room,
                                         PVS_SRCH_HANDLE *s, PVS_HANDLE *p)
{
    if (list == nullptr || count == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (room < 1 || *count < 1 || room > PVS_LIST_STRINGS || room < *count) return PVS_ERR_POST_RANGE;
    if ((p->preset.option & 0x80u) == 0) return PVS_OK;
    MO_INT32 rc = PVS_OK;

    // the name chosen again over the strings that are no other field
    if (request & PVS_CAT_NAME) {
        bool any = false, was_name[PVS_LIST_STRINGS] = {};
        for (MO_INT32 i = 0; i < *count; ++i) {
            PVS_STRING &str = list[i];
            was_name[i] = str.category == PVS_CAT_NAME;
            if (was_name[i]) str.category = 0;
            if (str.category != 0) continue;
            str.keyword_len = 0;
            any = true;
        }
        MO_INT32 pos = -1;
        // a single string has no other to be chosen against
        if (any && *count > 1 && (rc = pvs_post_dstng_name(list, *count, s, &pos, p)) < 0) return rc;
        if (pos >= 0 && pos < *count && list[pos].category == 0) {
            list[pos].category = PVS_CAT_NAME;
            list[pos].keyword_len = 0;
        } else {
            // no new choice: the names found before stay
            for (MO_INT32 i = 0; i < *count; ++i)
                if (was_name[i]) list[i].category = PVS_CAT_NAME;
        }
    }
    // address units after the first character
    if (request & PVS_CAT_ADDRESS) {
        for (MO_INT32 i = 0; i < *count; ++i) {
            PVS_STRING &str = list[i];
            if (str.category != 0 || str.char_num <= 4) continue;
            MO_INT32 found = 0;
            const MO_INT32 at = pvs_post_check_city_keyword(&str, 1, str.char_num - 1, &found);
            if (at < 0) return at;
            // no unit read (the city's misread): a prefecture's name that opens the string
            if (!found && (rc = pvs_post_opens_with_prefecture(&str, s, &found)) < 0) return rc;
            if (found) {
                str.category = PVS_CAT_ADDRESS;
                str.keyword_len = 1;
            }
        }
    }
    if ((request & PVS_CAT_ADDRESS) && p->line.vertical == 0) {
        house_number_beside_address(list, *count);
        if ((rc = reread_house_numbers(p, list, *count)) < 0) return rc;
    }
    const MO_INT32 n = *count;

    // area codes of vertical telephone numbers
    if (p->line.vertical != 0 && (request & (PVS_CAT_TEL | PVS_CAT_FAX)))
        for (MO_INT32 i = 0; i < n && rc == PVS_OK; ++i)
            if (list[i].category & (PVS_CAT_TEL | PVS_CAT_FAX)) rc = pvs_post_area_code_reread(p, &list[i]);
    if (rc != PVS_OK) return rc;

    // digits after the postal mark, under the digit preset
    if (request & PVS_CAT_ZIPCODE) {
        PVS_PRESET_GROUP saved;
        const MO_INT32 preset = pvs_post_digit_preset(p, &saved);
        if (preset < 0) return preset;
        if (preset == 0) {
            // each round cuts the list longer or moves q on
            MO_INT32 q = 0;
            for (MO_INT32 round = 0; round < 4 * PVS_LIST_STRINGS && q < *count && rc == PVS_OK; ++round) {
                PVS_STRING &str = list[q];
                const MO_UINT16 c = str.category;
                if ((c != 0 && c != PVS_CAT_ADDRESS && c != PVS_CAT_COMPANY && c != PVS_CAT_DEPARTMENT) ||
                    str.char_num < 2) {
                    ++q;
                    continue;
                }
                const MO_INT32 before = *count;
                MO_INT32 at = q, cut = 0;
                if (first(&str, 0) != kPostalMark) {
                    // the part from the first postal mark is looked at next
                    MO_INT32 mark = -1;
                    for (MO_INT32 k = 1; k <= str.char_num - 2 && mark < 0; ++k)
                        if (first(&str, k) == kPostalMark) mark = k;
                    if (mark > 0)
                        rc = pvs_post_multi_dstng_div(list, count, room, PVS_CAT_ZIPCODE | PVS_CAT_ADDRESS, s, 0, 0,
                                                      mark, &at, &cut, p);
                    ++q;
                } else if (str.char_num > 4) {
                    // the mark and one character stay; the rest keeps the string's category
                    rc = pvs_post_multi_dstng_div(list, count, room, PVS_CAT_ZIPCODE | PVS_CAT_ADDRESS, s, str.category,
                                                  str.keyword_len, 2, &at, &cut, p);
                    if (*count == before) ++q;
                } else {
                    MO_INT32 replaced = 0;
                    rc = pvs_post_zip_reread(p, &str, &replaced);
                    ++q;
                }
            }
            pvs_post_restore_preset(p, &saved);
        }
    }
    return rc;
}
