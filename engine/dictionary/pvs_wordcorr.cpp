// Combination search over the scored candidates of a string, write-back of the
// word found, and the corrections of a whole string or a range.
#include "pvs_wordcorr.h"

#include "njd_reader.h"
#include "pvs_ocr.h"
#include "pvs_ocrpost.h"
#include "fields/pvs_corr.h"

namespace {

constexpr int32_t MAX_CHARS = PVS_SRCH_MAX_CHARS;
constexpr int32_t WHOLE_PREFIX_CHARS = 10;

// The scratch attached to the handle, or NULL when none is attached.
PVS_SRCH_SCRATCH *scratch_of(PVS_SRCH_HANDLE *h)
{
    if (h->work_area == 0) {
        return nullptr;
    }
    const uintptr_t at = reinterpret_cast<uintptr_t>(h) +
                         static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int32_t>(h->work_area)));
    PVS_SRCH_SCRATCH *w = reinterpret_cast<PVS_SRCH_SCRATCH *>(at);
    if (w->magic != PVS_SRCH_SCRATCH_MAGIC || w->length < PVS_SRCH_SCRATCH_BYTES) {
        return nullptr;
    }
    return w;
}

bool overlaps(const void *a, uint32_t alen, const void *b, uint32_t blen)
{
    const uintptr_t x = reinterpret_cast<uintptr_t>(a);
    const uintptr_t y = reinterpret_cast<uintptr_t>(b);
    return x < y + blen && y < x + alen;
}

int32_t cost_of(const PVS_CHAR *c, int32_t k)
{
    const int32_t v = pvs_char_score(c, k);
    return v < PVS_SRCH_COST_FLOOR ? PVS_SRCH_COST_FLOOR : v;
}

// Cost table of n positions over count characters, relative to position 0.
void fill_costs(int32_t *cost, const PVS_STRING *s, int32_t first, int32_t count, int32_t n, int32_t limit)
{
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t j = 0; j < count; ++j) {
            const PVS_CHAR *c = &s->ch[first + j];
            int32_t v = -1;
            if (r < c->cand_num && !(r >= 1 && ((c->exclude >> r) & 1u) != 0)) {
                v = cost_of(c, r);
                if (v > limit) {
                    v = -1;
                }
            }
            cost[r * count + j] = v;
        }
    }
    bool first_missing = false;
    for (int32_t j = 0; j < count; ++j) {
        first_missing = first_missing || cost[j] < 0;
    }
    for (int32_t r = 1; r < n; ++r) {
        for (int32_t j = 0; j < count; ++j) {
            int32_t &v = cost[r * count + j];
            if (first_missing) {
                v = -1;
            } else if (v >= 0) {
                v = v - cost[j] < 0 ? 0 : v - cost[j];
            }
        }
    }
    for (int32_t j = 0; j < count; ++j) {
        cost[j] = 0;
    }
}

// Grows the per-character counts in cost order while their product stays
// within the limit; the number of combinations.
int32_t grow_counts(const PVS_SRCH_SCRATCH *w, int32_t head, int32_t count, int32_t comb_limit, int32_t *per)
{
    for (int32_t j = 0; j < count; ++j) {
        per[j] = 1;
    }
    int64_t product = 1;
    int32_t node = head;
    for (int32_t skip = 0; skip < count && node >= 0; ++skip) {
        node = w->cost_node[node].next;
    }
    for (int32_t guard = 0; node >= 0 && guard < PVS_SRCH_POS_MAX * MAX_CHARS; ++guard) {
        const int32_t j = w->cost_node[node].entry % count;
        const int64_t grown = product / per[j] * (per[j] + 1);
        if (grown > comb_limit) {
            break;
        }
        ++per[j];
        product = grown;
        node = w->cost_node[node].next;
    }
    return static_cast<int32_t>(product);
}

static_assert(PVS_LW_SRCH_SCRATCH_BYTES >= PVS_SRCH_SCRATCH_BYTES, "carved scratch holds the combination search");
static_assert(PVS_LW_SRCH_SCRATCH % 4 == 0, "scratch alignment");

}  // namespace

