// Fields that run over two lines are joined into one post string; short department strings just
// before an address, postal code or telephone number on the same line lose their category.
#include <string.h>

#include "dictionary/pvs_wordcorr.h"
#include "interface/mo_handle.h"
#include "interface/pvs_chartype.h"
#include "pvs_corr.h"
#include "pvs_judge.h"
#include "pvs_post.h"
#include "pvs_twoline.h"

namespace {

constexpr MO_INT32 kJoinMax = 99;
// Digits of the shortest telephone number: more than any house number holds.
constexpr MO_INT32 kTelephoneDigits = 9;

// company_joint: words that let a company name go on to the next line.
constexpr MO_UINT16 kCompanyJoint[2][2] = {{0x9640, 0x906C}, {0x8B40, 0x8D5C}};

MO_INT32 pct30(MO_INT32 v)
{
    return static_cast<MO_INT32>(static_cast<MO_INT64>(v) * 3000 / 10000);
}

MO_INT32 abs32(MO_INT32 v)
{
    return v < 0 ? -v : v;
}

bool within(MO_INT32 v, MO_INT32 lo, MO_INT32 hi)
{
    return v >= lo && v <= hi;
}

MO_UINT16 first(const PVS_STRING &s, MO_INT32 k)
{
    return pvs_char_code(&s.ch[k], 0);
}
bool small_letter(MO_UINT16 c)
{
    return c >= 'a' && c <= 'z';
}
bool capital(MO_UINT16 c)
{
    return c >= 'A' && c <= 'Z';
}

// Average first score of a string (0 when no character has a score).
MO_INT32 average_score(const PVS_STRING &s)
{
    MO_INT32 avg = 0;
    if (s.char_num < 1 || pvs_post_get_ave_conf(&s, 0, -1, 0, &avg) != PVS_OK || avg < 0) return 0;
    return avg;
}

// A narrow stroke read as a letter or sign of its own: on a Japanese card, before a kanji, the
// left part of that kanji split off.
bool stray_stroke(MO_UINT16 c)
{
    return c == 'i' || c == 'l' || c == 'I' || c == '1' || c == '|' || c == '!';
}

bool ascii_letter(MO_UINT16 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool ascii_alnum(MO_UINT16 c)
{
    return ascii_letter(c) || (c >= '0' && c <= '9');
}

// Digits and kanji numerals of a string, katakana twins of the numerals counted with them.
MO_INT32 digit_count(const PVS_STRING &s)
{
    MO_INT32 n = 0;
    for (MO_INT32 k = 0; k < s.char_num && k < PVS_CHARS; ++k) {
        const MO_UINT16 c = first(s, k);
        if (pvs_post_in_class(c, PVS_CT_NOT_DIGIT_OR_KANJI_NUM, s.lang_id) || pvs_corr_numeral_twin(c) != 0) ++n;
    }
    return n;
}

MO_INT32 find_from(const PVS_STRING &s, MO_INT32 from, MO_UINT16 code)
{
    for (MO_INT32 k = from; k < s.char_num; ++k)
        if (first(s, k) == code) return k;
    return -1;
}

// An e-mail address with a dot after its "@", or a web address with a dot, that ends in a letter
// (or a digit or "/" for a web address) is whole: a line below it is no continuation.
bool address_whole(const PVS_STRING &A)
{
    const MO_INT32 n = A.char_num;
    if (n < 3 || n > PVS_CHARS) return false;
    const MO_UINT16 last = first(A, n - 1);
    if (A.category == PVS_CAT_EMAIL) {
        const MO_INT32 at = find_from(A, 0, '@');
        return at > 0 && find_from(A, at + 1, '.') > at + 1 && ascii_letter(last);
    }
    return find_from(A, 1, '.') > 0 && (ascii_alnum(last) || last == '/');
}

// A continuation of an e-mail or web address is one word of characters such an address may hold.
bool address_word(const PVS_STRING &A, const PVS_STRING &B)
{
    if (B.char_num < 1 || B.char_num > PVS_CHARS) return false;
    const bool mail = A.category == PVS_CAT_EMAIL, at_open = find_from(A, 0, '@') < 0;
    for (MO_INT32 k = 0; k < B.char_num; ++k) {
        const MO_UINT16 c = first(B, k);
        if (c == ' ' || (c >> 8) != 0) return false;
        if (mail && !pvs_post_check_valid_char_email(c) && !(c == '@' && at_open)) return false;
    }
    return true;
}

struct Setting {
    MO_UINT16 bits;
    MO_UINT16 next[3];  // categories a continuation may have besides none
    MO_INT32 limit;     // longest joined string, 0 none
};

// Longest keyword of a category in a string: windows from each start, 5 characters down to shortest.
MO_INT32 longest_keyword(PVS_HANDLE *p, PVS_SRCH_HANDLE *s, const PVS_STRING &A, MO_UINT16 category, MO_INT32 shortest,
                         MO_INT32 *length, bool *at_end)
{
    *length = 0;
    *at_end = false;
    const bool search = pvs_srch_set_work_area(s, p) == 0;
    for (MO_INT32 start = 0; start < A.char_num; ++start) {
        const MO_INT32 top = A.char_num - start < 5 ? A.char_num - start : 5;
        for (MO_INT32 len = top; len >= shortest && len > *length; --len) {
            MO_INT32 r;
            if (search) {
                r = pvs_srch_same(s, &A, PVS_SRCH_EXACT, start, len, nullptr, 0, 256, p->post_cands, 500, 1);
            } else {
                MO_UINT16 w[8];
                pvs_srch_first_word(&A, start, len, w);
                r = pvs_srch_awnn(s, w, PVS_SRCH_EXACT);
            }
            if (r < 0) return r;
            if (s->result_len <= 0 || s->notation_len < 4 || (s->notation_len > 4 && s->notation[4] != 0x0025))
                continue;
            MO_INT32 cat = 0;
            if (pvs_convert_category(&cat, s->notation, 4) != PVS_OK || (cat & ~PVS_CAT_WHOLE) != category) continue;
            *length = len;
            *at_end = start + len == A.char_num;
            break;
        }
    }
    return PVS_OK;
}

}  // namespace

MO_INT32 pvs_post_line_box(MO_HANDLE h, MO_INT32 string_index, PVS_LINE_BOX *b)
{
    MO_INT32 x[4], y[4];
    const MO_INT32 rc = mo_dtstr_get_point(h, string_index, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]);
    if (rc != MO_OK) return rc;
    const MT_RESULT *r = mo_hb_result(h);
    if (r->direction == MO_DIRECTION_VERTICAL) {
        // a vertical page is measured as if turned: (x, y) reads as (y, W - x), one corner further round
        const MO_INT32 W = r->page_width;
        for (MO_INT32 k = 0; k < 4; ++k) {
            const MO_INT32 from = (k + 1) & 3;
            b->x[k] = y[from];
            b->y[k] = W - x[from];
        }
    } else {
        memcpy(b->x, x, sizeof x);
        memcpy(b->y, y, sizeof y);
    }
    return MO_OK;
}

