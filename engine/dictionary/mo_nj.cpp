// Public word-dictionary calls: start a search, read the next word, and give the
// current word's notation (candidate) and reading (stroke).
#include "njd_image.h"
#include "njd_reader.h"

namespace {

constexpr uint32_t FID_SEARCH = 0x23, FID_SEARCH_KIND = 0x24, FID_WORD_DATA = 0x25, FID_GET_WORD = 0x27,
                   FID_PUB_SEARCH = 0x2C, FID_PUB_WORD = 0x2D, FID_CANDIDATE = 0x42, FID_STROKE = 0x43;

enum class Kind { Basic, Learning, Other };

Kind kind_of(const uint8_t *img)
{
    const uint32_t k = njd::image_kind(img);
    if (k <= 5) {
        return Kind::Basic;
    }
    if (k == njd::KIND_LEARN_2 || k == njd::KIND_LEARN_3) {
        return Kind::Learning;
    }
    return Kind::Other;
}

const uint8_t *cursor_image(const MO_NJ_CURSOR *c)
{
    return static_cast<const uint8_t *>(mo_nj_ptr_get(&c->image));
}

const uint8_t *word_image(const MO_NJ_WORD *w)
{
    return static_cast<const uint8_t *>(mo_nj_ptr_get(&w->image));
}

uint16_t operation_id(const uint8_t *img, uint32_t op)
{
    const uint32_t k = njd::image_kind(img);
    uint32_t id = (k == 3 || k == njd::KIND_LEARN_2 || k == njd::KIND_LEARN_3) ? 0x2000u : 0x1000u;
    if (op == MO_NJ_OP_NOTATION) {
        id += 0x50u;
    }
    return static_cast<uint16_t>(id);
}

int16_t reader_search(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, int16_t kind_error, NJD_MISSES *misses)
{
    const uint8_t *img = cursor_image(&cond->cursor);
    switch (kind_of(img)) {
    case Kind::Basic:
        return mo_njd_b_search_word_misses(cond, &cond->cursor, misses);
    case Kind::Learning:
        return mo_njd_l_search_word(work, cond, &cond->cursor, learn);
    default:
        return kind_error;
    }
}

// Reading of the current word into buf; length or an error of the reader.
int16_t reader_stroke(MO_NJ_WORK *work, MO_NJ_WORD *word, uint8_t *buf, uint16_t len)
{
    if (kind_of(word_image(word)) == Kind::Learning) {
        return mo_njd_l_get_stroke(work, word, buf, len);
    }
    return mo_njd_b_get_stroke(word, buf, len);
}

// The key of the word record as the answer (notation by notation, reading by reading).
int16_t key_itself(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len, uint32_t fid)
{
    const uint8_t *key = static_cast<const uint8_t *>(mo_nj_ptr_get(&word->key));
    const uint16_t n = word->len1 & 0x7F;
    if (key == nullptr || n == 0) {
        return njd::err(njd::K_NO_DATA, fid);
    }
    if (buf_len < n + 1u) {
        return njd::err(njd::K_BUFFER, fid);
    }
    for (uint16_t i = 0; i < n; ++i) {
        buf[i] = key[i];
    }
    buf[n] = 0;
    return static_cast<int16_t>(n);
}

}  // namespace

extern "C" {

int16_t mo_njd_search_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, uint8_t *out_flag)
{
    return mo_njd_search_word_misses(work, cond, learn, out_flag, nullptr);
}

}  // extern "C"

