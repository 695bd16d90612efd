// Checks of loaded word-dictionary images and index tables against their lengths.
#include "njd_image.h"
#include "njd_reader.h"

namespace {

constexpr int32_t BAD_ARGUMENT = -1, BAD_MAGIC = -2, BAD_KIND = -3, BAD_LENGTH = -4, BAD_HEADER = -5, BAD_STEM = -6,
                  BAD_TRIE = -7, BAD_INDEX = -8, BAD_RING = -9, BAD_OFFSET = -10;

bool inside(uint64_t at, uint64_t n, uint32_t limit)
{
    return at + n <= limit;
}

int32_t check_stem_fields(const njd::Basic &b, const njd::Stem &s)
{
    const uint32_t data_end = b.len - 4;
    if (s.nlen > MO_NJ_MAX_KEY || s.rlen > MO_NJ_MAX_KEY) {
        return BAD_STEM;
    }
    if (!inside(b.pos_off + static_cast<uint64_t>(s.front_i) * b.pos_w, b.pos_w, data_end) ||
        !inside(b.freq_off + static_cast<uint64_t>(s.freq_i), 1, data_end)) {
        return BAD_STEM;
    }
    const int64_t back = static_cast<int64_t>(s.back_i) + b.pos_base;
    if (back < 0 || !inside(b.pos_off + static_cast<uint64_t>(back) * b.pos_w, b.pos_w, data_end)) {
        return BAD_STEM;
    }
    if (b.char_n > 0) {
        const uint8_t *r = b.img + b.stem_off + s.off + s.hdr + s.nlen;
        for (uint32_t i = 0; i < s.rlen; ++i) {
            if (r[i] == 0 || r[i] > b.char_n) {
                return BAD_STEM;
            }
        }
    }
    return 0;
}

int32_t validate_basic(const uint8_t *img)
{
    njd::Basic b;
    if (!njd::read_basic(img, &b)) {
        return BAD_HEADER;
    }
    // stems tile the stem area and the last one ends a group
    uint32_t off = 0;
    njd::Stem s{};
    s.end = true;
    while (off < njd::stem_area(b)) {
        if (!njd::parse_stem(b, off, &s)) {
            return BAD_STEM;
        }
        const int32_t r = check_stem_fields(b, s);
        if (r != 0) {
            return r;
        }
        off += s.size;
    }
    if (!s.end) {
        return BAD_STEM;
    }
    // nodes tile the trie, the entry node is one of them
    off = 0;
    bool entry_seen = false;
    while (off < njd::trie_size(b)) {
        njd::Node n;
        if (!njd::parse_node(b, off, &n)) {
            return BAD_TRIE;
        }
        if (!njd::has_child(n) && !njd::has_stem(n) && njd::is_last(n)) {
            return BAD_TRIE;
        }
        entry_seen = entry_seen || off == b.entry;
        off += n.size;
    }
    if (njd::trie_size(b) > 0 && !entry_seen) {
        return BAD_TRIE;
    }
    if (njd::has_index(b)) {
        if (!njd::has_yomi(b)) {
            return BAD_INDEX;
        }
        for (uint32_t i = 0; i < b.idx_n; ++i) {
            const uint32_t at = njd::be(img + b.idx_off + i * b.idx_w, static_cast<int>(b.idx_w));
            if (!njd::parse_stem(b, at, &s)) {
                return BAD_INDEX;
            }
        }
    }
    return 0;
}

int32_t validate_learning(const uint8_t *img, uint32_t len)
{
    const uint32_t ring = njd::be(img + 32, 4);
    const uint32_t entries = njd::be(img + 38, 2);
    const uint32_t count = njd::be(img + 42, 2);
    const uint32_t size = njd::be(img + 46, 2);
    const uint32_t oldest = njd::be(img + 50, 2);
    const uint32_t yomi_idx = njd::be(img + 60, 4);
    const uint32_t hyouki_idx = njd::be(img + 64, 4);
    const uint32_t data_end = len - 4;
    if (entries == 0) {
        return 0;
    }
    if (count == 0 || size < 6 || oldest >= count || ring < njd::HEADER_SIZE ||
        !inside(ring, static_cast<uint64_t>(count) * size, data_end)) {
        return BAD_RING;
    }
    const uint32_t idx[2] = {yomi_idx, hyouki_idx};
    for (uint32_t k = 0; k < 2; ++k) {
        if (idx[k] < njd::HEADER_SIZE || !inside(idx[k], static_cast<uint64_t>(entries) * 2, data_end)) {
            return BAD_INDEX;
        }
        for (uint32_t i = 0; i < entries; ++i) {
            if (njd::be(img + idx[k] + 2 * i, 2) >= count) {
                return BAD_INDEX;
            }
        }
    }
    return 0;
}

}  // namespace

extern "C" {

int32_t mo_nj_validate(const uint8_t *image, uint32_t length)
{
    if (image == nullptr || length < njd::HEADER_SIZE + 4) {
        return BAD_ARGUMENT;
    }
    static const uint8_t magic[4] = {'N', 'J', 'D', 'C'};
    for (int i = 0; i < 4; ++i) {
        if (image[i] != magic[i] || image[length - 4 + i] != magic[i]) {
            return BAD_MAGIC;
        }
    }
    if (njd::image_length(image) != length) {
        return BAD_LENGTH;
    }
    const uint32_t kind = njd::image_kind(image);
    if (kind <= 5) {
        return validate_basic(image);
    }
    if (kind == njd::KIND_LEARN_2 || kind == njd::KIND_LEARN_3) {
        return validate_learning(image, length);
    }
    return BAD_KIND;
}

int32_t mo_nj_validate_index(const uint8_t *image, uint32_t length, const uint8_t *table, uint32_t table_length)
{
    int32_t r = mo_nj_validate(image, length);
    if (r != 0) {
        return r;
    }
    if (table == nullptr || njd::image_kind(image) > 5) {
        return BAD_ARGUMENT;
    }
    njd::Basic b;
    njd::read_basic(image, &b);
    uint32_t off = 0;
    while (off < njd::stem_area(b)) {
        njd::Stem s;
        if (!njd::parse_stem(b, off, &s)) {
            return BAD_STEM;
        }
        // the notation is an upper-case hexadecimal offset of at most 8 digits
        const uint8_t *p = image + b.stem_off + off + s.hdr;
        if (s.nlen == 0 || s.nlen > 8) {
            return BAD_OFFSET;
        }
        uint64_t v = 0;
        for (uint32_t i = 0; i < s.nlen; ++i) {
            const uint8_t c = p[i];
            uint32_t d = 0;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'A' && c <= 'F') {
                d = c - 'A' + 10u;
            } else {
                return BAD_OFFSET;
            }
            v = v * 16 + d;
        }
        if (v >= table_length || v + 1 + table[v] > table_length) {
            return BAD_OFFSET;
        }
        off += s.size;
    }
    return 0;
}

}  // extern "C"
