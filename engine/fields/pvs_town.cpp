// The town after an address's place names, read with one character taken for one drawn like it:
// the dictionary holds each town under its municipality, and one town of it within one character
// of the reading is put back.
#include "pvs_town.h"

#include "dictionary/pvs_wordcorr.h"
#include "pvs_corr.h"
#include "pvs_judge.h"
#include "pvs_nearform.h"
#include "pvs_words.h"

namespace {

// Longest place name looked for (a prefecture, a designated city and its ward).
constexpr MO_INT32 kLongest = 12;
// Characters of a town's name at most, as the dictionary holds them.
constexpr MO_INT32 kTownLongest = 8;
// Words looked at under one municipality: the largest holds about 1,100 towns.
constexpr MO_INT32 kTownWords = 3000;
// A character read worse than the others of the word by more than this is read badly.
constexpr MO_INT32 kGap = 64;

constexpr MO_UINT16 kWideSpace = 0x8140;
// The mark the dictionary keeps its towns behind, apart from the other place names: mark,
// municipality, town.
constexpr MO_UINT16 kTownMark = 0x0001;
// The last characters of municipalities: city, ward, town, village.
constexpr MO_UINT16 kMunicipalityEnds[] = {0x8E73, 0x8BE6, 0x92AC, 0x91BA};

bool municipality_end(MO_UINT16 c)
{
    for (const MO_UINT16 e : kMunicipalityEnds)
        if (e == c) return true;
    return false;
}

// Exact lookup: 1 a word of the address category, 0 none, or a lookup error.
MO_INT32 place_word(PVS_SRCH_HANDLE *h, const MO_UINT16 *key)
{
    const MO_INT32 r = pvs_srch_awnn(h, key, PVS_SRCH_EXACT);
    if (r < 0) return r;
    MO_UINT16 category = 0;
    return h->result_len > 0 && pvs_post_dstng_get_category(&category, h) >= 0 &&
                   (category & PVS_CAT_ADDRESS) != 0
               ? 1
               : 0;
}

// The longest place name the first candidates spell from character from, 0 none, or an error.
MO_INT32 longest_place(const PVS_STRING *s, MO_INT32 from, PVS_SRCH_HANDLE *h)
{
    MO_UINT16 key[kLongest + 1];
    MO_INT32 best = 0;
    for (MO_INT32 k = 0; k < kLongest && from + k < s->char_num; ++k) {
        key[k] = pvs_post_first(s, from + k);
        key[k + 1] = 0;
        MO_INT32 r = pvs_srch_awnn(h, key, PVS_SRCH_PREFIX);
        if (r < 0) return r;
        if (h->result_len <= 0) break;
        if ((r = place_word(h, key)) < 0) return r;
        if (r == 1 && k >= 1) best = k + 1;
    }
    return best;
}

// What may follow a town: a house number's digit, a separator or a space.
bool after_town(MO_UINT16 c)
{
    return pvs_post_is_numstr(c) || c == '-' || c == ' ' || c == kWideSpace || c == 0x815B || c == 0x817C ||
           c == 0x815D || c == 0x815C;
}

// How surely a town's character stands where another was read, surest last.
enum Likeness : MO_INT32 { kUnlike, kReadBadly, kNearShape, kCandidate };

struct Towns {
    const PVS_STRING *s;
    const MO_UINT8 *image;
    MO_INT32 key_len;  // the mark's and the municipality's characters
    MO_INT32 at;       // where the town would start
    bool any;          // the municipality holds towns
    bool whole;        // a town is read whole
    Likeness best;     // the surest likeness of the towns read but for one character
    MO_INT32 found;    // mends of that likeness
    MO_INT32 odd;      // the odd character's place in the string
    MO_UINT16 code;    // the town's character there
    MO_INT32 split;    // towns read whole but for one character cut in two, the pieces in one box
    MO_INT32 split_at;  // the first piece's place in the string
    MO_UINT16 split_code;
};

// The town of len characters read in len + 1 with one of its characters cut in two pieces that lie
// within one character's box, the others read.
void split_town(Towns *t, const MO_UINT16 *town, MO_INT32 len)
{
    const MO_INT32 end = t->at + len + 1;
    if (end > t->s->char_num || (end < t->s->char_num && !after_town(pvs_post_first(t->s, end)))) return;
    MO_INT32 j = 0;
    while (j < len && town[j] == pvs_post_first(t->s, t->at + j))
        ++j;
    if (j == len) return;
    for (MO_INT32 k = j + 1; k < len; ++k)
        if (town[k] != pvs_post_first(t->s, t->at + k + 1)) return;
    if (!pvs_post_within_one(t->s, t->at + j)) return;
    if (t->split > 0 && t->split_at == t->at + j && t->split_code == town[j]) return;
    ++t->split;
    t->split_at = t->at + j;
    t->split_code = town[j];
}

// Whether code is a near shape of read in the recognition dictionary, either way.
bool near_shape(const MO_UINT8 *image, MO_UINT16 read, MO_UINT16 code)
{
    MO_UINT16 near[PVS_NEAR_SHAPES];
    MO_INT32 m = pvs_near_shapes(image, read, near);
    for (MO_INT32 k = 0; k < m; ++k)
        if (near[k] == code) return true;
    m = pvs_near_shapes(image, code, near);
    for (MO_INT32 k = 0; k < m; ++k)
        if (near[k] == read) return true;
    return false;
}

// How the town's character code may stand at its odd character odd of len.
Likeness likeness(const Towns *t, MO_INT32 odd, MO_INT32 len, MO_UINT16 code)
{
    const PVS_CHAR *c = &t->s->ch[t->at + odd];
    if (pvs_corr_find(c, code) > 0) return kCandidate;
    // the templates are looked through only while a near shape may still count
    if (t->best > kNearShape) return kUnlike;
    if (near_shape(t->image, pvs_char_code(c, 0), code)) return kNearShape;
    MO_INT32 worst = -1;
    for (MO_INT32 k = 0; k < len; ++k)
        if (k != odd && pvs_char_score(&t->s->ch[t->at + k], 0) > worst) worst = pvs_char_score(&t->s->ch[t->at + k], 0);
    return worst >= 0 && static_cast<MO_INT32>(pvs_char_score(c, 0)) - worst > kGap ? kReadBadly : kUnlike;
}

bool town_word(void *context, const PVS_SRCH_HANDLE *h)
{
    Towns *t = static_cast<Towns *>(context);
    const MO_INT32 len = h->reading_len - t->key_len;
    if (len <= 0) return false;
    t->any = true;
    if (len > kTownLongest || t->at + len > t->s->char_num) return false;
    MO_UINT16 category = 0;
    if (pvs_post_dstng_get_category(&category, h) < 0 || (category & PVS_CAT_ADDRESS) == 0) return false;
    split_town(t, h->reading + t->key_len, len);
    const MO_INT32 end = t->at + len;
    if (end < t->s->char_num && !after_town(pvs_post_first(t->s, end))) return false;
    MO_INT32 odd = -1;
    for (MO_INT32 k = 0; k < len; ++k) {
        if (h->reading[t->key_len + k] == pvs_post_first(t->s, t->at + k)) continue;
        if (odd >= 0) return false;
        odd = k;
    }
    if (odd < 0) {
        t->whole = true;
        return true;
    }
    const MO_UINT16 code = h->reading[t->key_len + odd];
    const Likeness like = likeness(t, odd, len, code);
    if (like == kUnlike || like < t->best) return false;
    // the same mend offered again by a longer town is no second town
    if (like == t->best && t->odd == t->at + odd && t->code == code) return false;
    t->found = like == t->best ? t->found + 1 : 1;
    t->best = like;
    t->odd = t->at + odd;
    t->code = code;
    return false;
}

}  // namespace

