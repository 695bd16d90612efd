// Language presets and the setters of the recognition handle's preset group.
#include "mo_handle.h"

#include "dictionary/pvs_srch.h"
#include "pvs_error.h"

namespace {

struct Preset {
    MO_INT32 type;
    MO_UINT16 lang_mask;
    MO_INT32 lang_id;
    MO_INT32 sub_lang;
    MO_UINT32 class_mask;
    MO_UINT32 class_italic;
    MO_UINT32 class_vert;
    MO_UINT32 option;
};

constexpr Preset kPresets[] = {
    {MO_LANG_ENGLISH, 0xff0e, PVS_LANG_ID_LATIN, 0, 0x2f, 0x2f00, 0, 0x9114},
    {MO_LANG_GERMAN, 0xff1e, PVS_LANG_ID_LATIN, 1, 0x2f, 0x2f00, 0, 0x9114},
    {MO_LANG_FRENCH, 0xff2e, PVS_LANG_ID_LATIN, 2, 0x2f, 0x2f00, 0, 0x9114},
    {MO_LANG_ITALIAN, 0xff4e, PVS_LANG_ID_LATIN, 3, 0x2f, 0x2f00, 0, 0x9114},
    {MO_LANG_SPANISH, 0xff8e, PVS_LANG_ID_LATIN, 4, 0x2f, 0x2f00, 0, 0x9114},
    {MO_LANG_JAPANESE, 0x1, PVS_LANG_ID_JAPANESE, 0, 0x2f0000, 0, 0x4f0000, 0x28421},
    {MO_LANG_KOREAN, 0x1, PVS_LANG_ID_KOREAN, 0, 0x210000, 0, 0x410000, 0x24421},
    {MO_LANG_CHINESE_SIMPLIFIED, 0x1, PVS_LANG_ID_CHINESE_SIMPLIFIED, 0, 0x230000, 0, 0x430000, 0x24421},
    {MO_LANG_CHINESE_TRADITIONAL, 0x1, PVS_LANG_ID_CHINESE_TRADITIONAL, 0, 0x300000, 0, 0x500000, 0x24421},
    {MO_LANG_JAPANESE_LATIN, 0xf, PVS_LANG_ID_JAPANESE_LATIN, 0, 0x2f000f, 0, 0x4f001e, 0x28481},
    {MO_LANG_KOREAN_LATIN, 0xf, PVS_LANG_ID_KOREAN_LATIN, 0, 0x21000f, 0, 0x41001e, 0x24481},
    {MO_LANG_CHINESE_SIMPLIFIED_LATIN, 0xf, PVS_LANG_ID_CHINESE_SIMPLIFIED_LATIN, 0, 0x23000f, 0, 0x43001e, 0x24481},
    {MO_LANG_CHINESE_TRADITIONAL_LATIN, 0xf, PVS_LANG_ID_CHINESE_TRADITIONAL_LATIN, 0, 0x30000f, 0, 0x50001e, 0x24481},
    {MO_LANG_JAPANESE_CARD, 0x3700, PVS_LANG_ID_JAPANESE_CARD, 0, 0x2f002f, 0x2f00, 0, 0x10114},
    {MO_LANG_CHINESE_CARD, 0x3700, PVS_LANG_ID_CHINESE_CARD, 0, 0xc023002f, 0x2f00, 0, 0x40114},
    {MO_LANG_JAPANESE_LATIN_CARD, 0xff0f, PVS_LANG_ID_JAPANESE_LATIN_CARD, 0, 0x2f000f, 0, 0x4f000f, 0x110181},
    {MO_LANG_CHINESE_LATIN_CARD, 0xff0f, PVS_LANG_ID_CHINESE_LATIN_CARD, 0, 0x23000f, 0, 0, 0x140181},
};

// Word-dictionary key modes chosen by option bits, first match wins.
constexpr MO_UINT32 kOptKeyHexIndexed = 0x4000;
constexpr MO_UINT32 kOptKeyMixed = 0x40000;
constexpr MO_UINT32 kOptKeySjisIndexed = 0x8000;
constexpr MO_UINT32 kOptKeySjis = 0x10000;

const Preset *find_preset(MO_INT32 type)
{
    for (const Preset &p : kPresets)
        if (p.type == type) return &p;
    return nullptr;
}

}  // namespace

