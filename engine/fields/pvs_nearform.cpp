// Characters drawn alike, by the recognition dictionary's own templates, and field keywords read
// with one character taken for one drawn alike.
#include "pvs_nearform.h"

#include <stdint.h>
#include <string.h>

#include "dictionary/pvs_wordcorr.h"
#include "pvs_corr.h"
#include "pvs_judge.h"
#include "pvs_town.h"
#include "pvs_words.h"
#include "recognition/pvs_dic.h"

namespace {

// Squared distance of two template means of d features, or a value at or past limit once the sum
// reaches it.
MO_INT32 mean_distance(const MO_UINT8 *a, const MO_UINT8 *b, MO_INT32 d, MO_INT32 limit)
{
    constexpr MO_INT32 kRun = 8;
    MO_INT32 sum = 0;
    for (MO_INT32 i = 0; i < d; i += kRun) {
        const MO_INT32 to = i + kRun < d ? i + kRun : d;
        for (MO_INT32 k = i; k < to; ++k) {
            const MO_INT32 e = static_cast<MO_INT32>(a[k]) - b[k];
            sum += e * e;
        }
        if (sum >= limit) return sum;
    }
    return sum;
}

// Nearest codes so far, nearest first, each code once.
struct Nearest {
    MO_INT32 n = 0;
    MO_INT32 dist[PVS_NEAR_SHAPES];
    MO_UINT16 code[PVS_NEAR_SHAPES];

    // A distance at or past this one cannot enter.
    MO_INT32 limit() const { return n == PVS_NEAR_SHAPES ? dist[n - 1] : INT32_MAX; }

    void add(MO_UINT16 c, MO_INT32 d)
    {
        MO_INT32 at = 0;
        while (at < n && code[at] != c)
            ++at;
        if (at < n) {
            if (dist[at] <= d) return;
            for (; at + 1 < n; ++at) {  // the code leaves its place and enters again below
                dist[at] = dist[at + 1];
                code[at] = code[at + 1];
            }
            --n;
        }
        if (d >= limit()) return;
        MO_INT32 k = n < PVS_NEAR_SHAPES ? n++ : n - 1;
        for (; k > 0 && dist[k - 1] > d; --k) {
            dist[k] = dist[k - 1];
            code[k] = code[k - 1];
        }
        dist[k] = d;
        code[k] = c;
    }
};

}  // namespace

MO_INT32 pvs_near_shapes(const MO_UINT8 *image, MO_UINT16 code, MO_UINT16 *out)
{
    if (image == nullptr || out == nullptr || code == 0) return 0;
    // an image of zeros is no dictionary (a handle set up for the post call alone)
    if (image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0) return 0;
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT layout{};
    if (pvs_dicread(image, &info, &layout) != 0) return 0;
    const MO_UINT32 stride = layout.off[PVS_TL_SIZE], o_code = layout.off[PVS_TL_CODE];
    const MO_UINT32 o_mean = layout.off[PVS_TL_MEAN];
    const MO_INT32 d = info.header.dim;
    Nearest near;
    // the groups of small print hold the same shapes drawn larger
    for (int g = 0; g < PVS_DIC_SMALL_PRINT; ++g) {
        const MO_UINT8 *group = image + info.start[4 + g];
        const MO_INT32 count = info.header.count[g];
        for (MO_INT32 t = 0; t < count; ++t) {
            const MO_UINT8 *tp = group + static_cast<MO_UINT32>(t) * stride;
            if (pvs_be16(tp + o_code) != code) continue;
            for (MO_INT32 u = 0; u < count; ++u) {
                const MO_UINT8 *up = group + static_cast<MO_UINT32>(u) * stride;
                const MO_UINT16 c = pvs_be16(up + o_code);
                if (c != code && c != 0) near.add(c, mean_distance(tp + o_mean, up + o_mean, d, near.limit()));
            }
        }
    }
    for (MO_INT32 k = 0; k < near.n; ++k)
        out[k] = near.code[k];
    return near.n;
}

