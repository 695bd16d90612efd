// Field words read with near forms: a word of the keyword dictionary whose characters each stand
// among the first candidates of a stretch of the string replaces the first candidates' reading.
#include "pvs_words.h"

#include <string.h>

#include "dictionary/pvs_wordcorr.h"
#include "pvs_corr.h"
#include "pvs_judge.h"

namespace {

// A near form stands among the first three candidates, its score close to the first one's.
constexpr MO_INT32 kRanks = 3;
constexpr MO_INT32 kGap = 64;

// Two pieces of one character fit, together, within this share (%) of the box of the kanji before.
constexpr MO_INT32 kPieceBox = 125;

// Longest word looked for (a prefecture, a designated city and its ward).
constexpr MO_INT32 kLongest = 12;

struct Walk {
    PVS_SRCH_HANDLE *h;
    const PVS_STRING *s;
    MO_INT32 from;
    MO_INT32 room;      // characters the word may take
    MO_UINT16 mask;     // categories admitted
    bool to_end;        // the word must end the string
    MO_UINT16 key[kLongest + 1];
    MO_INT32 best_len;  // longest admitted word, 0 none
    MO_INT32 best_cost;
    bool best_plain;  // the first candidates spell it
    MO_UINT16 best[kLongest];
    MO_INT32 plain_len;  // longest word of any category the first candidates spell
};

// Category of the word found by the last exact lookup, 0 when none or unreadable.
MO_UINT16 found_category(const PVS_SRCH_HANDLE *h)
{
    MO_UINT16 c = 0;
    return pvs_post_dstng_get_category(&c, h) < 0 ? 0 : c;
}

// How many of c's first candidates are near forms.
MO_INT32 near_forms(const PVS_CHAR *c)
{
    const MO_INT32 cands = pvs_post_cands(c);
    const MO_INT32 base = pvs_char_score(c, 0);
    MO_INT32 r = 0;
    while (r < cands && r < kRanks && (r == 0 || static_cast<MO_INT32>(pvs_char_score(c, r)) - base <= kGap))
        ++r;
    return r;
}

// Extends the key at depth d with each near form of character from + d. 0 or a lookup error.
MO_INT32 extend(Walk *w, MO_INT32 d, MO_INT32 cost, bool plain)
{
    const PVS_CHAR *c = &w->s->ch[w->from + d];
    const MO_INT32 forms = near_forms(c);
    for (MO_INT32 r = 0; r < forms; ++r) {
        const MO_INT32 gap = static_cast<MO_INT32>(pvs_char_score(c, r)) - pvs_char_score(c, 0);
        const MO_INT32 at = cost + (gap > 0 ? gap : 0);
        w->key[d] = pvs_char_code(c, r);
        w->key[d + 1] = 0;
        if (w->key[d] == 0) continue;
        MO_INT32 e = pvs_srch_awnn(w->h, w->key, PVS_SRCH_EXACT);
        if (e < 0) return e;
        const MO_INT32 len = d + 1;
        if (w->h->result_len > 0 && len >= 2) {
            if (plain && r == 0 && len > w->plain_len) w->plain_len = len;
            const bool ends = !w->to_end || w->from + len == w->s->char_num;
            const bool first = plain && r == 0;
            if ((found_category(w->h) & w->mask) != 0 && ends &&
                (len > w->best_len || (len == w->best_len && (first || (!w->best_plain && at < w->best_cost))))) {
                w->best_len = len;
                w->best_cost = at;
                w->best_plain = first;
                for (MO_INT32 k = 0; k < len; ++k)
                    w->best[k] = w->key[k];
            }
        }
        if (len >= w->room) continue;
        e = pvs_srch_awnn(w->h, w->key, PVS_SRCH_PREFIX);
        if (e < 0) return e;
        if (w->h->result_len <= 0) continue;
        e = extend(w, d + 1, at, plain && r == 0);
        if (e < 0) return e;
    }
    return PVS_OK;
}

// Whether code stands among the near forms of c.
bool near_form(const PVS_CHAR *c, MO_UINT16 code)
{
    const MO_INT32 forms = near_forms(c);
    for (MO_INT32 r = 0; r < forms; ++r)
        if (pvs_char_code(c, r) == code) return true;
    return false;
}

// A word with one character that is no near form of the string's: at least this many characters
// read before it and after it.
constexpr MO_INT32 kOffLead = 1, kOffTail = 1;

// Characters a word with its odd one at lead must read after it, read characters in all at least.
MO_INT32 off_tail(MO_INT32 lead, MO_INT32 read)
{
    return lead + kOffTail >= read ? kOffTail : read - lead;
}

// Words looked at under one lead.
constexpr MO_INT32 kOffWords = 4000;

struct OneOff {
    const PVS_STRING *s;
    MO_INT32 from, lead, room;
    MO_INT32 shorter;  // words of this length or shorter are no answer
    MO_INT32 read;     // characters read in all at least
    MO_UINT16 mask;
    MO_INT32 best_len;
    bool ambiguous;
    MO_UINT16 best[kLongest];
    bool pieces;  // the best word's last character stands on two pieces
};

// A fitting word of len characters: the longest stands, two of one length make it ambiguous.
void offer(OneOff *o, const MO_UINT16 *reading, MO_INT32 len)
{
    bool same = len == o->best_len;
    for (MO_INT32 k = 0; k < len && same; ++k)
        same = o->best[k] == reading[k];
    if (len == o->best_len) {
        o->ambiguous = o->ambiguous || !same;
        return;
    }
    o->best_len = len;
    o->ambiguous = false;
    for (MO_INT32 k = 0; k < len; ++k)
        o->best[k] = reading[k];
}

bool one_off_word(void *context, const PVS_SRCH_HANDLE *h)
{
    OneOff *o = static_cast<OneOff *>(context);
    const MO_INT32 len = h->reading_len;
    if (len < o->lead + 1 + off_tail(o->lead, o->read) || len <= o->shorter || len > o->room || len < o->best_len) return false;
    if ((found_category(h) & o->mask) == 0) return false;
    if (h->reading[o->lead] == pvs_post_first(o->s, o->from + o->lead)) return false;
    // an odd first character is one that no candidate holds
    if (o->lead == 0 && pvs_corr_find(&o->s->ch[o->from], h->reading[0]) > 0) return false;
    for (MO_INT32 k = o->lead + 1; k < len; ++k)
        if (!near_form(&o->s->ch[o->from + k], h->reading[k])) return false;
    offer(o, h->reading, len);
    return false;
}

// A walk for words of more than shorter characters from character from, odd at lead 0 until set.
OneOff one_off_at(const PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 shorter, MO_INT32 read)
{
    OneOff o{};
    o.s = s;
    o.from = from;
    o.room = s->char_num - from < kLongest ? s->char_num - from : kLongest;
    o.mask = mask;
    o.shorter = shorter;
    o.read = read;
    return o;
}

// The double-byte kanji codes, by runs of lead bytes (the trail bytes of each lead are checked).
struct KanjiRow {
    MO_UINT32 first, last;
};
constexpr KanjiRow kKanjiRows[] = {{0x889F, 0x9FFC}, {0xE040, 0xEAA4}};

// The arguments every word walk takes: errors, else PVS_OK with no word found yet.
MO_INT32 walk_args(const PVS_STRING *s, MO_INT32 from, const PVS_SRCH_HANDLE *h, MO_INT32 *length)
{
    if (s == nullptr || h == nullptr || length == nullptr) return PVS_ERR_POST_NULL;
    *length = 0;
    if (pvs_post_bad_count(s) || from < 0 || from >= s->char_num) return PVS_ERR_POST_RANGE;
    return PVS_OK;
}

// The word found by a walk, unless two fit, with its odd character at lead put back.
void settle(const OneOff &o, MO_INT32 lead, PVS_STRING *s, MO_INT32 *length)
{
    if (o.best_len == 0 || o.ambiguous) return;
    pvs_post_put_first(&s->ch[o.from + lead], o.best[lead]);
    for (MO_INT32 k = lead + 1; k < o.best_len; ++k)
        pvs_post_promote(&s->ch[o.from + k], o.best[k]);
    *length = o.best_len;
}

}  // namespace

