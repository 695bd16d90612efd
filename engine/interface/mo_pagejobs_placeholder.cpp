// Placeholder page jobs until the character-direction, card-type and word-search
// jobs exist (that work replaces this file): each job finishes at once and decides
// nothing. Character direction: upright. Card type: 0. Word search: no result.
#include "mo_api.h"

extern "C" {

MO_INT32 mo_chardir_init(MO_HANDLE h) { return h == nullptr ? MO_ERROR_INVALID_HANDLE : MO_OK; }

MO_INT32 mo_get_character_direction_sub(MO_HANDLE h, MO_UINT8 *, MO_INT32, MO_INT32, MO_INT32 *char_direction)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (char_direction == nullptr) return MO_ERROR_INVALID_PARAMETER;
    *char_direction = 0;
    return MO_OK;
}

MO_INT32 mo_vcard_init(MO_HANDLE h) { return h == nullptr ? MO_ERROR_INVALID_HANDLE : MO_OK; }

MO_INT32 mo_get_vcard_type_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 w, MO_INT32 hgt, MO_INT32 *vcard_type)
{
    return mo_get_character_direction_sub(h, page, w, hgt, vcard_type);
}

MO_INT32 mo_get_vcard_type(MO_HANDLE h, MO_UINT8 *page, MO_INT32 w, MO_INT32 hgt, MO_INT32 *vcard_type)
{
    return mo_get_vcard_type_sub(h, page, w, hgt, vcard_type);
}

MO_INT32 mo_srch(MO_HANDLE h, MO_INT32, MO_INT32, MO_UINT8 *word)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    return word == nullptr ? MO_ERROR_INVALID_PARAMETER : MO_OK;
}

MO_INT32 mo_srch_get_num(MO_HANDLE h, MO_INT32 *count)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (count == nullptr) return MO_ERROR_INVALID_PARAMETER;
    *count = 0;
    return MO_OK;
}

MO_INT32 mo_srch_get_result(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 length)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (buffer == nullptr || length < 2) return MO_ERROR_INVALID_PARAMETER;
    buffer[0] = buffer[1] = 0;
    return MO_OK;
}
}
