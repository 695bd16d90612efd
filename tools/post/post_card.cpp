#include "post_card.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "interface/mo_handle.h"
#include "interface/pvs_ocr.h"
#include "mo_api.h"

namespace postcard {

namespace {

bool latin_preset(int preset)
{
    return preset == MO_LANG_ENGLISH || (preset >= MO_LANG_GERMAN && preset <= MO_LANG_SPANISH);
}

// One UTF-8 character to its code: CP932 on Japanese cards, Latin-1 where it fits on Latin cards.
std::uint16_t encode_one(const std::string &ch, bool latin)
{
    if (ch.size() == 1) return static_cast<std::uint8_t>(ch[0]);
    if (latin && ch.size() == 2) {
        const unsigned v =
            ((static_cast<unsigned char>(ch[0]) & 0x1F) << 6) | (static_cast<unsigned char>(ch[1]) & 0x3F);
        if (v >= 0xA0 && v <= 0xFF) return static_cast<std::uint16_t>(v);
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return '?';
    char out[8];
    char *ip = const_cast<char *>(ch.data());
    char *op = out;
    size_t il = ch.size(), ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return '?';
    const size_t n = static_cast<size_t>(op - out);
    if (n == 1) return static_cast<std::uint8_t>(out[0]);
    if (n == 2)
        return static_cast<std::uint16_t>((static_cast<std::uint8_t>(out[0]) << 8) | static_cast<std::uint8_t>(out[1]));
    return '?';
}

std::string decode_one(std::uint16_t c, bool latin)
{
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (latin && c < 0x100) {
        std::string s;
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
        return s;
    }
    char in[2];
    size_t il = 0;
    if (c < 0x100) {
        in[0] = static_cast<char>(c);
        il = 1;
    } else {
        in[0] = static_cast<char>(c >> 8);
        in[1] = static_cast<char>(c & 0xFF);
        il = 2;
    }
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    char out[8];
    char *ip = in;
    char *op = out;
    size_t ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "?";
    return std::string(out, op);
}

// Splits UTF-8 text into characters.
std::vector<std::string> utf8_chars(const std::string &s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = s.size() - i;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Text with candidate escapes to characters; a run of spaces is one space character.
bool parse_text(const std::string &text, int score, bool latin, std::vector<Char> *out, std::string *error)
{
    const std::vector<std::string> cs = utf8_chars(text);
    for (size_t i = 0; i < cs.size(); ++i) {
        if (cs[i] == " " || cs[i] == "\t") {
            if (!out->empty() && out->back().cands.size() == 1 && out->back().cands[0].code == 0x20) continue;
            out->push_back(Char{{{0x20, static_cast<std::uint16_t>(score)}}});
            continue;
        }
        if (cs[i] == "\\" && i + 1 < cs.size()) {
            ++i;
            out->push_back(Char{{{encode_one(cs[i], latin), static_cast<std::uint16_t>(score)}}});
            continue;
        }
        if (cs[i] != "{") {
            out->push_back(Char{{{encode_one(cs[i], latin), static_cast<std::uint16_t>(score)}}});
            continue;
        }
        // {a|@:118|e:150}
        size_t j = i + 1;
        Char c;
        while (j < cs.size() && cs[j] != "}") {
            std::string cand = cs[j++];
            std::string digits;
            if (j < cs.size() && cs[j] == ":") {
                ++j;
                while (j < cs.size() && cs[j].size() == 1 && std::isdigit(static_cast<unsigned char>(cs[j][0])))
                    digits += cs[j++];
            }
            c.cands.push_back(
                {encode_one(cand, latin), static_cast<std::uint16_t>(digits.empty() ? score : std::stoi(digits))});
            if (j < cs.size() && cs[j] == "|") ++j;
        }
        if (j >= cs.size() || c.cands.empty() || c.cands.size() > 10) {
            *error = "bad candidate escape in: " + text;
            return false;
        }
        out->push_back(c);
        i = j;
    }
    while (!out->empty() && out->back().cands[0].code == 0x20)
        out->pop_back();
    if (!out->empty() && out->front().cands[0].code == 0x20) out->erase(out->begin());
    if (out->size() > 100) out->resize(100);
    return true;
}

std::string trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Fills one raw record as the line recogniser would.
void fill_raw(PVS_STRING *s, const Line &line, const std::vector<Char> &text, int index, bool vertical, PVS_HANDLE *p,
              bool set_aside)
{
    pvs_string_reset(s);
    const int across = vertical ? line.w : line.h;
    const int along_page = vertical ? line.h : line.w;
    const int T = std::max(1, std::min(across, 64));
    s->scale = across * 1024 / T;
    s->length = std::max(1, along_page * T / std::max(1, across));
    s->ref_height = T;
    s->colour = line.colour;
    s->lang_id = p->preset.lang_id;
    s->lang_mask = p->preset.lang_mask;
    s->string_index = index;
    s->box_x = line.x;
    s->box_y = line.y;
    s->box_width = line.w;
    s->box_height = line.h;
    if (set_aside) {
        s->char_num = 0;
        s->lang_mask = static_cast<MO_UINT16>(s->lang_mask | 1);
        return;
    }
    const int n = static_cast<int>(std::min<size_t>(text.size(), PVS_CHARS));
    std::vector<int> widths(n);
    long total = 0;
    for (int k = 0; k < n; ++k) {
        const std::uint16_t c = text[k].cands[0].code;
        widths[k] = c > 0xFF ? T : (c == 0x20 ? T / 2 : T * 55 / 100);
        widths[k] = std::max(1, widths[k]);
        total += widths[k];
    }
    long at = 0;
    for (int k = 0; k < n; ++k) {
        // boxes spread along the string
        const long x0 = total > 0 ? at * s->length / total : 0;
        at += widths[k];
        const long x1 = total > 0 ? at * s->length / total : 0;
        set_char(&s->ch[k], text[k].cands, k, static_cast<int>(x0), static_cast<int>(std::max(1L, x1 - x0)), T);
    }
    s->char_num = n;
}

// The part of a fixture line that a detection entry covers along the line, with the characters
// whose middle lies in it (the widths follow fill_raw).
Line part_of(const Line &line, const std::vector<Char> &text, bool vertical, int from, int to, std::vector<Char> *part)
{
    Line out = line;
    const int start = vertical ? line.y : line.x;
    const int along = vertical ? line.h : line.w;
    const int across = std::max(1, vertical ? line.w : line.h);
    long total = 0;
    std::vector<long> widths;
    for (const Char &c : text) {
        const std::uint16_t code = c.cands.empty() ? 0 : c.cands[0].code;
        widths.push_back(std::max(1, code > 0xFF ? across : (code == 0x20 ? across / 2 : across * 55 / 100)));
        total += widths.back();
    }
    long at = 0;
    part->clear();
    for (size_t k = 0; k < text.size(); ++k) {
        const long middle = start + (total > 0 ? (2 * at + widths[k]) * along / (2 * total) : 0);
        at += widths[k];
        if (middle >= from && middle <= to) part->push_back(text[k]);
    }
    if (vertical) {
        out.y = from;
        out.h = to - from + 1;
    } else {
        out.x = from;
        out.w = to - from + 1;
    }
    return out;
}

bool overlaps(const Field &f, const Line &l)
{
    if (!f.has_box) return false;
    const int ax0 = std::min(f.x1, f.x3), ax1 = std::max(f.x1, f.x3);
    const int ay0 = std::min(f.y1, f.y3), ay1 = std::max(f.y1, f.y3);
    const long ix = std::min(ax1, l.x + l.w - 1) - std::max(ax0, l.x) + 1;
    const long iy = std::min(ay1, l.y + l.h - 1) - std::max(ay0, l.y) + 1;
    if (ix <= 0 || iy <= 0) return false;
    const long a = static_cast<long>(ax1 - ax0 + 1) * (ay1 - ay0 + 1);
    const long b = static_cast<long>(l.w) * l.h;
    return 2 * ix * iy > std::min(a, b);
}

std::string no_spaces(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    // the ideographic space too
    for (size_t at; (at = out.find("\xE3\x80\x80")) != std::string::npos;)
        out.erase(at, 3);
    return out;
}

const std::map<std::string, std::uint32_t> kCategories = {
    {"TEL", 1},   {"E-MAIL", 2},   {"URL", 4},   {"ADDRESS", 8},      {"ZIPCODE", 16},
    {"NAME", 32}, {"COMPANY", 64}, {"FAX", 128}, {"DEPARTMENT", 256}, {"TITLE", 512}};

}  // namespace

void set_entry(MT_STRING *e, int x, int y, int w, int h, int colour, int number)
{
    e->x1 = e->x4 = x;
    e->x2 = e->x3 = x + w - 1;
    e->y1 = e->y2 = y;
    e->y3 = e->y4 = y + h - 1;
    e->width = w;
    e->height = h;
    e->number = number;
    e->angle = 0;
    e->colour = colour;
}

void set_char(PVS_CHAR *c, const std::vector<Candidate> &cands, int k, int x, int width, int height)
{
    std::memset(c, 0, sizeof *c);
    c->cand_num = static_cast<MO_INT32>(std::min<size_t>(cands.size(), PVS_CANDIDATES));
    for (int j = 0; j < PVS_CANDIDATES; ++j) {
        pvs_char_set_code(c, j, j < c->cand_num ? cands[j].code : 0);
        pvs_char_set_score(c, j, j < c->cand_num ? cands[j].score : 0xFFFF);
    }
    c->reserved = -1;
    c->buf = k;
    c->cut_id = 0;
    c->x = x;
    c->y = 0;
    c->width = width;
    c->height = height;
}

std::vector<std::uint16_t> to_codes(const std::string &utf8)
{
    std::vector<std::uint16_t> out;
    for (const std::string &c : utf8_chars(utf8))
        out.push_back(encode_one(c, false));
    return out;
}

std::string to_utf8(const std::vector<std::uint16_t> &codes)
{
    std::string out;
    for (std::uint16_t c : codes)
        out += decode_one(c, false);
    return out;
}

std::string label_of(std::uint32_t category)
{
    for (const auto &[name, value] : kCategories)
        if (value == category) return name + ":";
    return "";
}

bool parse_card(const std::string &text, Card *card, std::string *error)
{
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    std::vector<std::pair<int, std::string>> pending;  // S lines parsed once the presets are known
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "card") {
            ls >> card->id;
        } else if (key == "page") {
            ls >> card->width >> card->height;
        } else if (key == "run") {
            ls >> card->preset1;
            if (!(ls >> card->preset2)) card->preset2 = 0;
        } else if (key == "dir") {
            ls >> card->direction;
        } else if (key == "score") {
            ls >> card->score;
        } else if (key == "S") {
            pending.push_back({number, line});
        } else if (key == "=") {
            if (pending.empty()) {
                *error = "line " + std::to_string(number) + ": '=' before any S line";
                return false;
            }
            std::string cat;
            ls >> cat;
            std::string rest;
            std::getline(ls, rest);
            pending.back().second += "\n" + cat + "\t" + trim(rest);
        } else {
            *error = "line " + std::to_string(number) + ": unknown key " + key;
            return false;
        }
    }
    if (card->width <= 0 || card->height <= 0 || card->preset1 == 0) {
        *error = "a card needs page and run lines";
        return false;
    }
    const bool latin = latin_preset(card->preset1);
    for (const auto &[at, block] : pending) {
        std::istringstream bs(block);
        std::string sline;
        std::getline(bs, sline);
        const size_t colon = sline.find(" : ");
        if (colon == std::string::npos) {
            *error = "line " + std::to_string(at) + ": no ' : ' before the text";
            return false;
        }
        Line l;
        l.colour = 1;
        std::istringstream head(sline.substr(1, colon - 1));
        if (!(head >> l.x >> l.y >> l.w >> l.h)) {
            *error = "line " + std::to_string(at) + ": bad box";
            return false;
        }
        int score = card->score;
        std::string opt, p2;
        while (head >> opt) {
            if (opt.rfind("c=", 0) == 0)
                l.colour = std::stoi(opt.substr(2));
            else if (opt.rfind("s=", 0) == 0)
                score = std::stoi(opt.substr(2));
            else if (opt == "p1=empty")
                l.p1_empty = true;
            else if (opt.rfind("p2=", 0) == 0) {
                l.has_p2 = true;
                p2 = opt.substr(3);
            } else {
                *error = "line " + std::to_string(at) + ": unknown option " + opt;
                return false;
            }
        }
        if (!parse_text(sline.substr(colon + 3), score, latin, &l.text, error)) return false;
        if (l.has_p2 && !parse_text(p2, score, latin, &l.text2, error)) return false;
        std::string e;
        while (std::getline(bs, e)) {
            const size_t tab = e.find('\t');
            l.expects.push_back({e.substr(0, tab), tab == std::string::npos ? "" : e.substr(tab + 1)});
        }
        card->lines.push_back(std::move(l));
    }
    return true;
}

bool load_card(const std::string &path, Card *card, std::string *error)
{
    std::ifstream f(path);
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse_card(ss.str(), card, error);
}

RunResult run_card(const Card &card, const std::string &resource_dir)
{
    RunResult out;
    auto fail = [&](const char *call, int status) {
        out.status = status == 0 ? -1 : status;
        out.failed_call = call;
        return out;
    };
    const bool latin = latin_preset(card.preset1);
    Bytes word = read_file(resource_dir + (latin ? "/nc_l.a" : "/nc.a"));
    if (word.empty() || mo_nj_validate(word.data(), static_cast<std::uint32_t>(word.size())) != 0)
        return fail("word dictionary", -1);
    Bytes recog(64, 0);

    std::vector<std::uint32_t> block(MO_HANDLE_SIZE / 4);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block.data());
    MO_UINT32 size = 0;
    int rc;
    if ((rc = mo_create_handle(h, MO_HANDLE_SIZE)) != MO_OK) return fail("mo_create_handle", rc);
    if ((rc = mo_get_memory_size(h, &size, 1920, 1920, 5)) != MO_OK) return fail("mo_get_memory_size", rc);
    std::vector<std::uint32_t> work((size + 3) / 4);
    if ((rc = mo_set_handle(h, reinterpret_cast<MO_UINT8 *>(work.data()), size)) != MO_OK)
        return fail("mo_set_handle", rc);
    if ((rc = mo_set_language(h, card.preset1, recog.data(), word.data(), nullptr)) != MO_OK)
        return fail("mo_set_language", rc);