MO_INT32 pvs_set_language(PVS_HANDLE *p, MO_UINT32 mask)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    p->preset.lang_mask = static_cast<MO_UINT16>(mask & 0xffff);
    return PVS_OK;
}

MO_INT32 pvs_set_language_info(PVS_HANDLE *p, MO_INT32 id, MO_INT32 sub)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    p->preset.lang_id = id;
    p->preset.sub_lang = sub;
    return PVS_OK;
}

MO_INT32 pvs_set_class(PVS_HANDLE *p, MO_UINT32 mask)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    p->preset.class_mask = mask;
    return PVS_OK;
}

MO_INT32 pvs_set_class_italic(PVS_HANDLE *p, MO_UINT32 mask)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    p->preset.class_italic = mask;
    return PVS_OK;
}

MO_INT32 pvs_set_class_vert(PVS_HANDLE *p, MO_UINT32 mask)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    p->preset.class_vert = mask;
    return PVS_OK;
}

MO_INT32 pvs_set_option(PVS_HANDLE *p, MO_UINT32 first, MO_UINT32 second)
{
    if (p == nullptr) return PVS_ERR_CORE_NULL;
    if (first == 0 || second == 0) return PVS_ERR_CORE_RANGE;
    p->preset.option_preset = first;
    p->preset.option = second;
    return PVS_OK;
}

MO_INT32 pvs_set_dictionary(PVS_HANDLE *p, const MO_UINT8 *dic)
{
    if (p == nullptr || dic == nullptr) return PVS_ERR_CORE_NULL;
    mo_ptr_set(&p->preset.dic[0], dic);
    if (p->preset.option & PVS_OPT_SECOND_DIC) mo_ptr_set(&p->preset.dic[1], dic);
    if (p->preset.option & PVS_OPT_THIRD_DIC) mo_ptr_set(&p->preset.dic[2], dic);
    return PVS_OK;
}

extern "C" MO_INT32 mo_set_language(MO_HANDLE h, MO_INT32 type, MO_UINT8 *recog_dic, MO_UINT8 *word_dic,
                                    MO_UINT8 *index_table)
{
    if (h == nullptr) return MO_ERROR_INVALID_HANDLE;
    if (recog_dic == nullptr) return MO_ERROR_INVALID_PARAMETER;
    const MO_INT32 lang_type = type & 0xff;
    h->language_type = lang_type;  // kept even when the type is refused
    const Preset *preset = find_preset(lang_type);
    if (preset == nullptr) return MO_ERROR_INVALID_PARAMETER;

    PVS_HANDLE *p = mo_hb_pvs(h);
    if (pvs_set_language(p, preset->lang_mask) != PVS_OK ||
        pvs_set_language_info(p, preset->lang_id, preset->sub_lang) != PVS_OK ||
        pvs_set_class(p, preset->class_mask) != PVS_OK || pvs_set_class_italic(p, preset->class_italic) != PVS_OK ||
        pvs_set_class_vert(p, preset->class_vert) != PVS_OK ||
        pvs_set_option(p, preset->option, preset->option) != PVS_OK || pvs_set_dictionary(p, recog_dic) != PVS_OK)
        return MO_NG;

    const MO_UINT8 *dic = word_dic;
    const MO_UINT8 *index = index_table;
    MO_INT32 key_mode = 0;
    if (preset->option & kOptKeyHexIndexed) {
        key_mode = PVS_SRCH_KEYMODE_HEX;
    } else if (preset->option & kOptKeyMixed) {
        if (word_dic == nullptr) return MO_ERROR_INVALID_PARAMETER;
        index = nullptr;
        key_mode = PVS_SRCH_KEYMODE_MIXED;
    } else if (preset->option & kOptKeySjisIndexed) {
        key_mode = PVS_SRCH_KEYMODE_SJIS;
    } else if (preset->option & kOptKeySjis) {
        if (word_dic == nullptr) return MO_ERROR_INVALID_PARAMETER;
        index = nullptr;
        key_mode = PVS_SRCH_KEYMODE_SJIS;
    } else {
        return MO_OK;
    }
    PVS_SRCH_HANDLE *srch = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(h));
    return pvs_srch_set_dictionary(srch, dic, index, key_mode) == 0 ? MO_OK : MO_NG;
}
