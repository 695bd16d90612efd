// String judgement helpers: small tests on one post string or two, none keeping state.
#include <string.h>

#include "dictionary/pvs_wordcorr.h"
#include "pvs_address.h"
#include "pvs_judge.h"

namespace {

// clang-format off
const MO_UINT16 kNumstr[22] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'd', 'l',
                               0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};
// clang-format on

const MO_UINT8 kInvalidEmail[] = {'(', ')', '<', '>', '[', ']', ':', ';', ',', ' ', '@'};

// building, number, wing, floor
const MO_UINT16 kNotDepartTitle[4][2] = {{0x8372, 0x838B}, {0x8D86, 0}, {0x938F, 0}, {0x8A4B, 0}};

constexpr MO_INT32 kTelKept = 4;
constexpr MO_INT32 kTelRun = 12;
constexpr MO_INT32 kZipCands = 3;
constexpr MO_INT32 kMaxNotation = 101;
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
bool is_digit(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}
// the single-byte and the full-width hyphen-minus
bool hyphen(MO_UINT16 c)
{
    return c == '-' || c == 0x817C;
}
bool is_letter(MO_UINT16 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_lower(MO_UINT16 c)
{
    return c >= 'a' && c <= 'z';
}

// Window first .. last of a string, last below first meaning to the end; false when out of range.
bool window(const PVS_STRING *s, MO_INT32 first, MO_INT32 *last)
{
    if (first < 0 || first >= PVS_CHARS || *last >= PVS_CHARS || bad_count(s)) return false;
    if (*last < first || *last >= s->char_num) *last = s->char_num - 1;
    return true;
}

MO_INT64 right_edge(const PVS_CHAR *c)
{
    return static_cast<MO_INT64>(c->x) + c->width;
}

// Line-image length in page pixels at the string's scale.
MO_INT32 to_page(MO_INT64 v, MO_INT32 scale)
{
    const MO_INT64 s = scale > 0 ? scale : PVS_SCALE_ONE;
    return static_cast<MO_INT32>((v * s + PVS_SCALE_ONE / 2) / PVS_SCALE_ONE);
}

// Sets a part's box width, length and reference height from its characters.
void measure_part(PVS_STRING *s)
{
    MO_INT32 height = 0;
    for (MO_INT32 i = 0; i < s->char_num; ++i)
        if (s->ch[i].height > height) height = s->ch[i].height;
    if (s->char_num == 0) {
        s->length = 0;
        s->box_width = 0;
        return;
    }
    s->ref_height = height;
    const MO_INT64 edge = right_edge(&s->ch[s->char_num - 1]);
    s->box_width = to_page(edge, s->scale);
    const MO_INT64 len = edge - s->ch[0].x;
    s->length = len < 0 ? 0 : static_cast<MO_INT32>(len);
}

bool holds_word(const PVS_STRING *s, const MO_UINT16 *word, MO_INT32 wlen)
{
    for (MO_INT32 i = 0; i + wlen <= s->char_num; ++i) {
        MO_INT32 k = 0;
        while (k < wlen && first_code(s, i + k) == word[k])
            ++k;
        if (k == wlen) return true;
    }
    return false;
}

MO_INT32 word_len(const MO_UINT16 *w, MO_INT32 max)
{
    MO_INT32 n = 0;
    while (n < max && w[n] != 0)
        ++n;
    return n;
}

// A found keyword takes its place: category, keyword length, candidates moved up.
void take_keyword(PVS_STRING *str, const PVS_SRCH_HANDLE *s, MO_UINT16 category, MO_INT32 at, MO_INT32 len)
{
    str->category = category;
    str->keyword_len = len;
    pvs_post_moveup_keyword(str, s, at, len);
}

}  // namespace

// A telephone or fax label that a word follows ("T. Baker", "Tel Aviv") is an initial or part of a
// name, not a label: after the label and its spaces, ":" or "." comes a Latin letter.
bool pvs_post_label_before_word(const PVS_STRING *str, MO_UINT16 category, MO_INT32 end)
{
    if (str == nullptr || (category & PVS_CAT_TELFAX) == 0 || (category & ~PVS_CAT_TELFAX) != 0) return false;
    for (MO_INT32 k = end < 0 ? 0 : end; k < str->char_num && k < PVS_CHARS; ++k) {
        const MO_UINT16 c = pvs_char_code(&str->ch[k], 0);
        if (c == ' ' || c == ':' || c == '.') continue;
        return is_letter(c);
    }
    return false;
}

// A telephone or fax label found through a lower candidate of a figure that follows figures ("F "
// over the 5 of "415 555") is a digit of the number, not a label: the label's first character reads
// first as a figure, and so does the last character before it that is no space.
bool pvs_post_label_inside_number(const PVS_STRING *str, MO_INT32 at)
{
    if (str == nullptr || at < 1 || at >= str->char_num || at >= PVS_CHARS) return false;
    const auto figure = [str](MO_INT32 k) {
        const MO_UINT16 c = pvs_char_code(&str->ch[k], 0);
        return str->ch[k].cand_num > 0 && c >= '0' && c <= '9';
    };
    if (!figure(at)) return false;
    MO_INT32 k = at - 1;
    while (k > 0 && pvs_char_code(&str->ch[k], 0) == ' ')
        --k;
    return figure(k);
}

