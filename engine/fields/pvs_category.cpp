// Category of one post string: company keywords, keywords at the start or anywhere, the e-mail
// test; cuts of a string into two records with their geometry; departments and titles.
#include <string.h>

#include "pvs_category.h"
#include "pvs_corr.h"
#include "pvs_lookalike.h"
#include "pvs_nearform.h"

namespace {

// At most this many characters of a matched company keyword get their matching candidate moved to
// the front; characters whose first candidate already matches do not count.
constexpr MO_INT32 kNoted = 10;

bool wide(MO_UINT16 c)
{
    return pvs_post_wide(c);
}
MO_UINT16 first_code(const PVS_STRING *s, MO_INT32 i)
{
    return pvs_post_first(s, i);
}
MO_INT32 cands_of(const PVS_CHAR *c)
{
    return pvs_post_cands(c);
}
bool bad_count(const PVS_STRING *s)
{
    return pvs_post_bad_count(s);
}
bool latin_card(const PVS_HANDLE *p)
{
    return p->preset.lang_id == PVS_LANG_ID_LATIN;
}

// Counts characters up to the first zero, but never past PVS_SRCH_KEYWORD_CHARS, so a keyword row
// that fills its whole width still gets a bounded length.
MO_INT32 keyword_len(const MO_UINT16 *w)
{
    MO_INT32 n = 0;
    while (n < PVS_SRCH_KEYWORD_CHARS && w[n] != 0)
        ++n;
    return n;
}

// Low byte lowered, high byte kept.
MO_UINT16 folded(MO_UINT16 c)
{
    if (wide(c)) return c;
    return pvs_post_get_char_small(static_cast<MO_UINT8>(c));
}

// Characters at the start of a string that may stand for a misread first character of a company form.
constexpr MO_INT32 kFormLead = 2;
// Forms of this many characters or more: the rest of a shorter one is no form of its own.
constexpr MO_INT32 kFormMin = 4;

// Column `at` lies in an address: an at sign or the slashes of a scheme stand before it (a form
// read in a host, "sarl" in "software", names no company).
bool in_address(const PVS_STRING *s, MO_INT32 at)
{
    // Only columns before `at` are scanned, and a scheme counts only when both slashes lie there;
    // a lone slash does not mark an address.
    for (MO_INT32 i = 0; i < at; ++i) {
        const MO_UINT16 c = first_code(s, i);
        if (c == '@' || (c == '/' && i + 1 < at && first_code(s, i + 1) == '/')) return true;
    }
    return false;
}

}  // namespace

// On a failed read the search result is emptied, so callers never see text left from an earlier
// search.
MO_INT32 pvs_post_srch_kwd_company(PVS_SRCH_HANDLE *s, MO_INT32 *count)
{
    if (s == nullptr || count == nullptr) return PVS_ERR_KWD_NULL;
    const MO_INT32 r = pvs_post_read_keywords(s, "SCH_KEY_COMP_", count);
    if (r < 0) {
        s->result_len = 0;
        s->result[0] = 0;
    }
    return r;
}