MO_INT32 pvs_post_word_one_off(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 longer_than, MO_INT32 read,
                               PVS_SRCH_HANDLE *h, MO_INT32 *length)
{
    if (const MO_INT32 e = walk_args(s, from, h, length); e != PVS_OK) return e;
    OneOff o = one_off_at(s, from, mask, longer_than, read);
    MO_UINT16 key[kLongest + 1];
    MO_INT32 best_lead = 0;
    for (MO_INT32 lead = kOffLead; lead + 1 + off_tail(lead, read) <= o.room; ++lead) {
        pvs_srch_first_word(s, from, lead, key);
        MO_INT32 r = pvs_srch_awnn(h, key, PVS_SRCH_PREFIX);
        if (r < 0) return r;
        if (h->result_len <= 0) break;
        const MO_INT32 before = o.best_len;
        o.lead = lead;
        r = pvs_srch_each_prefixed(h, key, kOffWords, one_off_word, &o);
        if (r < 0) return r;
        if (o.best_len > before) best_lead = lead;
    }
    settle(o, best_lead, s, length);
    return PVS_OK;
}

MO_INT32 pvs_post_word_first_off(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 read, PVS_SRCH_HANDLE *h,
                                 MO_INT32 *length)
{
    if (const MO_INT32 e = walk_args(s, from, h, length); e != PVS_OK) return e;
    OneOff o = one_off_at(s, from, mask, 0, read);
    if (1 + off_tail(0, read) > o.room) return PVS_OK;
    // each kanji before the second character read: the dictionary is searched by its prefixes
    MO_UINT16 key[3] = {0, pvs_post_first(s, from + 1), 0};
    for (const KanjiRow &row : kKanjiRows) {
        for (MO_UINT32 code = row.first; code <= row.last; ++code) {
            const MO_UINT32 trail = code & 0xFFu;
            if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
            key[0] = static_cast<MO_UINT16>(code);
            MO_INT32 r = pvs_srch_awnn(h, key, PVS_SRCH_PREFIX);
            if (r < 0) return r;
            if (h->result_len <= 0) continue;
            if ((r = pvs_srch_each_prefixed(h, key, kOffWords, one_off_word, &o)) < 0) return r;
        }
    }
    settle(o, 0, s, length);
    return PVS_OK;
}