int32_t pvs_srch_attach_work(PVS_SRCH_HANDLE *h, uint8_t *area, uint32_t length)
{
    if (h == nullptr || area == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    const intptr_t d = reinterpret_cast<intptr_t>(area) - reinterpret_cast<intptr_t>(h);
    if (reinterpret_cast<uintptr_t>(area) % 4 != 0 || d == 0 || d > INT32_MAX || d < INT32_MIN ||
        length < 2 * sizeof(uint32_t) || overlaps(area, length, h, sizeof *h)) {
        return PVS_SRCH_ERR_RANGE;
    }
    PVS_SRCH_SCRATCH *w = reinterpret_cast<PVS_SRCH_SCRATCH *>(area);
    w->magic = PVS_SRCH_SCRATCH_MAGIC;
    w->length = length;
    h->work_area = static_cast<uint32_t>(static_cast<int32_t>(d));
    return 0;
}

int32_t pvs_srch_set_work_area(PVS_SRCH_HANDLE *h, PVS_HANDLE *p)
{
    if (h == nullptr || p == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (p->line.line_work == 0) {
        return PVS_SRCH_ERR_RANGE;
    }
    uint8_t *area =
        static_cast<uint8_t *>(pvs_mem_at(p, p->line.line_work + PVS_LW_SRCH_SCRATCH, PVS_LW_SRCH_SCRATCH_BYTES));
    if (area == nullptr) {
        return PVS_SRCH_ERR_RANGE;
    }
    return pvs_srch_attach_work(h, area, PVS_LW_SRCH_SCRATCH_BYTES);
}

int32_t pvs_srch_sort(PVS_SRCH_NODE *nodes, int32_t *first, const int32_t *values, int32_t count)
{
    if (nodes == nullptr || first == nullptr || values == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (count <= 0) {
        return PVS_SRCH_ERR_RANGE;
    }
    *first = -1;
    int32_t tail = -1;  // last node whose value is the largest so far
    for (int32_t e = 0; e < count; ++e) {
        nodes[e].entry = e;
        nodes[e].next = -1;
        const int32_t v = values[e];
        if (v == -1) {
            continue;
        }
        // after every node of equal or smaller value
        if (tail >= 0 && values[tail] <= v) {
            nodes[tail].next = e;
            tail = e;
            continue;
        }
        int32_t prev = -1;
        int32_t at = *first;
        for (int32_t guard = 0; at >= 0 && values[at] <= v && guard < count; ++guard) {
            prev = at;
            at = nodes[at].next;
        }
        nodes[e].next = at;
        if (prev < 0) {
            *first = e;
        } else {
            nodes[prev].next = e;
        }
        if (at < 0) {
            tail = e;
        }
    }
    return 0;
}

namespace {

int32_t by_candi_combi(PVS_SRCH_HANDLE *h, const PVS_STRING *s, const uint8_t *pos, int32_t count, uint16_t *word,
                       int32_t prefix_len, int32_t first, int32_t type, NJD_MISSES *misses)
{
    if (h == nullptr || s == nullptr || pos == nullptr || word == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (prefix_len < 0 || count < 1 || first < 0 || first + count > s->char_num || s->char_num > MAX_CHARS ||
        prefix_len + count > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    for (int32_t j = 0; j < count; ++j) {
        const int32_t k = pos[j] < PVS_CANDIDATES ? pos[j] : 0;
        word[prefix_len + j] = pvs_char_code(&s->ch[first + j], k);
    }
    word[prefix_len + count] = 0;
    return pvs_srch_awnn_misses(h, word, type, misses);
}

}  // namespace

int32_t pvs_srch_by_candi_combi(PVS_SRCH_HANDLE *h, const PVS_STRING *s, const uint8_t *pos, int32_t count,
                                uint16_t *word, int32_t prefix_len, int32_t first, int32_t type)
{
    return by_candi_combi(h, s, pos, count, word, prefix_len, first, type, nullptr);
}

int32_t pvs_srch_same(PVS_SRCH_HANDLE *h, const PVS_STRING *s, int32_t type, int32_t first, int32_t count,
                      const uint16_t *prefix, int32_t prefix_len, int32_t score_limit, int32_t cands,
                      int32_t comb_limit, int32_t plain)
{
    (void)plain;  // the Latin repair of each combination serves a language id no preset gives
    if (h == nullptr || s == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if ((prefix_len > 0 && prefix == nullptr) || (prefix != nullptr && prefix_len <= 0) || first < 0 ||
        first >= s->char_num || type < 0 || type > 2 || score_limit < 0 || cands < 0 ||
        comb_limit > PVS_SRCH_COMB_MAX || count < 1 || s->char_num > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    if (count > s->char_num - first) {
        count = s->char_num - first;
    }
    if (prefix_len > MAX_CHARS) {
        prefix_len = MAX_CHARS;
    }
    if (prefix_len + count > MAX_CHARS) {
        count = MAX_CHARS - prefix_len;
    }
    PVS_SRCH_SCRATCH *w = scratch_of(h);
    // the scratch must never lie over the string it reads
    if (w == nullptr || overlaps(w, PVS_SRCH_SCRATCH_BYTES, s, sizeof *s) ||
        overlaps(w, PVS_SRCH_SCRATCH_BYTES, h, sizeof *h)) {
        return PVS_SRCH_ERR_RANGE;
    }
    const int32_t limit = score_limit < PVS_SRCH_SCORE_MAX ? score_limit : PVS_SRCH_SCORE_MAX;
    const int32_t n = cands >= 1 && cands <= PVS_SRCH_POS_MAX ? cands : PVS_SRCH_POS_MAX;
    const int32_t combs = comb_limit >= 1 ? comb_limit : PVS_SRCH_COMB_MAX;

    fill_costs(w->cost, s, first, count, n, limit);
    int32_t head = -1;
    int32_t r = pvs_srch_sort(w->cost_node, &head, w->cost, n * count);
    if (r != 0) {
        return r;
    }
    int32_t per[MAX_CHARS];
    const int32_t total = grow_counts(w, head, count, combs, per);
    if (total < 1 || total > PVS_SRCH_COMB_MAX) {
        return PVS_SRCH_ERR_TABLE;
    }

    // the admitted positions of each character, in position order
    uint8_t admitted[MAX_CHARS][PVS_SRCH_POS_MAX];
    int32_t admitted_n[MAX_CHARS];
    for (int32_t j = 0; j < count; ++j) {
        admitted_n[j] = 0;
        for (int32_t p = 0; p < n; ++p) {
            if (w->cost[p * count + j] >= 0) {
                admitted[j][admitted_n[j]++] = static_cast<uint8_t>(p);
            }
        }
    }
    // combinations in enumeration order, the first character fastest
    int32_t digit[MAX_CHARS];
    for (int32_t j = 0; j < count; ++j) {
        digit[j] = 0;
    }
    for (int32_t c = 0; c < total; ++c) {
        int32_t sum = 0;
        for (int32_t j = 0; j < count; ++j) {
            if (digit[j] >= admitted_n[j]) {
                return PVS_SRCH_ERR_TABLE2;
            }
            const int32_t p = admitted[j][digit[j]];
            w->pos[c][j] = static_cast<uint8_t>(p);
            sum += w->cost[p * count + j];
        }
        w->comb_cost[c] = sum;
        for (int32_t j = 0; j < count && ++digit[j] == per[j]; ++j) {
            digit[j] = 0;
        }
    }
    int32_t order = -1;
    r = pvs_srch_sort(w->comb_node, &order, w->comb_cost, total);
    if (r != 0) {
        return r;
    }

    if (prefix_len > 0) {
        for (int32_t i = 0; i < prefix_len; ++i) {
            h->reading[i] = prefix[i];
        }
    }
    h->result_len = 0;
    // combinations share leading characters: a prefix that found nothing is not walked again
    NJD_MISSES misses;
    njd_misses_clear(&misses);
    for (int32_t guard = 0; order >= 0 && guard < total; ++guard) {
        r = by_candi_combi(h, s, w->pos[w->comb_node[order].entry], count, h->reading, prefix_len, first, type,
                           &misses);
        if (r != 0 || h->result_len > 0) {
            return r;
        }
        order = w->comb_node[order].next;
    }
    return 0;
}

int32_t pvs_srch_rrp_change(const PVS_SRCH_HANDLE *h, PVS_STRING *s, int32_t first)
{
    if (h == nullptr || s == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    const int32_t len = h->reading_len < MAX_CHARS ? h->reading_len : MAX_CHARS;
    const int32_t end = s->char_num < MAX_CHARS ? s->char_num : MAX_CHARS;
    for (int32_t i = 0; i < len && first >= 0 && first + i < end; ++i) {
        PVS_CHAR *c = &s->ch[first + i];
        const uint16_t want = h->reading[i];
        if (pvs_char_code(c, 0) == want || c->cand_num < 2) {
            continue;
        }
        const int32_t k = pvs_corr_find(c, want);
        if (k < 0) {
            continue;
        }
        pvs_corr_lift(c, k);
        pvs_char_set_score(c, 0, 0);
    }
    return 0;
}

int32_t pvs_srch_first_word(const PVS_STRING *s, int32_t first, int32_t count, uint16_t *word)
{
    int32_t n = 0;
    for (int32_t i = first; i < s->char_num && i < MAX_CHARS && n < count; ++i) {
        word[n++] = pvs_char_code(&s->ch[i], 0);
    }
    word[n] = 0;
    return n;
}

int32_t pvs_srch_rr_srch(PVS_SRCH_HANDLE *h, const PVS_STRING *s, int32_t type, int32_t first, int32_t count,
                         const uint16_t *prefix, int32_t prefix_len, int32_t score_limit, int32_t cands,
                         int32_t comb_limit)
{
    if (h == nullptr || s == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (first < 0 || count < 1 || prefix_len < 0 || prefix_len > MAX_CHARS || (prefix_len > 0 && prefix == nullptr) ||
        s->char_num > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    uint16_t word[MAX_CHARS + 1];
    for (int32_t i = 0; i < prefix_len; ++i) {
        word[i] = prefix[i];
    }
    pvs_srch_first_word(s, first, count < MAX_CHARS - prefix_len ? count : MAX_CHARS - prefix_len, word + prefix_len);
    const int32_t r = pvs_srch_awnn(h, word, type);
    if (r != 0 || h->result_len > 0) {
        return r;
    }
    return pvs_srch_same(h, s, type, first, count, prefix_len > 0 ? prefix : nullptr, prefix_len, score_limit, cands,
                         comb_limit, 0);
}

int32_t pvs_srch_tail(PVS_SRCH_HANDLE *h, const PVS_STRING *s, int32_t type, int32_t length)
{
    if (h == nullptr || s == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    uint16_t word[MAX_CHARS + 1];
    const int32_t n = pvs_srch_first_word(s, 0, length < WHOLE_PREFIX_CHARS ? length : WHOLE_PREFIX_CHARS, word);
    for (int32_t k = n; k >= 1; --k) {
        word[k] = 0;
        const int32_t r = pvs_srch_awnn(h, word, type);
        if (r != 0 || h->result_len > 0) {
            return r;
        }
    }
    return 0;
}

namespace {

// The recognition handle's working string, with the scratch attached.
int32_t working_string(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, PVS_STRING **s)
{
    if (h == nullptr || p == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    *s = &p->line.work;
    return pvs_srch_set_work_area(h, p);
}

}  // namespace

int32_t pvs_srch_rr_post(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t first, int32_t count)
{
    PVS_STRING *s = nullptr;
    int32_t r = working_string(h, p, &s);
    if (r != 0) {
        return r;
    }
    if (s->char_num < 1 || s->char_num > MAX_CHARS || first < 0 || first >= s->char_num || count < 0) {
        return PVS_SRCH_ERR_RANGE;
    }
    uint16_t word[MAX_CHARS + 1];
    pvs_srch_first_word(s, 0, MAX_CHARS, word);
    for (int32_t type = PVS_SRCH_EXACT; type <= PVS_SRCH_PREFIX; ++type) {
        r = pvs_srch_awnn(h, word, type);
        if (r != 0 || h->result_len > 0) {
            return r;
        }
    }
    const bool whole = first == 0 && count == 0;
    r = pvs_srch_same(h, s, count == 0 ? PVS_SRCH_PREFIX : PVS_SRCH_EXACT, first,
                      count == 0 ? WHOLE_PREFIX_CHARS : count, nullptr, 0, PVS_SRCH_SCORE_MAX, PVS_SRCH_POS_MAX,
                      PVS_SRCH_COMB_MAX, 0);
    if (r != 0) {
        return r;
    }
    if (h->result_len <= 0) {
        return whole ? pvs_srch_tail(h, s, PVS_SRCH_PREFIX, s->char_num) : 0;
    }
    if (whole) {
        // a prefix hit stands only when the rest of the string can spell the rest of the word
        if (h->reading_len != s->char_num) {
            return 0;
        }
        for (int32_t i = WHOLE_PREFIX_CHARS; i < s->char_num; ++i) {
            const PVS_CHAR *c = &s->ch[i];
            bool ok = false;
            for (int32_t k = 0; k < c->cand_num && k < PVS_CANDIDATES && !ok; ++k) {
                ok = pvs_char_code(c, k) == h->reading[i] && pvs_char_score(c, k) < PVS_SRCH_SCORE_MAX;
            }
            if (!ok) {
                return 0;
            }
        }
    }
    return pvs_srch_rrp_change(h, s, first);
}

int32_t pvs_srch_rr_post_rpt(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t first, int32_t count)
{
    PVS_STRING *s = nullptr;
    int32_t r = working_string(h, p, &s);
    if (r != 0) {
        return r;
    }
    if (s->char_num > MAX_CHARS || first < 0 || first >= s->char_num || count <= 0) {
        return PVS_SRCH_ERR_RANGE;
    }
    int32_t shortest = 2;
    if ((s->lang_id == PVS_LANG_ID_JAPANESE || s->lang_id == PVS_LANG_ID_JAPANESE_LATIN) &&
        pvs_ocrpost_get_char_kind(p, &s->ch[first]) == PVS_KIND_KATAKANA) {
        shortest = count;
    }
    int32_t a = first;
    int32_t len = count;
    for (int32_t guard = 0; len >= shortest && guard < 2 * MAX_CHARS * MAX_CHARS; ++guard) {
        r = pvs_srch_same(h, s, PVS_SRCH_EXACT, a, len, nullptr, 0, PVS_SRCH_SCORE_MAX, PVS_SRCH_POS_MAX,
                          PVS_SRCH_COMB_MAX, 0);
        if (r != 0) {
            return r;
        }
        if (h->result_len > 0) {
            pvs_srch_rrp_change(h, s, a);
            a += len;
            if (a >= s->char_num) {
                break;
            }
            len = count - len;
        } else {
            --len;
        }
    }
    return 0;
}
