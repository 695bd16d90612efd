// Reader of the learning kinds: words as records in a ring, oldest first, with
// sorted indexes by reading and by notation; frequency follows age.
#include "njd_image.h"
#include "njd_reader.h"

namespace {

constexpr uint32_t FID_CMP_COMPLETE = 0x19, FID_GET_WORD = 0x1B, FID_CANDIDATE = 0x1C, FID_STROKE = 0x1D,
                   FID_RANGE = 0x20, FID_EVALUATE = 0x54, FID_SEQUENTIAL = 0x56;
constexpr uint32_t MAX_TEXT = 100;
constexpr uint32_t MAX_CHAIN = 4;

struct Ring {
    const uint8_t *img;
    uint32_t len;
    uint32_t max_yomi, max_hyouki;
    uint32_t ring, entries, count, size, oldest;
    uint32_t yomi_idx, hyouki_idx;
};

bool read_ring(const uint8_t *img, Ring *r)
{
    r->img = img;
    r->len = njd::image_length(img);
    r->max_yomi = njd::be(img + 22, 2);
    r->max_hyouki = njd::be(img + 26, 2);
    r->ring = njd::be(img + 32, 4);
    r->entries = njd::be(img + 38, 2);
    r->count = njd::be(img + 42, 2);
    r->size = njd::be(img + 46, 2);
    r->oldest = njd::be(img + 50, 2);
    r->yomi_idx = njd::be(img + 60, 4);
    r->hyouki_idx = njd::be(img + 64, 4);
    if (r->entries == 0) {
        return true;
    }
    const uint64_t end = static_cast<uint64_t>(r->len) - 4;
    return r->count > 0 && r->size >= 6 && r->oldest < r->count &&
           r->ring + static_cast<uint64_t>(r->count) * r->size <= end && r->yomi_idx + 2ull * r->entries <= end &&
           r->hyouki_idx + 2ull * r->entries <= end;
}

const uint8_t *record(const Ring &r, uint32_t n)
{
    return r.img + r.ring + n * r.size;
}

struct Que {
    uint32_t number;
    uint32_t type;
    bool kata, chained;
    uint32_t front, back;
    uint32_t ylen, nlen;
};

// A record's fields; false for a number outside the ring.
bool get_que(const Ring &r, uint32_t n, Que *q)
{
    if (n >= r.count) {
        return false;
    }
    const uint8_t *p = record(r, n);
    q->number = n;
    q->type = p[0] & 0x03u;
    q->kata = (p[0] & 0x10u) != 0;
    q->chained = (p[0] & 0x40u) != 0;
    q->front = (static_cast<uint32_t>(p[1]) << 1) | (p[2] >> 7);
    q->ylen = p[2] & 0x7Fu;
    q->back = (static_cast<uint32_t>(p[3]) << 1) | (p[4] >> 7);
    q->nlen = p[4] & 0x7Fu;
    return true;
}

bool is_start(const Que &q)
{
    return q.type == 1 || q.type == 2;
}

// Bytes [from, from + n) of a word's string stream (reading then notation),
// gathered across continuation records. Length, or -1 for a broken record.
int32_t gather(const Ring &r, const Que &q, uint32_t from, uint32_t n, uint8_t *out)
{
    if (!is_start(q) || q.ylen > MAX_TEXT || q.nlen > MAX_TEXT) {
        return -1;
    }
    uint32_t rec = q.number;
    uint32_t at = 5;  // byte within the record
    uint32_t pos = 0;
    const uint32_t end = from + n;
    for (uint32_t guard = 0; pos < end && guard < 4u * MAX_TEXT + 16u; ++guard) {
        if (at >= r.size) {
            rec = rec + 1 == r.count ? 0 : rec + 1;
            if (rec == q.number || record(r, rec)[0] != 0) {
                return -1;
            }
            at = 1;
            continue;
        }
        if (pos >= from) {
            out[pos - from] = record(r, rec)[at];
        }
        ++pos;
        ++at;
    }
    if (pos < end) {
        return -1;
    }
    out[n] = 0;
    return static_cast<int32_t>(n);
}

int32_t get_string(const Ring &r, const Que &q, uint8_t *out)
{
    return gather(r, q, 0, q.ylen, out);
}

// Notation, or the reading (in katakana when flagged) when none is stored.
int32_t get_hyouki(const Ring &r, const Que &q, uint8_t *out)
{
    if (q.nlen > 0) {
        return gather(r, q, q.ylen, q.nlen, out);
    }
    uint8_t raw[MAX_TEXT + 1];
    const int32_t n = get_string(r, q, raw);
    if (n < 0) {
        return n;
    }
    if (q.kata) {
        mo_nje_convert_hira_to_kata(raw, out, n);
        out[n] = 0;
    } else {
        for (int32_t i = 0; i <= n; ++i) {
            out[i] = raw[i];
        }
    }
    return n;
}

uint32_t index_of(const Ring &r, uint32_t op)
{
    return op == MO_NJ_OP_NOTATION ? r.hyouki_idx : r.yomi_idx;
}

uint32_t entry_record(const Ring &r, uint32_t op, uint32_t i)
{
    return njd::be(r.img + index_of(r, op) + 2 * i, 2);
}

// The string an index compares by.
int32_t index_string(const Ring &r, uint32_t op, const Que &q, uint8_t *out)
{
    return op == MO_NJ_OP_NOTATION ? get_hyouki(r, q, out) : get_string(r, q, out);
}

uint32_t age(const Ring &r, uint32_t n)
{
    return n >= r.oldest ? n - r.oldest : n + r.count - r.oldest;
}

uint16_t get_hindo(const Ring &r, const MO_NJ_CURSOR *c, uint32_t n)
{
    if (r.count <= 1) {
        return c->max_freq;
    }
    const uint32_t span = static_cast<uint32_t>(c->max_freq - c->min_freq);
    return static_cast<uint16_t>(c->min_freq + age(r, n) * span / (r.count - 1));
}

// Compares the key with an entry over the key's length (and, unless prefix,
// by length as well): <0 key first, 0 match, >0 key after; -2 broken.
int32_t str_que_cmp(const Ring &r, uint32_t op, uint32_t i, const uint8_t *key, uint32_t klen, bool prefix,
                    bool *begins)
{
    Que q;
    uint8_t s[MAX_TEXT + 1];
    if (!get_que(r, entry_record(r, op, i), &q)) {
        return -2;
    }
    const int32_t n = index_string(r, op, q, s);
    if (n < 0) {
        return -2;
    }
    const uint32_t m = klen < static_cast<uint32_t>(n) ? klen : static_cast<uint32_t>(n);
    for (uint32_t k = 0; k < m; ++k) {
        if (key[k] != s[k]) {
            return key[k] < s[k] ? -1 : 1;
        }
    }
    if (static_cast<uint32_t>(n) < klen) {
        return 1;
    }
    *begins = true;
    if (prefix || static_cast<uint32_t>(n) == klen) {
        return 0;
    }
    return -1;  // a longer entry sorts after the key
}

// Index range [first, last] of the entries matching the key; 1 found, 0 none
// (state set), <0 broken.
int16_t search_range_by_yomi(const Ring &r, uint32_t op, const uint8_t *key, uint32_t klen, MO_NJ_CURSOR *c)
{
    const bool prefix = op == MO_NJ_OP_PREFIX;
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(r.entries) - 1;
    int64_t hit = -1;
    bool begins = false;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        const int32_t cmp = str_que_cmp(r, op, static_cast<uint32_t>(mid), key, klen, prefix, &begins);
        if (cmp == -2) {
            return njd::err(njd::K_BROKEN, FID_RANGE);
        }
        if (cmp == 0) {
            hit = mid;
            break;
        }
        if (cmp < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    if (hit < 0) {
        c->state = static_cast<uint8_t>((c->state & 0xF0u) | (begins ? MO_NJ_ST_ENDED : MO_NJ_ST_NOT_FOUND));
        return 0;
    }
    uint32_t first = static_cast<uint32_t>(hit), last = static_cast<uint32_t>(hit);
    bool dummy = false;
    for (int32_t cmp = 0; first > 0; --first) {
        cmp = str_que_cmp(r, op, first - 1, key, klen, prefix, &dummy);
        if (cmp == -2) {
            return njd::err(njd::K_BROKEN, FID_RANGE);
        }
        if (cmp != 0) {
            break;
        }
    }
    for (int32_t cmp = 0; last + 1 < r.entries; ++last) {
        cmp = str_que_cmp(r, op, last + 1, key, klen, prefix, &dummy);
        if (cmp == -2) {
            return njd::err(njd::K_BROKEN, FID_RANGE);
        }
        if (cmp != 0) {
            break;
        }
    }
    c->pos[0] = first;
    c->pos[1] = last;
    return 1;
}

bool admitted(const MO_NJ_CONDITION *cond, const Que &q)
{
    return mo_njd_connect_test(cond, static_cast<uint16_t>(q.front), static_cast<uint16_t>(q.back)) == 1;
}

// Next word start after a record, in ring order; false when none follows.
bool search_next_que(const Ring &r, uint32_t n, Que *q)
{
    uint32_t rec = n;
    for (uint32_t i = 1; i < r.count; ++i) {
        rec = rec + 1 == r.count ? 0 : rec + 1;
        if (rec == r.oldest) {
            return false;  // past the newest word
        }
        if (!get_que(r, rec, q)) {
            return false;
        }
        if (q->type != 0) {
            return is_start(*q);
        }
    }
    return false;
}

// How many of the following words continue the chain (at most 4).
uint32_t continue_cnt(const Ring &r, uint32_t n)
{
    uint32_t cnt = 0;
    Que q;
    while (cnt < MAX_CHAIN && search_next_que(r, n, &q) && q.chained) {
        ++cnt;
        n = q.number;
    }
    return cnt;
}

// Operation 2: the word's reading and notation begin the key's, the chained
// words that follow take the next parts until both are used up; the word after
// the chain is offered. Record number of that word, or -1.
int32_t chain_match(const Ring &r, const Que &start, const uint8_t *key, uint32_t klen, const uint8_t *note,
                    uint32_t nlen, uint8_t *aux)
{
    Que q = start;
    uint32_t ky = 0, kn = 0;
    for (uint32_t words = 1; words <= MAX_CHAIN; ++words) {
        uint8_t y[MAX_TEXT + 1], h[MAX_TEXT + 1];
        const int32_t yl = get_string(r, q, y);
        const int32_t hl = get_hyouki(r, q, h);
        if (yl <= 0 || hl <= 0 || ky + static_cast<uint32_t>(yl) > klen || kn + static_cast<uint32_t>(hl) > nlen) {
            return -1;
        }
        for (int32_t i = 0; i < yl; ++i) {
            if (y[i] != key[ky + static_cast<uint32_t>(i)]) return -1;
        }
        for (int32_t i = 0; i < hl; ++i) {
            if (h[i] != note[kn + static_cast<uint32_t>(i)]) return -1;
        }
        ky += static_cast<uint32_t>(yl);
        kn += static_cast<uint32_t>(hl);
        if (ky == klen && kn == nlen) {
            if (continue_cnt(r, start.number) < words) {
                return -1;
            }
            Que next;
            if (!search_next_que(r, q.number, &next) || !next.chained) {
                return -1;
            }
            *aux = static_cast<uint8_t>(16u * (continue_cnt(r, start.number) + 1u) + words);
            return static_cast<int32_t>(next.number);
        }
        Que next;
        if (!search_next_que(r, q.number, &next) || !next.chained) {
            return -1;
        }
        q = next;
    }
    return -1;
}

// Sequential search from index position i on (within [pos0, pos1]).
int16_t get_candidate_by_sequential(const Ring &r, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c, uint32_t i)
{
    for (; i <= c->pos[1] && i < r.entries; ++i) {
        Que q;
        if (!get_que(r, entry_record(r, cond->operation, i), &q) || !is_start(q)) {
            return njd::err(njd::K_BROKEN, FID_SEQUENTIAL);
        }
        if (admitted(cond, q)) {
            c->pos[2] = i;
            c->aux = 16;
            return 1;
        }
    }
    return 0;
}

int16_t chain_search(const Ring &r, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c, uint32_t i)
{
    const uint8_t *key = static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->key));
    const uint8_t *note = static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->notation));
    const uint32_t nlen = mo_nj_strlen(note);
    for (; i < r.entries; ++i) {
        Que q;
        if (!get_que(r, entry_record(r, MO_NJ_OP_EXACT, i), &q) || !is_start(q)) {
            return njd::err(njd::K_BROKEN, FID_CMP_COMPLETE);
        }
        uint8_t aux = 0;
        const int32_t next = chain_match(r, q, key, cond->key_len, note, nlen, &aux);
        if (next < 0) {
            continue;
        }
        Que w;
        if (!get_que(r, static_cast<uint32_t>(next), &w) || !admitted(cond, w)) {
            continue;
        }
        // the offered word is kept by record number in the third position word
        c->pos[0] = i;
        c->pos[1] = r.entries - 1;
        c->pos[2] = static_cast<uint32_t>(next);
        c->aux = aux;
        return 1;
    }
    return 0;
}

