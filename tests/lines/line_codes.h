// Engine codes of a UTF-8 text, as the line tests compare readings with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "njdc_writer.h"
#include "source.h"

namespace linetest {

// One engine code per character, spaces (full width ones too) dropped.
inline std::vector<uint16_t> codes_of(const std::string& utf8)
{
    const dictc::Bytes b = dictc::to_cp932(utf8);
    std::vector<uint16_t> out;
    for (size_t i = 0; i < b.size(); ++i) {
        const uint8_t c = b[i];
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        const uint16_t code = lead && i + 1 < b.size() ? static_cast<uint16_t>(c << 8 | b[++i]) : c;
        if (code != ' ' && code != 0x8140) out.push_back(code);
    }
    return out;
}

}  // namespace linetest
