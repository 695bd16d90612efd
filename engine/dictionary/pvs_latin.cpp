// Latin word repair: retries with lower-case letters, then puts back the stem
// form of a word ending from the built-in word-ending image.
#include "pvs_latin.h"

#include "pvs_endw_image.h"
#include "pvs_wordcorr.h"

namespace {

constexpr int32_t MAX_CHARS = PVS_SRCH_MAX_CHARS;
constexpr int32_t LATIN_SCORE = 180;
constexpr int32_t LATIN_CANDS = 3;
constexpr int32_t ENDING_COMBS = 80;
constexpr uint16_t NO_CODE = 0x0000;
constexpr uint16_t NO_SCORE = 0xFFFF;
const uint8_t pvs_table_vowel[] = {'a', 'i', 'u', 'e', 'o', 'l'};

bool capital(uint16_t c)
{
    return c >= 'A' && c <= 'Z';
}
uint16_t lowered(uint16_t c)
{
    return static_cast<uint16_t>(c + ('a' - 'A'));
}

bool keeps_double(uint16_t c)
{
    for (uint8_t v : pvs_table_vowel) {
        if (c == v) {
            return true;
        }
    }
    return false;
}

// The handle's dictionary while an ending lookup runs.
struct Saved {
    const void *image;
    const void *index;
};

Saved to_endings(PVS_SRCH_HANDLE *h)
{
    const Saved s{mo_nj_ptr_get(&h->entry.image), mo_nj_ptr_get(&h->index)};
    mo_nj_ptr_set(&h->entry.image, endw_image);
    mo_nj_ptr_set(&h->index, nullptr);
    return s;
}

void back_from_endings(PVS_SRCH_HANDLE *h, const Saved &s)
{
    mo_nj_ptr_set(&h->entry.image, s.image);
    mo_nj_ptr_set(&h->index, s.index);
}

void keep_lookup(const PVS_SRCH_HANDLE *h, PVS_SRCH_KEPT *kept)
{
    kept->entry = h->entry;
    kept->word = h->word;
    kept->cond = h->cond;
    pvs_srch_memcpy(kept->key, h->key, PVS_SRCH_KEY_BYTES);
    mo_nj_ptr_set(&kept->cond.entry, &kept->entry);
    mo_nj_ptr_set(&kept->cond.key, kept->key);
    mo_nj_ptr_set(&kept->word.key, kept->key);
}

// Ending length to start with: 3 for a word of three characters, else 4.
int32_t longest_ending(int32_t n)
{
    return n == 3 ? 3 : 4;
}

// Looks the word's tail up in the endings dictionary, longest ending first.
// On a hit, *m is the ending's length and *kept the lookup; otherwise *m is 0
// and the handle's result is emptied.
template <typename Lookup>
int32_t search_endings(PVS_SRCH_HANDLE *h, int32_t n, int32_t *m, PVS_SRCH_KEPT *kept, Lookup lookup)
{
    const Saved saved = to_endings(h);
    int32_t r = 0;
    int32_t len = longest_ending(n);
    for (; len >= 1; --len) {
        r = lookup(len);
        if (r != 0 || h->result_len > 0) {
            break;
        }
    }
    keep_lookup(h, kept);
    back_from_endings(h, saved);
    *m = r != 0 ? 0 : len;
    if (r != 0 || len < 1) {
        h->result_len = 0;
    }
    return r;
}

// Copies the notation found as single-byte characters (the ending's replacement).
int32_t notation_chars(const PVS_SRCH_HANDLE *h, uint16_t *out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < h->notation_len && i < MAX_CHARS; ++i) {
        out[n++] = h->notation[i];
    }
    return n;
}

bool is_none(const uint16_t *rep, int32_t n)
{
    return n == 1 && rep[0] == 'x';
}

// Stem rule: a doubled final letter other than those of pvs_table_vowel loses
// the last of the pair.
template <typename Code>
int32_t shorten_stem(int32_t stem, Code code_at)
{
    if (stem >= 2 && code_at(stem - 1) == code_at(stem - 2) && !keeps_double(code_at(stem - 1))) {
        return stem - 1;
    }
    return stem;
}