// Keywords are tried in list order, and each one at every start column from left to right. A
// window matches when every character has some candidate equal to the keyword letter once both are
// case-folded. The first match outside an address wins: the category becomes PVS_CAT_COMPANY_CUT
// and column is the keyword's end. PVS_OK comes back whether or not anything matched; only *found
// tells the two apart.
MO_INT32 pvs_post_category_company_eng(PVS_STRING *str, PVS_SRCH_HANDLE *s, MO_INT32 *column, PVS_HANDLE *p,
                                       MO_INT32 *found)
{
    if (str == nullptr || s == nullptr || column == nullptr || p == nullptr || found == nullptr)
        return PVS_ERR_POST_NULL;
    *found = 0;
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    MO_INT32 n = 0;
    const MO_INT32 r = pvs_post_srch_kwd_company(s, &n);
    if (r < 0) return r;
    for (MO_INT32 w = 0; w < n && w < PVS_SRCH_KEYWORDS; ++w) {
        const MO_UINT16 *kw = s->keywords[w];
        const MO_INT32 len = keyword_len(kw);
        if (len == 0) continue;
        for (MO_INT32 i = 0; i + len <= str->char_num; ++i) {
            MO_INT32 which[PVS_SRCH_KEYWORD_CHARS];
            MO_INT32 j = 0;
            for (; j < len; ++j) {
                const PVS_CHAR *c = &str->ch[i + j];
                which[j] = -1;
                // which[j] is the first candidate that fits, so 0 means the current reading
                // already agrees and nothing needs to move.
                for (MO_INT32 k = 0; k < cands_of(c) && which[j] < 0; ++k)
                    if (folded(pvs_char_code(c, k)) == folded(kw[j])) which[j] = k;
                if (which[j] < 0) break;
            }
            // j < len means some character had no fitting candidate and the loop broke early.
            if (j < len || in_address(str, i)) continue;
            str->category = PVS_CAT_COMPANY_CUT;
            str->keyword_len = len;
            *column = i + len;
            *found = 1;
            MO_INT32 moved = 0;
            for (MO_INT32 k = 0; k < len && moved < kNoted; ++k)
                if (which[k] > 0) {
                    pvs_post_replace_candidate(str, i + k, which[k]);
                    ++moved;
                }
            return PVS_OK;
        }
    }
    return PVS_OK;
}

