/* Character-class test and the page jobs' status reads. */
#ifndef VANTREL_PVS_CHARTYPE_H
#define VANTREL_PVS_CHARTYPE_H

#include "pvs_handle.h"

/* Character classes of pvs_check_char_type; for most the flag is 0 when the code belongs. */
#define PVS_CT_NOT_KATAKANA 3
#define PVS_CT_DOT_AT 4
#define PVS_CT_NOT_DIGIT 5
#define PVS_CT_DOUBLE_BYTE 6
#define PVS_CT_NOT_TEL 7
#define PVS_CT_NOT_ALPHA 8
#define PVS_CT_NOT_UPPER 9
#define PVS_CT_NOT_LOWER 10
#define PVS_CT_SINGLE_BYTE 11
#define PVS_CT_NOT_KANJI 12
#define PVS_CT_NOT_HIRAGANA 13
#define PVS_CT_NOT_LARGE_KANA 14
#define PVS_CT_NOT_SMALL_KANA 15
#define PVS_CT_NOT_KANJI_NUM 16
#define PVS_CT_NOT_DIGIT_OR_KANJI_NUM 17
#define PVS_CT_KANJI_NUM 18
#define PVS_CT_NOT_MAIL 19
#define PVS_CT_MAIL 20

/* Only the low 16 bits of code and the low 8 bits of the class count. 0, or 0x80002170 for NULL flag. */
MO_INT32 pvs_check_char_type(MO_UINT32 code, MO_UINT32 cls, MO_UINT32 language_id, MO_INT32 *flag);

#ifdef __cplusplus
/* True when the code belongs to the class (classes 0, 1 and 2 admit every code). */
inline bool pvs_char_is_class(MO_UINT32 code, MO_UINT32 cls, MO_UINT32 language_id)
{
    MO_INT32 flag = 1;
    pvs_check_char_type(code, cls, language_id, &flag);
    return flag == 0;
}
#endif

/* State of the character-direction job into *state. 0 or 0x80002170. */
MO_INT32 pvs_post_get_chardir_status(PVS_HANDLE *p, MO_UINT16 *state);
/* State of the rotation job into *state. 0 or 0x80002170. */
MO_INT32 pvs_post_get_rotation_status(PVS_HANDLE *p, MO_UINT16 *state);
/* State of the card-type job into *state. 0 or 0x80002170. */
MO_INT32 pvs_post_get_vcard_status(PVS_HANDLE *p, MO_UINT16 *state);

#endif
