// Character-class test and the status calls of the page jobs.
#include "pvs_chartype.h"

#include "mo_handle.h"
#include "pvs_error.h"

namespace {

constexpr MO_UINT32 kKanjiNumerals[] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C, 0x8CDC,
                                        0x985A, 0x8EB5, 0x94AA, 0x8BE3, 0x8F5C};
constexpr MO_UINT32 kSmallKana[] = {0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3,
                                    0x82E5, 0x82EC, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362,
                                    0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396};
constexpr MO_UINT32 kProlonged = 0x815B;
constexpr MO_UINT32 kMiddleDot = 0x8145;

template <unsigned N>
bool listed(const MO_UINT32 (&table)[N], MO_UINT32 c)
{
    for (MO_UINT32 v : table)
        if (v == c) return true;
    return false;
}

bool in(MO_UINT32 c, MO_UINT32 lo, MO_UINT32 hi)
{
    return c >= lo && c <= hi;
}
bool digit(MO_UINT32 c)
{
    return in(c, '0', '9');
}
bool upper(MO_UINT32 c)
{
    return in(c, 'A', 'Z');
}
bool lower(MO_UINT32 c)
{
    return in(c, 'a', 'z');
}
bool katakana(MO_UINT32 c)
{
    return in(c, 0x8340, 0x8396);
}
bool hiragana(MO_UINT32 c)
{
    return in(c, 0x829F, 0x82F1);
}
bool small_kana(MO_UINT32 c)
{
    return listed(kSmallKana, c);
}
bool kanji_numeral(MO_UINT32 c)
{
    return listed(kKanjiNumerals, c);
}

bool kanji(MO_UINT32 c, MO_UINT32 language_id)
{
    if (language_id >= PVS_LANG_ID_CHINESE_CARD && language_id <= PVS_LANG_ID_LATIN) return in(c, 0xB0A1, 0xF7FE);
    return in(c, 0x889F, 0x9872) || in(c, 0x989F, 0x9FFC) || in(c, 0xE040, 0xEAA4) || c == 0x8158 || c == 0x815A;
}

bool telephone(MO_UINT32 c)
{
    switch (c) {
    case '(':
    case ')':
    case '-':
    case '+':
    case ' ':
    case 'O':
    case 'o':
    case 'D':
    case 'd':
    case 'l':
    case 'G':
        return true;
    default:
        return digit(c);
    }
}

bool mail(MO_UINT32 c)
{
    return upper(c) || lower(c) || digit(c) || c == '.' || c == '/' || c == '-' || c == '_' || c == '@';
}

bool large_kana(MO_UINT32 c)
{
    return (in(c, 0x82A0, 0x82F1) || katakana(c)) && !small_kana(c);
}

// True when the flag of the class is 1.
bool flag_of(MO_UINT32 c, MO_UINT32 cls, MO_UINT32 language_id)
{
    switch (cls) {
    case 3:
        return !(katakana(c) || c == kProlonged || c == kMiddleDot);
    case 4:
        return c == '.' || c == '@';
    case 5:
        return !digit(c);
    case 6:
        return c > 0xFF;
    case 7:
        return !telephone(c);
    case 8:
        return !(upper(c) || lower(c) || c == '.' || c == '@');
    case 9:
        return !(upper(c) || c == '.' || c == '@');
    case 10:
        return !lower(c);
    case 11:
        return c <= 0xFF;
    case 12:
        return !kanji(c, language_id);
    case 13:
        return !(hiragana(c) || c == kProlonged || c == kMiddleDot);
    case 14:
        return !large_kana(c);
    case 15:
        return !small_kana(c);
    case 16:
        return !kanji_numeral(c);
    case 17:
        return !(digit(c) || kanji_numeral(c));
    case 18:
        return kanji_numeral(c);
    case 19:
        return !mail(c);
    case 20:
        return mail(c);
    default:
        return false;
    }
}

// Busy flag of a page job from its step state.
MO_INT32 job_status(MO_HANDLE h, MO_INT32 *busy, MO_INT32 (*read)(PVS_HANDLE *, MO_UINT16 *))
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (busy == nullptr) return MO_ERROR_INVALID_PARAMETER;
    MO_UINT16 state = 0;
    if (read(mo_hb_pvs(h), &state) != PVS_OK) return MO_NG;
    *busy = state != 0 ? 1 : 0;
    return MO_OK;
}

}  // namespace

MO_INT32 pvs_check_char_type(MO_UINT32 code, MO_UINT32 cls, MO_UINT32 language_id, MO_INT32 *flag)
{
    if (flag == nullptr) return PVS_ERR_POST_NULL;
    *flag = 0;
    if (flag_of(code & 0xffff, cls & 0xff, language_id)) *flag = 1;
    return PVS_OK;
}

MO_INT32 pvs_post_get_chardir_status(PVS_HANDLE *p, MO_UINT16 *state)
{
    if (p == nullptr || state == nullptr) return PVS_ERR_POST_NULL;
    *state = p->jobs.chardir_state;
    return PVS_OK;
}

MO_INT32 pvs_post_get_rotation_status(PVS_HANDLE *p, MO_UINT16 *state)
{
    if (p == nullptr || state == nullptr) return PVS_ERR_POST_NULL;
    *state = p->jobs.rotation_state;
    return PVS_OK;
}

MO_INT32 pvs_post_get_vcard_status(PVS_HANDLE *p, MO_UINT16 *state)
{
    if (p == nullptr || state == nullptr) return PVS_ERR_POST_NULL;
    *state = p->jobs.vcard_state;
    return PVS_OK;
}

extern "C" {

MO_INT32 mo_get_chardir_status(MO_HANDLE h, MO_INT32 *busy)
{
    return job_status(h, busy, pvs_post_get_chardir_status);
}

MO_INT32 mo_get_rotate_status(MO_HANDLE h, MO_INT32 *busy)
{
    return job_status(h, busy, pvs_post_get_rotation_status);
}

MO_INT32 mo_get_vcard_status(MO_HANDLE h, MO_INT32 *busy)
{
    return job_status(h, busy, pvs_post_get_vcard_status);
}

}  // extern "C"