MO_INT32 pvs_post_line_has_address_keyword(PVS_HANDLE *p, PVS_SRCH_HANDLE *s, PVS_STRING *str, MO_INT32 *found)
{
    if (p == nullptr || s == nullptr || str == nullptr || found == nullptr) return PVS_ERR_POST_NULL;
    MO_INT32 len = 0;
    bool at_end = false;
    const MO_INT32 r = longest_keyword(p, s, *str, PVS_CAT_ADDRESS, 1, &len, &at_end);
    *found = len > 0 ? 1 : 0;
    return r;
}

MO_INT32 mo_post_remove_category(MO_HANDLE h, MO_UINT16 bits)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    MO_INT32 n = 0;
    if (p == nullptr || pvs_post_get_str_num(p, &n) != PVS_OK) return MO_NG;
    PVS_STRING *list = pvs_post_list(p);
    for (MO_INT32 a = 0; a < n; ++a) {
        MO_UINT16 cat = 0;
        if (pvs_post_get_category(p, &cat, a) != PVS_OK) return MO_NG;
        const PVS_STRING &A = list[a];
        if (cat != bits || A.char_num < 1 || (bits == PVS_CAT_TEL && A.char_num <= 6)) continue;
        PVS_LINE_BOX ab;
        if (pvs_post_line_box(h, A.string_index, &ab) != MO_OK) return MO_NG;
        const MO_INT32 g = pct30(ab.y[3] - ab.y[0]);
        const MO_INT32 d = 2 * (ab.x[1] - ab.x[0]) / A.char_num;
        for (MO_INT32 b = 0; b < n; ++b) {
            PVS_STRING &B = list[b];
            if (b == a || B.char_num > 10 || B.category != PVS_CAT_DEPARTMENT) continue;
            PVS_LINE_BOX bb;
            if (pvs_post_line_box(h, B.string_index, &bb) != MO_OK) return MO_NG;
            const bool ends_before = within(bb.x[1], ab.x[0] - 5 * d, ab.x[0] + d);
            const bool same_line =
                (within(bb.y[0], ab.y[0] - g, ab.y[3] + g) && within(bb.y[3], ab.y[0] - g, ab.y[3] + g)) ||
                (within(ab.y[0], bb.y[0] - g, bb.y[3] + g) && within(ab.y[3], bb.y[0] - g, bb.y[3] + g));
            if (ends_before && same_line) B.category = 0;
        }
    }
    return MO_OK;
}