    MT_RESULT *r = mo_hb_result(h);
    const int n = static_cast<int>(std::min<size_t>(card.lines.size(), 50));
    r->mode = MT_RESULT_MODE_STARTED;
    r->page_width = card.width;
    r->page_height = card.height;
    r->region_width = card.width;
    r->region_height = card.height;
    r->direction = card.direction;
    r->count = n;
    for (int i = 0; i < n; ++i) {
        const Line &l = card.lines[i];
        set_entry(&r->str[i], l.x, l.y, l.w, l.h, l.colour, i);
    }
    if ((rc = mo_ocr_all_init(h, 0)) != MO_OK) return fail("mo_ocr_all_init", rc);
    PVS_HANDLE *p = mo_hb_pvs(h);
    const bool vertical = card.direction == 32;
    p->line.vertical = vertical ? 1 : 0;
    PVS_STRING *raw = pvs_raw_list(p);
    const bool sets_aside =
        p->preset.lang_id == PVS_LANG_ID_JAPANESE_CARD || p->preset.lang_id == PVS_LANG_ID_CHINESE_CARD;
    for (int i = 0; i < n; ++i)
        fill_raw(&raw[i], card.lines[i], card.lines[i].text, i, vertical, p, sets_aside && card.lines[i].p1_empty);

