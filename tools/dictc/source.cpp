// TSV sources: reading, checks of keyword tables, CP932 conversion.
#include "source.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace dictc {
namespace {

std::string where(const SourceLine &l)
{
    return l.file + ":" + std::to_string(l.line) + ": ";
}

[[noreturn]] void fail(const SourceLine &l, const std::string &msg)
{
    throw SourceError(where(l) + msg);
}

std::string convert(const std::string &text, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    std::string out(text.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(text.data());
    size_t in_left = text.size();
    char *o = out.data();
    size_t out_left = out.size();
    const size_t r = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) {
        throw std::runtime_error("text not convertible to " + std::string(to));
    }
    out.resize(out.size() - out_left);
    return out;
}

size_t chars_of(const std::string &utf8)
{
    size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

std::vector<std::string> fields_of(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '%') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

bool is_dec(const std::string &s, size_t lo, size_t hi)
{
    if (s.size() < lo || s.size() > hi) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool is_hex(const std::string &s, size_t lo, size_t hi)
{
    if (s.size() < lo || s.size() > hi) {
        return false;
    }
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

constexpr size_t MAX_FIELD = 19;

void text_field(const SourceLine &l, const std::string &f, size_t lo, const char *what)
{
    const size_t n = chars_of(f);
    if (n < lo) {
        fail(l, std::string(what) + " is empty");
    }
    if (n > MAX_FIELD) {
        fail(l, std::string(what) + " is wider than 19 characters");
    }
}

struct List {
    const char *name;
    size_t digits;
    size_t capacity;
};

const List LISTS[] = {{"REP", 4, 2800}, {"DEL", 3, 300},  {"COMP", 3, 200}, {"CITY", 3, 200},
                      {"ADDR", 3, 7},   {"ADDREP", 3, 5}, {"URL", 3, 2}};

void check_list_entry(const SourceLine &l, const std::string &list)
{
    const auto f = fields_of(l.notation);
    if (list == "REP") {
        if (f.size() != 8) {
            fail(l, "a replacement rule has 8 fields");
        }
        if (!(f[0] == "0" || f[0] == "1")) fail(l, "placement must be 0 or 1");
        if (!(f[1] == "0" || f[1] == "1" || f[1] == "2")) fail(l, "direction must be 0, 1 or 2");
        if (!is_hex(f[2], 1, 4)) fail(l, "category mask must be 1 to 4 hexadecimal digits");
        text_field(l, f[3], 1, "source");
        text_field(l, f[4], 0, "replacement");
        if (!is_dec(f[5], 1, 1)) fail(l, "group flags must be one decimal digit");
        if (!is_hex(f[6], 1, 2) || !is_hex(f[7], 1, 2)) fail(l, "contexts must be 1 or 2 hexadecimal digits");
    } else if (list == "DEL") {
        if (f.size() != 3) {
            fail(l, "a deletion rule has 3 fields");
        }
        if (!is_hex(f[0], 1, 4)) fail(l, "category mask must be 1 to 4 hexadecimal digits");
        text_field(l, f[1], 1, "deleted string");
        if (!is_dec(f[2], 1, 1)) fail(l, "group bits must be one decimal digit");
    } else if (list == "ADDR") {
        if (f.size() != 2 || chars_of(f[0]) != 1 || chars_of(f[1]) != 1) {
            fail(l, "an address pair is two fields of one character");
        }
    } else if (list == "ADDREP") {
        if (f.size() != 2) {
            fail(l, "an address replacement has 2 fields");
        }
        text_field(l, f[0], 1, "field");
        text_field(l, f[1], 1, "field");
    } else {
        text_field(l, f[0], 1, "keyword");
        for (size_t i = 1; i < f.size(); ++i) {
            text_field(l, f[i], 0, "field");
        }
    }
}

}  // namespace

Bytes to_cp932(const std::string &utf8)
{
    const std::string s = convert(utf8, "UTF-8", "CP932");
    return Bytes(s.begin(), s.end());
}

bool decodable(const Bytes &b)
{
    for (size_t i = 0; i < b.size(); ++i) {
        const uint8_t c = b[i];
        if (c >= 0xF1 && c <= 0xFC) {
            return false;
        }
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xF0)) {
            ++i;
        }
    }
    return true;
}

std::string to_utf8(const std::string &text, const char *encoding)
{
    return convert(text, encoding, "UTF-8");
}

std::vector<SourceLine> parse_tsv(const std::string &text, const std::string &file)
{
    std::vector<SourceLine> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        SourceLine l;
        l.file = file;
        l.line = n;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            l.reading = line;
            l.notation = line;
        } else {
            l.reading = line.substr(0, tab);
            l.notation = line.substr(tab + 1);
            if (l.notation.find('\t') != std::string::npos) {
                fail(l, "more than two fields");
            }
        }
        if (l.reading.empty()) {
            fail(l, "empty reading");
        }
        if (l.notation.empty()) {
            fail(l, "empty notation");
        }
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<SourceLine> read_tsv(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        throw SourceError(path + ": cannot read");
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse_tsv(ss.str(), path);
}

void check_keywords(const std::vector<SourceLine> &lines)
{
    static const std::regex list_word("^SCH_KEY_([A-Z]+)_([0-9]+)$");
    static const std::regex category("^[0-9A-Fa-f]{4}(%.*)?$");
    std::map<std::string, std::map<long, const SourceLine *>> numbers;
    std::map<std::string, const SourceLine *> seen;
    for (const SourceLine &l : lines) {
        auto dup = seen.find(l.reading);
        if (dup != seen.end()) {
            fail(l, "\"" + l.reading + "\" already defined at " + dup->second->file + ":" +
                        std::to_string(dup->second->line));
        }
        seen.emplace(l.reading, &l);
        std::smatch m;
        if (l.reading.rfind("SCH_", 0) == 0) {
            if (l.reading.rfind("SCH_ONECHAR", 0) == 0) {
                const Bytes c = to_cp932(l.reading.substr(11));
                if (c.size() != 2 || c[0] < 0x81) {
                    fail(l, "SCH_ONECHAR takes one double-byte character");
                }
                continue;
            }
            if (!std::regex_match(l.reading, m, list_word)) {
                fail(l, "unknown lookup word \"" + l.reading + "\"");
            }
            const List *list = nullptr;
            for (const List &c : LISTS) {
                if (m[1] == c.name) {
                    list = &c;
                }
            }
            if (list == nullptr) {
                fail(l, "unknown keyword table \"" + m[1].str() + "\"");
            }
            if (m[2].length() != static_cast<long>(list->digits)) {
                fail(l,
                     "the number of " + std::string(list->name) + " has " + std::to_string(list->digits) + " digits");
            }
            const long num = std::stol(m[2]);
            if (num < 1 || static_cast<size_t>(num) > list->capacity) {
                fail(l, "number outside 1.." + std::to_string(list->capacity));
            }
            numbers[list->name][num] = &l;
            check_list_entry(l, list->name);
            continue;
        }
        if (!std::regex_match(l.notation, category)) {
            fail(l, "a keyword's notation begins with 4 hexadecimal digits");
        }
        if (chars_of(l.reading) > MAX_FIELD) {
            fail(l, "keyword wider than 19 characters");
        }
    }
    for (auto &[list, nums] : numbers) {
        long expect = 1;
        for (auto &[num, line] : nums) {
            if (num != expect) {
                fail(*line, "numbering of " + list + " has a gap before " + std::to_string(num));
            }
            ++expect;
        }
    }
    if (numbers["REP"].count(1) == 0) {
        SourceLine none;
        none.file = lines.empty() ? std::string("(no source)") : lines.front().file;
        none.line = 0;
        fail(none, "SCH_KEY_REP_0001 is missing");
    }
}

std::vector<Entry> to_entries(const std::vector<SourceLine> &lines)
{
    std::vector<Entry> out;
    out.reserve(lines.size());
    for (const SourceLine &l : lines) {
        Entry e;
        try {
            e.reading = to_cp932(l.reading);
            e.notation = l.notation == l.reading ? e.reading : to_cp932(l.notation);
        } catch (const std::runtime_error &) {
            fail(l, "text that CP932 cannot hold");
        }
        for (const Bytes *b : {&e.reading, &e.notation}) {
            if (b->size() > 100) {
                fail(l, "more than 100 bytes");
            }
            if (!decodable(*b)) {
                fail(l, "an extension character the engine cannot decode");
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

void build_indexed(const std::vector<SourceLine> &lines, std::vector<Entry> *entries, Bytes *table)
{
    std::map<Bytes, uint32_t> offsets;
    const std::vector<Entry> plain = to_entries(lines);
    for (size_t i = 0; i < plain.size(); ++i) {
        const Bytes &reading = plain[i].notation;
        if (reading.size() > 100) {
            fail(lines[i], "reading longer than 100 bytes");
        }
        auto it = offsets.find(reading);
        if (it == offsets.end()) {
            it = offsets.emplace(reading, static_cast<uint32_t>(table->size())).first;
            table->push_back(static_cast<uint8_t>(reading.size()));
            table->insert(table->end(), reading.begin(), reading.end());
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", it->second);
        Entry e;
        e.reading = plain[i].reading;
        e.notation.assign(hex, hex + std::char_traits<char>::length(hex));
        entries->push_back(std::move(e));
    }
}

}  // namespace dictc
