// Revision dispatch over the character-correction passes, and the public word-search calls.
#include "dictionary/pvs_latin.h"
#include "dictionary/pvs_ocrpost.h"
#include "mo_handle.h"

namespace {

constexpr MO_UINT16 kSpace = 0x0020;

PVS_SRCH_HANDLE *srch_of(MO_HANDLE h)
{
    return static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(h));
}

// Place of character i: first, inner or last of [from, to).
MO_INT32 place_in(MO_INT32 i, MO_INT32 from, MO_INT32 to)
{
    if (i == from) return PVS_PLACE_FIRST;
    return i == to - 1 ? PVS_PLACE_LAST : PVS_PLACE_INNER;
}

// Candidate order of every character by its place in the string, or in its word when by_word
// (spaces are then left alone).
MO_INT32 candidate_order(PVS_STRING *s, MO_INT32 lang_id, MO_INT32 mode, bool by_word)
{
    const MO_INT32 n = s->char_num;
    MO_INT32 from = 0;
    for (MO_INT32 i = 0; i < n && i < PVS_CHARS; ++i) {
        if (by_word && pvs_char_code(&s->ch[i], 0) == kSpace) {
            from = i + 1;
            continue;
        }
        MO_INT32 to = n;
        if (by_word)
            for (MO_INT32 j = i; j < n && j < PVS_CHARS; ++j)
                if (pvs_char_code(&s->ch[j], 0) == kSpace) {
                    to = j;
                    break;
                }
        const MO_INT32 start = by_word ? from : 0;
        if (pvs_ocrpost_replace_candi_order(s, i, place_in(i, start, to), i - start, lang_id, mode) != 0)
            return MO_ERROR_INVALID_PARAMETER;
    }
    return MO_OK;
}

bool failed(int32_t rc)
{
    return rc != 0;
}

}  // namespace

extern "C" {

MO_INT32 mo_ocr_revise(MO_HANDLE h)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    MO_INT32 index = -1;
    if (p == nullptr || pvs_ocrpost_get_current_index(p, &index) != 0) return MO_NG;
    MO_INT32 n = 0;
    const MO_INT32 rc = mo_dtstr_get_num(h, &n);
    if (rc != MO_OK) return rc;
    if (n == 0) return MO_OK;
    if (index < 0 || index >= n) return MO_ERROR_INVALID_PARAMETER;
    // The raw-list record of the string index, wherever it was stored.
    PVS_STRING *raw = pvs_raw_list(p);
    MO_INT32 at = -1;
    for (MO_INT32 k = 0; raw != nullptr && k < n && k < PVS_LIST_STRINGS; ++k)
        if (raw[k].string_index == index) {
            at = k;
            break;
        }
    if (at < 0) return MO_ERROR_INVALID_PARAMETER;
    PVS_STRING *s = &raw[at];
    PVS_SRCH_HANDLE *srch = srch_of(h);
    const MO_INT32 lang = p->preset.lang_id;

    switch (h->language_type) {
    case MO_LANG_ENGLISH:
    case MO_LANG_GERMAN:
    case MO_LANG_FRENCH:
    case MO_LANG_ITALIAN:
    case MO_LANG_SPANISH:
        if (failed(pvs_ocrpost_insert_space(p, s, 0, -1))) return MO_ERROR_INVALID_PARAMETER;
        for (MO_INT32 round = 0; round < 2; ++round) {
            if (failed(pvs_ocrpost_replace_char(p, at, 0)) || failed(pvs_ocrpost_replace_char_dic(srch, p, at, 0)) ||
                candidate_order(s, lang, 1, true) != MO_OK)
                return MO_ERROR_INVALID_PARAMETER;
        }
        return MO_OK;
    case MO_LANG_JAPANESE:
    case MO_LANG_JAPANESE_LATIN:
        for (MO_INT32 round = 0; round < 2; ++round) {
            if (failed(pvs_ocrpost_replace_char(p, at, 0)) || candidate_order(s, lang, 2, false) != MO_OK)
                return MO_ERROR_INVALID_PARAMETER;
        }
        if (failed(pvs_ocrpost_kana(p, at, 0))) return MO_NG;
        return failed(pvs_ocrpost_replace_char_dic(srch, p, at, 0)) ? MO_ERROR_INVALID_PARAMETER : MO_OK;
    case MO_LANG_KOREAN:
    case MO_LANG_KOREAN_LATIN:
        if (failed(pvs_ocrpost_insert_space(p, s, 0, -1)) || failed(pvs_ocrpost_replace_char_dic(srch, p, at, 0)))
            return MO_ERROR_INVALID_PARAMETER;
        if (h->language_type == MO_LANG_KOREAN_LATIN && candidate_order(s, lang, 1, true) != MO_OK)
            return MO_ERROR_INVALID_PARAMETER;
        return MO_OK;
    case MO_LANG_CHINESE_SIMPLIFIED:
    case MO_LANG_CHINESE_TRADITIONAL:
        return failed(pvs_ocrpost_replace_char_dic(srch, p, at, 0)) ? MO_ERROR_INVALID_PARAMETER : MO_OK;
    case MO_LANG_CHINESE_SIMPLIFIED_LATIN:
    case MO_LANG_CHINESE_TRADITIONAL_LATIN:
        if (candidate_order(s, lang, 1, false) != MO_OK || failed(pvs_ocrpost_replace_char_dic(srch, p, at, 0)))
            return MO_ERROR_INVALID_PARAMETER;
        return MO_OK;
    default:
        return MO_OK;
    }
}