void pvs_post_put_first(PVS_CHAR *c, MO_UINT16 code)
{
    MO_INT32 n = pvs_post_cands(c);
    if (n == PVS_CANDIDATES) --n;
    for (MO_INT32 k = n; k > 0; --k) {
        pvs_char_set_code(c, k, pvs_char_code(c, k - 1));
        pvs_char_set_score(c, k, pvs_char_score(c, k - 1));
        c->attr[k] = c->attr[k - 1];
    }
    pvs_char_set_code(c, 0, code);
    pvs_char_set_score(c, 0, 0);
    c->cand_num = n + 1;
}

namespace {

// The last characters of place names: prefecture, city, ward, town, village and district.
constexpr MO_UINT16 kPlaceSuffixes[] = {0x9373, 0x93B9, 0x957B, 0x8CA7, 0x8E73, 0x8BE6, 0x92AC, 0x91BA, 0x8C53};

bool place_suffix(MO_UINT16 code)
{
    for (const MO_UINT16 c : kPlaceSuffixes)
        if (c == code) return true;
    return false;
}

// A kanji that may stand where a suffix was misread: double-byte, no kana, no numeral, no mark.
bool kanji_slot(MO_UINT16 code)
{
    return code >= 0x889F && !pvs_post_is_numstr(code);
}

// Hands each word that opens with a near form of the walk's first character to each. 0 or an error.
MO_INT32 each_word_opening(OneOff *o, PVS_SRCH_HANDLE *h, bool (*each)(void *, const PVS_SRCH_HANDLE *))
{
    const PVS_CHAR *c = &o->s->ch[o->from];
    const MO_INT32 forms = near_forms(c);
    for (MO_INT32 r = 0; r < forms; ++r) {
        const MO_UINT16 key[2] = {pvs_char_code(c, r), 0};
        if (key[0] == 0) continue;
        MO_INT32 e = pvs_srch_awnn(h, key, PVS_SRCH_PREFIX);
        if (e < 0) return e;
        if (h->result_len <= 0) continue;
        if ((e = pvs_srch_each_prefixed(h, key, kOffWords, each, o)) < 0) return e;
    }
    return PVS_OK;
}

bool suffix_off_word(void *context, const PVS_SRCH_HANDLE *h)
{
    OneOff *o = static_cast<OneOff *>(context);
    const MO_INT32 len = h->reading_len;
    if (len - 1 < o->read || len <= o->shorter || len > o->room || len < o->best_len) return false;
    if ((found_category(h) & o->mask) == 0 || !place_suffix(h->reading[len - 1])) return false;
    const PVS_CHAR *last = &o->s->ch[o->from + len - 1];
    // a kanji cut in two pieces, one read as a single-byte sign ("1Z")
    const bool pieces = !kanji_slot(pvs_char_code(last, 0)) && pvs_post_pieces_of_one(o->s, o->from + len - 1);
    if (!pieces && (!kanji_slot(pvs_char_code(last, 0)) || near_form(last, h->reading[len - 1]))) return false;
    // a kanji read as well as the name before it is the address's own (a town after the city)
    MO_INT32 worst = 0;
    for (MO_INT32 k = 0; k + 1 < len; ++k) {
        const PVS_CHAR *c = &o->s->ch[o->from + k];
        if (!near_form(c, h->reading[k])) return false;
        if (pvs_char_score(c, 0) > worst) worst = pvs_char_score(c, 0);
    }
    MO_INT32 odd = pvs_char_score(last, 0);
    if (pieces && pvs_char_score(last + 1, 0) > odd) odd = pvs_char_score(last + 1, 0);
    if (odd - worst <= kGap) return false;
    const MO_INT32 before = o->best_len;
    offer(o, h->reading, len);
    if (o->best_len != before) o->pieces = pieces;
    return false;
}

}  // namespace