// Newest matching word older than the given age limit (exclusive).
int16_t get_candidate_by_evaluate(const Ring &r, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c, uint32_t limit)
{
    int64_t best_age = -1;
    uint32_t best = 0;
    for (uint32_t i = c->pos[0]; i <= c->pos[1] && i < r.entries; ++i) {
        Que q;
        if (!get_que(r, entry_record(r, cond->operation, i), &q) || !is_start(q)) {
            return njd::err(njd::K_BROKEN, FID_EVALUATE);
        }
        const uint32_t a = age(r, q.number);
        if (a<limit &&static_cast<int64_t>(a)> best_age && admitted(cond, q)) {
            best_age = a;
            best = i;
        }
    }
    if (best_age < 0) {
        return 0;
    }
    c->pos[2] = best;
    c->aux = 16;
    return 1;
}

// Record of the word the cursor (or a word record) stands on.
bool current_record(const Ring &r, uint32_t op, const uint32_t *pos, uint32_t *rec)
{
    if (op == MO_NJ_OP_WITH_NOTATION) {
        *rec = pos[2];
        return *rec < r.count;
    }
    if (pos[2] >= r.entries) {
        return false;
    }
    *rec = entry_record(r, op, pos[2]);
    return *rec < r.count;
}

// The ring and record of the word a record holds.
bool word_que(const MO_NJ_WORD *word, Ring *r, Que *q)
{
    const uint8_t *img = static_cast<const uint8_t *>(mo_nj_ptr_get(&word->image));
    uint32_t rec = 0;
    return img != nullptr && read_ring(img, r) && current_record(*r, word->state >> 4, word->pos, &rec) &&
           get_que(*r, rec, q);
}

}  // namespace

