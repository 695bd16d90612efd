// Language presets and the word-dictionary key modes.
#include <gtest/gtest.h>

#include "dictionary/pvs_srch.h"
#include "engine_fixture.h"

namespace {

struct PresetRow {
    MO_INT32 type;
    MO_UINT16 mask;
    MO_INT32 id, sub;
    MO_UINT32 cls, italic, vert, option;
    MO_INT32 key_mode;  // 0: search handle untouched
    bool with_index;
};

const PresetRow kRows[] = {
    {1, 0xff0e, 25, 0, 0x2f, 0x2f00, 0, 0x9114, 1, true},
    {16, 0xff1e, 25, 1, 0x2f, 0x2f00, 0, 0x9114, 1, true},
    {17, 0xff2e, 25, 2, 0x2f, 0x2f00, 0, 0x9114, 1, true},
    {18, 0xff4e, 25, 3, 0x2f, 0x2f00, 0, 0x9114, 1, true},
    {19, 0xff8e, 25, 4, 0x2f, 0x2f00, 0, 0x9114, 1, true},
    {2, 0x1, 2, 0, 0x2f0000, 0, 0x4f0000, 0x28421, 1, true},
    {3, 0x1, 3, 0, 0x210000, 0, 0x410000, 0x24421, 2, true},
    {4, 0x1, 4, 0, 0x230000, 0, 0x430000, 0x24421, 2, true},
    {21, 0x1, 21, 0, 0x300000, 0, 0x500000, 0x24421, 2, true},
    {5, 0xf, 5, 0, 0x2f000f, 0, 0x4f001e, 0x28481, 1, true},
    {6, 0xf, 6, 0, 0x21000f, 0, 0x41001e, 0x24481, 2, true},
    {7, 0xf, 7, 0, 0x23000f, 0, 0x43001e, 0x24481, 2, true},
    {22, 0xf, 22, 0, 0x30000f, 0, 0x50001e, 0x24481, 2, true},
    {8, 0x3700, 8, 0, 0x2f002f, 0x2f00, 0, 0x10114, 1, false},
    {23, 0x3700, 23, 0, 0xc023002f, 0x2f00, 0, 0x40114, 3, false},
    {9, 0xff0f, 9, 0, 0x2f000f, 0, 0x4f000f, 0x110181, 1, false},
    {24, 0xff0f, 24, 0, 0x23000f, 0, 0, 0x140181, 3, false},
};

MO_UINT8 recog_a[16], recog_b[16], word[16], index_table[16];

const void *slot(PVS_HANDLE *p, int k)
{
    return mo_ptr_get(&p->preset.dic[k]);
}

TEST(LanguagePreset, TableAndKeyModes)
{
    for (const PresetRow &r : kRows) {
        EngineMemory e;
        PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.h));
        ASSERT_EQ(mo_set_language(e.h, r.type, recog_a, word, index_table), MO_OK) << r.type;
        PVS_HANDLE *p = e.pvs();
        EXPECT_EQ(e.h->language_type, r.type);
        EXPECT_EQ(p->preset.lang_mask, r.mask) << r.type;
        EXPECT_EQ(p->preset.lang_id, r.id) << r.type;
        EXPECT_EQ(p->preset.sub_lang, r.sub) << r.type;
        EXPECT_EQ(p->preset.class_mask, r.cls) << r.type;
        EXPECT_EQ(p->preset.class_italic, r.italic) << r.type;
        EXPECT_EQ(p->preset.class_vert, r.vert) << r.type;
        EXPECT_EQ(p->preset.option_preset, r.option) << r.type;
        EXPECT_EQ(p->preset.option, r.option) << r.type;
        EXPECT_EQ(slot(p, 0), recog_a);
        EXPECT_EQ(slot(p, 1), (r.option & 0x10) ? recog_a : nullptr) << r.type;
        EXPECT_EQ(slot(p, 2), (r.option & 0x80) ? recog_a : nullptr) << r.type;
        EXPECT_EQ(static_cast<MO_INT32>(s->key_mode), r.key_mode) << r.type;
        EXPECT_EQ(mo_nj_ptr_get(&s->dic), static_cast<const void *>(word)) << r.type;
        EXPECT_EQ(mo_nj_ptr_get(&s->index), r.with_index ? index_table : nullptr) << r.type;
    }
}

