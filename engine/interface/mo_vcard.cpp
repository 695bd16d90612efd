// Card-type job: judgement of a recognised string.
#include "mo_pagejobs.h"
#include "pvs_chartype.h"
#include "pvs_error.h"

namespace {

constexpr MO_UINT16 kPostalMark = 0x81A7;

bool is_class(MO_UINT16 code, MO_UINT32 cls)
{
    MO_INT32 flag = 1;
    pvs_check_char_type(code, cls, 0, &flag);
    return flag == 0;
}

// Candidates whose scores do not count in the judgement's average.
bool unscored(MO_UINT16 code)
{
    return code == 0x8179 || code == 0x817A || code == 0x837E;
}

}  // namespace

MO_INT32 pvs_string_average_score(const PVS_STRING *s, MO_INT32 double_only)
{
    MO_INT64 sum = 0;
    MO_INT32 n = 0;
    const MO_INT32 count = s->char_num < PVS_CHARS ? s->char_num : PVS_CHARS;
    for (MO_INT32 k = 0; k < count; ++k) {
        const PVS_CHAR *c = &s->ch[k];
        if (c->cand_num < 1) continue;
        const MO_UINT16 code = pvs_char_code(c, 0);
        if (double_only && (code < 0x100 || unscored(code))) continue;
        const MO_UINT16 score = pvs_char_score(c, 0);
        if (score == 0) continue;
        sum += score;
        ++n;
    }
    return n == 0 ? PVS_NO_SCORE : static_cast<MO_INT32>((sum + n / 2) / n);
}

MO_INT32 pvs_string_double_share(const PVS_STRING *s)
{
    const MO_INT32 count = s->char_num < PVS_CHARS ? s->char_num : PVS_CHARS;
    if (count <= 0) return 0;
    MO_INT32 d = 0;
    for (MO_INT32 k = 0; k < count; ++k)
        if (pvs_char_code(&s->ch[k], 0) >= 0x100) ++d;
    return d * 100 / count;
}

MO_INT32 pvs_vcard_judge(const PVS_STRING *strings, MO_INT32 index, MO_INT32 *passed)
{
    if (strings == nullptr || passed == nullptr) return PVS_ERR_CORE_NULL;
    if (index < 0 || index > 5) return PVS_ERR_CORE_RANGE;
    *passed = 1;
    const PVS_STRING *s = &strings[index];
    const MO_INT32 count = s->char_num < PVS_CHARS ? s->char_num : PVS_CHARS;
    MO_INT32 mark = -1, digits = 0, singles = 0, japanese = 0;
    MO_INT32 kanji_run = 0, kana_run = 0, kanji_max = 0, kana_max = 0;
    for (MO_INT32 k = 0; k < count; ++k) {
        const MO_UINT16 code = pvs_char_code(&s->ch[k], 0);
        if (code == kPostalMark) {
            if (k == 0) {
                *passed = 0;
                return PVS_OK;
            }
            mark = k;
            continue;
        }
        const bool kanji = code >= 0x100 && is_class(code, PVS_CT_NOT_KANJI);
        const bool kata = code >= 0x100 && is_class(code, PVS_CT_NOT_KATAKANA);
        if (is_class(code, PVS_CT_NOT_DIGIT)) {
            if (mark >= 0 && k - mark <= 3) {
                *passed = 0;
                return PVS_OK;
            }
            ++digits;
        } else if (code < 0x100) {
            ++singles;
        } else if (kanji || kata || is_class(code, PVS_CT_NOT_HIRAGANA)) {
            ++japanese;
        }
        kanji_run = kanji ? kanji_run + 1 : 0;
        kana_run = kata ? kana_run + 1 : 0;
        if (kanji_run > kanji_max) kanji_max = kanji_run;
        if (kana_run > kana_max) kana_max = kana_run;
    }
    // Short strings pass unless mostly Japanese; those go on to the average.
    if (count <= 4 && !(japanese > singles && japanese > digits && japanese > 2)) return PVS_OK;
    const MO_INT32 average = pvs_string_average_score(s, 1);
    const MO_INT32 non_digits = count - digits - (mark >= 0 ? 1 : 0);
    const bool mostly_japanese = japanese * 100 > 70 * non_digits && japanese > digits;
    if (average <= 170 && (mostly_japanese || kanji_max > 3 || kana_max > 3)) *passed = 0;
    return PVS_OK;
}