extern "C" {

int16_t mo_njd_l_search_word(MO_NJ_WORK *work, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor, int32_t)
{
    (void)work;
    const uint8_t st = cursor->state & 0x0F;
    if (st != MO_NJ_ST_STARTED && st != MO_NJ_ST_ON_WORD) {
        return 0;
    }
    Ring r;
    if (!read_ring(static_cast<const uint8_t *>(mo_nj_ptr_get(&cursor->image)), &r)) {
        return njd::err(njd::K_BROKEN, FID_RANGE);
    }
    const uint32_t op = cond->operation;
    int16_t res = 0;
    if (st == MO_NJ_ST_STARTED) {
        const uint32_t longest = op == MO_NJ_OP_NOTATION ? r.max_hyouki : r.max_yomi;
        const bool mode_ok = op == MO_NJ_OP_PREFIX || cond->mode == 0;
        if (r.entries == 0 || cond->key_len > longest || !mode_ok) {
            cursor->state = static_cast<uint8_t>((cursor->state & 0xF0u) | MO_NJ_ST_NOT_FOUND);
            return 0;
        }
        const uint8_t *key = static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->key));
        if (op == MO_NJ_OP_WITH_NOTATION) {
            res = chain_search(r, cond, cursor, 0);
        } else {
            res = search_range_by_yomi(r, op, key, cond->key_len, cursor);
            if (res <= 0) {
                return res;
            }
            res = (op == MO_NJ_OP_PREFIX && cond->mode == 0)
                      ? get_candidate_by_evaluate(r, cond, cursor, 0xFFFFFFFFu)
                      : get_candidate_by_sequential(r, cond, cursor, cursor->pos[0]);
        }
    } else if (op == MO_NJ_OP_WITH_NOTATION) {
        res = chain_search(r, cond, cursor, cursor->pos[0] + 1);
    } else if (op == MO_NJ_OP_PREFIX && cond->mode == 0) {
        Que q;
        uint32_t rec = 0;
        if (!current_record(r, op, cursor->pos, &rec) || !get_que(r, rec, &q)) {
            return njd::err(njd::K_BROKEN, FID_EVALUATE);
        }
        res = get_candidate_by_evaluate(r, cond, cursor, age(r, q.number));
    } else {
        res = get_candidate_by_sequential(r, cond, cursor, cursor->pos[2] + 1);
    }
    if (res > 0) {
        uint32_t rec = 0;
        current_record(r, op, cursor->pos, &rec);
        cursor->current_freq = get_hindo(r, cursor, rec);
        cursor->state = static_cast<uint8_t>((cursor->state & 0xF0u) | MO_NJ_ST_ON_WORD);
        return 1;
    }
    if (res == 0) {
        cursor->state = static_cast<uint8_t>((cursor->state & 0xF0u) |
                                             (st == MO_NJ_ST_STARTED ? MO_NJ_ST_NOT_FOUND : MO_NJ_ST_ENDED));
    }
    return res;
}

