// Header, stem and trie-node decoding of word-dictionary images.
#include "njd_image.h"

namespace njd {

uint32_t image_kind(const uint8_t *img)
{
    return be(img + 8, 4);
}

uint32_t image_length(const uint8_t *img)
{
    const uint64_t len = 28ull + be(img + 12, 4) + be(img + 16, 4);
    return len > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(len);
}

bool read_basic(const uint8_t *img, Basic *b)
{
    b->img = img;
    b->len = image_length(img);
    b->kind = be(img + 8, 4);
    b->max_yomi = be(img + 22, 2);
    b->max_hyouki = be(img + 26, 2);
    b->flags = img[28];
    b->pos_off = be(img + 29, 4);
    b->pos_base = static_cast<int16_t>(be(img + 33, 2));
    b->pos_w = img[37];
    b->freq_off = be(img + 38, 4);
    b->stem_off = be(img + 43, 4);
    b->wn = img[47];
    b->wfront = img[48];
    b->wback = img[49];
    b->wfreq = img[50];
    b->wx = img[51];
    b->wr = img[53];
    b->char_off = be(img + 66, 4);
    b->char_n = img[70];
    b->char_w = img[71];
    b->trie_off = be(img + 72, 4);
    b->ws = img[76];
    b->wc = img[77];
    b->entry = be(img + 78, 4);
    b->idx_off = be(img + 82, 4);
    b->idx_n = be(img + 86, 3);
    b->idx_w = img[89];
    if (b->len < HEADER_SIZE + 4) {
        return false;
    }
    b->stem_end = has_index(*b) ? b->idx_off : b->len - 4;
    if (b->wn > 16 || b->wfront > 16 || b->wback > 16 || b->wfreq > 16 || b->wx > 16 || b->wr > 16 || b->ws > 32 ||
        b->wc > 32 || b->wn == 0) {
        return false;
    }
    if (b->trie_off < HEADER_SIZE || b->trie_off > b->stem_off || b->stem_off > b->stem_end ||
        b->stem_end > b->len - 4 || b->entry >= trie_size(*b)) {
        return false;
    }
    if (has_index(*b)) {
        if (b->idx_w < 1 || b->idx_w > 4 ||
            static_cast<uint64_t>(b->idx_off) + static_cast<uint64_t>(b->idx_n) * b->idx_w > b->len - 4) {
            return false;
        }
    }
    if (b->char_n > 0) {
        if ((b->char_w != 1 && b->char_w != 2) ||
            static_cast<uint64_t>(b->char_off) + static_cast<uint64_t>(b->char_n) * b->char_w > b->len - 4 ||
            b->char_off < HEADER_SIZE) {
            return false;
        }
    }
    if ((b->pos_w != 1 && b->pos_w != 2) || b->pos_off < HEADER_SIZE || b->pos_off >= b->len - 4 ||
        b->freq_off < HEADER_SIZE || b->freq_off >= b->len - 4) {
        return false;
    }
    return true;
}

bool parse_stem(const Basic &b, uint32_t off, Stem *s)
{
    const uint32_t area = stem_area(b);
    if (off >= area) {
        return false;
    }
    const uint8_t *p = b.img + b.stem_off + off;
    const uint32_t limit = area - off;
    uint64_t at = 0;
    uint32_t v = 0;
    s->off = off;
    s->end = (p[0] & 0x80) != 0;
    s->kata = (p[0] & 0x40) != 0;
    at = 1;
    if (has_index(b)) {
        at += 1;
    }
    at += b.wx;
    bool ok = bits(p, limit, at, b.wfreq, &s->freq_i);
    at += b.wfreq;
    ok = ok && bits(p, limit, at, b.wfront, &s->front_i);
    at += b.wfront;
    ok = ok && bits(p, limit, at, b.wback, &s->back_i);
    at += b.wback;
    ok = ok && bits(p, limit, at, b.wn, &s->nlen);
    at += b.wn;
    s->rlen = 0;
    if (s->end && has_yomi(b)) {
        ok = ok && bits(p, limit, at, b.wr, &v);
        at += b.wr;
        s->rlen = v;
    }
    if (!ok) {
        return false;
    }
    s->hdr = static_cast<uint32_t>((at + 7) / 8);
    const uint64_t size = static_cast<uint64_t>(s->hdr) + s->nlen + s->rlen;
    if (size > limit) {
        return false;
    }
    s->size = static_cast<uint32_t>(size);
    return true;
}

bool group_end(const Basic &b, uint32_t off, Stem *end)
{
    const uint32_t area = stem_area(b);
    // each stem takes at least one byte
    for (uint32_t n = 0; n <= area; ++n) {
        if (!parse_stem(b, off, end)) {
            return false;
        }
        if (end->end) {
            return true;
        }
        off += end->size;
    }
    return false;
}

bool parse_node(const Basic &b, uint32_t off, Node *n)
{
    const uint32_t size = trie_size(b);
    if (off >= size) {
        return false;
    }
    const uint8_t *p = b.img + b.trie_off + off;
    const uint32_t limit = size - off;
    n->off = off;
    n->flags = static_cast<uint8_t>(p[0] >> 4);
    uint64_t at = 4;
    n->nlabel = 1;
    if (n->flags & 0x1) {
        n->nlabel = (p[0] & 0x0Fu) + 2u;
        at = 8;
    }
    n->child = 0;
    n->stem = 0;
    uint32_t v = 0;
    if (has_child(*n)) {
        if (!bits(p, limit, at, b.wc, &v)) {
            return false;
        }
        at += b.wc;
        const uint64_t child = static_cast<uint64_t>(off) + v;
        if (v == 0 || child >= size) {
            return false;
        }
        n->child = static_cast<uint32_t>(child);
    }
    if (has_stem(*n)) {
        if (!bits(p, limit, at, b.ws, &v)) {
            return false;
        }
        at += b.ws;
        if (v >= stem_area(b)) {
            return false;
        }
        n->stem = v;
    }
    const uint64_t end = at + 8u * n->nlabel;
    if (end > static_cast<uint64_t>(limit) * 8u) {
        return false;
    }
    // labels are whole bytes from bit offset at: two neighbouring bytes give each one
    const uint8_t *q = p + (at >> 3);
    const uint32_t skip = static_cast<uint32_t>(at & 7u);
    if (skip == 0) {
        for (uint32_t i = 0; i < n->nlabel; ++i) {
            n->label[i] = q[i];
        }
    } else {
        for (uint32_t i = 0; i < n->nlabel; ++i) {
            n->label[i] = static_cast<uint8_t>((q[i] << skip) | (q[i + 1] >> (8u - skip)));
        }
    }
    n->size = static_cast<uint32_t>((end + 7) / 8);
    return true;
}

namespace {

// Bytes of one stored reading character: writes them to out (2 bytes room).
uint32_t yomi_char(const Basic &b, uint8_t code, uint8_t *out)
{
    if (b.char_n == 0) {
        out[0] = code;
        return 1;
    }
    if (code == 0 || code > b.char_n) {
        return 0;
    }
    const uint8_t *e = b.img + b.char_off + static_cast<uint32_t>(code - 1) * b.char_w;
    out[0] = e[0];
    if (b.char_w == 2 && is_lead(e[0])) {
        out[1] = e[1];
        return 2;
    }
    return 1;
}

}  // namespace

int32_t get_stem_yomi_string(const Basic &b, const Stem &end, uint8_t *buf, uint32_t cap)
{
    if (cap == 0) {
        return -1;
    }
    const uint8_t *r = b.img + b.stem_off + end.off + end.hdr + end.nlen;
    uint32_t at = 0;
    for (uint32_t i = 0; i < end.rlen; ++i) {
        uint8_t c[2];
        const uint32_t n = yomi_char(b, r[i], c);
        if (n == 0 || at + n + 1 > cap) {
            buf[at] = 0;
            return -1;
        }
        for (uint32_t k = 0; k < n; ++k) {
            buf[at++] = c[k];
        }
    }
    buf[at] = 0;
    return static_cast<int32_t>(at);
}

uint32_t get_stem_yomi_data(const Basic &b, const Stem &end)
{
    const uint8_t *r = b.img + b.stem_off + end.off + end.hdr + end.nlen;
    uint32_t n = 0;
    for (uint32_t i = 0; i < end.rlen; ++i) {
        uint8_t c[2];
        n += yomi_char(b, r[i], c);
    }
    return n;
}

uint32_t get_stem_hindo(const Basic &b, const Stem &s)
{
    const uint64_t at = static_cast<uint64_t>(b.freq_off) + s.freq_i;
    if (at >= b.len - 4) {
        return 0;
    }
    const uint32_t v = b.img[at];
    return v > 63 ? 63 : v;
}

uint32_t pos_entry(const Basic &b, uint32_t index)
{
    const uint64_t at = static_cast<uint64_t>(b.pos_off) + static_cast<uint64_t>(index) * b.pos_w;
    if (at + b.pos_w > b.len - 4) {
        return 0;
    }
    return be(b.img + at, static_cast<int>(b.pos_w));
}

}  // namespace njd