int16_t mo_njd_search_word_misses(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, uint8_t *out_flag,
                                  NJD_MISSES *misses)
{
    if (out_flag != nullptr) {
        *out_flag = 0;
    }
    const MO_NJ_DIC_ENTRY *entry = static_cast<const MO_NJ_DIC_ENTRY *>(mo_nj_ptr_get(&cond->entry));
    if (entry == nullptr) {
        return njd::err(njd::K_NO_ENTRY, FID_SEARCH);
    }
    if (entry->min_freq > entry->max_freq || entry->max_freq > 500) {
        return njd::err(njd::K_FREQ_RANGE, FID_SEARCH);
    }
    MO_NJ_CURSOR *c = &cond->cursor;
    c->current_freq = 0;
    c->min_freq = entry->min_freq;
    c->max_freq = entry->max_freq;
    c->image = entry->image;
    c->pos[0] = c->pos[1] = c->pos[2] = 0;
    c->aux = 16;
    c->state = MO_NJ_ST_STARTED;
    if (mo_nj_ptr_get(&cond->key) == nullptr) {
        return njd::err(njd::K_NO_KEY, FID_SEARCH);
    }
    if (cond->key_len > MO_NJ_MAX_KEY) {
        return njd::err(njd::K_KEY_LONG, FID_SEARCH);
    }
    if (cond->operation == MO_NJ_OP_WITH_NOTATION) {
        const uint8_t *notation = static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->notation));
        if (notation == nullptr) {
            return njd::err(njd::K_NO_NOTATION, FID_SEARCH);
        }
        if (mo_nj_strlen(notation) > MO_NJ_MAX_KEY) {
            return njd::err(njd::K_NOTATION_LONG, FID_SEARCH);
        }
    }
    if (cond->operation > 3) {
        return njd::err(njd::K_OPERATION, FID_SEARCH);
    }
    if (cond->mode > 1) {
        return njd::err(njd::K_MODE, FID_SEARCH);
    }
    if (cursor_image(c) == nullptr) {
        return 0;
    }
    const int16_t r = reader_search(work, cond, learn, njd::err(njd::K_KIND, FID_SEARCH_KIND), misses);
    if (r > 0) {
        return 1;
    }
    if (r == 0) {
        c->state = static_cast<uint8_t>((c->state & 0xF0u) | MO_NJ_ST_ENDED);
    }
    return r;
}

extern "C" {

int16_t mo_njd_get_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, MO_NJ_WORD *word, int32_t learn)
{
    *word = MO_NJ_WORD{};
    MO_NJ_CURSOR *c = &cond->cursor;
    const uint8_t *img = cursor_image(c);
    if (img == nullptr || (c->state & 0x0F) == MO_NJ_ST_ENDED) {
        return 0;
    }
    if ((c->state & 0x0F) != MO_NJ_ST_ON_WORD) {
        return 0;
    }
    c->state = static_cast<uint8_t>((cond->operation << 4) | (c->state & 0x0Fu));
    const Kind kind = kind_of(img);
    int16_t r = 0;
    if (kind == Kind::Basic) {
        word->key = cond->key;
        word->len1 = cond->key_len;
        r = mo_njd_b_get_word(c, word);
    } else if (kind == Kind::Learning) {
        r = mo_njd_l_get_word(work, c, word);
    } else {
        return njd::err(njd::K_KIND, FID_WORD_DATA);
    }
    if (r <= 0) {
        return r;
    }
    if (cond->mode == 1) {
        uint8_t buf[MO_NJ_MAX_KEY + 1];
        if (reader_stroke(work, word, buf, sizeof buf) <= 0) {
            return njd::err(njd::K_NO_DATA, FID_GET_WORD);
        }
    }
    word->operation_id = operation_id(img, cond->operation);
    r = reader_search(work, cond, learn, njd::err(njd::K_KIND, FID_GET_WORD), nullptr);
    return r < 0 ? r : 1;
}

int16_t mo_nj_search_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond)
{
    return mo_nj_search_word_misses(work, cond, nullptr);
}

}  // extern "C"

bool mo_nj_known_miss(const MO_NJ_CONDITION *cond, const NJD_MISSES *misses)
{
    // what the search checks before its reader consults the misses
    if (misses == nullptr || cond == nullptr ||
        (cond->operation != MO_NJ_OP_EXACT && cond->operation != MO_NJ_OP_PREFIX) || cond->mode > 1) {
        return false;
    }
    const MO_NJ_DIC_ENTRY *entry = static_cast<const MO_NJ_DIC_ENTRY *>(mo_nj_ptr_get(&cond->entry));
    if (entry == nullptr || entry->min_freq > entry->max_freq || entry->max_freq > 500) {
        return false;
    }
    const uint8_t *key = static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->key));
    if (key == nullptr) {
        return false;
    }
    const uint16_t len = mo_nj_strlen(key);
    // only a basic image enters the misses, so the basic reader is the one that would answer
    return len <= MO_NJ_MAX_KEY &&
           njd_known_miss(misses, static_cast<const uint8_t *>(mo_nj_ptr_get(&entry->image)), key, len);
}

