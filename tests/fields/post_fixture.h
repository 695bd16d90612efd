// An engine handle set up for the post call: word dictionary, detection entries and raw strings
// written as the detector and the line recogniser would leave them.
#ifndef VANTREL_TEST_POST_FIXTURE_H
#define VANTREL_TEST_POST_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fields/pvs_post.h"
#include "interface/mo_handle.h"
#include "mo_api.h"
#include "post_card.h"

namespace posttest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes read_resource(const std::string &name)
{
    std::ifstream f(std::string(VANTREL_RESOURCE_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// ASCII text (and control codes such as the wildcard 0x07) as 2-byte characters.
inline std::vector<MO_UINT16> w(const std::string &s)
{
    std::vector<MO_UINT16> out;
    for (unsigned char c : s)
        out.push_back(c);
    return out;
}

struct Box {
    int x, y, w, h;
};

struct PostEngine {
    std::vector<std::uint32_t> block = std::vector<std::uint32_t>(MO_HANDLE_SIZE / 4);
    std::vector<std::uint32_t> work;
    Bytes word;
    Bytes recog = Bytes(64, 0);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block.data());

    // Preset 8 reads "nc.a", the Latin presets "nc_l.a"; dic names another word dictionary.
    explicit PostEngine(int preset = 8, const std::string &dic = "")
    {
        MO_UINT32 size = 0;
        mo_create_handle(h, MO_HANDLE_SIZE);
        mo_get_memory_size(h, &size, 1920, 1920, 5);
        work.assign((size + 3) / 4, 0xA5A5A5A5u);
        EXPECT_EQ(mo_set_handle(h, reinterpret_cast<MO_UINT8 *>(work.data()), size), MO_OK);
        word = read_resource(!dic.empty() ? dic : (preset == 8 || preset == 9 || preset == 23) ? "nc.a" : "nc_l.a");
        EXPECT_FALSE(word.empty());
        EXPECT_EQ(mo_nj_validate(word.data(), static_cast<std::uint32_t>(word.size())), 0);
        EXPECT_EQ(mo_set_language(h, preset, recog.data(), word.data(), nullptr), MO_OK);
        EXPECT_EQ(mo_ocr_all_init(h, 0), MO_OK);
        MT_RESULT *r = result();
        r->mode = MT_RESULT_MODE_STARTED;
        r->page_width = 1600;
        r->page_height = 960;
        r->count = 0;
        r->direction = 16;
    }
    PVS_HANDLE *pvs() { return mo_hb_pvs(h); }
    MT_RESULT *result() { return mo_hb_result(h); }
    PVS_STRING *raw() { return pvs_raw_list(pvs()); }
    PVS_STRING *post() { return pvs_post_list(pvs()); }

    // Detection entry and raw string i with single-candidate characters.
    void add_string(const std::vector<MO_UINT16> &codes, Box b, MO_UINT16 score = 90)
    {
        MT_RESULT *r = result();
        const int i = r->count++;
        postcard::set_entry(&r->str[i], b.x, b.y, b.w, b.h, 1, i);
        fill(&raw()[i], codes, i, b, score);
    }

    void fill(PVS_STRING *s, const std::vector<MO_UINT16> &codes, int index, Box b, MO_UINT16 score = 90)
    {
        pvs_string_reset(s);
        s->string_index = index;
        s->lang_id = pvs()->preset.lang_id;
        s->lang_mask = pvs()->preset.lang_mask;
        s->colour = 1;
        s->ref_height = 36;
        s->scale = 1024;
        s->length = b.w;
        s->box_x = b.x;
        s->box_y = b.y;
        s->box_width = b.w;
        s->box_height = b.h;
        s->char_num = static_cast<MO_INT32>(codes.size());
        for (size_t k = 0; k < codes.size(); ++k) {
            const int i = static_cast<int>(k);
            postcard::set_char(&s->ch[k], {{codes[k], score}}, i, i * 20, 18, 36);
        }
    }

    std::vector<MO_UINT16> text_of(int u)
    {
        std::vector<MO_UINT16> out;
        MO_INT32 n = 0;
        if (mo_post_get_char_num(h, &n, u) != MO_OK) return out;
        for (int k = 0; k < n; ++k) {
            MO_UINT8 code[2];
            EXPECT_EQ(mo_post_get_char(h, code, u, k, 0), MO_OK);
            out.push_back(static_cast<MO_UINT16>((code[0] << 8) | code[1]));
        }
        return out;
    }

    MO_UINT32 category_of(int u)
    {
        MO_UINT32 c = 0xFFFF;
        EXPECT_EQ(mo_post_get_category(h, &c, u), MO_OK);
        return c;
    }

    int post_count()
    {
        MO_INT32 n = -1;
        EXPECT_EQ(mo_post_get_dtstr_num(h, &n), MO_OK);
        return n;
    }
};

// Characters of a string as 2-byte codes.
inline std::vector<MO_UINT16> codes_of(const PVS_STRING &s)
{
    std::vector<MO_UINT16> out;
    for (int k = 0; k < s.char_num; ++k)
        out.push_back(pvs_char_code(&s.ch[k], 0));
    return out;
}

}  // namespace posttest

#endif