    if ((rc = mo_post(h, 1, 1, MO_CATEGORY_ALL, n == 0 ? 1 : n, 0)) != MO_OK) return fail("mo_post", rc);

    if (card.preset2 != 0) {
        MO_INT32 count = 0;
        if ((rc = mo_post_get_dtstr_num(h, &count)) != MO_OK) return fail("mo_post_get_dtstr_num", rc);
        if ((rc = mo_set_language(h, card.preset2, recog.data(), word.data(), nullptr)) != MO_OK)
            return fail("mo_set_language", rc);
        for (int u = 0; u < count; ++u) {
            MO_INT32 judge = 0;
            if ((rc = mo_post_judgment(h, u, &judge)) != MO_OK) return fail("mo_post_judgment", rc);
            if (judge == 0) continue;
            MO_INT32 x[4], y[4];
            if (mo_post_get_point(h, u, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]) != MO_OK) continue;
            // the fixture line under the entry's centre
            const int cx = (x[0] + x[2]) / 2, cy = (y[0] + y[2]) / 2;
            const Line *line = nullptr;
            for (const Line &l : card.lines)
                if (cx >= l.x && cx < l.x + l.w && cy >= l.y && cy < l.y + l.h) line = &l;
            if (line == nullptr) continue;
            PVS_STRING *target = pvs_find_raw(p, u);
            for (int k = 0; k < PVS_LIST_STRINGS && target == nullptr; ++k)
                if (raw[k].string_index == -1) target = &raw[k];
            if (target == nullptr) continue;
            // a split part is read again over its own box only
            const std::vector<Char> &text = line->has_p2 ? line->text2 : line->text;
            const int from = vertical ? std::min(y[0], y[1]) : std::min(x[0], x[3]);
            const int to = vertical ? std::max(y[2], y[3]) : std::max(x[1], x[2]);
            const int lo = vertical ? line->y : line->x, hi = lo + (vertical ? line->h : line->w) - 1;
            if (from <= lo + 2 && to >= hi - 2) {
                fill_raw(target, *line, text, u, vertical, p, false);
            } else {
                std::vector<Char> part;
                const Line sub = part_of(*line, text, vertical, from, to, &part);
                fill_raw(target, sub, part, u, vertical, p, false);
            }
        }
        // the second call covers the post list as it now stands, split parts included
        if ((rc = mo_post(h, 1, 1, MO_CATEGORY_ALL, count < 1 ? 1 : count, 0)) != MO_OK) return fail("mo_post", rc);
    }

    MO_INT32 count = 0;
    if ((rc = mo_post_get_dtstr_num(h, &count)) != MO_OK) return fail("mo_post_get_dtstr_num", rc);
    for (int u = 0; u < count; ++u) {
        Field f;
        MO_INT32 chars = 0;
        if ((rc = mo_post_get_category(h, &f.category, u)) != MO_OK) return fail("mo_post_get_category", rc);
        if ((rc = mo_post_get_char_num(h, &chars, u)) != MO_OK) return fail("mo_post_get_char_num", rc);
        for (int k = 0; k < chars; ++k) {
            MO_UINT8 code[2];
            if ((rc = mo_post_get_char(h, code, u, k, 0)) != MO_OK) return fail("mo_post_get_char", rc);
            f.text += decode_one(static_cast<std::uint16_t>((code[0] << 8) | code[1]), latin);
        }
        MO_INT32 x[4], y[4];
        if (mo_post_get_point(h, u, &x[0], &y[0], &x[1], &y[1], &x[2], &y[2], &x[3], &y[3]) == MO_OK) {
            f.has_box = true;
            f.x1 = x[0];
            f.y1 = y[0];
            f.x3 = x[2];
            f.y3 = y[2];
        }
        out.fields.push_back(std::move(f));
    }
    mo_close_handle(h);
    return out;
}