MO_INT32 pvs_post_word_suffix_off(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 longer_than, MO_INT32 read,
                                  PVS_SRCH_HANDLE *h, MO_INT32 *length)
{
    if (const MO_INT32 e = walk_args(s, from, h, length); e != PVS_OK) return e;
    OneOff o = one_off_at(s, from, mask, longer_than, read);
    if (read + 1 > o.room) return PVS_OK;
    const MO_INT32 e = each_word_opening(&o, h, suffix_off_word);
    if (e < 0) return e;
    if (o.best_len == 0 || o.ambiguous) return PVS_OK;
    if (o.pieces) pvs_post_join_pieces(s, from + o.best_len - 1);
    pvs_post_put_first(&s->ch[from + o.best_len - 1], o.best[o.best_len - 1]);
    for (MO_INT32 k = 0; k + 1 < o.best_len; ++k)
        pvs_post_promote(&s->ch[from + k], o.best[k]);
    *length = o.best_len;
    return PVS_OK;
}

bool pvs_post_pieces_of_one(const PVS_STRING *s, MO_INT32 k)
{
    return pvs_post_within_one(s, k) &&
           !(pvs_post_wide(pvs_post_first(s, k)) && pvs_post_wide(pvs_post_first(s, k + 1)));
}

bool pvs_post_within_one(const PVS_STRING *s, MO_INT32 k)
{
    if (s == nullptr || pvs_post_bad_count(s) || k < 1 || k + 1 >= s->char_num) return false;
    const PVS_CHAR *a = &s->ch[k], *b = &s->ch[k + 1], *ref = &s->ch[k - 1];
    if (!pvs_post_wide(pvs_char_code(ref, 0)) || ref->width <= 0 || ref->height <= 0) return false;
    const MO_INT32 x0 = a->x < b->x ? a->x : b->x, y0 = a->y < b->y ? a->y : b->y;
    const MO_INT32 x1 = a->x + a->width > b->x + b->width ? a->x + a->width : b->x + b->width;
    const MO_INT32 y1 = a->y + a->height > b->y + b->height ? a->y + a->height : b->y + b->height;
    return 100 * (x1 - x0) <= kPieceBox * ref->width && 100 * (y1 - y0) <= kPieceBox * ref->height;
}