// Tries the notations of the ending found on the string s (in place); the
// first word found in the dictionary stands.
int32_t try_endings_string(PVS_SRCH_HANDLE *h, PVS_STRING *s, int32_t stem, PVS_SRCH_KEPT *kept)
{
    for (int32_t guard = 0; guard < MAX_CHARS && h->notation_len > 0; ++guard) {
        uint16_t rep[MAX_CHARS + 1];
        const int32_t rn = notation_chars(h, rep);
        stem = shorten_stem(stem, [&](int32_t i) { return pvs_char_code(&s->ch[i], 0); });
        int32_t n = stem;
        for (int32_t k = 0; !is_none(rep, rn) && k < rn && n < MAX_CHARS; ++k, ++n) {
            PVS_CHAR *c = &s->ch[n];
            c->cand_num = 1;
            for (int32_t m = 0; m < PVS_CANDIDATES; ++m) {
                pvs_char_set_code(c, m, m == 0 ? rep[k] : NO_CODE);
                pvs_char_set_score(c, m, m == 0 ? 0 : NO_SCORE);
                c->attr[m] = 0;
            }
            c->exclude = 0;
        }
        s->char_num = n;
        if (n > 0) {
            int32_t r =
                pvs_srch_rr_srch(h, s, PVS_SRCH_EXACT, 0, n, nullptr, 0, LATIN_SCORE, LATIN_CANDS, PVS_SRCH_COMB_MAX);
            if (r != 0 || h->result_len > 0) {
                return r;
            }
        }
        const int32_t r = pvs_srch_next_candi(h, kept);
        if (r != 0) {
            return r;
        }
    }
    h->result_len = 0;
    return 0;
}

// Lower-casing rounds of the whole-string correction; 0 with a result, or an error.
int32_t search_lowering(PVS_SRCH_HANDLE *h, PVS_STRING *s)
{
    const int32_t n = s->char_num;
    for (int32_t round = 0; round < 3; ++round) {
        int32_t changed = 0;
        if (round == 1) {
            pvs_srch_crt_utol(s, 1, n - 1, LATIN_CANDS, &changed);
        } else if (round == 2) {
            pvs_srch_crt_utol(s, 0, n, LATIN_CANDS, &changed);
        }
        if (round > 0 && changed == 0) {
            continue;
        }
        const int32_t r =
            pvs_srch_rr_srch(h, s, PVS_SRCH_EXACT, 0, n, nullptr, 0, LATIN_SCORE, LATIN_CANDS, PVS_SRCH_COMB_MAX);
        if (r != 0 || h->result_len > 0) {
            return r;
        }
    }
    return 0;
}

}  // namespace

const uint8_t *pvs_srch_endw_image(uint32_t *length)
{
    if (length != nullptr) {
        *length = static_cast<uint32_t>(sizeof endw_image);
    }
    return endw_image;
}

