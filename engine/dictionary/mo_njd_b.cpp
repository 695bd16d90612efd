// Reader of the basic word-dictionary kinds: exact reading, reading prefix and
// notation searches over the packed trie, stems and notation index.
#include "njd_image.h"
#include "njd_reader.h"

using njd::Basic;
using njd::Node;
using njd::Stem;

namespace {

constexpr uint32_t FID_CANDIDATE = 0x10, FID_STROKE = 0x61, FID_TRIE = 0x62;
constexpr uint32_t MAX_KEY = 100;

void set_state(MO_NJ_CURSOR *c, uint8_t st)
{
    c->state = static_cast<uint8_t>((c->state & 0xF0u) | st);
}

const uint8_t *cond_key(const MO_NJ_CONDITION *cond)
{
    return static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->key));
}

// Key bytes to trie characters (table positions, or raw bytes). -1: a character
// the table does not hold. ends[c]: key bytes up to the end of character c. A
// final lead byte stands alone only because the key ends there (*open_tail).
int32_t key_chars(const Basic &b, const uint8_t *key, uint32_t len, uint8_t *out, uint8_t *ends, bool *open_tail)
{
    uint32_t n = 0;
    uint32_t i = 0;
    *open_tail = false;
    while (i < len && n < MAX_KEY) {
        if (b.char_n == 0) {
            out[n] = key[i++];
            ends[n++] = static_cast<uint8_t>(i);
            continue;
        }
        uint32_t code = key[i];
        uint32_t width = 1;
        if (njd::is_lead(key[i])) {
            if (i + 1 >= len) {
                *open_tail = true;
            } else {
                if (b.char_w != 2) {
                    return -1;
                }
                code = (code << 8) | key[i + 1];
                width = 2;
            }
        }
        // binary search confined to the table
        uint32_t lo = 0, hi = b.char_n;
        int32_t found = -1;
        while (lo < hi) {
            const uint32_t mid = (lo + hi) / 2;
            const uint8_t *e = b.img + b.char_off + mid * b.char_w;
            const uint32_t v = b.char_w == 2 ? (static_cast<uint32_t>(e[0]) << 8) | e[1] : e[0];
            const uint32_t want = (b.char_w == 2 && width == 1) ? code << 8 : code;
            if (v == want) {
                found = static_cast<int32_t>(mid);
                break;
            }
            if (v < want) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        if (found < 0) {
            return -1;
        }
        out[n] = static_cast<uint8_t>(found + 1);
        i += width;
        ends[n++] = static_cast<uint8_t>(i);
    }
    return i < len ? -1 : static_cast<int32_t>(n);
}

// Walks the trie for key characters. 1 node found, 0 not found, <0 error. On 0,
// *decisive is the number of leading characters that alone made the walk fail
// (every key beginning with them fails), or 0 when the key's end took part.
int32_t search_node(const Basic &b, const uint8_t *k, uint32_t n, bool prefix, Node *out, uint32_t *decisive)
{
    *decisive = 0;
    uint32_t off = b.entry;
    bool at_entry = true;
    bool retried = false;
    uint32_t ki = 0;
    const uint32_t bound = njd::trie_size(b) + 2;
    for (uint32_t step = 0; step < bound; ++step) {
        Node node;
        if (!njd::parse_node(b, off, &node)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        if (k[ki] == node.label[0]) {
            uint32_t j = 1;
            for (; j < node.nlabel; ++j) {
                if (ki + j == n) {
                    if (!prefix) {
                        return 0;
                    }
                    *out = node;
                    return 1;
                }
                if (k[ki + j] != node.label[j]) {
                    *decisive = ki + j + 1;
                    return 0;
                }
            }
            ki += node.nlabel;
            if (ki == n) {
                if (!prefix && !njd::has_stem(node)) {
                    return 0;
                }
                *out = node;
                return 1;
            }
            if (!njd::has_child(node)) {
                *decisive = ki + 1;
                return 0;
            }
            off = node.child;
            at_entry = false;
            continue;
        }
        if (at_entry && !retried && k[ki] < node.label[0]) {
            off = 0;
            retried = true;
            at_entry = false;
            continue;
        }
        if (njd::is_last(node) || node.label[0] > k[ki]) {
            *decisive = ki + 1;
            return 0;
        }
        off += node.size;
        at_entry = false;
    }
    return njd::err(njd::K_BROKEN, FID_TRIE);
}

// Keeps the first characters of a key whose walk failed on them alone.
void note_miss(NJD_MISSES *m, const Basic &b, const uint8_t *key, const uint8_t *ends, uint32_t n, bool open_tail,
               uint32_t decisive)
{
    if (m == nullptr || decisive == 0 || decisive > n || (decisive == n && open_tail)) {
        return;
    }
    if (m->image != b.img) {
        njd_misses_clear(m);
        m->image = b.img;
    }
    uint32_t slot = m->count;
    if (slot < NJD_MISS_SLOTS) {
        ++m->count;
    } else {
        slot = m->next;
        m->next = (m->next + 1) % NJD_MISS_SLOTS;
    }
    const uint32_t len = ends[decisive - 1];
    for (uint32_t j = 0; j < len && j < MO_NJ_MAX_KEY; ++j) {
        m->key[slot][j] = key[j];
    }
    m->len[slot] = static_cast<uint8_t>(len);
}

// First stem of a subtree: first children down to a node with a stem.
int32_t first_stem(const Basic &b, Node node, uint32_t *stem)
{
    for (uint32_t step = 0; step <= njd::trie_size(b); ++step) {
        if (njd::has_stem(node)) {
            *stem = node.stem;
            return 1;
        }
        if (!njd::has_child(node)) {
            return 0;
        }
        if (!njd::parse_node(b, node.child, &node)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
    }
    return njd::err(njd::K_BROKEN, FID_TRIE);
}

// Last group of a list: last siblings down to one without a child.
int32_t last_group_of_list(const Basic &b, uint32_t off, uint32_t *stem)
{
    for (uint32_t step = 0; step <= njd::trie_size(b); ++step) {
        Node node;
        if (!njd::parse_node(b, off, &node)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        if (!njd::is_last(node)) {
            off += node.size;
            continue;
        }
        if (njd::has_child(node)) {
            off = node.child;
            continue;
        }
        if (!njd::has_stem(node)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        *stem = node.stem;
        return 1;
    }
    return njd::err(njd::K_BROKEN, FID_TRIE);
}

bool stem_at(const Basic &b, const MO_NJ_CURSOR *c, Stem *s)
{
    return njd::parse_stem(b, c->pos[1] + c->pos[0], s);
}

bool admitted(const Basic &b, const MO_NJ_CONDITION *cond, const Stem &s)
{
    const uint32_t front = njd::pos_entry(b, s.front_i);
    const int64_t back_i = static_cast<int64_t>(s.back_i) + b.pos_base;
    const uint32_t back = back_i < 0 ? 0 : njd::pos_entry(b, static_cast<uint32_t>(back_i));
    return mo_njd_connect_test(cond, static_cast<uint16_t>(front), static_cast<uint16_t>(back)) == 1;
}

void place(MO_NJ_CURSOR *c, uint32_t first, uint32_t cur, uint32_t last)
{
    c->pos[1] = first;
    c->pos[0] = cur - first;
    c->pos[2] = last;
    c->aux = 16;
}

// Exact run: next admitted stem at or after off within the group.
int16_t exact_from(const Basic &b, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c, uint32_t off)
{
    for (uint32_t n = 0; n <= njd::stem_area(b); ++n) {
        Stem s;
        if (off > c->pos[2] || !njd::parse_stem(b, off, &s)) {
            return 0;
        }
        if (admitted(b, cond, s)) {
            place(c, c->pos[1], off, c->pos[2]);
            c->current_freq = static_cast<uint16_t>(njd::get_stem_hindo(b, s));
            return 1;
        }
        if (s.end) {
            return 0;
        }
        off += s.size;
    }
    return 0;
}

// Stem with the greatest frequency below limit (or any when limit > 63) in the
// run, first of equals.
int16_t prefix_best(const Basic &b, MO_NJ_CURSOR *c, uint32_t limit)
{
    uint32_t off = c->pos[1];
    int32_t best = -1;
    uint32_t best_off = 0;
    for (uint32_t n = 0; n <= njd::stem_area(b) && off <= c->pos[2]; ++n) {
        Stem s;
        if (!njd::parse_stem(b, off, &s)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        const int32_t f = static_cast<int32_t>(njd::get_stem_hindo(b, s));
        if (static_cast<uint32_t>(f) < limit && f > best) {
            best = f;
            best_off = off;
        }
        off += s.size;
    }
    if (best < 0) {
        return 0;
    }
    place(c, c->pos[1], best_off, c->pos[2]);
    c->current_freq = static_cast<uint16_t>(best);
    return 1;
}

int16_t prefix_next(const Basic &b, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c)
{
    Stem s;
    if (!stem_at(b, c, &s)) {
        return njd::err(njd::K_BROKEN, FID_TRIE);
    }
    const uint32_t cur = c->pos[1] + c->pos[0];
    if (cond->mode == 1) {
        if (cur >= c->pos[2]) {
            return 0;
        }
        place(c, c->pos[1], cur + s.size, c->pos[2]);
        Stem n;
        if (!stem_at(b, c, &n)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        c->current_freq = static_cast<uint16_t>(njd::get_stem_hindo(b, n));
        return 1;
    }
    // same frequency later in the run, else the next lower frequency
    uint32_t off = cur + s.size;
    for (uint32_t n = 0; n <= njd::stem_area(b) && off <= c->pos[2]; ++n) {
        Stem t;
        if (!njd::parse_stem(b, off, &t)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        if (njd::get_stem_hindo(b, t) == c->current_freq) {
            place(c, c->pos[1], off, c->pos[2]);
            return 1;
        }
        off += t.size;
    }
    if (c->current_freq == 0) {
        return 0;
    }
    return prefix_best(b, c, c->current_freq);
}

// Notation of a stem for comparison (the reading, maybe in katakana, when the
// stem stores none). Length, or -1 when broken.
int32_t stem_notation(const Basic &b, const Stem &s, uint8_t *buf)
{
    if (s.nlen > 0) {
        if (s.nlen > MAX_KEY) {
            return -1;
        }
        const uint8_t *p = b.img + b.stem_off + s.off + s.hdr;
        for (uint32_t i = 0; i < s.nlen; ++i) {
            buf[i] = p[i];
        }
        buf[s.nlen] = 0;
        return static_cast<int32_t>(s.nlen);
    }
    Stem end;
    if (!njd::group_end(b, s.off, &end)) {
        return -1;
    }
    uint8_t raw[MAX_KEY + 1];
    const int32_t n = njd::get_stem_yomi_string(b, end, raw, sizeof raw);
    if (n < 0) {
        return -1;
    }
    if (!s.kata) {
        for (int32_t i = 0; i <= n; ++i) {
            buf[i] = raw[i];
        }
        return n;
    }
    mo_nje_convert_hira_to_kata(raw, buf, n);
    buf[n] = 0;
    return n;
}

bool index_stem(const Basic &b, uint32_t i, Stem *s)
{
    if (i >= b.idx_n) {
        return false;
    }
    const uint32_t off = njd::be(b.img + b.idx_off + i * b.idx_w, static_cast<int>(b.idx_w));
    return njd::parse_stem(b, off, s);
}

// Compares the key with a stored notation (or reading): <0 the key sorts
// first, 0 equal, >0 after; a shorter string sorts first.
int32_t str_muhenkan_cmp(const uint8_t *key, uint32_t klen, const uint8_t *n, uint32_t nlen)
{
    const uint32_t m = klen < nlen ? klen : nlen;
    for (uint32_t i = 0; i < m; ++i) {
        if (key[i] != n[i]) {
            return key[i] < n[i] ? -1 : 1;
        }
    }
    if (klen == nlen) {
        return 0;
    }
    return klen < nlen ? -1 : 1;
}

// From index entry i on: the first entry equal to the key that passes the test.
int16_t notation_from(const Basic &b, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c, uint32_t i)
{
    const uint8_t *key = cond_key(cond);
    for (; i < b.idx_n; ++i) {
        Stem s;
        uint8_t buf[MAX_KEY + 1];
        if (!index_stem(b, i, &s)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        const int32_t n = stem_notation(b, s, buf);
        if (n < 0) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        if (str_muhenkan_cmp(key, cond->key_len, buf, static_cast<uint32_t>(n)) != 0) {
            return 0;
        }
        if (admitted(b, cond, s)) {
            c->pos[0] = i * b.idx_w;
            c->pos[1] = 0;
            c->pos[2] = b.idx_n * b.idx_w;
            c->aux = 16;
            c->current_freq = static_cast<uint16_t>(njd::get_stem_hindo(b, s));
            return 1;
        }
    }
    return 0;
}

int16_t notation_start(const Basic &b, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c)
{
    const uint8_t *key = cond_key(cond);
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(b.idx_n) - 1;
    int64_t found = -1;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        Stem s;
        uint8_t buf[MAX_KEY + 1];
        if (!index_stem(b, static_cast<uint32_t>(mid), &s)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        const int32_t n = stem_notation(b, s, buf);
        if (n < 0) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        const int32_t r = str_muhenkan_cmp(key, cond->key_len, buf, static_cast<uint32_t>(n));
        if (r == 0) {
            found = mid;
        }
        if (r <= 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    if (found < 0) {
        return 0;
    }
    return notation_from(b, cond, c, static_cast<uint32_t>(found));
}

int16_t start(const Basic &b, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c, NJD_MISSES *misses)
{
    const uint32_t op = cond->operation;
    const uint32_t klen = cond->key_len;
    if (op == MO_NJ_OP_WITH_NOTATION) {
        return 0;
    }
    if (op == MO_NJ_OP_NOTATION) {
        if (cond->mode != 0 || !njd::has_index(b) || klen > b.max_hyouki) {
            return 0;
        }
        return notation_start(b, cond, c);
    }
    if (klen > b.max_yomi) {
        return 0;
    }
    if (op == MO_NJ_OP_EXACT && cond->mode != 0) {
        return 0;
    }
    uint8_t k[MAX_KEY];
    uint8_t ends[MAX_KEY];
    bool open_tail = false;
    uint32_t decisive = 0;
    Node node;
    uint32_t first = 0, last = 0;
    if (op == MO_NJ_OP_PREFIX) {
        if (!njd::has_yomi(b)) {
            return 0;
        }
        if (klen == 0) {
            if (b.kind != 3) {
                return 0;
            }
            Node top;
            if (!njd::parse_node(b, 0, &top)) {
                return njd::err(njd::K_BROKEN, FID_TRIE);
            }
            int32_t r = first_stem(b, top, &first);
            if (r <= 0) {
                return static_cast<int16_t>(r);
            }
            r = last_group_of_list(b, b.entry, &last);
            if (r <= 0) {
                return static_cast<int16_t>(r);
            }
        } else {
            const int32_t n = key_chars(b, cond_key(cond), klen, k, ends, &open_tail);
            if (n <= 0) {
                return 0;
            }
            int32_t r = search_node(b, k, static_cast<uint32_t>(n), true, &node, &decisive);
            if (r == 0) {
                note_miss(misses, b, cond_key(cond), ends, static_cast<uint32_t>(n), open_tail, decisive);
            }
            if (r <= 0) {
                return static_cast<int16_t>(r);
            }
            r = first_stem(b, node, &first);
            if (r <= 0) {
                return static_cast<int16_t>(r);
            }
            if (njd::has_child(node)) {
                r = last_group_of_list(b, node.child, &last);
                if (r <= 0) {
                    return static_cast<int16_t>(r);
                }
            } else {
                last = node.stem;
            }
        }
        Stem end;
        if (!njd::group_end(b, last, &end) || end.off < first) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        place(c, first, first, end.off);
        if (cond->mode == 1) {
            Stem s;
            if (!stem_at(b, c, &s)) {
                return njd::err(njd::K_BROKEN, FID_TRIE);
            }
            c->current_freq = static_cast<uint16_t>(njd::get_stem_hindo(b, s));
            return 1;
        }
        return prefix_best(b, c, 64);
    }
    // exact reading
    if (klen == 0) {
        return 0;
    }
    const int32_t n = key_chars(b, cond_key(cond), klen, k, ends, &open_tail);
    if (n <= 0) {
        return 0;
    }
    const int32_t r = search_node(b, k, static_cast<uint32_t>(n), false, &node, &decisive);
    if (r == 0) {
        note_miss(misses, b, cond_key(cond), ends, static_cast<uint32_t>(n), open_tail, decisive);
    }
    if (r <= 0) {
        return static_cast<int16_t>(r);
    }
    Stem end;
    if (!njd::group_end(b, node.stem, &end)) {
        return njd::err(njd::K_BROKEN, FID_TRIE);
    }
    place(c, node.stem, node.stem, end.off);
    return exact_from(b, cond, c, node.stem);
}

int16_t next(const Basic &b, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *c)
{
    switch (cond->operation) {
    case MO_NJ_OP_EXACT: {
        Stem s;
        if (!stem_at(b, c, &s)) {
            return njd::err(njd::K_BROKEN, FID_TRIE);
        }
        if (s.end) {
            return 0;
        }
        return exact_from(b, cond, c, c->pos[1] + c->pos[0] + s.size);
    }
    case MO_NJ_OP_PREFIX:
        return prefix_next(b, cond, c);
    case MO_NJ_OP_NOTATION:
        return notation_from(b, cond, c, c->pos[0] / b.idx_w + 1);
    default:
        return 0;
    }
}

bool word_basic(const MO_NJ_WORD *word, Basic *b)
{
    const uint8_t *img = static_cast<const uint8_t *>(mo_nj_ptr_get(&word->image));
    return img != nullptr && njd::read_basic(img, b);
}

// Stem of the word a record holds.
bool word_stem(const Basic &b, const MO_NJ_WORD *word, Stem *s)
{
    if ((word->state >> 4) == MO_NJ_OP_NOTATION) {
        return b.idx_w != 0 && index_stem(b, word->pos[0] / b.idx_w, s);
    }
    return njd::parse_stem(b, word->pos[1] + word->pos[0], s);
}

}  // namespace

extern "C" {

int16_t mo_njd_connect_test(const MO_NJ_CONDITION *cond, uint16_t front, uint16_t back)
{
    const MO_NJ_FILTER *filters[2] = {&cond->front, &cond->back};
    const uint16_t values[2] = {front, back};
    for (int i = 0; i < 2; ++i) {
        const uint8_t *table = static_cast<const uint8_t *>(mo_nj_ptr_get(&filters[i]->bits));
        if (table == nullptr) {
            continue;
        }
        const uint16_t v = values[i];
        if (v == 0 || v >= filters[i]->nbits) {
            return 0;
        }
        const uint32_t bit = v - 1u;
        const bool set = ((table[bit >> 3] >> (7u - (bit & 7u))) & 1u) != 0;
        if (set != (filters[i]->sense == 0)) {
            return 0;
        }
    }
    return 1;
}

int16_t mo_njd_b_search_word(const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor)
{
    return mo_njd_b_search_word_misses(cond, cursor, nullptr);
}

}  // extern "C"

bool njd_known_miss(const NJD_MISSES *m, const uint8_t *img, const uint8_t *key, uint32_t klen)
{
    if (m == nullptr || img == nullptr || m->image != img) {
        return false;
    }
    for (uint32_t i = 0; i < m->count && i < NJD_MISS_SLOTS; ++i) {
        const uint32_t len = m->len[i];
        if (len > klen) {
            continue;
        }
        uint32_t j = 0;
        while (j < len && key[j] == m->key[i][j]) {
            ++j;
        }
        if (j == len) {
            return true;
        }
    }
    return false;
}

int16_t mo_njd_b_search_word_misses(const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor, NJD_MISSES *misses)
{
    const uint8_t st = cursor->state & 0x0F;
    if (st != MO_NJ_ST_STARTED && st != MO_NJ_ST_ON_WORD) {
        return 0;
    }
    Basic b;
    const uint8_t *img = static_cast<const uint8_t *>(mo_nj_ptr_get(&cursor->image));
    // a reading key that begins with a prefix this image (read soundly then) has no word for
    if (st == MO_NJ_ST_STARTED && (cond->operation == MO_NJ_OP_EXACT || cond->operation == MO_NJ_OP_PREFIX) &&
        njd_known_miss(misses, img, cond_key(cond), cond->key_len)) {
        set_state(cursor, MO_NJ_ST_NOT_FOUND);
        return 0;
    }
    if (img == nullptr || !njd::read_basic(img, &b)) {
        set_state(cursor, MO_NJ_ST_NOT_FOUND);
        return njd::err(njd::K_BROKEN, FID_TRIE);
    }
    const int16_t r = st == MO_NJ_ST_STARTED ? start(b, cond, cursor, misses) : next(b, cond, cursor);
    if (r > 0) {
        set_state(cursor, MO_NJ_ST_ON_WORD);
        return 1;
    }
    set_state(cursor, st == MO_NJ_ST_STARTED ? MO_NJ_ST_NOT_FOUND : MO_NJ_ST_ENDED);
    return r;
}

extern "C" {

int16_t mo_njd_b_get_word(const MO_NJ_CURSOR *cursor, MO_NJ_WORD *word)
{
    if ((cursor->state & 0x0F) != MO_NJ_ST_ON_WORD) {
        return 0;
    }
    Basic b;
    const uint8_t *img = static_cast<const uint8_t *>(mo_nj_ptr_get(&cursor->image));
    if (img == nullptr || !njd::read_basic(img, &b)) {
        return njd::err(njd::K_BROKEN, FID_TRIE);
    }
    njd::copy_position(cursor, word);
    Stem s;
    if (!word_stem(b, word, &s)) {
        return njd::err(njd::K_BROKEN, FID_TRIE);
    }
    const uint32_t op = cursor->state >> 4;
    const uint32_t front = njd::pos_entry(b, s.front_i) & 0x1FFu;
    const int64_t back_i = static_cast<int64_t>(s.back_i) + b.pos_base;
    const uint32_t back = (back_i < 0 ? 0 : njd::pos_entry(b, static_cast<uint32_t>(back_i))) & 0x1FFu;
    uint32_t len1 = word->len1 & 0x7Fu;
    uint32_t len2 = 0;
    if (op == MO_NJ_OP_NOTATION) {
        len2 = len1;
    } else {
        uint32_t yomi = len1;
        if (op == MO_NJ_OP_PREFIX) {
            Stem end;
            if (!njd::group_end(b, s.off, &end)) {
                return njd::err(njd::K_BROKEN, FID_TRIE);
            }
            yomi = njd::get_stem_yomi_data(b, end);
            len1 = yomi;
        }
        len2 = s.nlen != 0 ? s.nlen : yomi;
    }
    word->len1 = static_cast<uint16_t>((front << 7) | (len1 & 0x7Fu));
    word->len2 = static_cast<uint16_t>((back << 7) | (len2 & 0x7Fu));
    const uint32_t value = njd::get_stem_hindo(b, s);
    word->freq = static_cast<uint16_t>(cursor->min_freq +
                                       (static_cast<uint32_t>(cursor->max_freq - cursor->min_freq) * value) / 63u);
    return 1;
}

int16_t mo_njd_b_get_stroke(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len)
{
    Basic b;
    if (!word_basic(word, &b)) {
        return njd::err(njd::K_BROKEN, FID_STROKE);
    }
    if (!njd::has_yomi(b)) {
        return njd::err(njd::K_NO_DATA, FID_STROKE);
    }
    Stem s, end;
    if (!word_stem(b, word, &s) || !njd::group_end(b, s.off, &end)) {
        return njd::err(njd::K_BROKEN, FID_STROKE);
    }
    if (end.rlen == 0) {
        return njd::err(njd::K_NO_DATA, FID_STROKE);
    }
    const int32_t n = njd::get_stem_yomi_string(b, end, buf, buf_len);
    if (n < 0) {
        return njd::err(njd::K_BUFFER, FID_STROKE);
    }
    return static_cast<int16_t>(n);
}

int16_t mo_njd_b_get_candidate(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len)
{
    Basic b;
    if (!word_basic(word, &b)) {
        return njd::err(njd::K_BROKEN, FID_CANDIDATE);
    }
    Stem s;
    if (!word_stem(b, word, &s)) {
        return njd::err(njd::K_BROKEN, FID_CANDIDATE);
    }
    if (s.nlen > 0) {
        if (s.nlen + 1u > buf_len) {
            return njd::err(njd::K_BUFFER, FID_CANDIDATE);
        }
        const uint8_t *p = b.img + b.stem_off + s.off + s.hdr;
        for (uint32_t i = 0; i < s.nlen; ++i) {
            buf[i] = p[i];
        }
        buf[s.nlen] = 0;
        return static_cast<int16_t>(s.nlen);
    }
    // the notation is the reading
    uint8_t raw[MAX_KEY + 1];
    int32_t n = 0;
    if ((word->state >> 4) == MO_NJ_OP_EXACT) {
        const uint8_t *key = static_cast<const uint8_t *>(mo_nj_ptr_get(&word->key));
        n = word->len1 & 0x7F;
        if (key == nullptr) {
            return njd::err(njd::K_NO_DATA, FID_CANDIDATE);
        }
        for (int32_t i = 0; i < n; ++i) {
            raw[i] = key[i];
        }
        raw[n] = 0;
    } else {
        Stem end;
        if (!njd::group_end(b, s.off, &end)) {
            return njd::err(njd::K_BROKEN, FID_CANDIDATE);
        }
        n = njd::get_stem_yomi_string(b, end, raw, sizeof raw);
        if (n < 0) {
            return njd::err(njd::K_BROKEN, FID_CANDIDATE);
        }
    }
    if (static_cast<uint32_t>(n) + 1u > buf_len) {
        return njd::err(njd::K_BUFFER, FID_CANDIDATE);
    }
    if (s.kata) {
        mo_nje_convert_hira_to_kata(raw, buf, n);
        buf[n] = 0;
    } else {
        for (int32_t i = 0; i <= n; ++i) {
            buf[i] = raw[i];
        }
    }
    return static_cast<int16_t>(n);
}

}  // extern "C"