void pvs_post_join_pieces(PVS_STRING *s, MO_INT32 k)
{
    if (s == nullptr || pvs_post_bad_count(s) || k < 0 || k + 1 >= s->char_num) return;
    PVS_CHAR *a = &s->ch[k];
    const PVS_CHAR *b = &s->ch[k + 1];
    const MO_INT32 x1 = a->x + a->width > b->x + b->width ? a->x + a->width : b->x + b->width;
    const MO_INT32 y1 = a->y + a->height > b->y + b->height ? a->y + a->height : b->y + b->height;
    if (b->x < a->x) a->x = b->x;
    if (b->y < a->y) a->y = b->y;
    a->width = x1 - a->x;
    a->height = y1 - a->y;
    for (MO_INT32 j = k + 1; j + 1 < s->char_num; ++j)
        s->ch[j] = s->ch[j + 1];
    --s->char_num;
}

bool pvs_post_promote(PVS_CHAR *c, MO_UINT16 code)
{
    const MO_INT32 k = pvs_corr_find(c, code);
    if (k < 1) return false;
    pvs_corr_lift(c, k);
    pvs_char_set_score(c, 0, 0);
    return true;
}

MO_INT32 pvs_post_word_at(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 to_end, PVS_SRCH_HANDLE *h,
                          MO_INT32 *length)
{
    if (const MO_INT32 e = walk_args(s, from, h, length); e != PVS_OK) return e;
    Walk w{};
    w.h = h;
    w.s = s;
    w.from = from;
    w.room = s->char_num - from < kLongest ? s->char_num - from : kLongest;
    w.mask = mask;
    w.to_end = to_end != 0;
    const MO_INT32 r = extend(&w, 0, 0, true);
    if (r < 0) return r;
    // a reading that is itself a word stands; a near form counts only where it reads further
    if (w.best_len == 0) return PVS_OK;
    if (w.best_plain) {
        *length = w.best_len;
        return PVS_OK;
    }
    if (w.best_len <= w.plain_len) return PVS_OK;
    for (MO_INT32 k = 0; k < w.best_len; ++k)
        pvs_post_promote(&s->ch[from + k], w.best[k]);
    *length = w.best_len;
    return PVS_OK;
}