MO_INT32 pvs_post_fix_town(PVS_STRING *s, const MO_UINT8 *image, PVS_SRCH_HANDLE *h, MO_INT32 *mended)
{
    if (s == nullptr || h == nullptr || mended == nullptr) return PVS_ERR_POST_NULL;
    *mended = 0;
    if (pvs_post_bad_count(s)) return PVS_ERR_POST_RANGE;
    const MO_INT32 n = s->char_num;
    // the place names read from the first one on (what stands before it read as anything)
    MO_INT32 start = 0, len = 0;
    for (; start + 1 < n; ++start) {
        if ((len = longest_place(s, start, h)) < 0) return len;
        if (len > 0) break;
    }
    if (len == 0) return PVS_OK;
    MO_INT32 end = start;
    while (len > 0) {
        end += len;
        if ((len = end < n ? longest_place(s, end, h) : 0) < 0) return len;
    }
    if (end >= n || !municipality_end(pvs_post_first(s, end - 1))) return PVS_OK;
    // the longest municipality ending there that holds towns
    MO_UINT16 key[kLongest + 2];
    key[0] = kTownMark;
    const MO_INT32 longest = end - start < kLongest ? end - start : kLongest;
    for (MO_INT32 k = longest; k >= 2; --k) {
        pvs_srch_first_word(s, end - k, k, key + 1);
        MO_INT32 r = place_word(h, key + 1);
        if (r < 0) return r;
        if (r == 0) continue;
        Towns t{};
        t.s = s;
        t.image = image;
        t.key_len = k + 1;
        t.at = end;
        if ((r = pvs_srch_awnn(h, key, PVS_SRCH_PREFIX)) < 0) return r;
        if (h->result_len <= 0) continue;
        if ((r = pvs_srch_each_prefixed(h, key, kTownWords, town_word, &t)) < 0) return r;
        if (!t.any) continue;
        if (t.whole) return PVS_OK;
        if (t.best != kUnlike) {
            if (t.found != 1) return PVS_OK;
            pvs_post_put_first(&s->ch[t.odd], t.code);
        } else {
            // no town one character off: one with a character cut in two
            if (t.split != 1) return PVS_OK;
            pvs_post_join_pieces(s, t.split_at);
            pvs_post_put_first(&s->ch[t.split_at], t.split_code);
        }
        *mended = 1;
        return PVS_OK;
    }
    return PVS_OK;
}