namespace {

constexpr MO_INT32 kLongest = 12;

// The codes a character may stand for besides its first candidate: its other candidates, then the
// near shapes of the first.
struct Forms {
    MO_INT32 n = 0;
    MO_UINT16 code[PVS_CANDIDATES + PVS_NEAR_SHAPES];

    void add(MO_UINT16 c)
    {
        if (c == 0) return;
        for (MO_INT32 k = 0; k < n; ++k)
            if (code[k] == c) return;
        code[n++] = c;
    }
};

Forms forms_of(const PVS_CHAR *c, const MO_UINT8 *image)
{
    Forms f;
    const MO_UINT16 first = pvs_char_code(c, 0);
    for (MO_INT32 k = 1; k < pvs_post_cands(c); ++k)
        if (pvs_char_code(c, k) != first) f.add(pvs_char_code(c, k));
    MO_UINT16 near[PVS_NEAR_SHAPES];
    const MO_INT32 m = pvs_near_shapes(image, first, near);
    for (MO_INT32 k = 0; k < m; ++k)
        f.add(near[k]);
    return f;
}

// Lookup of key: 0 no word begins so, 1 words begin so, 2 key is a word of mask, or a lookup error.
MO_INT32 look(PVS_SRCH_HANDLE *h, const MO_UINT16 *key, MO_UINT16 mask)
{
    MO_INT32 r = pvs_srch_awnn(h, key, PVS_SRCH_PREFIX);
    if (r < 0) return r;
    if (h->result_len <= 0) return 0;
    if ((r = pvs_srch_awnn(h, key, PVS_SRCH_EXACT)) < 0) return r;
    MO_UINT16 category = 0;
    if (h->result_len > 0 && pvs_post_dstng_get_category(&category, h) >= 0 && (category & mask) != 0) return 2;
    return 1;
}

// The longest keyword the first candidates spell from character from, 0 none, or a lookup error.
MO_INT32 read_keyword(const PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, PVS_SRCH_HANDLE *h)
{
    MO_UINT16 key[kLongest + 1];
    MO_INT32 best = 0;
    for (MO_INT32 k = 0; k < kLongest && from + k < s->char_num; ++k) {
        key[k] = pvs_post_first(s, from + k);
        key[k + 1] = 0;
        const MO_INT32 r = look(h, key, mask);
        if (r < 0) return r;
        if (r == 0) break;
        if (r == 2) best = k + 1;
    }
    return best;
}

struct Found {
    MO_INT32 len = 0;
    MO_INT32 odd = 0;
    bool ambiguous = false;
    MO_UINT16 code = 0;
};

// Last characters of the keywords (department keywords unless said) one character longer than a
// stem, and the keywords' categories.
struct Units {
    MO_INT32 len;  // the stem's characters
    MO_UINT16 mask = PVS_CAT_DEPARTMENT;
    MO_INT32 n = 0;
    MO_UINT16 last[8];
    MO_UINT16 category[8];
};

constexpr MO_INT32 kStemWords = 64;

bool unit_word(void *context, const PVS_SRCH_HANDLE *h)
{
    Units *u = static_cast<Units *>(context);
    MO_UINT16 category = 0;
    if (h->reading_len != u->len + 1 || pvs_post_dstng_get_category(&category, h) < 0 || (category & u->mask) == 0)
        return false;
    u->category[u->n] = static_cast<MO_UINT16>(category & u->mask);
    u->last[u->n++] = h->reading[u->len];
    return u->n == 8;
}

// Whether key (len characters) is the stem of a department keyword: the keyword less its last
// character, itself a department keyword of one character (a unit). 1, 0 or a lookup error.
MO_INT32 stem_of_keyword(PVS_SRCH_HANDLE *h, MO_UINT16 *key, MO_INT32 len)
{
    Units u;
    u.len = len;
    MO_INT32 r = pvs_srch_each_prefixed(h, key, kStemWords, unit_word, &u);
    if (r < 0) return r;
    for (MO_INT32 k = 0; k < u.n; ++k) {
        const MO_UINT16 unit[2] = {u.last[k], 0};
        if ((r = look(h, unit, PVS_CAT_DEPARTMENT)) < 0) return r;
        if (r == 2) return 1;
    }
    return 0;
}

// The search of pvs_post_word_near_shape into *f; with stem, for stems of department keywords
// in place of keywords. 0 or a lookup error.
MO_INT32 search(const PVS_STRING *s, MO_INT32 from, MO_INT32 end, MO_UINT16 mask, MO_INT32 least, bool stem,
                const MO_UINT8 *image, PVS_SRCH_HANDLE *h, Found *f)
{
    MO_INT32 room = s->char_num - from < kLongest ? s->char_num - from : kLongest;
    if (end > 0) {
        if (end <= from) return PVS_OK;
        if (end - from < room) room = end - from;
    }
    if (least < 1) least = 1;
    MO_UINT16 key[kLongest + 2];
    for (MO_INT32 j = 0; j < room; ++j) {
        if (j > 0) {
            key[j - 1] = pvs_post_first(s, from + j - 1);
            key[j] = 0;
            const MO_INT32 r = look(h, key, mask);
            if (r < 0) return r;
            if (r == 0) break;
        }
        const Forms forms = forms_of(&s->ch[from + j], image);
        for (MO_INT32 k = 0; k < forms.n; ++k) {
            key[j] = forms.code[k];
            for (MO_INT32 len = j + 1; len <= room; ++len) {
                if (len > j + 1) key[len - 1] = pvs_post_first(s, from + len - 1);
                key[len] = 0;
                MO_INT32 r = look(h, key, mask);
                if (r < 0) return r;
                if (r == 0) break;
                if (len < least || len < f->len || (end > 0 && from + len != end)) continue;
                if (stem && (r = stem_of_keyword(h, key, len)) < 0) return r;
                if (r != (stem ? 1 : 2)) continue;
                if (len == f->len) {
                    f->ambiguous = f->ambiguous || f->odd != j || f->code != forms.code[k];
                    continue;
                }
                *f = Found{len, j, false, forms.code[k]};
            }
        }
    }
    return PVS_OK;
}

// The odd character of f takes the word's.
void settle(PVS_STRING *s, MO_INT32 from, const Found &f)
{
    if (!pvs_post_promote(&s->ch[from + f.odd], f.code)) pvs_post_put_first(&s->ch[from + f.odd], f.code);
}

}  // namespace