// The Latin company test runs on list[position], and with no keyword the old category and
// keyword_len come back. guard is only checked against null. The result is 0 only when the keyword
// ends exactly at the string's end; for "Acme Ltd" (8 characters, "Ltd" ending at column 8) it is
// 0, otherwise 1.
MO_INT32 pvs_post_check_join_company(PVS_STRING *list, const void *guard, MO_INT32 position, PVS_SRCH_HANDLE *s,
                                     PVS_HANDLE *p)
{
    if (list == nullptr || guard == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (position < 0 || position >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    PVS_STRING *str = &list[position];
    const MO_UINT16 before = str->category;
    const MO_INT32 kw = str->keyword_len;
    MO_INT32 column = 0, found = 0;
    const MO_INT32 r = pvs_post_category_company_eng(str, s, &column, p, &found);
    if (r < 0) return r;
    if (!found) {
        str->category = before;
        str->keyword_len = kw;
        return 1;
    }
    str->category = PVS_CAT_COMPANY;
    return column != str->char_num ? 1 : 0;
}

// The tests run in a fixed order, and the first success ends the search: company keyword, keyword
// at the start, keyword anywhere, then the e-mail test. For a company found on a Latin card,
// column is the keyword's end; for other cards it is the keyword's first character.
MO_INT32 pvs_post_dstng_category(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, MO_INT32 *column,
                                 PVS_HANDLE *p)
{
    if (str == nullptr || s == nullptr || column == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    *column = 0;
    MO_INT32 found = 0, r;
    const MO_INT32 n = str->char_num;
    if (request & PVS_CAT_COMPANY) {
        if (latin_card(p)) {
            if ((r = pvs_post_category_company_eng(str, s, column, p, &found)) < 0) return r;
            if (found) return PVS_OK;
        } else {
            MO_INT32 entries = 0;
            if ((r = pvs_post_srch_kwd_company(s, &entries)) < 0) return r;
            // The category is cleared first, so a stale one is not kept when neither company
            // search below finds anything.
            str->category = 0;
            str->keyword_len = 0;
            if (n >= 3 && n <= 40) {
                // a company form at the end of the string
                for (MO_INT32 len = n < 5 ? n : 5; len >= 2; --len) {
                    MO_UINT16 cat = 0;
                    r = pvs_post_search_window(str, n - len, len, s, p, &cat);
                    if (r < 0) return r;
                    if (r == 0 || !(cat & PVS_CAT_COMPANY)) continue;
                    MO_INT32 unit = 0;
                    // A whole-string keyword is skipped when pvs_post_check_city_keyword sets
                    // unit, and the next shorter window is tried instead.
                    if ((cat & PVS_CAT_KEYWORD_FLAGS) == PVS_CAT_WHOLE) {
                        pvs_post_check_city_keyword(str, 1, -1, &unit);
                        if (unit) continue;
                    }
                    pvs_post_moveup_keyword(str, s, n - len, len);
                    str->category = PVS_CAT_COMPANY;
                    str->keyword_len = len;
                    *column = n - len;
                    return PVS_OK;
                }
                // the company keyword list, by first candidates
                for (MO_INT32 j = 0; j < n; ++j) {
                    for (MO_INT32 w = 0; w < entries && w < PVS_SRCH_KEYWORDS; ++w) {
                        const MO_UINT16 *kw = s->keywords[w];
                        const MO_INT32 len = keyword_len(kw);
                        if (len == 0 || j + len > n) continue;
                        MO_INT32 k = 0;
                        while (k < len && first_code(str, j + k) == kw[k])
                            ++k;
                        if (k < len) continue;
                        str->category = PVS_CAT_COMPANY;
                        str->keyword_len = len;
                        *column = j;
                        return PVS_OK;
                    }
                }
            }
        }
    }
    if ((r = pvs_post_category_begin_n_char(str, request, s, p, &found)) < 0) return r;
    if (found) {
        *column = 0;
        return PVS_OK;
    }
    MO_INT32 at = 0;
    if ((r = pvs_post_category_full_string(str, request, s, &at, p, &found)) < 0) return r;
    if (found) {
        *column = at;
        return PVS_OK;
    }
    *column = 0;
    // The e-mail test comes last, and its return value becomes this function's result.
    if (request & PVS_CAT_EMAIL) return pvs_post_category_e_mail(str, p);
    return PVS_OK;
}

// Cuts list[*position] at character column into two strings, the second placed right after it, and
// moves the later strings down by one. The cut lies midway in the gap between characters c-1 and
// c. For example, with x = 100 and width 20 before the gap and x = 131 after it: h = 119, d = 12,
// l = 6, so split = 125. Address strings keep the cut 10 units before the next character instead:
// with the next character at 149, d = 30, l = 20 and split = 139.
MO_INT32 pvs_post_multi_dstng_div(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request,
                                  PVS_SRCH_HANDLE *s, MO_UINT16 part_category, MO_INT32 part_keyword_len,
                                  MO_INT32 column, MO_INT32 *position, MO_INT32 *cut_flag, PVS_HANDLE *p)
{
    if (list == nullptr || count == nullptr || s == nullptr || position == nullptr || cut_flag == nullptr ||
        p == nullptr)
        return PVS_ERR_POST_NULL;
    const MO_INT32 at = *position;
    if (*count < 1 || *count > PVS_LIST_STRINGS || at < 0 || at >= *count || room < 1 || room > PVS_LIST_STRINGS)
        return PVS_ERR_POST_RANGE;
    PVS_STRING *a = &list[at];
    if (bad_count(a)) return PVS_ERR_POST_RANGE;
    const MO_UINT16 g = part_category;
    const MO_INT32 c = column;
    // the column must lie inside the string: a cut needs a character on each side
    if (c <= 0 || c >= a->char_num) {
        *cut_flag = 0;
        return PVS_OK;
    }
    // A string already of the part's category is not cut unless that category is telephone, mail,
    // URL, fax or company. A character with negative x also stops the cut.
    if ((a->category == g && g != 0 &&
         (g & (PVS_CAT_TEL | PVS_CAT_EMAIL | PVS_CAT_URL | PVS_CAT_FAX | PVS_CAT_COMPANY)) == 0) ||
        a->ch[c - 1].x < 0 || a->ch[c].x < 0) {
        *cut_flag = 0;
        return PVS_OK;
    }
    // A full list or too little room returns without a cut and leaves *cut_flag as it was.
    if (*count >= PVS_LIST_STRINGS || *count + 1 >= room) return PVS_OK;
    const MO_INT64 h = static_cast<MO_INT64>(a->ch[c - 1].x) + a->ch[c - 1].width - 1;
    const MO_INT64 d = a->ch[c].x - h;
    MO_INT64 l = d / 2;
    if (g == PVS_CAT_ADDRESS && 2 * l > 10) l = d - 10;
    if (a->length < h + l) {
        *cut_flag = 0;
        return PVS_OK;
    }
    const MO_INT32 split = static_cast<MO_INT32>(h + l);
    // Moving entries right opens the slot at+1, which starts as a copy of list[at].
    for (MO_INT32 j = *count; j > at; --j)
        list[j] = list[j - 1];
    ++*count;
    a = &list[at];
    PVS_STRING *b = &list[at + 1];
    a->split_pos = split;
    a->char_num = c;
    // If the string already was a part (sep_no >= 1) and has a predecessor, the first part
    // continues the predecessor's numbering; otherwise it restarts at 0. Later parts of the same
    // source string are then renumbered one after another from b.
    a->sep_no = (a->sep_no >= 1 && at > 0) ? list[at - 1].sep_no + 1 : 0;
    b->sep_no = a->sep_no + 1;
    MO_INT32 next = b->sep_no + 1;
    for (MO_INT32 j = at + 2; j < *count; ++j)
        if (list[j].string_index == a->string_index && list[j].sep_no > 0) list[j].sep_no = next++;
    // the second part: characters from the column, shifted to start at l
    const MO_INT32 rest = b->char_num - c;
    // After the shift, the first character of the second part sits at x = l. In the example, shift
    // = 131 - 6 = 125, so x becomes 6.
    const MO_INT64 shift = static_cast<MO_INT64>(b->ch[c].x) - l;
    for (MO_INT32 i = 0; i < rest; ++i) {
        b->ch[i] = b->ch[c + i];
        b->ch[i].x = static_cast<MO_INT32>(b->ch[i].x - shift);
    }
    b->char_num = rest;
    b->split_pos = 0;
    b->category = g;
    b->keyword_len = part_keyword_len;
    MO_INT32 r = PVS_OK, found = 0, pos = 0;
    // A part category that was not requested is dropped, and the second part is classified afresh.
    // Any error is held until the geometry below is done, so the list is never left half split.
    if (g != 0 && (g & request) == 0) {
        b->category = 0;
        b->keyword_len = 0;
        r = pvs_post_category_depart_title(b, request, s, &pos, p, &found);
        if (r >= 0 && !found) r = pvs_post_category_begin_n_char(b, request, s, p, &found);
        if (r >= 0 && !found) r = pvs_post_category_full_string(b, request, s, &pos, p, &found);
    }
    // geometry along the line
    const MO_INT32 old_length = a->length;
    b->length = old_length - split;
    a->length = split;
    const MO_INT64 scale = a->scale > 0 ? a->scale : PVS_SCALE_ONE;
    // The first part's new length is turned into box units, rounded, plus one. With scale twice
    // PVS_SCALE_ONE and length 125 this gives 251, the second box's offset.
    const MO_INT32 along = static_cast<MO_INT32>((scale * a->length + PVS_SCALE_ONE / 2) / PVS_SCALE_ONE) + 1;
    if (!p->line.vertical) {
        b->box_x = a->box_x + along;
        // The first box ends one unit before the second begins, and the second box loses the same
        // offset, never going below zero.
        a->box_width = b->box_x - a->box_x - 1;
        b->box_width -= b->box_x - a->box_x;
        if (b->box_width < 0) b->box_width = 0;
    } else {
        b->box_y = a->box_y + along;
        a->box_height = b->box_y - a->box_y - 1;
        b->box_height -= b->box_y - a->box_y;
        if (b->box_height < 0) b->box_height = 0;
    }
    const MO_UINT32 kept =
        PVS_CAT_TEL | PVS_CAT_EMAIL | PVS_CAT_FAX | PVS_CAT_COMPANY | PVS_CAT_DEPARTMENT | PVS_CAT_TITLE;
    // With cut_flag set, the second part keeps only a telephone, mail, fax, company, department or
    // title category.
    if (*cut_flag && (b->category & kept) == 0) {
        b->category = 0;
        b->keyword_len = 0;
    }
    *position = at;
    return r < 0 ? r : PVS_OK;
}

// Looks for a department or title keyword in list[position] and sets it as the category when it is
// accepted. The search routines overwrite the string's category and keyword_len as they run, so
// every rejected path puts the saved values back.
MO_INT32 pvs_post_multi_dstng_dep_title(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request,
                                        MO_INT32 *company_count, MO_INT32 cut_flag, MO_INT32 position, PVS_HANDLE *p,
                                        PVS_SRCH_HANDLE *s)
{
    (void)cut_flag;
    if (list == nullptr || count == nullptr || company_count == nullptr || p == nullptr || s == nullptr)
        return PVS_ERR_POST_NULL;
    if (*count < 1 || *count > room || room > PVS_LIST_STRINGS || position < 0 || position >= *count)
        return PVS_ERR_POST_RANGE;
    PVS_STRING *str = &list[position];
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    const bool latin = latin_card(p);
    const MO_UINT16 before = str->category;
    const MO_INT32 before_kw = str->keyword_len;
    // On Latin cards only a string with no category is tried. On other cards a string with a
    // category is tried only when it has one of the bits in 0x40C0.
    if (latin ? before != 0 : (before != 0 && (before & 0x40C0) == 0)) return PVS_OK;
    bool other_title = false;
    for (MO_INT32 i = 0; i < *count; ++i)
        if (i != position && list[i].category == PVS_CAT_TITLE) other_title = true;
    struct Round {
        MO_UINT16 category;
        MO_INT32 keyword_len, at;
    } rounds[2] = {{0, 0, 0}, {0, 0, 0}};
    // an address line is no department or title, whichever keyword test would find one in it
    const MO_INT32 round_count = latin ? 2 : (pvs_post_not_depart_title(str) ? 0 : 1);
    for (MO_INT32 k = 0; k < round_count; ++k) {
        MO_UINT16 req = request;
        // On Latin cards, round 0 leaves departments out so it can only find a title or other
        // kinds. Round 1 leaves titles out.
        if (latin) req = static_cast<MO_UINT16>(request & (k == 0 ? ~PVS_CAT_DEPARTMENT : ~PVS_CAT_TITLE));
        MO_INT32 found = 0, at = 0, r;
        if ((r = pvs_post_category_depart_title(str, req, s, &at, p, &found)) < 0) return r;
        if (!found) {
            if ((r = pvs_post_category_begin_n_char(str, req, s, p, &found)) < 0) return r;
            at = 0;
        }
        if (!found && (r = pvs_post_category_full_string(str, req, s, &at, p, &found)) < 0) return r;
        // Round 0's outcome is stored before round 1 runs again on the same string.
        rounds[k] = {found ? str->category : static_cast<MO_UINT16>(0), found ? str->keyword_len : 0, at};
    }
    Round pick = rounds[0];
    // Round 0 is taken when it found a title and no other string holds one, or when round 1 found
    // nothing; otherwise round 1 is taken.
    if (latin) {
        if (rounds[0].category == PVS_CAT_TITLE && !other_title)
            pick = rounds[0];
        else if (rounds[1].category == 0)
            pick = rounds[0];
        else
            pick = rounds[1];
    }
    if (pick.category == 0) {
        str->category = before;
        str->keyword_len = before_kw;
        return PVS_OK;
    }
    // A company string gives way only to a keyword of 2 or more characters that ends the string,
    // and only while more than one company string remains; that count then drops by one.
    if (before == PVS_CAT_COMPANY) {
        const bool ends = pick.at + pick.keyword_len == str->char_num;
        if (!(ends && pick.keyword_len >= 2 && *company_count > 1)) {
            str->category = before;
            str->keyword_len = before_kw;
            return PVS_OK;
        }
        --*company_count;
    }
    str->category = pick.category;
    str->keyword_len = pick.keyword_len;
    const MO_INT32 end = pick.at + pick.keyword_len;
    // A further cut is tried only for a non-Latin title that stops before the string's end, and
    // only while the list has room.
    if (latin || pick.category != PVS_CAT_TITLE || end >= str->char_num || end <= 0 || *count + 1 >= room)
        return PVS_OK;
    // the title goes on with a title keyword read with one character amiss ("専務" and "取締役")
    const MO_UINT8 *image = static_cast<const MO_UINT8 *>(mo_ptr_get(&p->preset.dic[0]));
    MO_UINT16 next = 0;
    MO_INT32 next_len = 0;
    const MO_INT32 r = pvs_post_near_shape_category(str, end, PVS_CAT_TITLE, image, s, &next, &next_len);
    // When the text after the title reads as another title keyword, the string stays whole;
    // otherwise it is cut at the title's end.
    if (r < 0 || next == PVS_CAT_TITLE) return r < 0 ? r : PVS_OK;
    return pvs_post_div_to_column(list, count, position, end);
}

// Works on strings of 3 to 40 characters. If any company form reads whole anywhere, nothing
// changes. Otherwise a form of at least kFormMin characters may fit in three ways: with one
// character amiss at the start, with its first letter read as two characters at the start, or with
// one character amiss at the end. Only a single fit is applied; the string's characters are
// rewritten toward that form.
MO_INT32 pvs_post_company_form_start(PVS_STRING *str, PVS_SRCH_HANDLE *s)
{
    if (str == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    const MO_INT32 n = str->char_num;
    if (n < 3 || n > 40) return PVS_OK;
    MO_INT32 entries = 0;
    const MO_INT32 r = pvs_post_srch_kwd_company(s, &entries);
    if (r < 0) return r;
    // the characters of form w from character at on (the first form character from character
    // at + lead - 1): how many differ, kFormMin when they run past the string
    auto misses = [&](MO_INT32 w, MO_INT32 at, MO_INT32 lead) {
        const MO_UINT16 *kw = s->keywords[w];
        const MO_INT32 len = keyword_len(kw);
        // A window before the string or running past its end returns kFormMin, which is always
        // more than the single miss a fit needs.
        if (at < 0 || at + lead - 1 + len > n) return kFormMin;
        // When the lead is 2, the split first letter counts as one miss, and the form's letter k
        // is compared with string column k+1. So a 4-letter form fits that way only when columns
        // 2..4 equal its letters 1..3 exactly.
        MO_INT32 off = lead > 1 ? 1 : 0;
        for (MO_INT32 k = lead > 1 ? 1 : 0; k < len; ++k)
            if (first_code(str, at + lead - 1 + k) != kw[k]) ++off;
        return off;
    };
    struct Fit {
        MO_INT32 w, at, lead;
    } fit{-1, 0, 0};
    for (MO_INT32 w = 0; w < entries && w < PVS_SRCH_KEYWORDS; ++w) {
        const MO_INT32 len = keyword_len(s->keywords[w]);
        if (len == 0) continue;
        for (MO_INT32 at = 0; at + len <= n; ++at)
            if (misses(w, at, 1) == 0) return PVS_OK;  // a form read whole
        if (len < kFormMin) continue;
        // at the start: one character misread, or the first cut in two; at the end: one misread
        const Fit tries[] = {{w, 0, 1}, {w, 0, kFormLead}, {w, n - len, 1}};
        for (const Fit &f : tries) {
            // The two-character reading is refused when the string already opens with the form's
            // first letter.
            if (misses(w, f.at, f.lead) != 1 || (f.lead > 1 && first_code(str, 0) == s->keywords[w][0])) continue;
            // A later try of the same form at the same column replaces the earlier one, as happens
            // when n equals the form's length. A fit of a different form, or at a different
            // column, means two forms fit, and none is taken.
            if (fit.w >= 0 && (fit.w != w || fit.at != f.at)) return PVS_OK;  // two forms fit: none is taken
            fit = f;
        }
    }
    if (fit.w < 0) return PVS_OK;
    const MO_UINT16 *kw = s->keywords[fit.w];
    if (fit.lead > 1) {
        PVS_CHAR *c = &str->ch[0];
        const PVS_CHAR &last = str->ch[fit.lead - 1];
        // The first character's width is stretched to the right edge of character lead-1, so it
        // covers the span of the characters merged into it.
        c->width = last.x + last.width - c->x;
        pvs_post_remove_chars(str, 1, fit.lead - 1);
    }
    // After the merge, column fit.at+k lines up with form letter k. Each character whose first
    // reading differs receives that letter as a candidate and is then lifted.
    for (MO_INT32 k = 0; k < keyword_len(kw); ++k) {
        PVS_CHAR *c = &str->ch[fit.at + k];
        if (pvs_post_first(str, fit.at + k) == kw[k]) continue;
        pvs_post_second_candidate(c, kw[k]);
        pvs_corr_lift(c, 1);
    }
    return PVS_OK;
}