namespace {

constexpr MO_UINT16 kWard = 0x8BE6, kTown = 0x92AC, kVillage = 0x91BA;
// The last characters of prefecture names (都, 道, 府, 県).
constexpr MO_UINT16 kPrefectureEnds[] = {0x9373, 0x93B9, 0x957B, 0x8CA7};

// Where a prefecture's name of three or four characters would end, at from + 2 or from + 3: the
// character after it, 0 none.
MO_INT32 prefecture_end(const PVS_STRING *s, MO_INT32 from)
{
    for (MO_INT32 k = from + 2; k <= from + 3 && k < s->char_num; ++k)
        for (const MO_UINT16 end : kPrefectureEnds)
            if (pvs_post_first(s, k) == end) return k + 1;
    return 0;
}

bool prefecture_ahead(const PVS_STRING *s, MO_INT32 from)
{
    return prefecture_end(s, from) > 0;
}
constexpr MO_UINT16 kPostalMark = 0x81A7, kWideSpace = 0x8140;
constexpr MO_UINT16 kPrefectural = 0x97A7, kPrefectureOffice = 0x92A1;

// Characters read in a word with an odd one: three among thousands of place names, two among the
// few hundred keywords.
constexpr MO_INT32 kPlaceRead = 3, kKeywordRead = 2;
// Characters of a department keyword of a section's name and its unit.
constexpr MO_INT32 kUnitWord = 3;

// Characters of a prefecture's name at most, its suffix with them (神奈川県).
constexpr MO_INT32 kPrefectureLongest = 4;

// A prefecture of o->lead characters before the names read from there on: the word opens with a
// near form of the first character, its prefecture ends at lead with a prefecture's end and the
// names after it are the string's first candidates.
bool prefecture_before_word(void *context, const PVS_SRCH_HANDLE *h)
{
    OneOff *o = static_cast<OneOff *>(context);
    const MO_INT32 len = h->reading_len;
    if (len < o->lead + o->read || len > o->room || len < o->best_len) return false;
    if ((found_category(h) & o->mask) == 0) return false;
    bool end = false;
    for (const MO_UINT16 e : kPrefectureEnds)
        end = end || h->reading[o->lead - 1] == e;
    if (!end) return false;
    for (MO_INT32 k = o->lead; k < len; ++k)
        if (h->reading[k] != pvs_post_first(o->s, o->from + k)) return false;
    offer(o, h->reading, len);
    return false;
}

// The prefecture's characters [from, city) read with odd characters before a name read at city:
// the prefecture of that name whose first character is a near form of the string's.
MO_INT32 prefecture_before(PVS_STRING *s, MO_INT32 from, MO_INT32 city, PVS_SRCH_HANDLE *h)
{
    OneOff o = one_off_at(s, from, PVS_CAT_ADDRESS, 0, 2);
    o.lead = city - from;
    MO_INT32 e = each_word_opening(&o, h, prefecture_before_word);
    if (e < 0) return e;
    // none: a character of the prefecture read in two pieces ("兵納ハM神戸市", its 県 as ハ and M)
    // counts as one, and the pieces become one when a prefecture then fits
    for (MO_INT32 k = from + 1; o.best_len == 0 && k + 1 < city; ++k) {
        if (!pvs_post_pieces_of_one(s, k)) continue;
        const PVS_CHAR first = s->ch[k], second = s->ch[k + 1];
        pvs_post_join_pieces(s, k);
        o = one_off_at(s, from, PVS_CAT_ADDRESS, 0, 2);
        o.lead = city - 1 - from;
        if ((e = each_word_opening(&o, h, prefecture_before_word)) < 0) return e;
        if (o.best_len > 0 && !o.ambiguous) break;
        // no prefecture with them joined either: the pieces stand as read
        memmove(&s->ch[k + 2], &s->ch[k + 1], sizeof(PVS_CHAR) * static_cast<size_t>(s->char_num - k - 1));
        s->ch[k] = first;
        s->ch[k + 1] = second;
        ++s->char_num;
        o.best_len = 0;
    }
    if (o.best_len == 0 || o.ambiguous) return PVS_OK;
    for (MO_INT32 k = 0; k < o.lead; ++k)
        if (!pvs_post_promote(&s->ch[from + k], o.best[k]) && pvs_post_first(s, from + k) != o.best[k])
            pvs_post_put_first(&s->ch[from + k], o.best[k]);
    return PVS_OK;
}

// *at: where the names after a prefecture read with odd characters start: after its end two or
// three characters on, else where a name stands three or four on; 0 none. 0 or an error.
MO_INT32 names_after_prefecture(PVS_STRING *s, MO_INT32 from, PVS_SRCH_HANDLE *h, MO_INT32 *at)
{
    *at = prefecture_end(s, from);
    for (MO_INT32 k = kPrefectureLongest - 1; *at == 0 && k <= kPrefectureLongest && from + k + 1 < s->char_num; ++k) {
        MO_INT32 len = 0;
        const MO_INT32 r = pvs_post_word_at(s, from + k, PVS_CAT_ADDRESS, 0, h, &len);
        if (r < 0) return r;
        if (len > 0) *at = from + k;
    }
    return PVS_OK;
}

// Place names from the start of an address: prefecture, city, ward or town, each continuing the
// one before; a ward, town or village ends them.
MO_INT32 fix_places(PVS_STRING *s, PVS_SRCH_HANDLE *h)
{
    const MO_INT32 n = s->char_num;
    MO_INT32 at = 0;
    while (at < n) {
        const MO_UINT16 c = pvs_post_first(s, at);
        if (pvs_post_wide(c) && c != kPostalMark && c != kWideSpace) break;
        ++at;
    }
    const MO_INT32 start = at;
    MO_INT32 after_prefecture = 0;
    while (at + 1 < n) {
        MO_INT32 len = 0;
        MO_INT32 r = pvs_post_word_at(s, at, PVS_CAT_ADDRESS, 0, h, &len);
        if (r < 0) return r;
        // a character no near form of the right one, inside a name longer than the one read
        MO_INT32 off = 0;
        if ((r = pvs_post_word_one_off(s, at, PVS_CAT_ADDRESS, len, kPlaceRead, h, &off)) < 0) return r;
        if (off > len) len = off;
        // a name read but for its suffix, the character after it read as another kanji
        if ((r = pvs_post_word_suffix_off(s, at, PVS_CAT_ADDRESS, len, kPlaceRead, h, &off)) < 0) return r;
        if (off > len) len = off;
        // no name at all from the start, a prefecture's by its end: its first character may be the
        // odd one
        if (len == 0 && at == start && prefecture_ahead(s, at) &&
            (r = pvs_post_word_first_off(s, at, PVS_CAT_ADDRESS, kPlaceRead, h, &len)) < 0)
            return r;
        // still none: the names after the prefecture are put back first, then its first
        // character is looked for again with the longer names they make
        if (len == 0 && at == start && after_prefecture == 0) {
            if ((r = names_after_prefecture(s, at, h, &after_prefecture)) < 0) return r;
            if (after_prefecture > 0) {
                at = after_prefecture;
                continue;
            }
        }
        if (len <= 0) break;
        at += len;
        // a piece of the suffix that ends the name, cut from it and read as a single-byte sign
        const MO_UINT16 next = at < s->char_num ? pvs_post_first(s, at) : 0;
        if (next != 0 && !pvs_post_wide(next) && !pvs_post_is_numstr(next) && next != '-' &&
            place_suffix(pvs_post_first(s, at - 1)) && pvs_post_pieces_of_one(s, at - 1))
            pvs_post_join_pieces(s, at - 1);
        const MO_UINT16 last = pvs_post_first(s, at - 1);
        if (last == kWard || last == kTown || last == kVillage) break;
    }
    if (after_prefecture == 0) return PVS_OK;
    MO_INT32 len = 0;
    const MO_INT32 r = prefecture_ahead(s, start)
                           ? pvs_post_word_first_off(s, start, PVS_CAT_ADDRESS, kPlaceRead, h, &len)
                           : PVS_OK;
    // its first character read: the others of the prefecture that name holds
    return r < 0 || len > 0 ? r : prefecture_before(s, start, after_prefecture, h);
}

// A company form at the start of the string, else one that ends it.
MO_INT32 fix_company(PVS_STRING *s, PVS_SRCH_HANDLE *h)
{
    MO_INT32 len = 0;
    MO_INT32 r = pvs_post_word_at(s, 0, PVS_CAT_COMPANY, 0, h, &len);
    if (r < 0 || len > 0) return r;
    for (MO_INT32 at = 1; at + 1 < s->char_num; ++at) {
        r = pvs_post_word_at(s, at, PVS_CAT_COMPANY, 1, h, &len);
        if (r < 0 || len > 0) return r;
    }
    return PVS_OK;
}

// Department and title keywords, left to right, each with one character no candidate holds too.
MO_INT32 fix_keywords(PVS_STRING *s, PVS_SRCH_HANDLE *h)
{
    constexpr MO_UINT16 kMask = PVS_CAT_DEPARTMENT | PVS_CAT_TITLE;
    const MO_INT32 n = s->char_num;
    MO_INT32 at = 0;
    bool ended = false;  // a keyword read ends the string
    while (at + 1 < n) {
        MO_INT32 len = 0;
        MO_INT32 r = pvs_post_word_at(s, at, kMask, 0, h, &len);
        if (r < 0) return r;
        MO_INT32 off = 0;
        if ((r = pvs_post_word_one_off(s, at, kMask, len, kKeywordRead, h, &off)) < 0) return r;
        if (off > len) len = off;
        at += len > 0 ? len : 1;
        ended = len > 0 && at == n;
    }
    // a department ending in a unit but no keyword: a section's name and its unit ("開発部") with
    // the odd character first, read worse than the two after it by more than a near form's gap
    if (s->category != PVS_CAT_DEPARTMENT || ended || n < kUnitWord) return PVS_OK;
    MO_INT32 after = 0;
    for (MO_INT32 k = n - kUnitWord + 1; k < n; ++k)
        if (pvs_char_score(&s->ch[k], 0) > after) after = pvs_char_score(&s->ch[k], 0);
    if (static_cast<MO_INT32>(pvs_char_score(&s->ch[n - kUnitWord], 0)) - after <= kGap) return PVS_OK;
    const MO_UINT16 last[2] = {pvs_post_first(s, n - 1), 0};
    MO_INT32 r = pvs_srch_awnn(h, last, PVS_SRCH_EXACT);
    if (r < 0) return r;
    if (h->result_len <= 0 || (found_category(h) & PVS_CAT_DEPARTMENT) == 0) return PVS_OK;
    MO_INT32 len = 0;
    return pvs_post_word_first_off(s, n - kUnitWord, PVS_CAT_DEPARTMENT, kKeywordRead, h, &len);
}

}  // namespace

