// Lookups through the search handle: key encoding by key mode, the word
// dictionary calls, decoding of notation and reading, and the index table.
#include "njd_reader.h"
#include "pvs_srch.h"

namespace {

constexpr int32_t MAX_CHARS = PVS_SRCH_MAX_CHARS;
constexpr int32_t HEX_MAX_CHARS = 25;
constexpr int32_t MIXED_LAST_START = 95;
constexpr int32_t MIXED_DECODE_BYTES = 197;

// Values of the index-table digits "0".."9", "A".."F" (codes 0x30..0x46).
const int8_t index_table[0x47 - 0x30] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  -1, -1,
                                         -1, -1, -1, -1, -1, 10, 11, 12, 13, 14, 15};

int32_t word_length(const uint16_t *w)
{
    int32_t n = 0;
    while (n <= MAX_CHARS && w[n] != 0) {
        ++n;
    }
    return n;
}

void put_hex4(uint8_t *key, int32_t at, uint16_t c)
{
    for (int32_t k = 0; k < 4; ++k) {
        pvs_hex_to_lower((c >> (12 - 4 * k)) & 0xF, &key[at + k]);
    }
}

// Encodes a word into the key buffer: key length, 0 when the word cannot be a
// key (nothing to find), or an error.
int32_t encode_key(PVS_SRCH_HANDLE *h, const uint16_t *w, int32_t type)
{
    uint8_t *key = h->key;
    const int32_t n = word_length(w);
    if (n > MAX_CHARS) {
        return 0;
    }
    int32_t at = 0;
    if (h->key_mode == PVS_SRCH_KEYMODE_HEX) {
        if (type == PVS_SRCH_NOTATION) {
            for (int32_t i = 0; i < n; ++i) {
                if ((w[i] >> 8) != 0) {
                    return PVS_SRCH_ERR_RANGE;
                }
                key[at++] = static_cast<uint8_t>(w[i]);
            }
        } else {
            if (n > HEX_MAX_CHARS) {
                return 0;
            }
            for (int32_t i = 0; i < n; ++i) {
                put_hex4(key, at, w[i]);
                at += 4;
            }
        }
    } else if (h->key_mode == PVS_SRCH_KEYMODE_MIXED) {
        bool run = false;
        for (int32_t i = 0; i < n; ++i) {
            if (at >= MIXED_LAST_START) {
                return 0;
            }
            const bool wide = (w[i] >> 8) != 0;
            if (wide != run) {
                key[at++] = 0x01;
                run = wide;
            }
            if (wide) {
                put_hex4(key, at, w[i]);
                at += 4;
            } else {
                key[at++] = static_cast<uint8_t>(w[i]);
            }
        }
        if (run) {
            key[at++] = 0x01;
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            // a word whose key would not fit finds nothing
            if (at >= MO_NJ_MAX_KEY - 1) {
                return 0;
            }
            if ((w[i] >> 8) != 0) {
                key[at++] = static_cast<uint8_t>(w[i] >> 8);
            }
            key[at++] = static_cast<uint8_t>(w[i]);
        }
    }
    key[at] = 0;
    return at;
}

bool sjis_lead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xF0);
}

// Shift-JIS bytes to characters, within len bytes; a final lone lead byte is a
// single-byte character.
int32_t decode_sjis(const uint8_t *s, int32_t len, uint16_t *out)
{
    int32_t n = 0;
    for (int32_t i = 0; i < len && s[i] != 0 && n < MAX_CHARS; ++i) {
        if (sjis_lead(s[i]) && i + 1 < len && s[i + 1] != 0) {
            out[n++] = static_cast<uint16_t>((s[i] << 8) | s[i + 1]);
            ++i;
        } else {
            out[n++] = s[i];
        }
    }
    out[n] = 0;
    return n;
}

int32_t hex_value(const uint8_t *s)
{
    int32_t v = 0;
    for (int32_t k = 0; k < 4; ++k) {
        int32_t d = 0;
        pvs_lower_to_hex(s[k], &d);
        v = (v << 4) | d;
    }
    return v;
}

