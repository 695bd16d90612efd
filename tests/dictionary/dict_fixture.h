// Helpers of the word-dictionary tests: compile small sources, run searches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/mo_nj.h"
#include "njdc_writer.h"
#include "source.h"

namespace dtest {

using dictc::Bytes;

inline Bytes compile(const std::string &tsv, const dictc::WriterOptions &opt = {})
{
    return dictc::write_basic(dictc::to_entries(dictc::parse_tsv(tsv, "fixture.tsv")), opt);
}

inline Bytes sj(const std::string &utf8)
{
    return dictc::to_cp932(utf8);
}

inline std::string str(const Bytes &b)
{
    return std::string(b.begin(), b.end());
}

struct Hit {
    std::string notation;
    std::string reading;
    bool operator==(const Hit &o) const { return notation == o.notation && reading == o.reading; }
};

struct Search {
    int16_t first = 0;               // answer of mo_nj_search_word
    std::vector<std::string> notes;  // notations in offered order
    std::vector<std::string> readings;
    int16_t error = 0;  // first negative answer of a later call
};

// Runs a whole search through the public calls.
inline Search run(const Bytes &img, uint8_t op, uint8_t mode, const std::string &key, size_t limit = 100000)
{
    Search s;
    MO_NJ_WORK work{};
    MO_NJ_DIC_ENTRY entry;
    mo_nj_set_entry(&entry, img.data(), 0, 63);
    std::string k = key;
    MO_NJ_CONDITION cond;
    mo_nj_set_condition(&cond, op, mode, &entry, reinterpret_cast<const uint8_t *>(k.c_str()), nullptr);
    s.first = mo_nj_search_word(&work, &cond);
    if (s.first <= 0) {
        return s;
    }
    for (size_t i = 0; i < limit; ++i) {
        MO_NJ_WORD word;
        const int16_t r = mo_nj_get_word(&work, &cond, &word);
        if (r < 0) {
            s.error = r;
            break;
        }
        if (r == 0) {
            break;
        }
        uint8_t buf[202];
        int16_t n = mo_nj_get_candidate(&work, &word, buf, sizeof buf);
        if (n < 0) {
            s.error = n;
            break;
        }
        s.notes.emplace_back(reinterpret_cast<char *>(buf), static_cast<size_t>(n));
        n = mo_nj_get_stroke(&work, &word, buf, sizeof buf);
        s.readings.push_back(n > 0 ? std::string(reinterpret_cast<char *>(buf), static_cast<size_t>(n)) : "");
    }
    return s;
}

// Shift-JIS bytes to the engine's 2-byte characters, 0x0000-terminated.
inline std::vector<uint16_t> chars(const Bytes &sjis)
{
    std::vector<uint16_t> out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const uint8_t c = sjis[i];
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < sjis.size()) {
            out.push_back(static_cast<uint16_t>((c << 8) | sjis[i + 1]));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    out.push_back(0);
    return out;
}

// The engine's 2-byte characters back to bytes.
inline Bytes bytes_of(const uint16_t *s, int32_t n)
{
    Bytes out;
    for (int32_t i = 0; i < n; ++i) {
        if (s[i] >> 8) {
            out.push_back(static_cast<uint8_t>(s[i] >> 8));
        }
        out.push_back(static_cast<uint8_t>(s[i]));
    }
    return out;
}

}  // namespace dtest