MO_INT32 pvs_post_word_near_shape(PVS_STRING *s, MO_INT32 from, MO_INT32 end, MO_UINT16 mask, MO_INT32 least,
                                  const MO_UINT8 *image, PVS_SRCH_HANDLE *h, MO_INT32 *length)
{
    if (s == nullptr || h == nullptr || length == nullptr) return PVS_ERR_POST_NULL;
    *length = 0;
    if (pvs_post_bad_count(s) || from < 0 || from >= s->char_num || end < 0 || end > s->char_num)
        return PVS_ERR_POST_RANGE;
    Found f;
    const MO_INT32 r = search(s, from, end, mask, least, false, image, h, &f);
    if (r < 0) return r;
    if (f.len == 0 || f.ambiguous) return PVS_OK;
    // a short keyword stands only where the string ends with it or reads on as a keyword
    if (f.len == 2 && from + 2 < s->char_num) {
        const MO_INT32 next = read_keyword(s, from + 2, mask, h);
        if (next < 0) return next;
        if (next == 0) return PVS_OK;
    }
    settle(s, from, f);
    *length = f.len;
    return PVS_OK;
}

namespace {

// The longest stem of a department keyword, two characters or more, that the first candidates
// spell from character from with characters after it. *length: its characters, 0 none.
MO_INT32 read_stem(const PVS_STRING *s, MO_INT32 from, PVS_SRCH_HANDLE *h, MO_INT32 *length)
{
    *length = 0;
    MO_UINT16 key[kLongest + 2];
    for (MO_INT32 k = 0; k < kLongest && from + k + 1 < s->char_num; ++k) {
        key[k] = pvs_post_first(s, from + k);
        key[k + 1] = 0;
        MO_INT32 r = look(h, key, PVS_CAT_DEPARTMENT);
        if (r < 0) return r;
        if (r == 0) break;
        if (k < 1) continue;
        if ((r = stem_of_keyword(h, key, k + 1)) < 0) return r;
        if (r == 1) *length = k + 1;
    }
    return PVS_OK;
}

// A department keyword's stem with one character drawn alike, a department keyword of two
// characters or more read after it ("技術" of "技術部" before "開発部"). *length: the stem's.
MO_INT32 fix_stem(PVS_STRING *s, MO_INT32 from, const MO_UINT8 *image, PVS_SRCH_HANDLE *h, MO_INT32 *length)
{
    *length = 0;
    Found f;
    MO_INT32 r = search(s, from, 0, PVS_CAT_DEPARTMENT, 2, true, image, h, &f);
    if (r < 0 || f.len == 0 || f.ambiguous || from + f.len >= s->char_num) return r;
    if ((r = read_keyword(s, from + f.len, PVS_CAT_DEPARTMENT, h)) < 2) return r < 0 ? r : PVS_OK;
    settle(s, from, f);
    *length = f.len;
    return PVS_OK;
}

// Characters read before a department's unit; the score gap of a near form; characters of a
// keyword read besides one no form holds.
constexpr MO_INT32 kUnitAfter = 2, kGap = 64, kKeywordRead = 2;

// Whether character k reads worse than each of the kUnitAfter characters from from on by more
// than a near form's gap.
bool read_worse(const PVS_STRING *s, MO_INT32 k, MO_INT32 from)
{
    MO_INT32 other = 0;
    for (MO_INT32 i = from; i < from + kUnitAfter; ++i)
        if (pvs_char_score(&s->ch[i], 0) > other) other = pvs_char_score(&s->ch[i], 0);
    return static_cast<MO_INT32>(pvs_char_score(&s->ch[k], 0)) - other > kGap;
}

// Department and title keywords from the start of the string and after each keyword read; a
// department's last character may stand for a unit (one character) drawn alike.
MO_INT32 fix_keywords(PVS_STRING *s, const MO_UINT8 *image, PVS_SRCH_HANDLE *h)
{
    constexpr MO_UINT16 kMask = PVS_CAT_DEPARTMENT | PVS_CAT_TITLE;
    const MO_INT32 n = s->char_num;
    MO_INT32 at = 0;
    bool start = true;  // a keyword may begin here
    bool ended = false; // a keyword ends the string
    while (at < n) {
        MO_INT32 len = read_keyword(s, at, kMask, h);
        if (len < 0) return len;
        if (len == 0 && start && at + 1 < n) {
            MO_INT32 r = pvs_post_word_near_shape(s, at, 0, kMask, 2, image, h, &len);
            // a stem the first candidates spell stands as it is
            if (r == PVS_OK && len == 0) r = read_stem(s, at, h, &len);
            if (r == PVS_OK && len == 0) r = fix_stem(s, at, image, h, &len);
            // a first character no form holds, read worse than the two after it
            if (r == PVS_OK && len == 0 && at + kUnitAfter < n && read_worse(s, at, at + 1))
                r = pvs_post_word_first_off(s, at, kMask, kUnitAfter, h, &len);
            if (r < 0) return r;
        }
        start = len > 0;
        at += len > 0 ? len : 1;
        ended = len > 0 && at == n;
    }
    // a unit only for a last character read worse than the two before it by more than a near
    // form's gap
    if (s->category != PVS_CAT_DEPARTMENT || ended || n < kUnitAfter + 1) return PVS_OK;
    if (!read_worse(s, n - 1, n - 1 - kUnitAfter)) return PVS_OK;
    MO_INT32 len = 0;
    return pvs_post_word_near_shape(s, n - 1, n, PVS_CAT_DEPARTMENT, 1, image, h, &len);
}

// Category of the keyword key (len characters) of mask, 0 none, or a lookup error.
MO_INT32 keyword_category(PVS_SRCH_HANDLE *h, const MO_UINT16 *key, MO_INT32 len, MO_UINT16 mask, MO_UINT16 *category)
{
    *category = 0;
    MO_UINT16 word[kLongest + 1];
    for (MO_INT32 k = 0; k < len && k < kLongest; ++k)
        word[k] = key[k];
    word[len < kLongest ? len : kLongest] = 0;
    const MO_INT32 r = pvs_srch_awnn(h, word, PVS_SRCH_EXACT);
    if (r < 0) return r;
    MO_UINT16 c = 0;
    if (h->result_len > 0 && pvs_post_dstng_get_category(&c, h) >= 0) *category = static_cast<MO_UINT16>(c & mask);
    return PVS_OK;
}

// A last character cut in two pieces becomes one.
void join_last_pieces(PVS_STRING *s)
{
    if (s->char_num > 2 && pvs_post_pieces_of_one(s, s->char_num - 2)) pvs_post_join_pieces(s, s->char_num - 2);
}

// The one last character of the keywords of mask whose other characters the first candidates
// spell just before character end, two of them at least or a title's first, the longest such
// run first ("開発" before a character read badly: "部"); a title keyword starts the string.
// *last 0: none, or more than one character; *category: the keyword's. 0 or a lookup error.
MO_INT32 only_ending(PVS_STRING *s, MO_INT32 end, MO_UINT16 mask, PVS_SRCH_HANDLE *h, MO_UINT16 *last,
                     MO_UINT16 *category)
{
    *last = 0;
    MO_UINT16 key[kLongest + 1];
    for (MO_INT32 len = end < kLongest ? end : kLongest; len >= 2 || (len == 1 && end == 1); --len) {
        pvs_srch_first_word(s, end - len, len, key);
        Units u;
        u.len = len;
        u.mask = len > 1 ? mask : static_cast<MO_UINT16>(mask & PVS_CAT_TITLE);
        const MO_INT32 r = pvs_srch_each_prefixed(h, key, kStemWords, unit_word, &u);
        if (r < 0) return r;
        if (u.n == 0) continue;
        if (u.n == 8) return PVS_OK;  // more may follow
        for (MO_INT32 k = 1; k < u.n; ++k)
            if (u.last[k] != u.last[0] || u.category[k] != u.category[0]) return PVS_OK;
        if ((u.category[0] & PVS_CAT_DEPARTMENT) == 0 && len != end) return PVS_OK;
        *last = u.last[0];
        *category = (u.category[0] & PVS_CAT_DEPARTMENT) ? PVS_CAT_DEPARTMENT : PVS_CAT_TITLE;
        return PVS_OK;
    }
    return PVS_OK;
}

// A string whose last character is read worse than the two before it (the one before it, of two)
// by more than a near form's gap: a department ending in a unit drawn alike ("広報室"), or the one
// keyword whose other characters are read before it ("開発部", "研究員", "課長").
MO_INT32 last_read_badly(PVS_STRING *s, MO_UINT16 mask, const MO_UINT8 *image, PVS_SRCH_HANDLE *h, MO_UINT16 *category,
                         MO_INT32 *keyword_len)
{
    const MO_INT32 n = s->char_num;
    if (n < 2) return PVS_OK;
    // a keyword of two characters: the second read worse than the first
    const bool worse = n == 2 ? static_cast<MO_INT32>(pvs_char_score(&s->ch[1], 0)) -
                                        static_cast<MO_INT32>(pvs_char_score(&s->ch[0], 0)) >
                                    kGap
                              : n > kUnitAfter && read_worse(s, n - 1, n - 1 - kUnitAfter);
    if (!worse) return PVS_OK;
    Found f;
    if (mask & PVS_CAT_DEPARTMENT) {
        const MO_INT32 r = search(s, n - 1, n, PVS_CAT_DEPARTMENT, 1, false, image, h, &f);
        if (r < 0) return r;
    }
    if (f.len == 1 && !f.ambiguous) {
        settle(s, n - 1, f);
        *category = PVS_CAT_DEPARTMENT;
        *keyword_len = 1;
        return PVS_OK;
    }
    MO_UINT16 last = 0, c = 0;
    const MO_INT32 r = only_ending(s, n - 1, mask, h, &last, &c);
    if (r < 0 || last == 0) return r;
    if (!pvs_post_promote(&s->ch[n - 1], last)) pvs_post_put_first(&s->ch[n - 1], last);
    *category = c;
    *keyword_len = c == PVS_CAT_TITLE ? n : 1;
    return PVS_OK;
}

}  // namespace