std::vector<Score> score_card(const Card &card, const RunResult &result)
{
    std::vector<Score> scores;
    for (const auto &[name, value] : kCategories) {
        Score s;
        s.category = name;
        // recall: each expected field against the reported fields over its line
        for (size_t i = 0; i < card.lines.size(); ++i) {
            const Line &l = card.lines[i];
            for (const Expect &e : l.expects) {
                if (e.category != name) continue;
                if (name == "ZIPCODE" && card.preset1 == MO_LANG_ENGLISH) continue;
                ++s.expected;
                std::string got;
                for (const Field &f : result.fields)
                    if (f.category == value && overlaps(f, l)) got += f.text;
                if (!got.empty() && no_spaces(got) == no_spaces(e.text)) ++s.found;
            }
        }
        // precision: each reported field against the expectations of the lines it covers
        for (const Field &f : result.fields) {
            if (f.category != value) continue;
            bool dont_care = false, match = false;
            for (const Line &l : card.lines) {
                if (!overlaps(f, l)) continue;
                for (const Expect &e : l.expects) {
                    if (e.category == "?") dont_care = true;
                    if (e.category == name) match = true;
                    if (e.category == "+") match = match || true;
                }
            }
            if (dont_care && !match) continue;
            ++s.predicted;
            if (match) ++s.correct;
        }
        scores.push_back(s);
    }
    return scores;
}

}  // namespace postcard
