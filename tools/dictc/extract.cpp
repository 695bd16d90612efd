// Extraction of name, organisation and place lists.
#include "extract.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace dictc {
namespace {

std::vector<std::string> csv_fields(const std::string &line)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Usable by the engine: encodable, short, no extension lead bytes.
bool usable(const std::string &s)
{
    try {
        const Bytes b = to_cp932(s);
        return !b.empty() && b.size() <= 100 && decodable(b);
    } catch (const std::runtime_error &) {
        return false;
    }
}

struct Reading {
    long cost;
    size_t seq;
    std::string text;
};

std::vector<SourceLine> lines_of(std::map<std::string, std::vector<Reading>> &m, const char *file)
{
    std::vector<SourceLine> out;
    for (auto &[surface, readings] : m) {
        std::stable_sort(readings.begin(), readings.end(), [](const Reading &a, const Reading &b) {
            return a.cost != b.cost ? a.cost < b.cost : a.seq < b.seq;
        });
        std::vector<std::string> done;
        for (const Reading &r : readings) {
            if (std::find(done.begin(), done.end(), r.text) != done.end()) {
                continue;
            }
            done.push_back(r.text);
            SourceLine l;
            l.file = file;
            l.reading = surface;
            l.notation = r.text;
            out.push_back(l);
        }
    }
    return out;
}

// Full-width Latin letters and digits to ASCII; empty when there are none.
std::string ascii_variant(const std::string &s)
{
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0xEF && i + 2 < s.size()) {
            const uint32_t cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                                (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            if ((cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0xFF41 && cp <= 0xFF5A)) {
                out += static_cast<char>(cp - 0xFF10 + '0');
                changed = true;
                i += 3;
                continue;
            }
        }
        out += s[i];
        ++i;
    }
    return changed ? out : std::string();
}

// Towns are kept apart from the other place names under a mark no reading of a card holds, so
// that the walks over the place names never meet them.
const std::string kTownMark = "\x01";

// Characters of a town's name at most.
constexpr size_t kTownChars = 8;

// A town's name as a card prints it: no directions along Kyoto's streets, no parenthesised notes,
// lists, floors or block numbers, at most kTownChars characters.
bool plain_town(const std::string &town)
{
    static const char *const NOT_IN_NAME[] = {"上る", "下る", "東入", "西入", "（", "(", "、", "「", "〜",
                                              "～", "・", "以下", "番地", "丁目", "階", "地階", "次の"};
    if (town.empty()) return false;
    for (const char *x : NOT_IN_NAME)
        if (town.find(x) != std::string::npos) return false;
    size_t chars = 0;
    for (const char c : town) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) return false;  // digits and Latin letters name no town
        if ((u & 0xC0u) != 0x80u) ++chars;
    }
    // full-width digits
    for (size_t i = 0; i + 2 < town.size(); ++i)
        if (static_cast<unsigned char>(town[i]) == 0xEF && static_cast<unsigned char>(town[i + 1]) == 0xBC &&
            static_cast<unsigned char>(town[i + 2]) >= 0x90 && static_cast<unsigned char>(town[i + 2]) <= 0x99)
            return false;
    return chars <= kTownChars;
}

}  // namespace

NameLists extract_names(const std::string &csv)
{
    std::map<std::string, std::vector<Reading>> family, given, org;
    std::istringstream in(csv);
    std::string line;
    size_t seq = 0;
    while (std::getline(in, line)) {
        ++seq;
        const auto f = csv_fields(line);
        if (f.size() < 12 || f[4] != "名詞" || f[5] != "固有名詞") {
            continue;
        }
        std::map<std::string, std::vector<Reading>> *target = nullptr;
        if (f[6] == "人名" && f[7] == "姓") {
            target = &family;
        } else if (f[6] == "人名" && f[7] == "名") {
            target = &given;
        } else if (f[6] == "組織") {
            target = &org;
        } else {
            continue;
        }
        const std::string &surface = f[0];
        const std::string &reading = f[11];
        if (reading.empty() || reading == "*" || !usable(surface) || !usable(reading)) {
            continue;
        }
        const long cost = std::strtol(f[3].c_str(), nullptr, 10);
        (*target)[surface].push_back({cost, seq, reading});
        if (target == &org) {
            const std::string ascii = ascii_variant(surface);
            if (!ascii.empty()) {
                (*target)[ascii].push_back({cost, seq, reading});
            }
        }
    }
    NameLists out;
    out.family = lines_of(family, "family");
    out.given = lines_of(given, "given");
    out.org = lines_of(org, "org");
    return out;
}