MO_INT32 pvs_post_fix_words(PVS_STRING *s, PVS_SRCH_HANDLE *h)
{
    if (s == nullptr || h == nullptr) return PVS_ERR_POST_NULL;
    if (pvs_post_bad_count(s)) return PVS_ERR_POST_RANGE;
    switch (s->category) {
    case PVS_CAT_ADDRESS:
        return fix_places(s, h);
    case PVS_CAT_COMPANY:
        return fix_company(s, h);
    case PVS_CAT_DEPARTMENT:
    case PVS_CAT_TITLE:
        return fix_keywords(s, h);
    default:
        return PVS_OK;
    }
}

MO_INT32 pvs_post_opens_with_prefecture(PVS_STRING *s, PVS_SRCH_HANDLE *h, MO_INT32 *found)
{
    if (s == nullptr || h == nullptr || found == nullptr) return PVS_ERR_POST_NULL;
    if (pvs_post_bad_count(s)) return PVS_ERR_POST_RANGE;
    *found = 0;
    const MO_INT32 end = prefecture_end(s, 0);
    if (end == 0 || end >= s->char_num) return PVS_OK;
    // a prefecture's own body or school (県立, 都庁) names no address, nor does single-byte text after it
    const MO_UINT16 next = pvs_post_first(s, end);
    if (next == kPrefectural || next == kPrefectureOffice || (next >> 8) == 0) return PVS_OK;
    MO_INT32 len = 0;
    const MO_INT32 r = pvs_post_word_at(s, 0, PVS_CAT_ADDRESS, 0, h, &len);
    if (r < 0) return r;
    *found = len >= end ? 1 : 0;
    return PVS_OK;
}
