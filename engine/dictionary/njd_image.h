// Internal view of a word-dictionary image: header fields, bit fields, stems
// and trie nodes. Every read is bounded by the length the header gives.
#ifndef VANTREL_NJD_IMAGE_H
#define VANTREL_NJD_IMAGE_H

#include <stdint.h>
#include <string.h>

#include "mo_nj.h"

namespace njd {

// Word-dictionary error code 0x8000 | kind << 8 | function id, as int16_t.
constexpr int16_t err(uint32_t kind, uint32_t fid)
{
    return static_cast<int16_t>(static_cast<uint16_t>(0x8000u | (kind << 8) | fid));
}

// error kinds
constexpr uint32_t K_NO_ENTRY = 0x00, K_NO_KEY = 0x01, K_NO_WORD = 0x05, K_KEY_LONG = 0x06, K_OPERATION = 0x09,
                   K_MODE = 0x0A, K_NO_NOTATION = 0x0B, K_NOTATION_LONG = 0x0C, K_NO_CONDITION = 0x0D, K_KIND = 0x0E,
                   K_BUFFER = 0x14, K_NO_RECORD = 0x19, K_NO_DATA = 0x1B, K_BROKEN = 0x22, K_FREQ_RANGE = 0x2B,
                   K_NO_WORK = 0x2E;

// Header bytes of a basic image; the two learning kinds.
constexpr uint32_t HEADER_SIZE = 90;
constexpr uint32_t KIND_LEARN_2 = 0x00020002u, KIND_LEARN_3 = 0x00020003u;

// Big-endian value of n (<= 4) bytes at p.
inline uint32_t be(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Shift-JIS lead byte.
inline bool is_lead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Header of a basic image.
struct Basic {
    const uint8_t *img;
    uint32_t len;  // 28 + both area sizes
    uint32_t kind;
    uint32_t max_yomi, max_hyouki;
    uint8_t flags;
    uint32_t pos_off;
    int32_t pos_base;
    uint32_t pos_w;
    uint32_t freq_off;
    uint32_t stem_off, stem_end;
    uint32_t wn, wfront, wback, wfreq, wx, wr;
    uint32_t char_off, char_n, char_w;
    uint32_t trie_off, ws, wc, entry;
    uint32_t idx_off, idx_n, idx_w;
};

// Header flag: a notation index is held.
inline bool has_index(const Basic &b)
{
    return (b.flags & 0x03) != 0;
}
// Header flag: readings are held.
inline bool has_yomi(const Basic &b)
{
    return (b.flags & 0x80) != 0;
}
// Bytes of the stem area.
inline uint32_t stem_area(const Basic &b)
{
    return b.stem_end - b.stem_off;
}
// Bytes of the trie.
inline uint32_t trie_size(const Basic &b)
{
    return b.stem_off - b.trie_off;
}

// Reads the header; false when the image cannot be a sound basic image.
bool read_basic(const uint8_t *img, Basic *b);
// Kind word of an image header.
uint32_t image_kind(const uint8_t *img);
// Length of an image as its header gives it, 0 when it cannot be.
uint32_t image_length(const uint8_t *img);

// Reads n (<= 32) bits at bit offset pos of the bytes [p, p + limit), first bit the highest.
inline bool bits(const uint8_t *p, uint32_t limit, uint64_t pos, uint32_t n, uint32_t *out)
{
    if (n == 0) {
        *out = 0;
        return true;
    }
    if (n > 32 || pos + n > static_cast<uint64_t>(limit) * 8u) {
        return false;
    }
    const uint64_t first = pos >> 3;
    const uint32_t skip = static_cast<uint32_t>(pos & 7u);
    uint64_t v = 0;
    if (first + 8u <= limit) {
        // one big-endian load of eight bytes holds the field (skip + n <= 39)
        memcpy(&v, p + first, 8);
        v = __builtin_bswap64(v) << skip;
        *out = static_cast<uint32_t>(v >> (64u - n));
        return true;
    }
    // near the end: the (at most five) bytes that hold the field
    const uint32_t bytes = (skip + n + 7u) / 8u;
    for (uint32_t i = 0; i < bytes; ++i) {
        v = (v << 8) | p[first + i];
    }
    v >>= bytes * 8u - skip - n;
    *out = static_cast<uint32_t>(v & ((uint64_t{1} << n) - 1u));
    return true;
}

// One stem of the stem area as parsed: flags, table indexes, lengths and size in bytes.
struct Stem {
    uint32_t off;  // stem-area offset
    bool end, kata;
    uint32_t freq_i, front_i, back_i;
    uint32_t nlen, rlen;  // notation bytes, reading characters
    uint32_t hdr;         // header bytes
    uint32_t size;
};
// Parses the stem at stem-area offset off; false when it runs outside the area.
bool parse_stem(const Basic &b, uint32_t off, Stem *s);
// Offset of the group end at or after a stem; false on a broken area.
bool group_end(const Basic &b, uint32_t off, Stem *end);

// One trie node as parsed: flags, label, child list and stem offsets, size in bytes.
struct Node {
    uint32_t off;  // trie offset
    uint8_t flags;
    uint32_t nlabel;
    uint32_t child;  // trie offset of the child list (flags & 4)
    uint32_t stem;   // stem-area offset (flags & 2)
    uint8_t label[17];
    uint32_t size;
};

// The node is the last of its list.
inline bool is_last(const Node &n)
{
    return (n.flags & 0x8) != 0;
}
// The node has a child list.
inline bool has_child(const Node &n)
{
    return (n.flags & 0x4) != 0;
}
// The node ends a word (has a stem).
inline bool has_stem(const Node &n)
{
    return (n.flags & 0x2) != 0;
}
// Parses the trie node at trie offset off; false when it runs outside the trie.
bool parse_node(const Basic &b, uint32_t off, Node *n);

// Decoded reading of a group end into buf (zero-terminated); byte length or -1
// when it does not fit into cap bytes (terminator included) or is broken.
int32_t get_stem_yomi_string(const Basic &b, const Stem &end, uint8_t *buf, uint32_t cap);
// Byte length of a group's reading as decoded.
uint32_t get_stem_yomi_data(const Basic &b, const Stem &end);

// Frequency (0..63) of a stem.
uint32_t get_stem_hindo(const Basic &b, const Stem &s);

// Copies the cursor's position into a word record.
inline void copy_position(const MO_NJ_CURSOR *c, MO_NJ_WORD *w)
{
    w->image = c->image;
    w->pos[0] = c->pos[0];
    w->pos[1] = c->pos[1];
    w->pos[2] = c->pos[2];
    w->aux = c->aux;
    w->state = c->state;
    w->zero = 0;
}
// Entry index of the part-of-speech table (0 outside it).
uint32_t pos_entry(const Basic &b, uint32_t index);

}  // namespace njd

#endif