namespace {

bool ends_with_joint(const PVS_STRING &A)
{
    for (MO_INT32 start = A.char_num - 3 < 0 ? 0 : A.char_num - 3; start + 2 <= A.char_num; ++start)
        for (const auto &w : kCompanyJoint)
            if (first(A, start) == w[0] && first(A, start + 1) == w[1]) return true;
    return false;
}

// Share of letters and "." in tenths.
MO_INT32 letter_tenths(const PVS_STRING &B)
{
    if (B.char_num < 1) return 0;
    MO_INT32 letters = 0;
    for (MO_INT32 k = 0; k < B.char_num; ++k) {
        const MO_UINT16 c = first(B, k);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
            (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7))
            ++letters;
    }
    return letters * 10 / B.char_num;
}

// Whether a Latin keyword of the category (a whole word or a word's tail)
// stands in B; with at_end only one that ends B.
MO_INT32 latin_keyword(PVS_HANDLE *p, PVS_SRCH_HANDLE *s, const PVS_STRING &B, MO_UINT16 category, bool at_end,
                       bool *found)
{
    *found = false;
    if (pvs_srch_set_work_area(s, p) != 0) return PVS_OK;
    const MO_INT32 n = B.char_num;
    for (MO_INT32 start = 0; start + 3 <= n && !*found; ++start) {
        const MO_INT32 longest = PVS_SRCH_MAX_CHARS < 12 ? PVS_SRCH_MAX_CHARS : 12;
        for (MO_INT32 len = n - start < longest ? n - start : longest; len >= 3 && !*found; --len) {
            const MO_INT32 end = start + len;
            if (at_end && end != n) continue;
            if (end < n && small_letter(first(B, end))) continue;
            MO_UINT16 cat = 0;
            const MO_INT32 r = pvs_post_lookup_window(&B, start, len, s, &cat);
            if (r < 0) return r;
            *found = r == 1 && (cat & ~PVS_CAT_KEYWORD_FLAGS) == category;
        }
    }
    return PVS_OK;
}

struct JoinContext {
    MO_HANDLE h;
    PVS_HANDLE *p;
    PVS_SRCH_HANDLE *s;
    PVS_STRING *list;
    MO_INT32 n;
    bool latin, vertical;
};