MO_INT32 pvs_post_near_shape_category(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, const MO_UINT8 *image,
                                      PVS_SRCH_HANDLE *h, MO_UINT16 *category, MO_INT32 *keyword_len)
{
    if (s == nullptr || h == nullptr || category == nullptr || keyword_len == nullptr) return PVS_ERR_POST_NULL;
    *category = 0;
    *keyword_len = 0;
    if (pvs_post_bad_count(s) || from < 0) return PVS_ERR_POST_RANGE;
    mask = static_cast<MO_UINT16>(mask & (PVS_CAT_DEPARTMENT | PVS_CAT_TITLE));
    if (mask == 0 || s->char_num - from < 2 || s->char_num - from > 2 * kLongest) return PVS_OK;
    PVS_STRING read;  // the string as read, put back when it is no run of keywords
    memcpy(&read, s, sizeof read);
    if (from == 0) join_last_pieces(s);
    const MO_INT32 n = s->char_num;
    for (MO_INT32 k = from; k < n; ++k) {
        if ((pvs_post_first(s, k) >> 8) == 0) {  // keywords of double-byte characters only
            memcpy(s, &read, sizeof read);
            return PVS_OK;
        }
    }
    MO_UINT16 key[kLongest + 1];
    MO_UINT16 cats = 0, first_cat = 0;
    MO_INT32 first_len = 0;
    bool mended = false;
    MO_INT32 r = PVS_OK;
    for (MO_INT32 at = from; at < n && r >= 0;) {
        MO_INT32 len = read_keyword(s, at, mask, h);
        if ((r = len) < 0) break;
        MO_UINT16 c = 0;
        if (!mended) {
            // a keyword longer than the one read, with one character drawn alike ("課晨" for
            // "課長") or, inside it, one no form holds
            Found near;
            if ((r = search(s, at, 0, mask, len + 1 > 2 ? len + 1 : 2, false, image, h, &near)) < 0) break;
            MO_INT32 off = 0;
            if (near.len > len && !near.ambiguous) {
                settle(s, at, near);
                off = near.len;
            } else if ((r = pvs_post_word_one_off(s, at, mask, len, kKeywordRead, h, &off)) < 0) {
                break;
            }
            if (off > len) {
                len = off;
                mended = true;
            }
        }
        if (len > 0) {
            for (MO_INT32 k = 0; k < len && k < kLongest; ++k)
                key[k] = pvs_post_first(s, at + k);
            if ((r = keyword_category(h, key, len, mask, &c)) < 0) break;
        } else {
            // a department keyword's stem before a keyword
            if ((r = read_stem(s, at, h, &len)) < 0 || len == 0) break;
            c = PVS_CAT_DEPARTMENT;
        }
        if (first_len == 0) {
            first_len = len;
            first_cat = c;
        }
        cats = static_cast<MO_UINT16>(cats | c);
        at += len;
        if (at == n && mended) {
            *category = (cats & PVS_CAT_DEPARTMENT) ? PVS_CAT_DEPARTMENT : first_cat;
            *keyword_len = first_len;
            return PVS_OK;
        }
    }
    memcpy(s, &read, sizeof read);
    if (r < 0 || from > 0) return r;
    join_last_pieces(s);
    r = last_read_badly(s, mask, image, h, category, keyword_len);
    if (r < 0 || *category == 0) memcpy(s, &read, sizeof read);
    return r;
}