int16_t mo_nj_search_word_misses(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, NJD_MISSES *misses)
{
    if (work == nullptr) {
        return njd::err(njd::K_NO_WORK, FID_PUB_SEARCH);
    }
    if (cond == nullptr) {
        return njd::err(njd::K_NO_CONDITION, FID_PUB_SEARCH);
    }
    cond->front = MO_NJ_FILTER{};
    cond->back = MO_NJ_FILTER{};
    const uint8_t *key = static_cast<const uint8_t *>(mo_nj_ptr_get(&cond->key));
    cond->key_len = key == nullptr ? 0 : mo_nj_strlen(key);
    return mo_njd_search_word_misses(work, cond, 0, nullptr, misses);
}

extern "C" {

int16_t mo_nj_get_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, MO_NJ_WORD *word)
{
    if (work == nullptr) {
        return njd::err(njd::K_NO_WORK, FID_PUB_WORD);
    }
    if (cond == nullptr) {
        return njd::err(njd::K_NO_CONDITION, FID_PUB_WORD);
    }
    if (word == nullptr) {
        return njd::err(njd::K_NO_WORD, FID_PUB_WORD);
    }
    const int16_t r = mo_njd_get_word(work, cond, word, 0);
    word->len1 &= 0x7F;
    word->len2 &= 0x7F;
    word->freq = 0;
    return r;
}

int16_t mo_nj_get_candidate(MO_NJ_WORK *work, MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len)
{
    if (work == nullptr) {
        return njd::err(njd::K_NO_WORK, FID_CANDIDATE);
    }
    if (word == nullptr) {
        return njd::err(njd::K_NO_WORD, FID_CANDIDATE);
    }
    if (buf == nullptr || buf_len == 0) {
        return njd::err(njd::K_BUFFER, FID_CANDIDATE);
    }
    const uint8_t *img = word_image(word);
    if (img == nullptr || (word->state & 0x0F) != MO_NJ_ST_ON_WORD) {
        return njd::err(njd::K_NO_DATA, FID_CANDIDATE);
    }
    const Kind kind = kind_of(img);
    if (kind == Kind::Other) {
        return njd::err(njd::K_KIND, FID_CANDIDATE);
    }
    if (kind == Kind::Learning) {
        return mo_njd_l_get_candidate(work, word, buf, buf_len);
    }
    if ((word->state >> 4) == MO_NJ_OP_NOTATION) {
        return key_itself(word, buf, buf_len, FID_CANDIDATE);
    }
    return mo_njd_b_get_candidate(word, buf, buf_len);
}

int16_t mo_nj_get_stroke(MO_NJ_WORK *work, MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len)
{
    if (work == nullptr) {
        return njd::err(njd::K_NO_WORK, FID_STROKE);
    }
    if (word == nullptr) {
        return njd::err(njd::K_NO_WORD, FID_STROKE);
    }
    if (buf == nullptr || buf_len == 0) {
        return njd::err(njd::K_BUFFER, FID_STROKE);
    }
    const uint8_t *img = word_image(word);
    if (img == nullptr || (word->state & 0x0F) != MO_NJ_ST_ON_WORD) {
        return njd::err(njd::K_NO_DATA, FID_STROKE);
    }
    const Kind kind = kind_of(img);
    if (kind == Kind::Other) {
        return njd::err(njd::K_KIND, FID_STROKE);
    }
    if (kind == Kind::Basic && (word->state >> 4) == MO_NJ_OP_EXACT) {
        return key_itself(word, buf, buf_len, FID_STROKE);
    }
    const int16_t r = reader_stroke(work, word, buf, buf_len);
    if (r == 0) {
        return njd::err(njd::K_NO_DATA, FID_STROKE);
    }
    return r;
}

}  // extern "C"
