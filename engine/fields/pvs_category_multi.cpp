// Category decision over all post strings of a card: per string keywords, telephone and postal
// runs, gaps and cuts; then one name, companies against departments, departments and titles, and
// the rules of each script.
#include <string.h>

#include "dictionary/pvs_wordcorr.h"
#include "pvs_address.h"
#include "pvs_category.h"
#include "pvs_housenum.h"
#include "pvs_lookalike.h"
#include "pvs_nearform.h"
#include "pvs_rules_en.h"
#include "pvs_rules_jp.h"

namespace {

// Words of up to 6 two-byte characters, closed by 0 when shorter.
typedef MO_UINT16 Word[6];

// Words looked for at every position in step 4 of decide_string on Japanese cards; the end of a
// match that is not the string's last character is where the backward search for the postal code
// digits begins.
const Word kCityJ[] = {{0x938C, 0x8B9E, 0x9373}, {0x93B9}, {0x957B}, {0x8CA7}, {0x8E73}, {0x8BE6}, {0x8C53}};
// Digits of the shortest postal code.
constexpr MO_INT32 kPostalDigitsLeast = 3;
// The same role as kCityJ, for Chinese cards.
const Word kCityC[] = {{0xCAA1}, {0xD6DD}, {0xCAD0}};
// Used in step 7 of the list decision on Japanese cards: a COMPANY string holding any of these
// words anywhere becomes a department, except that a one-character word followed by a company form
// keeps the company.
const Word kCompanyDepartJ[] = {{0x834A, 0x8393, 0x8370, 0x836A},
                                {0x835A, 0x8393, 0x835E, 0x815B},
                                {0x835A, 0x8393, 0x835E},
                                {0x90BB, 0x8DEC, 0x8F8A},
                                {0x8E96, 0x96B1, 0x8F8A},
                                {0x8BA6, 0x8B63, 0x89EF},
                                {0x8CA4, 0x8B86},
                                {0x8E96, 0x8BC6},
                                {0x8A77, 0x89EF},
                                {0x9561, 0x8940},
                                {0x9594},
                                {0x8EBA},
                                {0x89DB},
                                {0x8BC7},
                                {0x9358},
                                {0x88F5},
                                {0x8E74},
                                {0x88E3},
                                {0x89C8}};
// The step 7 words for Chinese cards; they are matched one by one, so a word that is the start of
// a longer one already matches wherever the longer one does.
const Word kCompanyDepartC[] = {{0xD1D0, 0xBEBF}, {0xD1D0, 0xBEBF, 0xCBF9}, {0xCAC2, 0xD2B5}, {0xB4A6}, {0xB2BF}};
// Matching is exact on first candidates, so each word is listed in every letter case it is to
// match; a word that leaves out leading letters also matches inside a longer word, e.g. OMPANY
// inside COMPANY.
const Word kCompanyDepartE[] = {{'O', 'M', 'P', 'A', 'N', 'Y'},
                                {'o', 'm', 'p', 'a', 'n', 'y'},
                                {'C', 'E', 'N', 'T', 'E', 'R'},
                                {'C', 'e', 'n', 't', 'e', 'r'},
                                {'U', 'T', 'I', 'O', 'N', 'S'},
                                {'u', 't', 'i', 'o', 'n', 's'},
                                {'P', 'O', 'R', 'A', 'T', 'E'},
                                {'p', 'o', 'r', 'a', 't', 'e'},
                                {'G', 'R', 'O', 'U', 'P'},
                                {'G', 'r', 'o', 'u', 'p'},
                                {'g', 'r', 'o', 'u', 'p'},
                                {'S', 'H', 'O', 'P'},
                                {'S', 'h', 'o', 'p'}};
// First-character codes that make one of the largest address strings a company in
// pvs_post_multi_dstng_comp_dep, whatever its last character looks up as.
const MO_UINT16 kCompanyTop[] = {0x878A, 0x878B};
// A string ending in one of these keeps its category in pvs_post_multi_dstng_comp_dep even when
// its last character looks up as a company or department keyword.
const Word kNotCategoryEnd[] = {{0x967B, 0x9358}, {0x8E78, 0x9358}, {0x8D86, 0x8EBA}};
// Company keyword hits of at most six characters that begin with one of these are skipped in
// pvs_post_multi_div_by_key, and a shorter window is tried at the same position.
const Word kNotKeyword[] = {{0x91E5, 0x8E9A}, {0x985A, 0x8A77}, {0x985A, 0x8D86}};
// Japanese words that, followed by more text not opening with a kNotDepartNextJ word, make a
// DEPARTMENT or TITLE string a department; first match in table order decides the keyword length.
const Word kDepartTitleJ[] = {{0x834F, 0x838B, 0x815B, 0x8376},
                              {0x835A, 0x8393, 0x835E, 0x815B},
                              {0x9594, 0x96E5},
                              {0x9594},
                              {0x8EBA},
                              {0x89DB},
                              {0x8BC7},
                              {0x8C57},
                              {0x94C7},
                              {0x9358}};
// The kDepartTitleJ role for non-Japanese cards (Chinese and Latin), including a two-letter Latin
// word.
const Word kDepartTitleC[] = {{0xD6D0, 0xD0C4}, {'G', 'r'}, {0xB2BF}};
// Words that, standing right after a kDepartTitleJ word, stop that word from marking the string a
// department.
const Word kNotDepartNextJ[] = {{0x838A, 0x815B, 0x835F},
                                {0x837D, 0x836C},
                                {0x9253, 0x9396},
                                {0x88CF, 0x88F5},
                                {0x90D3, 0x9443},
                                {0x92B7},
                                {0x8AAF},
                                {0x88F5},
                                {0x8FE6},
                                {0x95E2}};
// The kNotDepartNextJ role for non-Japanese cards.
const Word kNotDepartNextC[] = {{0xCAA6}, {0xD4B1}, {0xB3A4}};
// A title keyword found at a position opening with this word does not count as the title that cuts
// a department string; only its first entry is used.
const Word kInvalidTitleJ[] = {{0x8963, 0x8BC6}};
// A Japanese TITLE string opening with this word is never split into department and title.
const Word kNoDivideTitleTopJ[] = {{0x8C93}};
// Searched from position 1 of Chinese ADDRESS strings; a hit makes the string a company.
const Word kLimitedCompanyC = {0xD3D0, 0xCFDE, 0xB9AB, 0xCBBE};
// Searched from position 1 of open Chinese strings; a hit makes the string a department.
const Word kGroupC = {0xBCAF, 0xCDC5};

// A word array with its count, so the same search helpers serve every per-script table.
struct Table {
    const Word *w;
    MO_INT32 n;
};
// N is deduced from the array type, so the count always matches the initializer.
template <MO_INT32 N>
constexpr Table table(const Word (&w)[N])
{
    return Table{w, N};
}

// Mask for tests with &: any category holding the telephone or fax bit passes.
constexpr MO_UINT16 kTelFax = PVS_CAT_TEL | PVS_CAT_FAX;

bool wide(MO_UINT16 c)
{
    return pvs_post_wide(c);
}
MO_UINT16 first_code(const PVS_STRING *s, MO_INT32 i)
{
    return pvs_post_first(s, i);
}
// Used as the number of read candidates of a character, which scan_number walks with
// pvs_char_code.
MO_INT32 cands_of(const PVS_CHAR *c)
{
    return pvs_post_cands(c);
}
// ASCII digits only; wide digits fail here, which step 4 relies on when it counts narrow digits.
bool is_digit(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}

// Stops at the sixth code or at the first 0, so a six-code word needs no terminator; {0x93B9}
// gives 1.
MO_INT32 word_len(const Word &w)
{
    MO_INT32 n = 0;
    while (n < 6 && w[n] != 0)
        ++n;
    return n;
}

// The word stands at position at (first candidates).
bool word_at(const PVS_STRING *s, MO_INT32 at, const Word &w)
{
    // Empty words, negative positions and words running past the end all give false, so callers
    // may pass char_num minus a word length without checking it.
    const MO_INT32 n = word_len(w);
    if (at < 0 || n == 0 || at + n > s->char_num) return false;
    for (MO_INT32 k = 0; k < n; ++k)
        if (first_code(s, at + k) != w[k]) return false;
    return true;
}

// Length of the first word of the table standing at position at, 0 when none.
MO_INT32 table_word_at(const PVS_STRING *s, MO_INT32 at, Table t)
{
    // The first word in table order that matches decides the returned length, so where one word is
    // the start of another, the earlier one wins.
    for (MO_INT32 k = 0; k < t.n; ++k)
        if (word_at(s, at, t.w[k])) return word_len(t.w[k]);
    return 0;
}

// Starting at 1 ignores a word standing at the very start of the string.
bool holds_word_from(const PVS_STRING *s, MO_INT32 from, const Word &w)
{
    for (MO_INT32 i = from; i < s->char_num; ++i)
        if (word_at(s, i, w)) return true;
    return false;
}

// A word longer than the string gives a negative position, which word_at rejects.
bool ends_with_table_word(const PVS_STRING *s, Table t)
{
    for (MO_INT32 k = 0; k < t.n; ++k)
        if (word_at(s, s->char_num - word_len(t.w[k]), t.w[k])) return true;
    return false;
}

// Both Japanese card ids share the Japanese tables and rules.
bool sjis_card(MO_INT32 id)
{
    return id == PVS_LANG_ID_JAPANESE_CARD || id == PVS_LANG_ID_JAPANESE_LATIN_CARD;
}
// Both Chinese card ids share the Chinese tables and rules.
bool gb_card(MO_INT32 id)
{
    return id == PVS_LANG_ID_CHINESE_CARD || id == PVS_LANG_ID_CHINESE_LATIN_CARD;
}

// One planned cut carried through the steps of decide_string: column is where the second part
// starts (0 means no cut), part and part_kw are the category and keyword length given to that
// part, and flag is handed to pvs_post_multi_dstng_div; later steps may overwrite earlier plans.
struct Cut {
    MO_INT32 column = 0;
    MO_UINT16 part = 0;
    MO_INT32 part_kw = 0;
    MO_INT32 flag = 0;
};

// A telephone number without its keyword: start, end and digit count of the longest number.
struct Number {
    // start and end are character positions (-1 when no run was found); ones counts digits read as
    // 0, 1 or l, which decide_string uses to reject runs of look-alike strokes.
    MO_INT32 start = -1, end = -1, digits = 0, ones = 0;
};

// A hyphen stood upright in a column of digits, as it is read: a long mark, a bar, or one of the
// small marks a hyphen is read as (quotes, waves, low and high bars, dots).
bool upright_dash(MO_UINT16 code)
{
    return code == 0x815B || code == '|' || pvs_post_hyphen_mark(code);
}

// In a column (vertical), upright dashes separate the groups as hyphens do.
Number scan_number(const PVS_STRING *s, MO_INT32 last, MO_INT32 cut_limit, bool any_digit_starts, bool column)
{
    Number best, cur;
    bool in = false;
    // Strictly greater keeps the earlier of two runs of equal digit count.
    auto close = [&]() {
        if (in && cur.digits > best.digits) best = cur;
        in = false;
    };
    for (MO_INT32 i = 0; i <= last && i < s->char_num; ++i) {
        const PVS_CHAR *c = &s->ch[i];
        const MO_UINT16 f = pvs_char_code(c, 0);
        if (f == 0x0020) continue;
        // Characters from a cut no later than cut_limit may be read through up to five candidates;
        // later ones only by their first candidate, if they have one.
        const MO_INT32 cands = c->cut_id <= cut_limit ? (cands_of(c) < 5 ? cands_of(c) : 5) : (cands_of(c) > 0 ? 1 : 0);
        enum { NONE, PLUS, OPEN, DIGIT, SEP, SLASH } kind = NONE;
        MO_UINT16 code = 0;
        for (MO_INT32 k = 0; k < cands && kind == NONE; ++k) {
            code = pvs_char_code(c, k);
            if (code == '+')
                kind = PLUS;
            else if (code == '(')
                kind = OPEN;
            else if (pvs_post_is_numstr(code))
                kind = DIGIT;
            else if (code == ')' || code == '.' || code == '-' || (column && upright_dash(code)))
                kind = SEP;
            else if (code == '/')
                kind = SLASH;
        }
        // When any_digit_starts is false, only 0 or the code 0x815A may open a run; other digits
        // extend one but never start it.
        const bool starts_digit =
            kind == DIGIT && (any_digit_starts ? is_digit(code) : (code == '0' || code == 0x815A));
        // A plus always restarts, even inside a run, closing the run before it.
        if (kind == PLUS || (!in && (kind == OPEN || starts_digit))) {
            close();
            // Once a kept run has ten or more digits the scan stops, so a later and longer run is
            // never looked at.
            if (best.digits > 9) break;
            in = true;
            cur = Number();
            cur.start = i;
            cur.end = i;
            if (kind == DIGIT) {
                cur.digits = 1;
                if (code == '0' || code == '1' || code == 'l') cur.ones = 1;
            }
            continue;
        }
        if (in && kind == DIGIT) {
            ++cur.digits;
            if (code == '0' || code == '1' || code == 'l') ++cur.ones;
            cur.end = i;
            continue;
        }
        // An open bracket inside a run is passed over like a separator rather than restarting it.
        if (in && (kind == SEP || kind == OPEN)) continue;
        close();
        if (best.digits > 9) break;
    }
    close();
    return best;
}

// A company keyword starts at position at (first candidates): the name goes on with its form word, as
// in "...工業株式会社", and is not cut there; *room becomes false.
MO_INT32 form_word_at(PVS_STRING *str, MO_INT32 at, PVS_SRCH_HANDLE *s, bool *room)
{
    // The length is clamped to PVS_CHARS, so a window never reaches past the character array.
    const MO_INT32 n = str->char_num < PVS_CHARS ? str->char_num : PVS_CHARS;
    for (MO_INT32 len = n - at < 8 ? n - at : 8; len >= 2; --len) {
        MO_UINT16 cat = 0;
        const MO_INT32 r = pvs_post_lookup_window(str, at, len, s, &cat);
        if (r < 0) return r;
        if (r == 1 && cat == PVS_CAT_COMPANY) {
            *room = false;
            break;
        }
    }
    return PVS_OK;
}

}  // namespace