std::vector<std::string> extract_places(const std::string &zip, const std::set<std::string> &exclude)
{
    static const char *const SUFFIXES[] = {"市", "区", "町", "村"};
    auto ends_with = [](const std::string &s, const std::string &t) {
        return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
    };
    auto is_municipality = [&](const std::string &s) {
        for (const char *x : SUFFIXES) {
            if (ends_with(s, x) && s.size() > std::string(x).size()) {
                return true;
            }
        }
        return false;
    };
    std::map<std::string, std::string> municipalities;  // full name -> name without its prefecture
    std::set<std::string> words;
    // rows below the municipalities: a town each
    std::vector<std::string> town_rows;
    std::istringstream in(zip);
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        if (line.empty() || line[0] == ';' || sp == std::string::npos || sp < 2) {
            continue;
        }
        const bool municipality_row = line.compare(sp - 2, 2, "00") == 0;
        std::istringstream vs(line.substr(sp + 1));
        std::string v;
        while (std::getline(vs, v, '/')) {
            if (!municipality_row) {
                if (!v.empty()) town_rows.push_back(v);
                continue;
            }
            if (v.empty() || !is_municipality(v)) {
                continue;
            }
            // prefecture
            size_t pref = std::string::npos;
            for (const char *p : {"東京都", "北海道", "京都府", "大阪府"}) {
                if (v.rfind(p, 0) == 0) {
                    pref = std::string(p).size();
                }
            }
            if (pref == std::string::npos) {
                const size_t k = v.find("県");
                if (k == std::string::npos) {
                    continue;
                }
                pref = k + std::string("県").size();
            }
            const std::string prefecture = v.substr(0, pref);
            const std::string rest = v.substr(pref);
            if (rest.empty()) {
                continue;
            }
            words.insert(prefecture);
            words.insert(v);
            words.insert(rest);
            municipalities[v] = rest;
            // district and town: the town alone too
            const size_t gun = rest.find("郡");
            if (gun != std::string::npos && gun + 3 < rest.size()) {
                words.insert(rest.substr(gun + 3));
            }
            // designated city and ward: the city alone too
            const size_t shi = rest.find("市");
            if (shi != std::string::npos && shi + 3 < rest.size() && ends_with(rest, "区")) {
                words.insert(rest.substr(0, shi + 3));
                words.insert(prefecture + rest.substr(0, shi + 3));
                words.insert(rest.substr(shi + 3));
            }
        }
    }
    // towns: the rest of a row after its municipality's full name, under the municipality
    for (const std::string &v : town_rows) {
        for (size_t end = v.size(); end > 0; --end) {
            const auto m = municipalities.find(v.substr(0, end));
            if (m == municipalities.end()) continue;
            const std::string town = v.substr(end);
            if (plain_town(town)) words.insert(kTownMark + m->second + town);
            break;
        }
    }
    std::vector<std::string> out;
    for (const std::string &w : words) {
        if (exclude.count(w) == 0 && usable(w) && w.size() > 3) {
            out.push_back(w);
        }
    }
    return out;
}

std::string to_tsv(const std::vector<SourceLine> &lines)
{
    std::string out;
    for (const SourceLine &l : lines) {
        out += l.reading;
        out += '\t';
        out += l.notation;
        out += '\n';
    }
    return out;
}

}  // namespace dictc