namespace {

// Start of a keyword search on one string: checks, then the category and keyword length cleared.
MO_INT32 start_search(PVS_STRING *str, const PVS_SRCH_HANDLE *s, const PVS_HANDLE *p, MO_INT32 *found)
{
    if (str == nullptr || s == nullptr || p == nullptr || found == nullptr) return PVS_ERR_POST_NULL;
    *found = 0;
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    str->category = 0;
    str->keyword_len = 0;
    return PVS_OK;
}

}  // namespace

bool pvs_post_is_numstr(MO_UINT16 code)
{
    for (MO_UINT16 d : kNumstr)
        if (d == code) return true;
    return false;
}

MO_INT32 pvs_post_dstng_get_category(MO_UINT16 *category, const PVS_SRCH_HANDLE *s)
{
    if (category == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (s->notation_len > kMaxNotation || s->notation_len < 0) return PVS_ERR_POST_RANGE;
    MO_INT32 k = 0;
    while (k < 4 && k < s->notation_len && s->notation[k] != 0) {
        if (wide(s->notation[k])) return PVS_ERR_POST_RANGE;
        ++k;
    }
    MO_INT32 v = 0;
    if (k > 0) {
        const MO_INT32 r = pvs_convert_category(&v, s->notation, k);
        if (r < 0) return r;
    }
    *category = static_cast<MO_UINT16>(v);
    return PVS_OK;
}

MO_INT32 pvs_post_get_split(const MO_UINT16 *src, MO_UINT16 *dst, MO_INT32 *count)
{
    if (src == nullptr || dst == nullptr || count == nullptr) return PVS_ERR_KWD_NULL;
    MO_INT32 n = 0;
    while (n < PVS_KWD_FIELD_CHARS && src[n] != 0 && src[n] != 0x0025) {
        dst[n] = src[n];
        ++n;
    }
    *count = n == PVS_KWD_FIELD_CHARS ? 0 : n;
    return PVS_OK;
}

MO_INT32 pvs_post_moveup_keyword(PVS_STRING *str, const PVS_SRCH_HANDLE *s, MO_INT32 position, MO_INT32 length)
{
    if (str == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
    if (length < 0 || length > PVS_CHARS || position < 0 || position >= PVS_CHARS || bad_count(str))
        return PVS_ERR_POST_RANGE;
    MO_INT32 n = length < s->reading_len ? length : s->reading_len;
    if (n > PVS_SRCH_MAX_CHARS) n = PVS_SRCH_MAX_CHARS;
    // the word never reaches past the string's last character
    for (MO_INT32 i = 0; i < n && position + i < str->char_num; ++i) {
        PVS_CHAR *c = &str->ch[position + i];
        const MO_UINT16 want = s->reading[i];
        if (pvs_char_code(c, 0) == want) continue;
        const MO_INT32 cands = cands_of(c);
        MO_INT32 k = 1;
        while (k < cands && pvs_char_code(c, k) != want)
            ++k;
        if (k >= cands) continue;
        const MO_UINT16 attr = c->attr[k];
        for (MO_INT32 j = k; j > 0; --j) {
            memcpy(c->code[j], c->code[j - 1], 2);
            memcpy(c->score[j], c->score[j - 1], 2);
            c->attr[j] = c->attr[j - 1];
        }
        pvs_char_set_code(c, 0, want);
        pvs_char_set_score(c, 0, 0);
        c->attr[0] = attr;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_replace_candidate(PVS_STRING *str, MO_INT32 ch, MO_INT32 k)
{
    if (str == nullptr) return PVS_ERR_POST_NULL;
    if (bad_count(str) || ch < 0 || ch >= str->char_num || k >= PVS_CANDIDATES) return PVS_ERR_POST_RANGE;
    if (k <= 0) return PVS_OK;
    PVS_CHAR *c = &str->ch[ch];
    if (k >= cands_of(c)) return PVS_ERR_POST_RANGE;
    MO_UINT8 code[2], score[2];
    memcpy(code, c->code[k], 2);
    memcpy(score, c->score[k], 2);
    for (MO_INT32 j = k; j > 0; --j) {
        memcpy(c->code[j], c->code[j - 1], 2);
        memcpy(c->score[j], c->score[j - 1], 2);
    }
    memcpy(c->code[0], code, 2);
    memcpy(c->score[0], score, 2);
    return PVS_OK;
}

MO_UINT8 pvs_post_get_char_small(MO_UINT8 c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<MO_UINT8>(c + 32) : c;
}

MO_INT32 pvs_post_check_telfax_validstr(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *start,
                                        MO_INT32 *end, PVS_HANDLE *p, MO_INT32 *found)
{
    if (str == nullptr || start == nullptr || end == nullptr || p == nullptr || found == nullptr)
        return PVS_ERR_POST_NULL;
    *found = 0;
    if (!window(str, first, &last)) return PVS_ERR_POST_RANGE;
    // kept characters: the window without its single-byte spaces
    MO_INT32 kept[PVS_CHARS];
    MO_INT32 n = 0;
    for (MO_INT32 i = first; i <= last; ++i)
        if (first_code(str, i) != 0x0020) kept[n++] = i;
    MO_INT32 run = -1;
    for (MO_INT32 j = 0; j < n && run < 0; ++j) {
        const PVS_CHAR *c = &str->ch[kept[j]];
        const MO_INT32 cands = cands_of(c) < kTelKept ? cands_of(c) : kTelKept;
        for (MO_INT32 k = 0; k < cands && run < 0; ++k) {
            const MO_UINT16 code = pvs_char_code(c, k);
            if (pvs_post_is_numstr(code) || code == '+') run = j;
        }
    }
    if (run < 0) return PVS_OK;
    MO_INT32 digits = 0, foreign = 0, last_digit = kept[run];
    for (MO_INT32 j = run; j < n && j < run + kTelRun; ++j) {
        const PVS_CHAR *c = &str->ch[kept[j]];
        const MO_INT32 cands = cands_of(c) < kTelKept ? cands_of(c) : kTelKept;
        bool digit = false, all_foreign = cands > 0;
        for (MO_INT32 k = 0; k < cands; ++k) {
            const MO_UINT16 code = pvs_char_code(c, k);
            if (pvs_post_is_numstr(code) || (code == '+' && j == run)) digit = true;
            if (!wide(code) || pvs_post_is_numstr(code)) all_foreign = false;
        }
        if (digit) {
            ++digits;
            last_digit = kept[j];
        } else if (all_foreign) {
            ++foreign;
        }
    }
    *start = kept[run];
    *end = last_digit;
    *found = (digits >= 7 && foreign <= 1) ? 1 : 0;
    return PVS_OK;
}

MO_INT32 pvs_post_check_zipcode_validstr(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *start,
                                         MO_INT32 *end, MO_INT32 cut_limit, MO_INT32 *found)
{
    if (str == nullptr || start == nullptr || end == nullptr || found == nullptr) return PVS_ERR_POST_NULL;
    *found = 0;
    if (!window(str, first, &last)) return PVS_ERR_POST_RANGE;
    MO_INT32 d = 0, h = 0, sum = 0, m = 0, ones = 0, row = 0, longest = 0;
    MO_INT32 run_start = first, run_end = first;
    bool seven = false;
    auto give_up = [&]() {
        sum += d;
        d = h = m = ones = row = longest = 0;
        seven = false;
    };
    for (MO_INT32 i = first; i <= last; ++i) {
        const PVS_CHAR *c = &str->ch[i];
        MO_INT32 cands = c->cut_id > cut_limit ? 0 : (cands_of(c) < kZipCands ? cands_of(c) : kZipCands);
        // a hyphen read first is a separator, no digit behind it: the hyphens of a house number
        // such as 9-15-12 would count as ones and make it pass for a postal code
        if (cands > 1 && hyphen(first_code(str, i))) cands = 1;
        bool matched = false;
        for (MO_INT32 k = 0; k < cands && !matched; ++k) {
            const MO_UINT16 code = pvs_char_code(c, k);
            const bool digit = pvs_post_is_numstr(code);
            if (code == PVS_POSTAL_MARK) {
                m = 1;
                matched = true;
            } else if (d == 0 && digit) {
                d = 1;
                run_start = i;
                matched = true;
            } else if (d == 3 && ((code & 0xff) == '-' || (code & 0xff) == '~')) {
                ++d;
                h = 1;
                matched = true;
            } else if (d > 0 && digit) {
                ++d;
                matched = true;
            }
            if (matched && digit) {
                if (code == 'l' || code == '1') {
                    ++ones;
                    if (++row > longest) longest = row;
                } else {
                    row = 0;
                }
            } else if (matched) {
                row = 0;
            }
        }
        if (matched) {
            run_end = i;
            if (seven)
                give_up();
            else if (d - h > 6)
                seven = true;
            continue;
        }
        if (seven) {
            if (first_code(str, i) == '(') {
                give_up();
                continue;
            }
            break;
        }
        if (m && d == 3) break;
        give_up();
    }
    const bool run_ok = (sum <= 2 && d - h >= 7) || (d == 3 && m);
    *found = (run_ok && ones <= 4 && longest <= 3) ? 1 : 0;
    *start = run_start - m < 0 ? 0 : run_start - m;
    *end = run_end;
    return PVS_OK;
}

MO_INT32 pvs_post_get_space_pos(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 factor,
                                MO_INT32 *position)
{
    if (str == nullptr || position == nullptr) return PVS_ERR_POST_NULL;
    *position = 0;
    if (!window(str, first, &last)) return PVS_ERR_POST_RANGE;
    MO_INT64 sum = 0, count = 0;
    for (MO_INT32 j = first; j < last; ++j) {
        const MO_INT64 g = str->ch[j + 1].x - right_edge(&str->ch[j]);
        if (g > 0) {
            sum += g;
            ++count;
        }
    }
    MO_INT64 best = 0;
    for (MO_INT32 j = first; j < last; ++j) {
        const MO_INT64 g = str->ch[j + 1].x - right_edge(&str->ch[j]);
        if (g > 0 && g * 10 * count > static_cast<MO_INT64>(factor) * sum && g > best) {
            best = g;
            *position = j + 1;
        }
    }
    return PVS_OK;
}

MO_INT32 pvs_post_check_city_keyword(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *found)
{
    if (str == nullptr || found == nullptr) return PVS_ERR_POST_NULL;
    *found = 0;
    if (!window(str, first, &last)) return PVS_ERR_POST_RANGE;
    const MO_INT32 id = str->lang_id;
    for (MO_INT32 i = first > 1 ? first : 1; i <= last; ++i) {
        const MO_UINT16 c = first_code(str, i);
        const bool after_wide = wide(first_code(str, i - 1));
        bool unit = false;
        if (id == PVS_LANG_ID_CHINESE_CARD || id == PVS_LANG_ID_CHINESE_LATIN_CARD)
            unit = c == 0xCAD0 || (c == 0xC7F8 && after_wide);
        else if (id == PVS_LANG_ID_JAPANESE_CARD || id == PVS_LANG_ID_JAPANESE_LATIN_CARD)
            unit = c == 0x8E73 || ((c == 0x8BE6 || c == 0x8C53) && after_wide);
        if (unit) {
            *found = 1;
            return i;
        }
    }
    return last + 1;
}

MO_INT32 pvs_post_get_position_relation(const PVS_STRING *list, MO_INT32 a, MO_INT32 b, MO_INT32 *distance)
{
    if (list == nullptr || distance == nullptr) return PVS_ERR_POST_NULL;
    if (a < 0 || a >= PVS_LIST_STRINGS || b < 0 || b >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    const PVS_STRING &A = list[a], &B = list[b];
    const MO_INT64 ar = static_cast<MO_INT64>(A.box_x) + A.box_width, br = static_cast<MO_INT64>(B.box_x) + B.box_width;
    const MO_INT64 ab = static_cast<MO_INT64>(A.box_y) + A.box_height,
                   bb = static_cast<MO_INT64>(B.box_y) + B.box_height;
    const MO_INT64 xo = (ar < br ? ar : br) - (A.box_x > B.box_x ? A.box_x : B.box_x);
    const MO_INT64 yo = (ab < bb ? ab : bb) - (A.box_y > B.box_y ? A.box_y : B.box_y);
    const MO_INT64 half_w = (A.box_width < B.box_width ? A.box_width : B.box_width) / 2;
    const MO_INT64 half_h = (A.box_height < B.box_height ? A.box_height : B.box_height) / 2;
    MO_INT32 flags = 0;
    const bool x_touch = (B.box_x >= A.box_x && B.box_x <= ar) || (A.box_x >= B.box_x && A.box_x <= br);
    const bool y_touch = (B.box_y >= A.box_y && B.box_y <= ab) || (A.box_y >= B.box_y && A.box_y <= bb);
    if (x_touch && xo > half_w && yo < half_h) {
        if (B.box_y < A.box_y) flags |= PVS_REL_ABOVE;
        if (ab < bb) flags |= PVS_REL_BELOW;
    }
    if (y_touch && yo > half_h && xo < half_w) {
        if (B.box_x < A.box_x) flags |= PVS_REL_LEFT;
        if (ar < br) flags |= PVS_REL_RIGHT;
    }
    if (flags == 0) return 0;
    MO_INT64 d = PVS_REL_FAR;
    if (flags & PVS_REL_ABOVE) d = A.box_y - bb;
    if ((flags & PVS_REL_BELOW) && B.box_y - ab < d) d = B.box_y - ab;
    if ((flags & PVS_REL_LEFT) && A.box_x - br < d) d = A.box_x - br;
    if ((flags & PVS_REL_RIGHT) && B.box_x - ar < d) d = B.box_x - ar;
    *distance = static_cast<MO_INT32>(d);
    return flags;
}

MO_INT32 pvs_post_get_distance_to_category(const PVS_STRING *list, MO_INT32 count, MO_UINT16 bits, MO_INT32 position,
                                           MO_INT32 *distance, MO_INT32 *nearest)
{
    if (list == nullptr || distance == nullptr || nearest == nullptr) return PVS_ERR_POST_NULL;
    if (count < 0 || count > PVS_LIST_STRINGS || position < 0 || position >= count) return PVS_ERR_POST_RANGE;
    MO_INT32 best_flags = 0, best = 0;
    *nearest = -1;
    *distance = 0;
    for (MO_INT32 i = 0; i < count; ++i) {
        if (i == position || (list[i].category & bits) == 0) continue;
        MO_INT32 d = 0;
        const MO_INT32 f = pvs_post_get_position_relation(list, position, i, &d);
        if (f <= 0) continue;
        if (best_flags == 0 || d < best) {
            best_flags = f;
            best = d;
            *nearest = i;
        }
    }
    if (best_flags != 0) *distance = best > 0 ? best : 0;
    return best_flags;
}

MO_INT32 pvs_post_is_nearest_distance(const PVS_STRING *list, MO_INT32 count, MO_INT32 a, MO_INT32 b)
{
    if (list == nullptr) return PVS_ERR_POST_NULL;
    if (count < 0 || count > PVS_LIST_STRINGS || a < 0 || a >= count || b < 0 || b >= count) return PVS_ERR_POST_RANGE;
    MO_INT32 d = 0;
    const MO_INT32 flags = pvs_post_get_position_relation(list, a, b, &d);
    if (flags <= 0) return 0;
    if (d <= 0) return 1;
    for (MO_INT32 i = 0; i < count; ++i) {
        if (i == a || i == b || pvs_post_check_adapt_to_category(list, i, 0) != 1) continue;
        MO_INT32 di = 0;
        const MO_INT32 fi = pvs_post_get_position_relation(list, i, b, &di);
        if (fi > 0 && (fi & flags) && di < d) return 0;
    }
    return 1;
}

MO_INT32 pvs_post_check_adapt_string(const PVS_STRING *str, MO_UINT16 bits)
{
    if (str == nullptr) return PVS_ERR_POST_NULL;
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    const MO_INT64 n = str->char_num;
    if (n < 3) return 0;
    MO_INT64 L = 0, S = 0, D = 0;
    bool at_seen = false;
    for (MO_INT32 i = 0; i < n; ++i) {
        const MO_UINT16 c = first_code(str, i);
        if (wide(c)) continue;
        if (is_letter(c) && str->ch[i].cand_num >= 1) {
            ++L;
        } else if (bits == PVS_CAT_EMAIL && (c == '.' || c == '-' || c == '_' || c == '@')) {
            if (c != '@' || !at_seen) ++L;
            if (c == '@') at_seen = true;
        } else if (c == '.' || c == ' ' || c == ',') {
            ++S;
        } else if (is_digit(c)) {
            ++D;
        }
    }
    bool ok;
    switch (bits) {
    case PVS_CAT_EMAIL:
        ok = (L + D) * 10 >= 7 * n;
        break;
    case PVS_CAT_ADDRESS:
        ok = (L + S) * 10 >= 7 * n;
        break;
    case PVS_CAT_COMPANY:
        ok = (L + S) * 10 >= 7 * n && D < 4 && L > 4;
        break;
    case PVS_CAT_NAME:
        ok = ((L + S) * 10 >= 7 * n && L >= 6 && D <= 3) || (L == n && L > 3);
        break;
    default:
        ok = L * 10 >= 7 * n;
        break;
    }
    return ok ? 1 : 0;
}

MO_INT32 pvs_post_check_adapt_to_category(const PVS_STRING *list, MO_INT32 position, MO_UINT16 bits)
{
    if (list == nullptr) return PVS_ERR_POST_NULL;
    if (position < 0 || position >= PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    return pvs_post_check_adapt_string(&list[position], bits);
}

MO_INT32 pvs_post_check_valid_char_email(MO_UINT16 code)
{
    if (wide(code)) return 0;
    for (MO_UINT8 bad : kInvalidEmail)
        if (code == bad) return 0;
    return 1;
}

MO_INT32 pvs_post_email_at(const PVS_STRING *str, MO_INT32 *k)
{
    *k = 0;
    const MO_INT32 n = str->char_num < 0 ? 0 : (str->char_num > PVS_CHARS ? PVS_CHARS : str->char_num);
    // never at character 0; other candidates only in a second pass
    for (MO_INT32 i = 1; i < n; ++i)
        if (first_code(str, i) == '@') return i;
    for (MO_INT32 i = 1; i < n; ++i)
        for (MO_INT32 c = 1; c < cands_of(&str->ch[i]); ++c)
            if (pvs_char_code(&str->ch[i], c) == '@') {
                *k = c;
                return i;
            }
    return -1;
}

MO_INT32 pvs_post_category_e_mail(PVS_STRING *str, PVS_HANDLE *p)
{
    if (str == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    if (bad_count(str)) return PVS_ERR_POST_RANGE;
    MO_INT32 n = str->char_num;
    if (str->category != 0 || n <= 5 || (str->lang_mask & 0x0001)) return PVS_OK;
    const bool latin = p->preset.lang_id == PVS_LANG_ID_LATIN;
    MO_INT32 noted_ch[kNoted], noted_k[kNoted], noted = 0;
    auto note = [&](MO_INT32 ch, MO_INT32 k) {
        if (k > 0 && noted < kNoted) {
            noted_ch[noted] = ch;
            noted_k[noted] = k;
            ++noted;
        }
    };
    MO_INT32 at_k = 0;
    MO_INT32 at = pvs_post_email_at(str, &at_k);
    if (at < 0 && pvs_post_at_sign_in_pieces(str)) {
        n = str->char_num;
        at = pvs_post_email_at(str, &at_k);
    }
    if (at < 0) return PVS_OK;
    note(at, at_k);
    bool dot = false, broken = false;
    MO_INT32 dot_ch = -1, dot_k = 0;
    // a comma read first between the host's small letters and a last label of two or three of them
    // is its dot read low ("asahina,com"), unless the dot stands among its candidates
    auto low_dot = [&](MO_INT32 i, MO_INT32 cands) {
        if (pvs_char_code(&str->ch[i], 0) != ',' || at_k != 0 || i <= at + 1 || !is_lower(first_code(str, i - 1)))
            return false;
        for (MO_INT32 k = 1; k < cands; ++k)
            if (pvs_char_code(&str->ch[i], k) == '.') return false;
        MO_INT32 j = i + 1;
        while (j < n && is_lower(first_code(str, j)))
            ++j;
        return j - i - 1 >= 2 && j - i - 1 <= 3 && (j == n || first_code(str, j) == '.');
    };
    for (MO_INT32 i = at + 1; i < n; ++i) {
        const PVS_CHAR *c = &str->ch[i];
        if (wide(pvs_char_code(c, 0))) continue;
        const MO_INT32 cands = latin ? cands_of(c) : (cands_of(c) > 0 ? 1 : 0);
        if (low_dot(i, cands)) {
            dot = true;
            continue;
        }
        MO_INT32 taken = -1;
        for (MO_INT32 k = 0; k < cands && taken < 0; ++k)
            if (pvs_post_check_valid_char_email(pvs_char_code(c, k))) taken = k;
        if (taken < 0) {
            const bool space_dot = pvs_char_code(c, 0) == 0x0020 && i + 2 < n && is_lower(first_code(str, i + 1)) &&
                                   is_lower(first_code(str, i + 2));
            if (space_dot && at_k == 0)
                dot = true;
            else
                broken = true;
            continue;
        }
        note(i, taken);
        if (pvs_char_code(c, taken) == '.') {
            dot = true;
        } else if (!dot && dot_ch < 0) {
            for (MO_INT32 k = taken + 1; k < cands; ++k)
                if (pvs_char_code(c, k) == '.') {
                    dot_ch = i;
                    dot_k = k;
                    break;
                }
        }
    }
    if (!dot && dot_ch >= 0) {
        note(dot_ch, dot_k);
        dot = true;
    }
    if (!dot && at_k == 0) dot = pvs_post_host_lost_dot(str, at + 1);
    // an "@" that only a later candidate holds makes no address of a string with spaces or commas after it
    if (!dot || (at_k > 0 && broken)) return PVS_OK;
    MO_INT32 wide_n = 0;
    for (MO_INT32 i = 0; i < n; ++i)
        if (wide(first_code(str, i))) ++wide_n;
    if (wide_n >= n / 2) return PVS_OK;
    if (broken || p->line.vertical) {
        MO_INT32 avg = -1;
        pvs_post_get_ave_conf(str, 0, -1, 0, &avg);
        if (avg < 0 || avg > 135) return PVS_OK;
    }
    if (latin && pvs_post_check_adapt_string(str, PVS_CAT_EMAIL) != 1) return PVS_OK;
    str->category = PVS_CAT_EMAIL;
    for (MO_INT32 j = 0; j < noted; ++j)
        pvs_post_replace_candidate(str, noted_ch[j], noted_k[j]);
    return PVS_OK;
}

MO_INT32 pvs_post_div_to_column(PVS_STRING *list, MO_INT32 *count, MO_INT32 position, MO_INT32 column)
{
    if (list == nullptr || count == nullptr) return PVS_ERR_POST_NULL;
    if (*count < 0 || position < 0 || position >= *count) return PVS_ERR_POST_RANGE;
    PVS_STRING *a = &list[position];
    if (*count >= PVS_LIST_STRINGS || bad_count(a) || column <= 0 || column >= a->char_num) return PVS_OK;
    for (MO_INT32 j = *count; j > position + 1; --j)
        list[j] = list[j - 1];
    ++*count;
    PVS_STRING *b = &list[position + 1];
    *b = *a;
    a->char_num = column;
    measure_part(a);
    if (a->sep_no == -1) a->sep_no = 0;
    a->split_pos = 0;
    // the second part without its leading spaces
    MO_INT32 from = column;
    while (from < b->char_num && first_code(b, from) == 0x0020)
        ++from;
    const MO_INT32 shift = static_cast<MO_INT32>(right_edge(&a->ch[column - 1]));
    const MO_INT32 rest = b->char_num - from;
    for (MO_INT32 i = 0; i < rest; ++i) {
        b->ch[i] = b->ch[from + i];
        b->ch[i].x -= shift;
    }
    b->char_num = rest;
    b->box_x = a->box_x + a->box_width;
    measure_part(b);
    b->category = 0;
    b->keyword_len = 0;
    b->split_pos = 0;
    b->sep_no = a->sep_no + 1;
    for (MO_INT32 j = position + 2; j < *count; ++j)
        if (list[j].string_index == a->string_index && list[j].sep_no >= 1) ++list[j].sep_no;
    return PVS_OK;
}

MO_INT32 pvs_post_get_largestr_index(const PVS_STRING *list, MO_INT32 count, MO_UINT16 category1, MO_UINT16 category2,
                                     MO_INT32 *positions, MO_INT32 *number, MO_INT32 room, MO_INT32 a, MO_INT32 b,
                                     MO_INT32 c, MO_INT32 d)
{
    if (list == nullptr || positions == nullptr || number == nullptr) return PVS_ERR_POST_NULL;
    if (count < 1 || count > PVS_LIST_STRINGS || room < 1 || room > PVS_LIST_STRINGS || a < 0 || a > 100 || b < 0 ||
        b > 100 || c < 0 || c > 100 || d < 0 || d > 100)
        return PVS_ERR_POST_RANGE;
    for (MO_INT32 i = 0; i < room; ++i)
        positions[i] = -1;
    *number = 0;
    if (count == 1) return PVS_OK;
    MO_INT64 sizes[PVS_LIST_STRINGS];
    for (MO_INT32 i = 0; i < count; ++i) {
        const PVS_STRING &s = list[i];
        if (s.category != category1 && s.category != category2) continue;
        const bool mixed = (s.lang_mask & 0x0001) != 0;
        const MO_INT32 lo = mixed ? a : b, hi = mixed ? c : d;
        if (s.char_num < lo || s.char_num > hi) continue;
        const MO_INT64 size = static_cast<MO_INT64>(s.ref_height) * s.scale;
        MO_INT32 at = 0;
        while (at < *number && sizes[at] >= size)
            ++at;
        if (at >= room) continue;
        const MO_INT32 top = *number < room ? *number : room - 1;
        for (MO_INT32 j = top; j > at; --j) {
            positions[j] = positions[j - 1];
            sizes[j] = sizes[j - 1];
        }
        positions[at] = i;
        sizes[at] = size;
        if (*number < room) ++*number;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_search_window(PVS_STRING *str, MO_INT32 first, MO_INT32 length, PVS_SRCH_HANDLE *s, PVS_HANDLE *p,
                                MO_UINT16 *category)
{
    if (str == nullptr || s == nullptr || p == nullptr || category == nullptr) return PVS_ERR_POST_NULL;
    if (first < 0 || length < 1 || first + length > str->char_num) return PVS_ERR_POST_RANGE;
    const MO_INT32 r = pvs_srch_same(s, str, 0, first, length, nullptr, 0, 256, p->post_cands, 500, 1);
    if (r < 0) return r;
    if (s->result_len <= 0) return 0;
    const MO_INT32 e = pvs_post_dstng_get_category(category, s);
    return e < 0 ? e : 1;
}

MO_INT32 pvs_post_lookup_window(const PVS_STRING *str, MO_INT32 first, MO_INT32 length, PVS_SRCH_HANDLE *s,
                                MO_UINT16 *category)
{
    if (str == nullptr || s == nullptr || category == nullptr) return PVS_ERR_POST_NULL;
    if (first < 0 || length < 1 || length > PVS_SRCH_MAX_CHARS || first + length > str->char_num)
        return PVS_ERR_POST_RANGE;
    MO_UINT16 word[PVS_SRCH_MAX_CHARS + 1];
    pvs_srch_first_word(str, first, length, word);
    const MO_INT32 r = pvs_srch_awnn(s, word, PVS_SRCH_EXACT);
    if (r < 0) return r;
    if (s->result_len <= 0) return 0;
    const MO_INT32 e = pvs_post_dstng_get_category(category, s);
    return e < 0 ? e : 1;
}

MO_INT32 pvs_post_category_begin_n_char(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, PVS_HANDLE *p,
                                        MO_INT32 *found)
{
    const MO_INT32 e = start_search(str, s, p, found);
    if (e != PVS_OK) return e;
    const MO_INT32 n = str->char_num;
    if (n < 2) return PVS_OK;
    for (MO_INT32 len = n < 10 ? n : 10; len >= 2; --len) {
        MO_UINT16 cat = 0;
        const MO_INT32 r = pvs_post_search_window(str, 0, len, s, p, &cat);
        if (r < 0) return r;
        // on Latin cards a department or title keyword ends a word: "Office" in "Officer" is none;
        // a word that only qualifies another ("Field", "Vice") decides nothing
        if (r == 1 && (cat & (PVS_CAT_DEPARTMENT | PVS_CAT_TITLE)) && p->preset.lang_id == PVS_LANG_ID_LATIN &&
            ((len < n && is_lower(first_code(str, len))) || (cat & PVS_CAT_MODIFIER)))
            continue;
        if (r == 1 && (cat & PVS_CAT_KEYWORD_FLAGS) != PVS_CAT_WHOLE && (cat & request) &&
            !pvs_post_label_before_word(str, cat, len)) {
            take_keyword(str, s, cat, 0, len);
            *found = 1;
            return PVS_OK;
        }
    }
    return PVS_OK;
}

bool pvs_post_not_depart_title(const PVS_STRING *str)
{
    for (const auto &w : kNotDepartTitle)
        if (holds_word(str, w, word_len(w, 2))) return true;
    return false;
}

MO_INT32 pvs_post_category_depart_title(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, MO_INT32 *position,
                                        PVS_HANDLE *p, MO_INT32 *found)
{
    if (position == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 e = start_search(str, s, p, found);
    if (e != PVS_OK) return e;
    const MO_INT32 n = str->char_num;
    const bool latin = p->preset.lang_id == PVS_LANG_ID_LATIN;
    const MO_INT32 max = latin ? 100 : 60;
    const MO_INT32 min_dept = p->line.vertical ? 2 : 3;
    if (n < 2 || n > max) return PVS_OK;
    if (!latin && pvs_post_not_depart_title(str)) return PVS_OK;
    // A window holding a department or title keyword the string may take: 1 (and its category), 0, or an error.
    auto keyword_at = [&](MO_INT32 start, MO_INT32 len, MO_UINT16 *category) -> MO_INT32 {
        MO_UINT16 cat = 0;
        const MO_INT32 r = len == 1 ? pvs_post_lookup_window(str, start, 1, s, &cat)
                                    : pvs_post_search_window(str, start, len, s, p, &cat);
        if (r <= 0) return r;
        if ((cat & request & (PVS_CAT_DEPARTMENT | PVS_CAT_TITLE)) == 0) return 0;
        // on Latin cards a keyword ends a word: "Engineer" in "Engineering" is none
        if (latin && start + len < n && is_lower(first_code(str, start + len))) return 0;
        // nor does a keyword's capital stand for a small letter inside a word ("field" of "Springfield")
        if (latin && start > 0 && is_letter(first_code(str, start - 1)) && is_lower(first_code(str, start)) &&
            s->reading_len > 0 && s->reading[0] >= 'A' && s->reading[0] <= 'Z')
            return 0;
        const bool title = cat == PVS_CAT_TITLE && n >= 2 && n <= 40;
        const bool dept = cat == PVS_CAT_DEPARTMENT && n >= min_dept && n <= max;
        *category = cat;
        return title || dept ? 1 : 0;
    };
    // On a Latin card the words before the keyword that decided ("Senior" in "Senior Data Scientist")
    // are keywords too: their candidates move up as the deciding keyword's do.
    auto move_up_earlier = [&](MO_INT32 end) -> MO_INT32 {
        if (!latin) return PVS_OK;
        const MO_UINT16 category = str->category;
        const MO_INT32 keyword = str->keyword_len;
        while (end >= 2) {
            MO_INT32 taken = 0;
            for (MO_INT32 start = end - 2; start >= 0 && taken == 0; --start) {
                // a keyword starts a word
                if (start > 0 && is_letter(first_code(str, start - 1))) continue;
                for (MO_INT32 len = end - start < 8 ? end - start : 8; len >= 2; --len) {
                    MO_UINT16 cat = 0;
                    const MO_INT32 r = keyword_at(start, len, &cat);
                    if (r < 0) return r;
                    if (r == 0) continue;
                    pvs_post_moveup_keyword(str, s, start, len);
                    taken = start > 0 ? start : -1;
                    break;
                }
            }
            if (taken == 0) break;
            end = taken < 0 ? 0 : taken;
        }
        str->category = category;
        str->keyword_len = keyword;
        return PVS_OK;
    };
    auto try_window = [&](MO_INT32 start, MO_INT32 len) -> MO_INT32 {
        MO_UINT16 cat = 0;
        const MO_INT32 r = keyword_at(start, len, &cat);
        if (r <= 0) return r;
        take_keyword(str, s, cat, start, len);
        *position = start;
        *found = 1;
        const MO_INT32 e = move_up_earlier(start);
        return e < 0 ? e : 1;
    };
    for (MO_INT32 len = n < 8 ? n : 8; len >= 1; --len) {
        const MO_INT32 r = try_window(n - len, len);
        if (r != 0) return r < 0 ? r : PVS_OK;
    }
    for (MO_INT32 start = n - 2; start >= 0; --start) {
        for (MO_INT32 len = n - start < 8 ? n - start : 8; len >= 2; --len) {
            const MO_INT32 r = try_window(start, len);
            if (r != 0) return r < 0 ? r : PVS_OK;
        }
    }
    return PVS_OK;
}

MO_INT32 pvs_post_search_exist_category(PVS_STRING *str, MO_UINT16 bits, MO_INT32 min_length, PVS_SRCH_HANDLE *s,
                                        PVS_HANDLE *p, MO_INT32 *found)
{
    if (str == nullptr || s == nullptr || p == nullptr || found == nullptr) return PVS_ERR_POST_NULL;
    *found = 0;
    if (bad_count(str) || min_length < 1) return PVS_ERR_POST_NULL;
    const MO_INT32 n = str->char_num;
    for (MO_INT32 start = n - min_length; start >= 0; --start) {
        for (MO_INT32 len = n - start < 5 ? n - start : 5; len >= min_length; --len) {
            MO_UINT16 cat = 0;
            const MO_INT32 r = pvs_post_search_window(str, start, len, s, p, &cat);
            if (r < 0) return PVS_ERR_POST_NULL;
            if (r == 0) continue;
            if (cat == bits) {
                str->category = static_cast<MO_UINT16>(bits & ~PVS_CAT_WHOLE);
                *found = 1;
                return PVS_OK;
            }
            break;
        }
    }
    return PVS_OK;
}

MO_INT32 pvs_post_category_full_string(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, MO_INT32 *position,
                                       PVS_HANDLE *p, MO_INT32 *found)
{
    if (position == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 e = start_search(str, s, p, found);
    if (e != PVS_OK) return e;
    const MO_INT32 n = str->char_num;
    // longest row of single-byte digits, with spaces, parentheses and hyphens inside it
    MO_INT32 row = 0, best_row = 0;
    for (MO_INT32 i = 0; i < n; ++i) {
        const MO_UINT16 c = first_code(str, i);
        if (is_digit(c)) {
            if (++row > best_row) best_row = row;
        } else if (c != ' ' && c != '(' && c != ')' && c != '-') {
            row = 0;
        }
    }
    for (MO_INT32 i = 0; n - i >= 3; ++i) {
        for (MO_INT32 len = n - i < 8 ? n - i : 8; len >= 3; --len) {
            MO_UINT16 cat = 0;
            const MO_INT32 r = pvs_post_lookup_window(str, i, len, s, &cat);
            if (r < 0) {
                s->result_len = 0;
                s->result[0] = 0;
                return r;
            }
            if (r == 0 || (cat & PVS_CAT_KEYWORD_FLAGS) == PVS_CAT_WHOLE || (cat & PVS_CAT_MODIFIER) ||
                (cat & request) == 0)
                continue;
            if ((cat & PVS_CAT_TELFAX) && !p->line.vertical && best_row <= 3) continue;
            if (p->preset.lang_id == PVS_LANG_ID_LATIN && i + len < n && is_lower(first_code(str, i + len))) continue;
            str->category = cat;
            str->keyword_len = len;
            *position = i;
            *found = 1;
            return PVS_OK;
        }
    }
    return PVS_OK;
}