TEST(LanguagePreset, RefusedTypesKeepThePreset)
{
    EngineMemory e;
    ASSERT_EQ(mo_set_language(e.h, 9, recog_a, word, nullptr), MO_OK);
    for (MO_INT32 type : {0, 10, 11, 12, 13, 14, 15, 20, 25, 26, 255, -1}) {
        EXPECT_EQ(mo_set_language(e.h, type, recog_b, word, index_table), MO_ERROR_INVALID_PARAMETER) << type;
        EXPECT_EQ(e.h->language_type, type & 0xff) << "the refused type is already stored";
        EXPECT_EQ(e.pvs()->preset.lang_id, 9);
        EXPECT_EQ(slot(e.pvs(), 0), recog_a);
    }
    EXPECT_EQ(mo_set_language(e.h, 8, nullptr, word, nullptr), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(e.h->language_type, 255) << "a NULL dictionary is refused before the type is stored";
    EXPECT_EQ(mo_set_language(e.h, 0x109, recog_a, word, nullptr), MO_OK);
    EXPECT_EQ(e.h->language_type, 9);
    EXPECT_EQ(e.pvs()->preset.lang_id, 9);
}

TEST(LanguagePreset, WordDictionaryRules)
{
    EngineMemory e;
    PVS_SRCH_HANDLE *s = static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(e.h));
    ASSERT_EQ(mo_set_language(e.h, 9, recog_a, word, nullptr), MO_OK);
    // Type 8 needs its word dictionary: refused after the recognition preset is complete.
    EXPECT_EQ(mo_set_language(e.h, 8, recog_b, nullptr, index_table), MO_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(e.pvs()->preset.lang_id, 8);
    EXPECT_EQ(slot(e.pvs(), 0), recog_b);
    EXPECT_EQ(mo_nj_ptr_get(&s->dic), static_cast<const void *>(word)) << "search handle keeps the old dictionary";
    // Type 1 passes a NULL word dictionary on.
    EXPECT_EQ(mo_set_language(e.h, 1, recog_b, nullptr, nullptr), MO_OK);
    EXPECT_EQ(mo_nj_ptr_get(&s->dic), nullptr);
    EXPECT_EQ(s->key_mode, 1u);
}

TEST(LanguagePreset, SlotsNotSelectedKeepTheirDictionary)
{
    EngineMemory e;
    ASSERT_EQ(mo_set_language(e.h, 9, recog_a, word, nullptr), MO_OK);
    ASSERT_EQ(mo_set_language(e.h, 1, recog_b, word, index_table), MO_OK);
    EXPECT_EQ(slot(e.pvs(), 0), recog_b);
    EXPECT_EQ(slot(e.pvs(), 1), recog_b);
    EXPECT_EQ(slot(e.pvs(), 2), recog_a);
}

TEST(LanguagePreset, WithoutWorkMemoryTheSettersFail)
{
    std::uint32_t block[MO_HANDLE_SIZE / 4];
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block);
    ASSERT_EQ(mo_create_handle(h, MO_HANDLE_SIZE), MO_OK);
    EXPECT_EQ(mo_set_language(h, 9, recog_a, word, nullptr), MO_NG);
}

TEST(LanguagePreset, Setters)
{
    EngineMemory e;
    PVS_HANDLE *p = e.pvs();
    EXPECT_EQ(pvs_set_language(nullptr, 1), static_cast<MO_INT32>(0x80002150u));
    EXPECT_EQ(pvs_set_option(p, 0, 5), static_cast<MO_INT32>(0x80002250u));
    EXPECT_EQ(pvs_set_option(p, 5, 0), static_cast<MO_INT32>(0x80002250u));
    EXPECT_EQ(pvs_set_dictionary(p, nullptr), static_cast<MO_INT32>(0x80002150u));
    EXPECT_EQ(pvs_set_language(p, 0x12345), 0);
    EXPECT_EQ(p->preset.lang_mask, 0x2345);
    // The second copy of the option word selects the slots.
    EXPECT_EQ(pvs_set_option(p, 0x90, 0x10), 0);
    EXPECT_EQ(pvs_set_dictionary(p, recog_b), 0);
    EXPECT_EQ(slot(p, 1), recog_b);
    EXPECT_EQ(slot(p, 2), nullptr);
}

}  // namespace