int16_t mo_njd_l_get_word(MO_NJ_WORK *work, const MO_NJ_CURSOR *cursor, MO_NJ_WORD *word)
{
    if ((cursor->state & 0x0F) != MO_NJ_ST_ON_WORD) {
        return 0;
    }
    Ring r;
    if (!read_ring(static_cast<const uint8_t *>(mo_nj_ptr_get(&cursor->image)), &r)) {
        return njd::err(njd::K_BROKEN, FID_GET_WORD);
    }
    const uint32_t op = cursor->state >> 4;
    uint32_t rec = 0;
    Que q;
    if (!current_record(r, op, cursor->pos, &rec) || !get_que(r, rec, &q)) {
        return njd::err(njd::K_NO_RECORD, FID_GET_WORD);
    }
    if (!is_start(q)) {
        return njd::err(njd::K_NO_RECORD, FID_GET_WORD);
    }
    work->record = static_cast<uint16_t>(rec);
    work->type = static_cast<uint8_t>(q.type);
    work->front_hinsi = static_cast<uint16_t>(q.front);
    work->back_hinsi = static_cast<uint16_t>(q.back);
    work->yomi_len = static_cast<uint8_t>(q.ylen);
    work->hyouki_len = static_cast<uint8_t>(q.nlen);
    work->continued = q.chained ? 1 : 0;
    const uint32_t hyouki = q.nlen != 0 ? q.nlen : q.ylen;
    const uint32_t first = op == MO_NJ_OP_NOTATION ? hyouki : q.ylen;
    const uint32_t second = op == MO_NJ_OP_NOTATION ? q.ylen : hyouki;
    word->len1 = static_cast<uint16_t>((q.front << 7) | (first & 0x7Fu));
    word->len2 = static_cast<uint16_t>((q.back << 7) | (second & 0x7Fu));
    word->freq = get_hindo(r, cursor, rec);
    njd::copy_position(cursor, word);
    return 1;
}