// Whether B, below or beside A, continues A's field.
MO_INT32 accepts(const JoinContext &c, MO_INT32 a, MO_INT32 b, const PVS_LINE_BOX &ab, const PVS_LINE_BOX &bb,
                 bool complete, bool keyword_at_end, bool joint, bool *ok)
{
    const PVS_STRING &A = c.list[a];
    const PVS_STRING &B = c.list[b];
    *ok = false;
    const MO_INT32 height = ab.y[3] - ab.y[0];
    const MO_INT32 g = pct30(height);
    const MO_INT32 mcw = A.char_num > 0 ? (ab.x[1] - ab.x[0]) / A.char_num : 0;
    // B's top near A's bottom
    const bool under = within(bb.y[0], ab.y[3] - g, ab.y[3] + (height > 2 * g ? height : 2 * g));
    const bool left_aligned = abs32(bb.x[0] - ab.x[0]) <= g;
    const MO_UINT16 bcat = static_cast<MO_UINT16>(B.category & ~PVS_CAT_WHOLE);
    const MO_INT32 score = average_score(B);
    switch (A.category) {
    case PVS_CAT_DEPARTMENT:
    case PVS_CAT_TITLE: {
        if (!under || !left_aligned) return PVS_OK;
        // a line that opens with a kanji split in two starts a field of its own
        if (!c.latin && B.char_num >= 2 && stray_stroke(first(B, 0)) && (first(B, 1) >> 8) != 0) return PVS_OK;
        // On a Latin card a capitalised line of the title's size under a complete title, or one
        // that names a department, is the department: it stays a line of its own.
        if (c.latin && A.category == PVS_CAT_TITLE && bcat == 0 && B.char_num > 0 && capital(first(B, 0)) &&
            abs32((bb.y[3] - bb.y[0]) - height) <= g) {
            bool department = false, complete_title = false;
            MO_INT32 r = latin_keyword(c.p, c.s, B, PVS_CAT_DEPARTMENT, false, &department);
            if (r == PVS_OK && !department) r = latin_keyword(c.p, c.s, A, PVS_CAT_TITLE, true, &complete_title);
            if (r < 0) return r;
            if (department || complete_title) {
                c.list[b].category = PVS_CAT_DEPARTMENT;
                return PVS_OK;
            }
        }
        const MO_INT32 least = A.category == PVS_CAT_DEPARTMENT ? 3 : 2;
        if (bcat == 0 && A.char_num >= least && score > 139) return PVS_OK;
        *ok = true;
        return PVS_OK;
    }
    case PVS_CAT_TEL:
    case PVS_CAT_FAX:
    case PVS_CAT_TELFAX:
        *ok = left_aligned && abs32(bb.y[0] - ab.y[3]) <= g;
        return PVS_OK;
    case PVS_CAT_EMAIL:
    case PVS_CAT_URL: {
        if (address_whole(A) || !address_word(A, B)) return PVS_OK;
        const bool beside = within(bb.x[0], ab.x[1] - mcw, ab.x[1] + 2 * mcw) && abs32(bb.y[3] - ab.y[3]) <= mcw / 2;
        *ok = (under && left_aligned) || beside;
        return PVS_OK;
    }
    case PVS_CAT_ADDRESS: {
        const MO_INT32 bw = B.char_num > 0 ? (bb.x[1] - bb.x[0]) / B.char_num : 0;
        bool aligned = left_aligned;
        if (c.latin) aligned = aligned || within(bb.x[0], ab.x[0] - bw, ab.x[0] + 4 * bw);
        if (!under || !aligned) return PVS_OK;
        if (bcat == PVS_CAT_ADDRESS) {
            *ok = true;
            return PVS_OK;
        }
        MO_INT32 found = 0;
        const MO_INT32 r = pvs_post_line_has_address_keyword(c.p, c.s, &c.list[b], &found);
        if (r < 0) return r;
        if (found) {
            *ok = true;
            return PVS_OK;
        }
        if (bcat != 0) return PVS_OK;
        // a line without a keyword continues an address only with a number in it, and only when no
        // other address lies between the two lines
        bool number = false;
        for (MO_INT32 k = 0; k < B.char_num && !number; ++k)
            number = pvs_post_in_class(first(B, k), PVS_CT_NOT_DIGIT_OR_KANJI_NUM, B.lang_id);
        if (!number) return PVS_OK;
        // a telephone line whose keyword was misread holds more digits than a house number, and
        // its keyword cut off the number is no part of an address either
        if (digit_count(B) >= kTelephoneDigits) return PVS_OK;
        for (MO_INT32 k = 0; k < c.n; ++k) {
            if (k == b || !(c.list[k].category & PVS_CAT_TELFAX) || c.list[k].char_num < 1) continue;
            if (c.list[k].string_index == B.string_index) return PVS_OK;
            PVS_LINE_BOX kb;
            if (pvs_post_line_box(c.h, c.list[k].string_index, &kb) != MO_OK) return MO_NG;
            // the number right after B on B's line
            if (abs32(kb.y[0] - bb.y[0]) <= g && within(kb.x[0], bb.x[1] - g, bb.x[1] + height)) return PVS_OK;
        }
        for (MO_INT32 k = 0; k < c.n; ++k) {
            if (k == a || k == b || c.list[k].category != PVS_CAT_ADDRESS || c.list[k].char_num < 1) continue;
            PVS_LINE_BOX kb;
            if (pvs_post_line_box(c.h, c.list[k].string_index, &kb) != MO_OK) return MO_NG;
            if (kb.y[0] >= ab.y[3] - g && kb.y[3] <= bb.y[0] + g && kb.x[1] >= ab.x[0] && kb.x[0] <= ab.x[1])
                return PVS_OK;
        }
        *ok = true;
        return PVS_OK;
    }
    case PVS_CAT_ZIPCODE:
        *ok = c.vertical && abs32(bb.y[0] - ab.y[0]) <= g && within(bb.x[0], ab.x[1] - g, ab.x[1] + height);
        return PVS_OK;
    case PVS_CAT_COMPANY: {
        if (bcat == PVS_CAT_ADDRESS && B.keyword_len < B.char_num) return PVS_OK;
        // a line in clearly smaller letters under a company name is a department or a slogan
        if (!c.vertical && 10 * static_cast<MO_INT64>(bb.y[3] - bb.y[0]) < 7 * static_cast<MO_INT64>(height))
            return PVS_OK;
        if (c.latin && bcat == 0 && letter_tenths(B) < 7) return PVS_OK;
        if (left_aligned && abs32(bb.y[0] - ab.y[3]) <= g) {
            *ok = score <= 174;
            return PVS_OK;
        }
        const bool otherwise = c.latin || bcat != 0 || joint || keyword_at_end || !complete;
        const MO_INT32 ca = (ab.x[0] + ab.x[1]) / 2, cb = (bb.x[0] + bb.x[1]) / 2;
        // a left-aligned line joins only right under the start; other lines centred or right-aligned
        const bool aligned = under && !left_aligned && (abs32(ca - cb) <= g || abs32(bb.x[1] - ab.x[1]) <= g);
        *ok = otherwise && aligned && score < 165;
        return PVS_OK;
    }
    default:
        return PVS_OK;
    }
}