// Walks positions from a start point, trying the longest window first; the first accepted hit at a
// position writes the cut (or clears it) and the walk jumps past the keyword. Later hits may
// replace an earlier cut under the column rules below, so the cut that survives comes from the
// last accepted hit.
MO_INT32 pvs_post_multi_div_by_key(PVS_STRING *str, MO_UINT16 request, MO_UINT16 work_request, MO_INT32 *column,
                                   MO_UINT16 *part_category, MO_INT32 *part_keyword_len, MO_INT32 *cut_flag,
                                   MO_INT32 min_length, MO_INT32 pass, PVS_HANDLE *p, PVS_SRCH_HANDLE *s)
{
    if (str == nullptr || column == nullptr || part_category == nullptr || part_keyword_len == nullptr ||
        cut_flag == nullptr || p == nullptr || s == nullptr)
        return PVS_ERR_POST_NULL;
    // *column must be a valid position because pass 0 starts from it.
    if (str->char_num < 0 || str->char_num > PVS_CHARS || *column < 0 || *column >= PVS_CHARS || min_length < 0)
        return PVS_ERR_POST_RANGE;
    const MO_INT32 n = str->char_num;
    const bool latin = p->preset.lang_id == PVS_LANG_ID_LATIN;
    const bool opt80 = (p->preset.option & 0x80u) != 0;
    // Pass 0 tries windows of 8 down to 3 characters; pass 1 only windows of 2.
    const MO_INT32 longest = pass == 0 ? 8 : 2, shortest = pass == 0 ? 3 : 2;
    // Pass 0 starts past the current cut column plus the shortest first part: with column 0 and
    // min_length 7 the search begins at 7. Pass 1 always starts at 0.
    MO_INT32 d = pass == 0 ? *column + min_length : 0;
    // Each round advances at least one position, and guard bounds the rounds by PVS_CHARS.
    for (MO_INT32 guard = 0; d + shortest <= n && guard < PVS_CHARS; ++guard) {
        MO_INT32 advance = 1;
        for (MO_INT32 len = (n - d < longest ? n - d : longest); len >= shortest; --len) {
            MO_UINT16 c = 0;
            const MO_INT32 r = pvs_post_search_window(str, d, len, s, p, &c);
            if (r < 0) return r;
            if (r == 0) continue;
            // cat drops the WHOLE bit; c keeps it for the exact comparisons further down.
            const MO_UINT16 cat = static_cast<MO_UINT16>(c & ~PVS_CAT_WHOLE);
            // A not-field hit names only an uncategorised string, and the walk jumps past it.
            if (str->category == 0 && c == PVS_CAT_NOT_FIELD) {
                str->category = PVS_CAT_NOT_FIELD;
                str->keyword_len = len;
                advance = len;
                break;
            }
            const bool whole = d == 0 && len == n;
            // A hit counts when its category is requested and it is either not a whole-string
            // keyword, or a whole-string keyword other than address that covers the entire string
            // from position 0.
            if ((c & work_request) && (!(c & PVS_CAT_WHOLE) || (cat != PVS_CAT_ADDRESS && whole))) {
                if (cat == PVS_CAT_COMPANY && len <= 6) {
                    bool blocked = false;
                    for (const Word &w : kNotKeyword)
                        blocked = blocked || word_at(str, d, w);
                    if (blocked) continue;
                }
                // When either label test reports true, the hit is skipped and a shorter window
                // tried at the same position.
                if ((cat & kTelFax) &&
                    (pvs_post_label_before_word(str, cat, d + len) || pvs_post_label_inside_number(str, d)))
                    continue;
                // With a cut already planned, a non-company string takes only hits starting from 1
                // up to that column, so an earlier keyword replaces the cut; a company string
                // takes only hits ending at or after the column.
                if (*column > 0) {
                    if (str->category != PVS_CAT_COMPANY) {
                        if (d < 1 || d > *column) continue;
                    } else if (d + len < *column) {
                        continue;
                    }
                }
                *column = d;
                *part_category = cat;
                *part_keyword_len = len;
                // A hit at position 0 names the string itself as well as the part.
                if (d == 0) {
                    str->category = cat;
                    str->keyword_len = len;
                }
                advance = len;
                // After the keyword is moved up, a string already of that category, or any Latin
                // address hit, is left uncut; a Latin address hit also names the string.
                if (cat == PVS_CAT_ZIPCODE || cat == PVS_CAT_ADDRESS) {
                    pvs_post_moveup_keyword(str, s, d, len);
                    if (str->category == cat || (latin && cat == PVS_CAT_ADDRESS)) {
                        if (latin && cat == PVS_CAT_ADDRESS) {
                            str->category = cat;
                            str->keyword_len = len;
                        }
                        *part_category = 0;
                        *column = 0;
                    }
                } else if (cat & kTelFax) {
                    // A keyword with at most three characters after it names the string: n 10, d
                    // 5, len 3 leaves 2.
                    if ((str->category == PVS_CAT_TEL || str->category == 0) && n - (d + len) <= 3) {
                        str->category = cat;
                        str->keyword_len = len;
                    }
                    MO_INT32 found = 0, a = 0, b = 0;
                    if (d + len < n) {
                        const MO_INT32 e = pvs_post_check_telfax_validstr(str, d + len, -1, &a, &b, p, &found);
                        if (e < 0) return e;
                    }
                    // Without a valid number after the keyword, the tel/fax cut is dropped.
                    if (!found) {
                        *part_category = 0;
                        *column = 0;
                    }
                } else if (cat == PVS_CAT_EMAIL || cat == PVS_CAT_URL) {
                    // An e-mail keyword inside a company string renames the string instead of
                    // cutting it.
                    if (cat == PVS_CAT_EMAIL && str->category == PVS_CAT_COMPANY) {
                        str->category = PVS_CAT_EMAIL;
                        str->keyword_len = len;
                        *part_category = 0;
                        *column = 0;
                    } else {
                        // Otherwise the walk jumps a further 5 (e-mail) or 10 (URL) characters
                        // past the keyword before looking again.
                        advance = len + (cat == PVS_CAT_EMAIL ? 5 : 10);
                    }
                } else if (cat == PVS_CAT_COMPANY) {
                    // Room needs the keyword past position 1 and two characters after it: n 12, d
                    // 4, len 2 leaves 6.
                    bool room_after = d > 1 && n - (d + len) >= 2;
                    if (str->category == PVS_CAT_COMPANY) {
                        if (const MO_INT32 f = room_after ? form_word_at(str, d + len, s, &room_after) : PVS_OK; f < 0)
                            return f;
                        // A company string is cut after a further company keyword only under
                        // option 0x80 and when no company form follows it; the keyword length
                        // grows to the longest keyword seen.
                        if (opt80 && room_after) {
                            *column = d + len;
                            if (len > str->keyword_len) str->keyword_len = len;
                            *part_category = 0;
                        } else {
                            *part_category = 0;
                            *column = 0;
                        }
                    } else if (str->category == 0 || str->category == PVS_CAT_ADDRESS ||
                               str->category == PVS_CAT_DEPARTMENT) {
                        // Only an uncategorised string, or any under option 0x80, may be cut after
                        // the keyword; either way the string becomes a company whose keyword runs
                        // from 0 to the keyword end.
                        const bool may_cut = str->category == 0 || opt80;
                        pvs_post_moveup_keyword(str, s, d, len);
                        if (const MO_INT32 f = room_after ? form_word_at(str, d + len, s, &room_after) : PVS_OK; f < 0)
                            return f;
                        str->category = PVS_CAT_COMPANY;
                        str->keyword_len = d + len;
                        *part_category = 0;
                        *column = (room_after && may_cut) ? d + len : 0;
                    } else {
                        *part_category = 0;
                        *column = 0;
                    }
                } else {
                    *part_category = 0;
                    *column = 0;
                }
                *cut_flag = *column > 0 ? 1 : *cut_flag;
                // One accepted hit per position ends the length loop.
                break;
            }
            // Non-Latin address strings with no cut may be renamed: c is compared with its WHOLE
            // bit, so only plain department or title hits qualify.
            if (!latin && *column == 0 && str->category == PVS_CAT_ADDRESS) {
                MO_INT32 unit = 0;
                // Only the unit output is used; the return value is not looked at.
                pvs_post_check_city_keyword(str, 0, -1, &unit);
                if (c == PVS_CAT_DEPARTMENT && (request & PVS_CAT_DEPARTMENT) && !unit) {
                    str->category = PVS_CAT_DEPARTMENT;
                    str->keyword_len = len;
                    advance = len;
                    break;
                }
                // A title keyword renames the string only when it ends it.
                if (c == PVS_CAT_TITLE && (request & PVS_CAT_TITLE) && d + len == n) {
                    str->category = PVS_CAT_TITLE;
                    str->keyword_len = len;
                    advance = len;
                    break;
                }
            }
        }
        // After a hit the walk skips the keyword; after none it moves one position.
        d += advance;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_multi_dstng_comp_dep(PVS_STRING *list, MO_INT32 count, MO_UINT16 request, PVS_SRCH_HANDLE *s,
                                       PVS_HANDLE *p)
{
    if (list == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (count < 1 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    // Without option 0x80, without a company or department request, or with a single string,
    // nothing changes.
    if (!(p->preset.option & 0x80u) || !(request & (PVS_CAT_COMPANY | PVS_CAT_DEPARTMENT)) || count < 2) return PVS_OK;
    MO_INT32 pos[10], number = 0;
    // Collects up to ten indices of the largest address strings.
    MO_INT32 r = pvs_post_get_largestr_index(list, count, PVS_CAT_ADDRESS, 0, pos, &number, 10, 3, 3, 40, 40);
    if (r < 0) return r;
    for (MO_INT32 k = 0; k < number; ++k) {
        // Indices outside the list are ignored.
        if (pos[k] < 0 || pos[k] >= count) continue;
        PVS_STRING *str = &list[pos[k]];
        const MO_UINT16 top = first_code(str, 0);
        // A company mark at the start wins over whatever the last character looks up as.
        if ((request & PVS_CAT_COMPANY) && (top == kCompanyTop[0] || top == kCompanyTop[1])) {
            str->category = PVS_CAT_COMPANY;
            str->keyword_len = 1;
            continue;
        }
        MO_UINT16 cat = 0;
        // Only the last character is looked up; r 0 means it is no keyword.
        r = pvs_post_lookup_window(str, str->char_num - 1, 1, s, &cat);
        if (r < 0) return r;
        if (r == 0 || ends_with_table_word(str, table(kNotCategoryEnd))) continue;
        // Any company bit is enough for a company; a department needs the exact category and an
        // uncategorised string.
        if ((cat & PVS_CAT_COMPANY) && (request & PVS_CAT_COMPANY)) {
            str->category = PVS_CAT_COMPANY;
            str->keyword_len = 1;
        } else if (cat == PVS_CAT_DEPARTMENT && (request & PVS_CAT_DEPARTMENT) && str->category == 0) {
            str->category = PVS_CAT_DEPARTMENT;
            str->keyword_len = 1;
        }
    }
    return PVS_OK;
}

namespace {

// Per-string steps of the decision; the string at i may be cut, raising the count.
MO_INT32 decide_string(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request, MO_UINT16 wreq, MO_INT32 i,
                       PVS_SRCH_HANDLE *s, PVS_HANDLE *p)
{
    const MO_INT32 id = p->preset.lang_id;
    const bool latin = id == PVS_LANG_ID_LATIN;
    const bool vertical = p->line.vertical != 0;
    const bool opt80 = (p->preset.option & 0x80u) != 0;
    PVS_STRING *str = &list[i];
    MO_INT32 r;
    Cut cut;
    // 0. a scheme misread before "www." ("hHps://www.") read as one first: the keyword cut would
    // leave it a part of no category; a "www" read in pieces after the scheme is put back before
    pvs_post_www_in_pieces(str);
    for (MO_INT32 at = 6; at <= 8 && at + 4 <= str->char_num; ++at)
        if (first_code(str, at) == 'w' && first_code(str, at + 1) == 'w' && first_code(str, at + 2) == 'w' &&
            first_code(str, at + 3) == '.') {
            pvs_post_scheme_before(str, at);
            break;
        }
    // 1. category of the string
    if ((str->category & (PVS_CAT_TEL | PVS_CAT_FAX | PVS_CAT_COMPANY)) == 0) {
        if ((r = pvs_post_dstng_category(str, wreq, s, &cut.column, p)) < 0) return r;
        // A Latin company-cut string is divided at once at the returned column, then treated as a
        // plain company.
        if (latin && str->category == PVS_CAT_COMPANY_CUT) {
            if (cut.column > 0 && (r = pvs_post_div_to_column(list, count, i, cut.column)) < 0) return r;
            // The pointer is taken again because the division rewrites list entries.
            str = &list[i];
            str->category = PVS_CAT_COMPANY;
            cut.column = 0;
        }
    }
    // The length is read after any division above.
    const MO_INT32 n = str->char_num;
    // 2. shortest first part
    MO_INT32 m;
    const MO_UINT16 cat0 = str->category;
    // m is the shortest first part, used as the pass 0 start and as a lower bound in steps 6 and
    // 8. For TELFAX, colons and spaces from position 7 extend it: ':' at 7 and ' ' at 8 give m 9.
    if (cat0 == PVS_CAT_TELFAX) {
        m = 7;
        if (n >= 8 && (first_code(str, 7) == ':' || first_code(str, 7) == ' ')) {
            m = 7;
            while (m < n && (first_code(str, m) == ':' || first_code(str, m) == ' '))
                ++m;
        }
    } else if (cat0 & PVS_CAT_EMAIL) {
        m = 6;
    } else if (cat0 & PVS_CAT_URL) {
        m = 11;
    } else if (cat0 == PVS_CAT_COMPANY || cat0 == 0) {
        m = 0;
    } else {
        m = str->keyword_len > 0 ? str->keyword_len : 3;
    }
    // 3. a keyword inside the string prepares a cut
    if (cut.column > 99) return PVS_ERR_POST_RANGE;
    // A company string drops any cut from the category lookup.
    if (cat0 == PVS_CAT_COMPANY) {
        cut.column = 0;
    } else if (cut.column > 0) {
        // For a tel/fax keyword at k, up to 14 characters after it are checked for a number: k 10,
        // kw 3, n 30 gives last 26. A number there cuts at k with the part taking the category; a
        // number only before keeps the category uncut; none clears the category.
        const MO_INT32 k = cut.column, kw = str->keyword_len;
        if (cat0 & kTelFax) {
            MO_INT32 after = 0, before = 0, a = 0, b = 0;
            if (k + kw < n) {
                const MO_INT32 last = k + kw + 13 < n ? k + kw + 13 : n - 1;
                if ((r = pvs_post_check_telfax_validstr(str, k + kw, last, &a, &b, p, &after)) < 0) return r;
            }
            if (!after && (r = pvs_post_check_telfax_validstr(str, 0, k - 1, &a, &b, p, &before)) < 0) return r;
            if (after) {
                cut.part = cat0;
                cut.part_kw = kw;
                str->category = 0;
                str->keyword_len = 0;
                cut.flag = 1;
            } else if (before) {
                cut.column = 0;
            } else {
                str->category = 0;
                str->keyword_len = 0;
                cut.column = 0;
            }
        } else if (latin && cat0 == PVS_CAT_ADDRESS) {
            cut.column = 0;
        } else {
            cut.part = cat0;
            cut.part_kw = kw;
            str->category = 0;
            str->keyword_len = 0;
            cut.flag = 1;
        }
    }
    const bool name_only = str->category != 0 && (str->category & PVS_CAT_NON_PERSON_FIELDS) == 0;
    // 4. a postal code in front of an address
    const Table city = sjis_card(id) ? table(kCityJ) : table(kCityC);
    // Postal code handling runs only on Japanese and Chinese cards.
    if ((wreq & PVS_CAT_ZIPCODE) && !name_only && (sjis_card(id) || gb_card(id))) {
        // A postal code string is cut right after its code when text follows; else, with 11
        // characters or more, at a gap, and failing that on horizontal lines at the first wide
        // character among positions 1..9, or at 10 when there is none.
        if (str->category == PVS_CAT_ZIPCODE && cut.column == 0) {
            MO_INT32 found = 0, a = 0, b = 0;
            if ((r = pvs_post_check_zipcode_validstr(str, 0, -1, &a, &b, 3, &found)) < 0) return r;
            if (found && b < n - 1) {
                cut.column = b + 1;
            } else if (n >= 11) {
                MO_INT32 gap = 0;
                if ((r = pvs_post_get_space_pos(str, 0, 11, 20, &gap)) < 0) return r;
                if (gap > 0) {
                    cut.column = gap;
                } else if (!vertical) {
                    MO_INT32 at = 1;
                    while (at <= 9 && !wide(first_code(str, at)))
                        ++at;
                    cut.column = at;
                }
            }
        }
        const MO_UINT16 c = str->category;
        // For a place word ending at e, the nearest narrow digit before it (down to position 2)
        // marks the code end: a digit at 7 with 7 digits in 0..7 cuts at 8 unless an earlier cut
        // is planned, the second part an address.
        if ((request & PVS_CAT_ADDRESS) && (c == PVS_CAT_ZIPCODE || c == PVS_CAT_ADDRESS || c == 0) && n > 10) {
            bool done = false;
            for (MO_INT32 start = 0; start < n && !done; ++start) {
                const MO_INT32 len = table_word_at(str, start, city);
                if (len == 0) continue;
                const MO_INT32 e = start + len - 1;
                if (e >= n - 1) continue;
                for (MO_INT32 d = e - 1; d >= 2; --d) {
                    const MO_UINT16 f = first_code(str, d);
                    if (wide(f) || !is_digit(f)) continue;
                    // a postal code holds three digits at least: a lone digit among the place
                    // names is one of their kanji misread ("広K県広8市"), and the address goes on
                    MO_INT32 digits = 0;
                    for (MO_INT32 k = 0; k <= d; ++k)
                        digits += !wide(first_code(str, k)) && is_digit(first_code(str, k)) ? 1 : 0;
                    if (digits < kPostalDigitsLeast) break;
                    // The string becomes a postal code even when an earlier planned cut is kept.
                    str->category = PVS_CAT_ZIPCODE;
                    str->keyword_len = 0;
                    if (cut.column == 0 || d + 1 < cut.column) {
                        cut.column = d + 1;
                        cut.part = PVS_CAT_ADDRESS;
                        cut.part_kw = 0;
                    }
                    done = true;
                    break;
                }
            }
        }
    }
    // 5. keyword cuts inside the string
    if (!name_only) {
        // Both passes share the same Cut, so pass 1 may replace what pass 0 planned.
        for (MO_INT32 pass = 0; pass < 2; ++pass)
            if ((r = pvs_post_multi_div_by_key(str, request, wreq, &cut.column, &cut.part, &cut.part_kw, &cut.flag, m,
                                               pass, p, s)) < 0)
                return r;
    }
    // 6. a telephone number without its keyword
    const MO_INT32 last = cut.column > 0 ? cut.column - 1 : n - 1;
    if ((wreq & kTelFax) && last > 1 && (str->category == 0 || (str->category & kTelFax)) && n > 6) {
        MO_UINT16 give = PVS_CAT_TEL;
        MO_INT32 label = -1;
        // A string's own tel/fax category is given unless it is plain TEL without a keyword; then
        // the two strings before are searched for a bare label, one no longer than its keyword
        // plus one (at least 6, or 8 for TELFAX): category FAX, keyword 3, 5 characters is such a
        // label.
        if ((str->category & kTelFax) && (str->category != PVS_CAT_TEL || str->keyword_len > 0)) {
            give = str->category;
        } else {
            for (MO_INT32 j = i - 1; j >= 0 && j >= i - 2 && label < 0; --j) {
                const PVS_STRING *o = &list[j];
                if (!(o->category & kTelFax) || o->char_num <= 0) continue;
                MO_INT32 reach = o->keyword_len + 1;
                const MO_INT32 floor = o->category == PVS_CAT_TELFAX ? 8 : 6;
                if (reach < floor) reach = floor;
                if (reach >= o->char_num) {
                    give = o->category;
                    label = j;
                }
            }
        }
        // Any digit may open a run for language ids numerically from the Chinese card id to the
        // Latin id.
        const bool wide_digits = id >= PVS_LANG_ID_CHINESE_CARD && id <= PVS_LANG_ID_LATIN;
        const MO_INT32 limit = (latin || opt80 || (str->category & kTelFax)) ? 3 : 1;
        const Number num = scan_number(str, last, limit, wide_digits, vertical);
        const MO_INT32 need = vertical ? 9 : 10;
        const MO_INT32 slack = vertical ? 2 : 3;
        // Ten digits (nine vertical) are needed, and ones must stay below digits minus 3 (2): 10
        // digits with 7 ones are rejected.
        if (num.digits >= need && num.ones < num.digits - slack) {
            if (str->category != give) {
                str->category = give;
                str->keyword_len = 0;
            }
            // A label at index 0 is never emptied.
            if (label >= 1) {
                list[label].char_num = 0;
                list[label].category = 0;
            }
            // A number starting past m+1 is cut off in front, taking the category; otherwise one
            // ending more than 7 characters before last, and past m+1, cuts behind it with an open
            // second part.
            if (num.start > m + 1) {
                cut.column = num.start;
                cut.part = give;
                cut.part_kw = 0;
                str->category = 0;
                str->keyword_len = 0;
                cut.flag = 1;
            } else if (num.end + 7 < last && num.end > m + 1) {
                cut.column = num.end + 1;
                cut.part = 0;
                cut.part_kw = 0;
                cut.flag = 1;
            }
        }
    }
    // 7. a postal code at the start of a horizontal string, or of a vertical one that opens with the
    // postal mark (kanji digits there are read the same way)
    const bool mark_first = n > 0 && pvs_char_code(&str->ch[0], 0) == 0x81A7;
    // Runs only on open, uncut, non-Latin strings.
    if ((wreq & PVS_CAT_ZIPCODE) && !latin && (!vertical || mark_first) && cut.column == 0 && str->category == 0) {
        MO_INT32 found = 0, a = 0, b = 0;
        if ((r = pvs_post_check_zipcode_validstr(str, 0, -1, &a, &b, opt80 ? 3 : 1, &found)) < 0) return r;
        // On vertical lines the code must start the string.
        if (vertical && a != 0) found = 0;
        // A code at the start names the string and cuts after it if text follows; a code further
        // in cuts before it.
        if (found && a == 0) {
            str->category = PVS_CAT_ZIPCODE;
            str->keyword_len = 0;
            if (b + 1 < n) {
                cut.column = b + 1;
                cut.part = 0;
            }
        } else if (found) {
            cut.column = a;
            cut.part = 0;
        }
    }
    // 8. a wide gap inside a categorised string
    bool skip_mail = false;
    if (str->category != 0) {
        MO_INT32 gap = 0;
        if ((r = pvs_post_get_space_pos(str, 0, -1, 66, &gap)) < 0) return r;
        const MO_UINT16 c = str->category;
        // A gap is used when no cut is planned, or when it lies before the cut and past m+1.
        if (gap > 0 && (cut.column == 0 || (gap < cut.column && gap > m + 1))) {
            // As a planned cut requires the gap before it, this moves a cut only when none was
            // planned and the gap lies past keyword_len+1: keyword 3, gap 5 cuts.
            if (c & (kTelFax | PVS_CAT_EMAIL | PVS_CAT_URL)) {
                if (gap > cut.column + str->keyword_len + 1) {
                    cut.column = gap;
                    cut.part = c;
                    cut.part_kw = 0;
                }
            } else if (c == PVS_CAT_COMPANY && cut.part == PVS_CAT_COMPANY) {
                cut.column = gap;
            } else if (latin && c == PVS_CAT_ADDRESS && cut.part == PVS_CAT_ADDRESS) {
                skip_mail = true;
            } else {
                cut.column = gap;
                cut.part = 0;
                cut.part_kw = 0;
            }
        }
    }
    // 9. the cut; the loop goes on with the second part
    if (cut.column > 0) {
        // at is a copy, so the loop index of the caller is not moved by the division.
        MO_INT32 at = i;
        if ((r = pvs_post_multi_dstng_div(list, count, room, wreq, s, cut.part, cut.part_kw, cut.column, &at, &cut.flag,
                                          p)) < 0)
            return r;
        // The e-mail check runs on the first part left at i.
        if (!skip_mail && (wreq & PVS_CAT_EMAIL) && (r = pvs_post_category_e_mail(&list[i], p)) < 0) return r;
    }
    return PVS_OK;
}

}  // namespace

MO_INT32 pvs_post_multi_dstng_category_list(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request,
                                            PVS_SRCH_HANDLE *s, PVS_HANDLE *p)
{
    if (list == nullptr || count == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    // room must hold at least the current strings, since cuts raise the count up to it.
    if (*count < 1 || *count > PVS_LIST_STRINGS || room < 1 || room < *count || room > PVS_LIST_STRINGS)
        return PVS_ERR_POST_RANGE;
    const MO_INT32 id = p->preset.lang_id;
    const bool latin = id == PVS_LANG_ID_LATIN;
    const bool opt80 = (p->preset.option & 0x80u) != 0;
    // Departments and titles are left out of the per-string pass and decided in step 8.
    const MO_UINT16 wreq = static_cast<MO_UINT16>(request & ~(PVS_CAT_DEPARTMENT | PVS_CAT_TITLE));
    MO_INT32 r;
    // 1. Latin strings that continue each other
    if (latin) {
        if ((r = pvs_post_join_conjunction_string(list, *count, s, p)) < 0) return r;
        for (MO_INT32 i = 0; i < *count; ++i)
            for (MO_INT32 guard = 0; guard < PVS_LIST_STRINGS; ++guard) {
                r = pvs_post_join_string(list, *count, i, 0, 0, 1, 1, 1, 0, s, p);
                if (r < 0) return r;
                if (r == 0) break;
            }
    }
    // 2. no string is split yet
    for (MO_INT32 j = 0; j < PVS_LIST_STRINGS; ++j)
        list[j].sep_no = -1;
    // 3. each string, cut parts included
    for (MO_INT32 i = 0; i < *count && i < PVS_LIST_STRINGS; ++i) {
        PVS_STRING *str = &list[i];
        if (str->char_num < 0 || str->char_num > PVS_CHARS) return PVS_ERR_POST_RANGE;
        MO_INT32 avg = -1;
        if (str->char_num > 0 && (r = pvs_post_get_ave_conf(str, 0, -1, 0, &avg)) < 0) return r;
        // Strings of nine characters or fewer count only with a known average confidence of 200 or
        // less.
        const bool readable = str->char_num > 9 || (avg != -1 && avg <= 200);
        if (!readable ||
            (str->category != 0 && (str->category & (PVS_CAT_TEL | PVS_CAT_FAX | PVS_CAT_COMPANY | PVS_CAT_NAME)) == 0))
            continue;
        if ((r = decide_string(list, count, room, request, wreq, i, s, p)) < 0) return r;
    }
    // 4. company and department marks on the largest strings
    if (opt80 && (r = pvs_post_multi_dstng_comp_dep(list, *count, request, s, p)) < 0) return r;
    // 5. strict name tests until the script rules loosen them
    p->name_mode = 0;
    // 6. one name
    if (!latin && (wreq & PVS_CAT_NAME) && *count >= 2) {
        bool open = false;
        for (MO_INT32 j = 0; j < *count; ++j)
            open = open || list[j].category == 0;
        if (open) {
            MO_INT32 pos = -1;
            if ((r = pvs_post_dstng_name(list, *count, s, &pos, p)) < 0) return r;
            // Only an open string is named; then the first other NAME string is opened, its
            // keyword length untouched.
            if (pos >= 0 && pos < *count && list[pos].category == 0) {
                list[pos].category = PVS_CAT_NAME;
                list[pos].keyword_len = 0;
                for (MO_INT32 j = 0; j < *count; ++j)
                    if (j != pos && list[j].category == PVS_CAT_NAME) {
                        list[j].category = 0;
                        break;
                    }
            }
        }
    }
    // 7. a company string that ends like a department
    Table tails{nullptr, 0};
    if (sjis_card(id))
        tails = table(kCompanyDepartJ);
    else if (gb_card(id))
        tails = table(kCompanyDepartC);
    else if (latin)
        tails = table(kCompanyDepartE);
    // Cards of other scripts skip the company-department step.
    if (tails.n > 0) {
        bool turned[PVS_LIST_STRINGS] = {};
        MO_INT32 companies = 0, turned_count = 0;
        for (MO_INT32 j = 0; j < *count; ++j) {
            PVS_STRING *str = &list[j];
            if (str->category != PVS_CAT_COMPANY) continue;
            ++companies;
            const MO_INT32 kw = str->keyword_len;
            bool turn = false;
            // The department-title probe may rename the string, so category and keyword length are
            // put back after it.
            if (!latin) {
                MO_INT32 found = 0, at = 0;
                if ((r = pvs_post_category_depart_title(str, request, s, &at, p, &found)) < 0) return r;
                str->category = PVS_CAT_COMPANY;
                str->keyword_len = kw;
                turn = found != 0;
            }
            // Any occurrence counts, scanning ends from the last character back; for one-character
            // Japanese or Chinese words, windows of 5 down to 2 characters after the mark are
            // searched for a company keyword, and a hit keeps the company.
            for (MO_INT32 w = 0; w < tails.n && !turn; ++w) {
                const MO_INT32 len = word_len(tails.w[w]);
                for (MO_INT32 e = str->char_num - 1; e >= len - 1 && !turn; --e) {
                    if (!word_at(str, e - len + 1, tails.w[w])) continue;
                    turn = true;
                    if (!latin && len == 1) {
                        // a company form after the mark keeps the company
                        for (MO_INT32 st = e + 1; st <= str->char_num - 2 && turn; ++st)
                            for (MO_INT32 l = (str->char_num - st < 5 ? str->char_num - st : 5); l >= 2 && turn; --l) {
                                MO_UINT16 c = 0;
                                if ((r = pvs_post_search_window(str, st, l, s, p, &c)) < 0) return r;
                                if (r == 1 && c == PVS_CAT_COMPANY) turn = false;
                            }
                        str->category = PVS_CAT_COMPANY;
                        str->keyword_len = kw;
                    }
                }
            }
            if (turn) {
                turned[j] = true;
                ++turned_count;
                // Without a department request the string is opened and loses its keyword length.
                str->category = (request & PVS_CAT_DEPARTMENT) ? PVS_CAT_DEPARTMENT : 0;
                if (str->category == 0) str->keyword_len = 0;
            }
        }
        // When every company was turned, the first turned one goes back to company, keeping its
        // keyword length.
        if (companies > 0 && turned_count == companies) {
            for (MO_INT32 j = 0; j < *count; ++j)
                if (turned[j]) {
                    list[j].category = PVS_CAT_COMPANY;
                    break;
                }
        }
        // A later company of the same length and first character as an earlier one, both longer
        // than their keywords, becomes a department.
        for (MO_INT32 j = 0; j < *count; ++j) {
            const PVS_STRING *a = &list[j];
            if (a->category != PVS_CAT_COMPANY || a->char_num <= a->keyword_len) continue;
            for (MO_INT32 k = j + 1; k < *count; ++k) {
                PVS_STRING *b = &list[k];
                if (b->category == PVS_CAT_COMPANY && b->char_num > b->keyword_len && b->char_num == a->char_num &&
                    first_code(b, 0) == first_code(a, 0))
                    b->category = PVS_CAT_DEPARTMENT;
            }
        }
    }
    // 8. departments and titles
    const MO_UINT16 dt = static_cast<MO_UINT16>(request & (PVS_CAT_DEPARTMENT | PVS_CAT_TITLE));
    // Runs only under option 0x80 or on Latin cards.
    if ((opt80 || latin) && dt) {
        MO_INT32 companies = 0;
        // The company count is handed to each call, which updates it.
        for (MO_INT32 j = 0; j < *count; ++j)
            companies += list[j].category == PVS_CAT_COMPANY;
        for (MO_INT32 j = 0; j < *count && j < PVS_LIST_STRINGS; ++j)
            if ((r = pvs_post_multi_dstng_dep_title(list, count, room, dt, &companies, 0, j, p, s)) < 0) return r;
        // a card without a title: a title keyword read with a letter or two wrong
        bool titled = false;
        for (MO_INT32 j = 0; j < *count; ++j)
            titled = titled || list[j].category == PVS_CAT_TITLE;
        if (latin && (dt & PVS_CAT_TITLE) && !titled) {
            MO_INT32 at = -1;
            if ((r = pvs_post_misread_title(list, *count, s, &at)) < 0) return r;
            if (at >= 0) list[at].category = PVS_CAT_TITLE;
        }
        // Under option 0x80, while a requested department or title is missing, open strings are
        // searched from their last character back to position 1; the first one-character hit of a
        // missing category names the string with keyword length 1.
        if (opt80) {
            MO_UINT16 present = 0;
            for (MO_INT32 j = 0; j < *count; ++j)
                present = static_cast<MO_UINT16>(present | (list[j].category & dt));
            for (MO_INT32 j = 0; j < *count && present != dt; ++j) {
                PVS_STRING *str = &list[j];
                if (str->category != 0 || str->char_num < 2) continue;
                for (MO_INT32 k = str->char_num - 1; k >= 1; --k) {
                    MO_UINT16 c = 0;
                    if ((r = pvs_post_lookup_window(str, k, 1, s, &c)) < 0) return r;
                    const MO_UINT16 fresh = static_cast<MO_UINT16>(c & dt & ~present);
                    if (r == 1 && (c == PVS_CAT_DEPARTMENT || c == PVS_CAT_TITLE) && fresh) {
                        str->category = c;
                        str->keyword_len = 1;
                        present = static_cast<MO_UINT16>(present | c);
                        break;
                    }
                }
            }
            // a department or title read whole but for one character drawn alike
            const MO_UINT8 *image = static_cast<const MO_UINT8 *>(mo_ptr_get(&p->preset.dic[0]));
            // Only categories still missing are asked for.
            for (MO_INT32 j = 0; j < *count && present != dt; ++j) {
                PVS_STRING *str = &list[j];
                if (str->category != 0) continue;
                MO_UINT16 c = 0;
                MO_INT32 len = 0;
                const MO_UINT16 missing = static_cast<MO_UINT16>(dt & ~present);
                if ((r = pvs_post_near_shape_category(str, 0, missing, image, s, &c, &len)) < 0) return r;
                if (c == 0) continue;
                str->category = c;
                str->keyword_len = len;
                present = static_cast<MO_UINT16>(present | c);
            }
            // a department word followed by more text, then a title after it
            for (MO_INT32 j = 0; j < *count && j < PVS_LIST_STRINGS; ++j) {
                PVS_STRING *str = &list[j];
                if (!(dt & PVS_CAT_DEPARTMENT) ||
                    (str->category != PVS_CAT_DEPARTMENT && str->category != PVS_CAT_TITLE))
                    continue;
                const bool sj = sjis_card(str->lang_id);
                if (!sj && !gb_card(str->lang_id) && str->lang_id != PVS_LANG_ID_LATIN) continue;
                const MO_INT32 max = (sj || str->lang_id != PVS_LANG_ID_LATIN) ? 60 : 100;
                const MO_INT32 n = str->char_num;
                // n is checked against the per-script limit before any table search.
                if (n < 3 || n > max) continue;
                if (str->category == PVS_CAT_TITLE && sj && word_at(str, 0, kNoDivideTitleTopJ[0])) continue;
                const Table words = sj ? table(kDepartTitleJ) : table(kDepartTitleC);
                const Table next = sj ? table(kNotDepartNextJ) : table(kNotDepartNextC);
                for (MO_INT32 st = 0; st < n; ++st) {
                    const MO_INT32 len = table_word_at(str, st, words);
                    if (len == 0 || st + len >= n || table_word_at(str, st + len, next) > 0) continue;
                    str->category = PVS_CAT_DEPARTMENT;
                    str->keyword_len = len;
                    if (dt & PVS_CAT_TITLE) {
                        // a title keyword after the word cuts the string behind the word
                        bool title = false;
                        for (MO_INT32 t = st + len; t < n && !title; ++t)
                            for (MO_INT32 l = (n - t < 8 ? n - t : 8); l >= 2 && !title; --l) {
                                MO_UINT16 c = 0;
                                if ((r = pvs_post_lookup_window(str, t, l, s, &c)) < 0) return r;
                                if (r == 1 && c == PVS_CAT_TITLE && !(sj && word_at(str, t, kInvalidTitleJ[0])))
                                    title = true;
                            }
                        // The cut needs room for one more string beyond the new count.
                        if (title && *count + 1 < room) {
                            if ((r = pvs_post_div_to_column(list, count, j, st + len)) < 0) return r;
                            if (j + 1 < *count && list[j + 1].char_num > 0) {
                                list[j + 1].category = PVS_CAT_TITLE;
                                // The new title part is skipped so it is not split again.
                                ++j;
                            }
                        }
                    }
                    // Only the first qualifying word in a string is used.
                    break;
                }
            }
        }
    }
    // 9.-11. the rules of each script
    if (sjis_card(id)) return pvs_post_multi_conv_unknown_jpn(list, request, count, room, s, p);
    if (gb_card(id)) {
        for (MO_INT32 j = 0; j < *count; ++j) {
            PVS_STRING *str = &list[j];
            // Open Chinese strings of more than four characters with a city unit become addresses.
            if (!(request & PVS_CAT_ADDRESS) || str->category != 0 || str->char_num <= 4) continue;
            MO_INT32 unit = 0;
            pvs_post_check_city_keyword(str, 1, -1, &unit);
            if (unit) {
                str->category = PVS_CAT_ADDRESS;
                str->keyword_len = 1;
            }
        }
        // Runs after the address rule, so an address just found may turn into a company here.
        for (MO_INT32 j = 0; j < *count; ++j) {
            PVS_STRING *str = &list[j];
            if ((request & PVS_CAT_COMPANY) && str->category == PVS_CAT_ADDRESS &&
                holds_word_from(str, 1, kLimitedCompanyC))
                str->category = PVS_CAT_COMPANY;
            else if ((request & PVS_CAT_DEPARTMENT) && str->category == 0 && holds_word_from(str, 1, kGroupC))
                str->category = PVS_CAT_DEPARTMENT;
        }
        return PVS_OK;
    }
    if (latin) return pvs_post_multi_conv_unknown_eng(list, request, count, s, p);
    return PVS_OK;
}

MO_INT32 pvs_post_multi_dstng_category(PVS_HANDLE *p, MO_INT32 count, MO_UINT16 request, PVS_SRCH_HANDLE *s)
{
    if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    // count is only range-checked; the strings handled are those pvs_post_get_str_num reports,
    // with the full list capacity as room.
    PVS_STRING *list = pvs_post_list(p);
    if (list == nullptr) return PVS_ERR_POST_NULL;
    if (count < 1 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    // the combination searches work in the carved scratch of the line work
    const MO_INT32 r = pvs_srch_set_work_area(s, p);
    if (r < 0) return r;
    // the whole post list, split parts of an earlier call included
    MO_INT32 n = 0;
    pvs_post_get_str_num(p, &n);
    if (n == 0) return PVS_OK;
    // The full capacity is passed as room, so cuts may fill the whole list.
    return pvs_post_multi_dstng_category_list(list, &n, PVS_LIST_STRINGS, request, s, p);
}