namespace {

// Whether the first candidates spell the string whole as department and title keywords and
// stems of department keywords before a keyword. 1, 0 or a lookup error.
MO_INT32 spelled_as_keywords(const PVS_STRING *s, PVS_SRCH_HANDLE *h)
{
    constexpr MO_UINT16 kMask = PVS_CAT_DEPARTMENT | PVS_CAT_TITLE;
    for (MO_INT32 at = 0; at < s->char_num;) {
        MO_INT32 len = read_keyword(s, at, kMask, h);
        if (len == 0) {
            const MO_INT32 r = read_stem(s, at, h, &len);
            if (r < 0) return r;
        }
        if (len <= 0) return len;
        at += len;
    }
    return 1;
}

// One or two Latin letters read between two double-byte characters of a department or title (a
// kanji's stroke read as "Fi"), but for two capitals, go when the string reads whole as keywords
// without them.
MO_INT32 drop_stray_letters(PVS_STRING *s, PVS_SRCH_HANDLE *h)
{
    constexpr MO_INT32 kStray = 2;
    auto capital = [](MO_UINT16 c) { return c >= 'A' && c <= 'Z'; };
    auto letter = [&](MO_UINT16 c) { return capital(c) || (c >= 'a' && c <= 'z'); };
    for (MO_INT32 at = 1; at + 1 < s->char_num; ++at) {
        if ((pvs_post_first(s, at - 1) >> 8) == 0 || !letter(pvs_post_first(s, at))) continue;
        MO_INT32 end = at;
        while (end < s->char_num && end - at < kStray && letter(pvs_post_first(s, end)))
            ++end;
        if (end >= s->char_num || (pvs_post_first(s, end) >> 8) == 0) continue;
        if (end - at == kStray && capital(pvs_post_first(s, at)) && capital(pvs_post_first(s, at + 1)))
            continue;  // a short word in capitals ("IT")
        PVS_STRING read;
        memcpy(&read, s, sizeof read);
        pvs_post_remove_chars(s, at, end - at);
        const MO_INT32 r = spelled_as_keywords(s, h);
        if (r == 1) return PVS_OK;
        memcpy(s, &read, sizeof read);
        if (r < 0) return r;
    }
    return PVS_OK;
}

// Characters of a company's kind word looked for.
constexpr MO_INT32 kKindWord = 4;

// The word of a company's kind just before its form (or ending the string after a form at its
// start).
MO_INT32 fix_company(PVS_STRING *s, const MO_UINT8 *image, PVS_SRCH_HANDLE *h)
{
    const MO_INT32 n = s->char_num;
    MO_INT32 end = n;
    for (MO_INT32 at = 1; at + 1 < n && end == n; ++at) {
        const MO_INT32 form = read_keyword(s, at, PVS_CAT_COMPANY, h);
        if (form < 0) return form;
        if (form == n - at) end = at;
    }
    for (MO_INT32 k = 2; k <= kKindWord && end - k >= 0; ++k) {
        const MO_INT32 kind = read_keyword(s, end - k, PVS_CAT_COMPANY, h);
        if (kind < 0) return kind;
        if (kind == k) return PVS_OK;
        MO_INT32 len = 0;
        const MO_INT32 r = pvs_post_word_near_shape(s, end - k, end, PVS_CAT_COMPANY, 2, image, h, &len);
        if (r < 0 || len > 0) return r;
    }
    return PVS_OK;
}

}  // namespace

MO_INT32 pvs_post_fix_near_shapes(PVS_STRING *s, const MO_UINT8 *image, PVS_SRCH_HANDLE *h)
{
    if (s == nullptr || h == nullptr) return PVS_ERR_POST_NULL;
    if (pvs_post_bad_count(s)) return PVS_ERR_POST_RANGE;
    switch (s->category) {
    case PVS_CAT_COMPANY:
        return fix_company(s, image, h);
    case PVS_CAT_ADDRESS: {
        MO_INT32 mended = 0;
        return pvs_post_fix_town(s, image, h, &mended);
    }
    case PVS_CAT_DEPARTMENT:
    case PVS_CAT_TITLE: {
        const MO_INT32 r = drop_stray_letters(s, h);
        return r < 0 ? r : fix_keywords(s, image, h);
    }
    default:
        return PVS_OK;
    }
}