MO_INT32 status_of(MO_INT32 code)
{
    if (code == MO_ERROR_INVALID_PARAMETER || code == PVS_ERR_POST_RANGE || code == PVS_SRCH_ERR_RANGE)
        return MO_ERROR_INVALID_PARAMETER;
    return MO_NG;
}

}  // namespace

MO_INT32 mo_post_reaches_two_lines(MO_HANDLE h, MO_UINT16 bits)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    JoinContext c{h, mo_hb_pvs(h), static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(h)), nullptr, 0, false, false};
    MT_RESULT *r = mo_hb_result(h);
    if (c.p == nullptr || c.s == nullptr || r == nullptr || pvs_post_get_str_num(c.p, &c.n) != PVS_OK) return MO_NG;
    c.list = pvs_post_list(c.p);
    c.latin = c.p->preset.lang_id == PVS_LANG_ID_LATIN;
    c.vertical = r->direction == MO_DIRECTION_VERTICAL;
    MO_INT32 counters[PVS_LIST_STRINGS] = {};
    const MO_INT32 n = c.n;

    for (MO_INT32 a = 0; a < n; ++a) {
        // each join empties one string, so A is tried again at most n times
        for (MO_INT32 again = 0; again < n; ++again) {
            PVS_STRING &A = c.list[a];
            MO_UINT16 cat = 0;
            if (pvs_post_get_category(c.p, &cat, a) != PVS_OK) return MO_NG;
            if (cat != bits || A.char_num < 1) break;

            Setting set{bits, {0, 0, 0}, 0};
            bool tried = true;
            bool complete = true, keyword_at_end = false, joint = false;
            switch (bits) {
            case PVS_CAT_DEPARTMENT:
                set = {bits, {PVS_CAT_DEPARTMENT, 0, 0}, c.latin ? 100 : 60};
                break;
            case PVS_CAT_TITLE:
                set = {bits, {PVS_CAT_TITLE, 0, 0}, 40};
                break;
            case PVS_CAT_TEL:
            case PVS_CAT_FAX:
                tried = A.keyword_len + 14 >= A.char_num;
                set = {bits, {0, 0, 0}, c.vertical ? A.keyword_len + 14 : 14};
                break;
            case PVS_CAT_TELFAX:
                tried = A.char_num <= 8;
                set = {bits, {PVS_CAT_TEL, 0, 0}, c.vertical ? 21 : 14};
                break;
            case PVS_CAT_ZIPCODE:
                tried = A.char_num <= 12;
                set = {bits, {PVS_CAT_ZIPCODE, 0, 0}, 0};
                break;
            case PVS_CAT_ADDRESS:
                set = {bits, {c.latin ? (MO_UINT16)PVS_CAT_ADDRESS : (MO_UINT16)PVS_CAT_DEPARTMENT, 0, 0}, 0};
                if (!c.latin) set.next[1] = PVS_CAT_ADDRESS;
                break;
            case PVS_CAT_COMPANY: {
                set = {bits, {PVS_CAT_COMPANY, 0, 0}, 40};
                if (ends_with_joint(A)) {
                    A.keyword_len = 2;
                    joint = true;
                    complete = false;
                } else {
                    MO_INT32 len = 0;
                    const MO_INT32 rc = longest_keyword(c.p, c.s, A, PVS_CAT_COMPANY, 2, &len, &keyword_at_end);
                    if (rc < 0) return status_of(rc);
                    // a form word at the end closes the name, unless the line holds nothing else
                    if (keyword_at_end && len < A.char_num) keyword_at_end = false;
                    if (keyword_at_end) complete = false;
                    if (len > 0) A.keyword_len = len < 2 ? 2 : len;
                }
                if (!complete) {
                    set.next[1] = PVS_CAT_ADDRESS;
                    set.next[2] = PVS_CAT_DEPARTMENT;
                }
                break;
            }
            case PVS_CAT_EMAIL:
            case PVS_CAT_URL:
                set = {bits, {0, 0, 0}, 0};
                break;
            default:
                return MO_OK;
            }
            if (!tried) break;

            PVS_LINE_BOX ab;
            MO_INT32 rc = pvs_post_line_box(h, A.string_index, &ab);
            if (rc != MO_OK) return status_of(rc);
            // lines after A first, then those before it
            MO_INT32 order[PVS_LIST_STRINGS];
            MO_INT32 m = 0;
            if (!c.vertical) {
                for (MO_INT32 k = a + 1; k < n; ++k)
                    order[m++] = k;
                for (MO_INT32 k = a - 1; k >= 0; --k)
                    order[m++] = k;
            } else {
                const MO_INT32 from = a == 0 ? 1 : a - 1;
                for (MO_INT32 k = from; k < n; ++k)
                    if (k != a) order[m++] = k;
                for (MO_INT32 k = a - 2; k >= 0; --k)
                    order[m++] = k;
            }
            bool joined_one = false;
            for (MO_INT32 i = 0; i < m && !joined_one; ++i) {
                const MO_INT32 b = order[i];
                PVS_STRING &B = c.list[b];
                if (b == a || B.string_index == A.string_index || B.char_num < 1 || A.char_num + B.char_num > kJoinMax)
                    continue;
                if (set.limit > 0 && A.char_num + B.char_num > set.limit) continue;
                // a keyword that counts only as the whole string still names the field
                const MO_UINT16 bc = static_cast<MO_UINT16>(B.category & ~PVS_CAT_WHOLE);
                const bool allowed = (B.category & PVS_CAT_NOT_FIELD) == 0 &&
                                     (bc == 0 || bc == set.next[0] || bc == set.next[1] || bc == set.next[2]);
                if (!allowed) continue;
                PVS_LINE_BOX bb;
                rc = pvs_post_line_box(h, B.string_index, &bb);
                if (rc != MO_OK) return status_of(rc);
                bool ok = false;
                rc = accepts(c, a, b, ab, bb, complete, keyword_at_end, joint, &ok);
                if (rc < 0) return status_of(rc);
                if (!ok) continue;
                const MO_UINT16 kept = B.category;
                B.category = A.category;
                const MO_INT32 first_pos[2] = {0, 0}, second_pos[2] = {1, 1};
                MO_INT32 joined = 0;
                rc = pvs_post_integration_of_data(c.p, r, a, b, first_pos, second_pos, counters, c.latin ? 2 : 1,
                                                  &joined);
                if (rc < 0) return status_of(rc);
                if (!joined) B.category = kept;
                joined_one = joined != 0;
            }
            if (!joined_one) break;
        }
    }
    return MO_OK;
}
