// Strings filled by hand, a carved engine handle and small word dictionaries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../dictionary/dict_fixture.h"
#include "../engine_frame/engine_fixture.h"
#include "dictionary/pvs_srch.h"
#include "pvs_string.h"

namespace ctest {

struct Cand {
    uint16_t code;
    uint16_t score;
};
using Chars = std::vector<std::vector<Cand>>;

// CP932 codes of a UTF-8 text, one per character.
inline std::vector<uint16_t> codes(const std::string &utf8)
{
    const dictc::Bytes b = dictc::to_cp932(utf8);
    std::vector<uint16_t> out;
    for (size_t i = 0; i < b.size(); ++i) {
        const uint8_t c = b[i];
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < b.size()) {
            out.push_back(static_cast<uint16_t>((c << 8) | b[i + 1]));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

inline uint16_t code(const std::string &utf8)
{
    return codes(utf8).at(0);
}

inline void set_char(PVS_CHAR &c, const std::vector<Cand> &cands, int32_t x = 0, int32_t w = 20, int32_t h = 20)
{
    std::memset(&c, 0, sizeof c);
    c.cand_num = static_cast<int32_t>(cands.size());
    for (size_t k = 0; k < cands.size(); ++k) {
        pvs_char_set_code(&c, static_cast<int>(k), cands[k].code);
        pvs_char_set_score(&c, static_cast<int>(k), cands[k].score);
        c.attr[k] = static_cast<uint16_t>(0x10 + k);
    }
    c.reserved = -1;
    c.x = x;
    c.width = w;
    c.height = h;
    c.buf = 0;
    c.cut_id = PVS_CUT_NONE;
}

// Characters laid out left to right, 20 wide, 4 apart.
inline void fill(PVS_STRING &s, const Chars &chars, int32_t lang_id = 0)
{
    s = PVS_STRING{};
    pvs_string_reset(&s);
    s.string_index = 0;
    s.lang_id = lang_id;
    s.char_num = static_cast<int32_t>(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        set_char(s.ch[i], chars[i], static_cast<int32_t>(24 * i));
        s.ch[i].buf = static_cast<int32_t>(i);
    }
    for (size_t i = chars.size(); i < PVS_CHARS; ++i) {
        s.ch[i].buf = static_cast<int32_t>(i);
    }
}

// One candidate per character, score 100.
inline Chars plain(const std::string &utf8)
{
    Chars out;
    for (uint16_t c : codes(utf8)) {
        out.push_back({{c, 100}});
    }
    return out;
}

inline std::string firsts(const PVS_STRING &s)
{
    std::string out;
    for (int32_t i = 0; i < s.char_num; ++i) {
        const uint16_t c = pvs_char_code(&s.ch[i], 0);
        if (c > 0xFF) {
            out += static_cast<char>(c >> 8);
        }
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

inline std::string sjis(const std::string &utf8)
{
    return dtest::str(dtest::sj(utf8));
}

inline std::string reading(const PVS_SRCH_HANDLE &h)
{
    std::string out;
    for (int32_t i = 0; i < h.reading_len; ++i) {
        if (h.reading[i] > 0xFF) {
            out += static_cast<char>(h.reading[i] >> 8);
        }
        out += static_cast<char>(h.reading[i] & 0xFF);
    }
    return out;
}

// TSV of words that read and are written the same.
inline dictc::Bytes words(const std::vector<std::string> &list)
{
    std::string tsv;
    for (const std::string &w : list) {
        tsv += w + "\t" + w + "\n";
    }
    return dtest::compile(tsv);
}

// A carved engine with its lists laid out and a word dictionary on its search handle.
struct Engine {
    EngineMemory mem{640, 480, 1};
    dictc::Bytes dic;
    explicit Engine(const dictc::Bytes &d = {}) : dic(d)
    {
        mo_ocr_all_init(mem.h, 0);
        if (!dic.empty()) {
            pvs_srch_set_dictionary(srch(), dic.data(), nullptr, PVS_SRCH_KEYMODE_SJIS);
        }
    }
    PVS_HANDLE *pvs() { return mem.pvs(); }
    PVS_SRCH_HANDLE *srch() { return static_cast<PVS_SRCH_HANDLE *>(mo_hb_srch(mem.h)); }
    PVS_STRING &work() { return pvs()->line.work; }
    PVS_STRING *raw() { return pvs_raw_list(pvs()); }
    PVS_STRING *post() { return pvs_post_list(pvs()); }
};

}  // namespace ctest