int32_t pvs_srch_crt_utol(PVS_STRING *s, int32_t first, int32_t count, int32_t cands, int32_t *changed)
{
    if (s == nullptr || changed == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (first < 0 || count < 0 || cands > PVS_CANDIDATES || first + count > s->char_num || s->char_num > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    *changed = 0;
    for (int32_t i = first; i < first + count; ++i) {
        PVS_CHAR *c = &s->ch[i];
        for (int32_t k = 0; k < cands && k < c->cand_num && k < PVS_CANDIDATES; ++k) {
            const uint16_t code = pvs_char_code(c, k);
            if (!capital(code)) {
                continue;
            }
            const uint16_t low = lowered(code);
            pvs_char_set_code(c, k, low);
            ++*changed;
            // a later copy of the lowered letter is removed
            for (int32_t m = k + 1; m < c->cand_num && m < PVS_CANDIDATES; ++m) {
                if (pvs_char_code(c, m) != low) {
                    continue;
                }
                const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
                for (int32_t q = m; q + 1 < top; ++q) {
                    pvs_char_set_code(c, q, pvs_char_code(c, q + 1));
                    pvs_char_set_score(c, q, pvs_char_score(c, q + 1));
                }
                pvs_char_set_code(c, top - 1, NO_CODE);
                pvs_char_set_score(c, top - 1, NO_SCORE);
                --c->cand_num;
                break;
            }
        }
    }
    return 0;
}

int32_t pvs_srch_crt_utol_op(uint16_t *word, int32_t first, int32_t count, int32_t *changed)
{
    if (word == nullptr || changed == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (first < 0 || count < 0 || first + count > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    *changed = 0;
    for (int32_t i = first; i < first + count; ++i) {
        if (capital(word[i])) {
            word[i] = lowered(word[i]);
            ++*changed;
        }
    }
    return 0;
}

int32_t pvs_srch_next_candi(PVS_SRCH_HANDLE *h, PVS_SRCH_KEPT *kept)
{
    if (h == nullptr || kept == nullptr) {
        return PVS_SRCH_ERR_RANGE;
    }
    h->result_len = 0;
    h->reading_len = 0;
    h->notation_len = 0;
    MO_NJ_WORK work;
    int16_t r = mo_nj_get_word(&work, &kept->cond, &kept->word);
    if (r <= 0) {
        return r < 0 ? PVS_SRCH_ERR_DIC : 0;
    }
    uint8_t buf[401];
    r = mo_nj_get_candidate(&work, &kept->word, buf, 202);
    if (r < 0) {
        return PVS_SRCH_ERR_DIC;
    }
    int32_t n = 0;
    for (; n < r && n < MAX_CHARS && buf[n] != 0; ++n) {
        h->notation[n] = buf[n];
        h->result[n] = buf[n];
    }
    h->notation[n] = 0;
    h->result[n] = 0;
    h->notation_len = n;
    h->result_len = n;
    r = mo_nj_get_stroke(&work, &kept->word, buf, sizeof buf);
    if (r < 0) {
        return PVS_SRCH_ERR_DIC;
    }
    int32_t m = 0;
    for (; m < r && m < MAX_CHARS && buf[m] != 0; ++m) {
        h->reading[m] = buf[m];
    }
    h->reading[m] = 0;
    h->reading_len = m;
    return 0;
}

int32_t pvs_srch_rr_en(PVS_SRCH_HANDLE *h, PVS_HANDLE *p)
{
    if (h == nullptr || p == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (p->line.work.char_num < 0 || p->line.work.char_num > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    int32_t r = pvs_srch_set_work_area(h, p);
    if (r != 0) {
        return r;
    }
    PVS_STRING *s = &p->line.spare;
    *s = p->line.work;
    const int32_t n = s->char_num;
    h->result_len = 0;
    if (n == 0) {
        return 0;
    }
    r = search_lowering(h, s);
    if (r != 0 || h->result_len > 0 || n <= 2) {
        return r;
    }
    PVS_SRCH_KEPT kept;
    int32_t m = 0;
    r = search_endings(h, n, &m, &kept, [&](int32_t len) {
        return pvs_srch_rr_srch(h, s, PVS_SRCH_EXACT, n - len, len, nullptr, 0, LATIN_SCORE, LATIN_CANDS, ENDING_COMBS);
    });
    if (r != 0 || m < 1) {
        return r;
    }
    return try_endings_string(h, s, n - m, &kept);
}

int32_t pvs_srch_en_op(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t count)
{
    if (h == nullptr || word == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (count < 1 || count > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    uint16_t w[MAX_CHARS + 1];
    pvs_srch_memcpy(w, word, 2 * count);
    w[count] = 0;
    int32_t r = pvs_srch_awnn(h, w, PVS_SRCH_EXACT);
    if (r != 0 || h->result_len > 0) {
        return r;
    }
    for (int32_t from = 1; from >= 0; --from) {
        int32_t changed = 0;
        pvs_srch_crt_utol_op(w, from, count - from, &changed);
        if (changed > 0) {
            r = pvs_srch_awnn(h, w, PVS_SRCH_EXACT);
            if (r != 0 || h->result_len > 0) {
                return r;
            }
        }
    }
    if (count <= 2) {
        return 0;
    }
    PVS_SRCH_KEPT kept;
    int32_t m = 0;
    r = search_endings(h, count, &m, &kept,
                       [&](int32_t len) { return pvs_srch_awnn(h, w + count - len, PVS_SRCH_EXACT); });
    if (r != 0 || m < 1) {
        return r;
    }
    int32_t stem = count - m;
    for (int32_t guard = 0; guard < MAX_CHARS && h->notation_len > 0; ++guard) {
        uint16_t rep[MAX_CHARS + 1];
        const int32_t rn = notation_chars(h, rep);
        stem = shorten_stem(stem, [&](int32_t i) { return w[i]; });
        int32_t n = stem;
        for (int32_t k = 0; !is_none(rep, rn) && k < rn && n < MAX_CHARS; ++k) {
            w[n++] = rep[k];
        }
        w[n] = 0;
        if (n > 0) {
            r = pvs_srch_awnn(h, w, PVS_SRCH_EXACT);
            if (r != 0 || h->result_len > 0) {
                return r;
            }
        }
        r = pvs_srch_next_candi(h, &kept);
        if (r != 0) {
            return r;
        }
    }
    h->result_len = 0;
    return 0;
}
