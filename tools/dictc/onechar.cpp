#include "onechar.h"

#include <iconv.h>

#include <regex>

namespace dictc {

std::vector<SourceLine> onechar_lines(const std::vector<SourceLine> &ranges)
{
    static const std::regex code("^[0-9A-Fa-f]{4}$");
    std::vector<SourceLine> out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv cannot read CP932");
    }
    for (const SourceLine &r : ranges) {
        if (!std::regex_match(r.reading, code) || !std::regex_match(r.notation, code)) {
            iconv_close(cd);
            throw SourceError(r.file + ":" + std::to_string(r.line) + ": a range is two 4-digit hexadecimal codes");
        }
        const unsigned first = std::stoul(r.reading, nullptr, 16);
        const unsigned last = std::stoul(r.notation, nullptr, 16);
        for (unsigned c = first; c <= last && c <= 0xFFFF; ++c) {
            const uint8_t lo = static_cast<uint8_t>(c & 0xFF);
            if (lo < 0x40 || lo == 0x7F || lo > 0xFC) {
                continue;
            }
            char in[2] = {static_cast<char>(c >> 8), static_cast<char>(lo)};
            char buf[8];
            char *ip = in;
            char *op = buf;
            size_t il = 2, ol = sizeof buf;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) {
                continue;
            }
            // a code that CP932 also writes another way (NEC duplicates) is left out
            const std::string text(buf, op);
            const Bytes back = to_cp932(text);
            if (back.size() != 2 || back[0] != static_cast<uint8_t>(c >> 8) || back[1] != lo) {
                continue;
            }
            SourceLine l;
            l.file = r.file;
            l.line = r.line;
            l.reading = "SCH_ONECHAR" + text;
            l.notation = l.reading;
            out.push_back(l);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace dictc