int32_t decode_hex(const uint8_t *s, int32_t len, uint16_t *out)
{
    int32_t n = 0;
    for (int32_t i = 0; i + 4 <= len && n < MAX_CHARS; i += 4) {
        out[n++] = static_cast<uint16_t>(hex_value(s + i));
    }
    out[n] = 0;
    return n;
}

int32_t decode_mixed(const uint8_t *s, int32_t len, uint16_t *out)
{
    if (len > MIXED_DECODE_BYTES) {
        len = MIXED_DECODE_BYTES;
    }
    int32_t n = 0;
    bool run = false;
    int32_t i = 0;
    while (i < len && s[i] != 0 && n < MAX_CHARS) {
        if (s[i] == 0x01) {
            run = !run;
            ++i;
            continue;
        }
        if (!run) {
            out[n++] = s[i++];
            continue;
        }
        if (i + 4 > len) {
            break;
        }
        out[n++] = s[i] == 0x07 ? 0x0007 : static_cast<uint16_t>(hex_value(s + i));
        i += 4;
    }
    out[n] = 0;
    return n;
}

// Notations are read as Shift-JIS under key modes 1 and 2, mixed under 3.
int32_t decode_notation(uint32_t mode, const uint8_t *s, int32_t len, uint16_t *out)
{
    return mode == PVS_SRCH_KEYMODE_MIXED ? decode_mixed(s, len, out) : decode_sjis(s, len, out);
}

int32_t decode_reading(uint32_t mode, const uint8_t *s, int32_t len, uint16_t *out)
{
    if (mode == PVS_SRCH_KEYMODE_HEX) {
        return decode_hex(s, len, out);
    }
    return decode_notation(mode, s, len, out);
}

// Result from the index table: the notation is an upper-case hexadecimal offset.
int32_t index_result(PVS_SRCH_HANDLE *h, const uint8_t *table)
{
    if (h->notation_len < 1 || h->notation_len > 8) {
        return PVS_SRCH_ERR_RANGE;
    }
    uint32_t v = 0;
    for (int32_t i = 0; i < h->notation_len; ++i) {
        const uint16_t c = h->notation[i];
        if (c < 0x30 || c > 0x46 || index_table[c - 0x30] < 0) {
            return PVS_SRCH_ERR_RANGE;
        }
        v = (v << 4) | static_cast<uint32_t>(index_table[c - 0x30]);
    }
    if ((v & 0x80000000u) != 0) {
        return PVS_SRCH_ERR_RANGE;
    }
    const uint8_t *text = table + v + 1;
    h->index_pos = static_cast<int32_t>(v);
    h->result_len = decode_sjis(text, table[v], h->result);
    return 0;
}

}  // namespace