int16_t mo_njd_l_get_stroke(MO_NJ_WORK *work, const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len)
{
    Ring r;
    Que q;
    if (!word_que(word, &r, &q)) {
        return njd::err(njd::K_BROKEN, FID_STROKE);
    }
    if (q.ylen == 0) {
        return njd::err(njd::K_NO_DATA, FID_STROKE);
    }
    if (buf_len < q.ylen + 1u) {
        return njd::err(njd::K_BUFFER, FID_STROKE);
    }
    const int32_t n = get_string(r, q, work->buf);
    if (n < 0) {
        return njd::err(njd::K_BROKEN, FID_STROKE);
    }
    for (int32_t i = 0; i <= n; ++i) {
        buf[i] = work->buf[i];
    }
    return static_cast<int16_t>(n);
}

int16_t mo_njd_l_get_candidate(MO_NJ_WORK *work, const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len)
{
    Ring r;
    Que q;
    if (!word_que(word, &r, &q)) {
        return njd::err(njd::K_BROKEN, FID_CANDIDATE);
    }
    const uint32_t n = q.nlen != 0 ? q.nlen : q.ylen;
    if (buf_len < n + 1u) {
        return njd::err(njd::K_BUFFER, FID_CANDIDATE);
    }
    const int32_t got = get_hyouki(r, q, work->kata);
    if (got < 0) {
        return njd::err(njd::K_BROKEN, FID_CANDIDATE);
    }
    for (int32_t i = 0; i <= got; ++i) {
        buf[i] = work->kata[i];
    }
    return static_cast<int16_t>(got);
}

}  // extern "C"
