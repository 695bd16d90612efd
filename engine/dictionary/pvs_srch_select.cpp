// The search module's entry: a given word or a recognised string, by the
// Latin or the general path.
#include "pvs_latin.h"
#include "pvs_wordcorr.h"

namespace {

constexpr uint32_t OPT_NO_INDEX = 0x10000u;
constexpr uint16_t LANG_LATIN = 0x8u;

bool all_single(const uint16_t *w, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if ((w[i] >> 8) != 0) {
            return false;
        }
    }
    return true;
}

bool latin(const PVS_HANDLE *p, const uint16_t *w, int32_t n)
{
    return (p->preset.lang_mask & LANG_LATIN) != 0 &&
           ((p->preset.option & PVS_OPT_SECOND_DIC) != 0 || all_single(w, n));
}

void clear_result(PVS_SRCH_HANDLE *h)
{
    h->result_len = 0;
    h->reading_len = 0;
    h->notation_len = 0;
    h->result[0] = 0;
}

}  // namespace

int32_t pvs_srch_select(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t mode, int32_t string_index, const uint16_t *word,
                        int32_t first, int32_t count)
{
    if (h == nullptr || p == nullptr || (mode == 1 && word == nullptr) || string_index < 0) {
        return PVS_SRCH_ERR_NULL;
    }
    if (mo_nj_ptr_get(&h->dic) == nullptr ||
        ((p->preset.option & OPT_NO_INDEX) == 0 && mo_nj_ptr_get(&h->index) == nullptr)) {
        return PVS_SRCH_ERR_NULL;
    }
    uint16_t w[PVS_SRCH_MAX_CHARS + 1];
    int32_t n = 0;
    PVS_STRING *source = nullptr;
    if (mode == 1) {
        while (n <= PVS_SRCH_MAX_CHARS && word[n] != 0) {
            ++n;
        }
        if (n > PVS_SRCH_MAX_CHARS) {
            return PVS_SRCH_ERR_RANGE;
        }
        pvs_srch_memcpy(w, word, 2 * n);
    } else if (mode == 0) {
        PVS_STRING *raw = pvs_raw_list(p);
        for (int32_t k = 0; raw != nullptr && k < PVS_LIST_STRINGS && source == nullptr; ++k) {
            if (raw[k].string_index == string_index) {
                source = &raw[k];
            }
        }
        if (source == nullptr || source->char_num < 0 || source->char_num > PVS_SRCH_MAX_CHARS) {
            return PVS_SRCH_ERR_RANGE;
        }
        p->line.work = *source;
        for (int32_t i = 0; i < p->line.work.char_num; ++i) {
            p->line.work.ch[i].exclude = 0;
        }
        n = pvs_srch_first_word(&p->line.work, 0, PVS_SRCH_MAX_CHARS, w);
    } else {
        return PVS_SRCH_ERR_RANGE;
    }
    w[n] = 0;
    if (n == 0) {
        clear_result(h);
        return 0;
    }
    const bool lat = latin(p, w, n);
    if (mode == 1) {
        return lat ? pvs_srch_en_op(h, w, n) : pvs_srch_op(h, w, n);
    }
    const bool whole = first == 0 && count == 0;
    if (whole && lat) {
        return pvs_srch_rr_en(h, p);
    }
    const int32_t r = whole || lat ? pvs_srch_rr_post(h, p, first, count) : pvs_srch_rr_post_rpt(h, p, first, count);
    if (r == 0) {
        *source = p->line.work;
    }
    return r;
}