int32_t pvs_srch_awnn_misses(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t type, NJD_MISSES *misses)
{
    if (h == nullptr || word == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (type < 0 || type > 2) {
        return PVS_SRCH_ERR_RANGE;
    }
    h->result_len = 0;
    h->reading_len = 0;
    h->notation_len = 0;
    h->result[0] = 0;
    h->index_pos = -1;
    static const uint8_t ops[3] = {MO_NJ_OP_EXACT, MO_NJ_OP_PREFIX, MO_NJ_OP_NOTATION};
    // the key is read before the reading field is rewritten
    const int32_t klen = encode_key(h, word, type);
    mo_nj_set_condition(&h->cond, ops[type], 0, &h->entry, h->key, nullptr);
    if (klen <= 0) {
        return klen;
    }
    // most keys of a combination search begin with a prefix that already found nothing
    if (mo_nj_known_miss(&h->cond, misses)) {
        return 0;
    }
    MO_NJ_WORK work;
    int16_t r = mo_nj_search_word_misses(&work, &h->cond, misses);
    if (r <= 0) {
        return r < 0 ? PVS_SRCH_ERR_DIC : 0;
    }
    r = mo_nj_get_word(&work, &h->cond, &h->word);
    if (r <= 0) {
        return r < 0 ? PVS_SRCH_ERR_DIC : 0;
    }
    uint8_t buf[401];
    r = mo_nj_get_candidate(&work, &h->word, buf, 202);
    if (r <= 0) {
        return r < 0 ? PVS_SRCH_ERR_DIC : 0;
    }
    h->notation_len = decode_notation(h->key_mode, buf, r, h->notation);
    const uint8_t *table = static_cast<const uint8_t *>(mo_nj_ptr_get(&h->index));
    if (table != nullptr) {
        const int32_t e = index_result(h, table);
        if (e != 0) {
            return e;
        }
    } else {
        pvs_srch_memcpy(h->result, h->notation, static_cast<int32_t>(sizeof(uint16_t)) * (h->notation_len + 1));
        h->result_len = h->notation_len;
    }
    r = mo_nj_get_stroke(&work, &h->word, buf, sizeof buf);
    if (r <= 0) {
        return r < 0 ? PVS_SRCH_ERR_DIC : 0;
    }
    h->reading_len = decode_reading(h->key_mode, buf, r, h->reading);
    return 0;
}

int32_t pvs_srch_each_prefixed(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t most,
                               bool (*each)(void *context, const PVS_SRCH_HANDLE *h), void *context)
{
    if (h == nullptr || word == nullptr || each == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    h->result_len = 0;
    h->reading_len = 0;
    h->notation_len = 0;
    const int32_t klen = encode_key(h, word, PVS_SRCH_PREFIX);
    if (klen <= 0) {
        return klen;
    }
    // stored order: each word once, without ordering the run by frequency
    mo_nj_set_condition(&h->cond, MO_NJ_OP_PREFIX, 1, &h->entry, h->key, nullptr);
    MO_NJ_WORK work;
    uint8_t buf[401];
    int16_t r = mo_nj_search_word(&work, &h->cond);
    if (r <= 0) {
        return r < 0 ? PVS_SRCH_ERR_DIC : 0;
    }
    for (int32_t n = 0; n < most; ++n) {
        // reading a word moves the cursor on to the next one
        r = mo_nj_get_word(&work, &h->cond, &h->word);
        if (r <= 0) {
            return r < 0 ? PVS_SRCH_ERR_DIC : 0;
        }
        r = mo_nj_get_candidate(&work, &h->word, buf, 202);
        if (r < 0) {
            return PVS_SRCH_ERR_DIC;
        }
        h->notation_len = decode_notation(h->key_mode, buf, r, h->notation);
        r = mo_nj_get_stroke(&work, &h->word, buf, sizeof buf);
        if (r < 0) {
            return PVS_SRCH_ERR_DIC;
        }
        h->reading_len = decode_reading(h->key_mode, buf, r, h->reading);
        if (each(context, h)) {
            return 0;
        }
    }
    return 0;
}

extern "C" {

int32_t pvs_srch_awnn(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t type)
{
    return pvs_srch_awnn_misses(h, word, type, nullptr);
}

int32_t pvs_srch_op(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t count)
{
    if (h == nullptr || word == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (count < 1 || count > MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    uint16_t w[MAX_CHARS + 1];
    pvs_srch_memcpy(w, word, count * 2);
    w[count] = 0;
    pvs_srch_memcpy(h->reading, w, (count + 1) * 2);
    h->reading_len = count;
    int32_t r = pvs_srch_awnn(h, w, PVS_SRCH_EXACT);
    if (r != 0 || h->result_len > 0) {
        return r;
    }
    for (int32_t n = count < 4 ? count : 4; n >= 1; --n) {
        w[n] = 0;
        r = pvs_srch_awnn(h, w, PVS_SRCH_PREFIX);
        if (r != 0 || h->result_len > 0) {
            return r;
        }
    }
    return 0;
}

}  // extern "C"