MO_INT32 mo_srch(MO_HANDLE h, MO_INT32 mode, MO_INT32 string_index, MO_UINT8 *word)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    PVS_HANDLE *p = mo_hb_pvs(h);
    PVS_SRCH_HANDLE *srch = srch_of(h);
    if (p == nullptr || srch == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (mode == 1) {
        if (word == nullptr || string_index != 0) return MO_ERROR_INVALID_PARAMETER;
        // Characters high byte first, closed by 0x0000; a longer word is refused by the search.
        uint16_t w[PVS_SRCH_MAX_CHARS + 2];
        MO_INT32 k = 0;
        for (; k <= PVS_SRCH_MAX_CHARS; ++k) {
            w[k] = static_cast<uint16_t>((word[2 * k] << 8) | word[2 * k + 1]);
            if (w[k] == 0) break;
        }
        if (k > PVS_SRCH_MAX_CHARS) return MO_NG;
        return pvs_srch_select(srch, p, 1, 0, w, 0, 0) == 0 ? MO_OK : MO_NG;
    }
    if (mode == 0) {
        if (word != nullptr) return MO_ERROR_INVALID_PARAMETER;
        if (mo_check_string_index(h, string_index) != MO_OK) return MO_ERROR_INVALID_PARAMETER;
        return pvs_srch_select(srch, p, 0, string_index, nullptr, 0, 0) == 0 ? MO_OK : MO_NG;
    }
    return MO_ERROR_INVALID_PARAMETER;
}

MO_INT32 mo_srch_get_num(MO_HANDLE h, MO_INT32 *count)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    PVS_SRCH_HANDLE *srch = srch_of(h);
    int32_t n = 0;
    if (srch == nullptr || pvs_srch_get_num(srch, &n) != 0) return MO_NG;
    *count = n;
    return MO_OK;
}

MO_INT32 mo_srch_get_result(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 length)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (buffer == nullptr || length <= 1) return MO_ERROR_INVALID_PARAMETER;
    PVS_SRCH_HANDLE *srch = srch_of(h);
    if (srch == nullptr || pvs_srch_get_result(srch, buffer, length) != 0) return MO_NG;
    return MO_OK;
}

}  // extern "C"
