// Lays out the reading trie (sibling lists breadth-first), the stems (groups in
// depth-first order of the trie) and the notation index of a basic image.
#include "njdc_writer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>

namespace dictc {
namespace {

constexpr size_t MAX_LABEL = 17;
constexpr size_t MAX_TEXT = 100;

struct BitWriter {
    Bytes out;
    uint64_t bit = 0;
    void put(uint32_t value, uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) {
            if (bit % 8 == 0) {
                out.push_back(0);
            }
            if ((value >> (n - 1 - i)) & 1u) {
                out.back() |= static_cast<uint8_t>(0x80u >> (bit % 8));
            }
            ++bit;
        }
    }
    void align() { bit = (bit + 7) / 8 * 8; }
};

uint32_t bits_for(uint64_t max_value)
{
    uint32_t n = 1;
    while (n < 32 && (max_value >> n) != 0) {
        ++n;
    }
    return n;
}

void put_be(Bytes &b, size_t at, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
    }
}

struct Group {
    Bytes chars;  // reading as trie characters
    Bytes reading;
    std::vector<Bytes> notations;
};

struct Node {
    Bytes label;
    int group = -1;
    std::vector<std::unique_ptr<Node>> children;  // sorted by first label char
    uint32_t stem = 0;
    uint32_t offset = 0;
    uint32_t list_start = 0;  // offset of this node's child list
};

// Cuts a node's label after k characters; the rest becomes its only child.
void split_at(Node *n, size_t k)
{
    auto tail = std::make_unique<Node>();
    tail->label.assign(n->label.begin() + static_cast<long>(k), n->label.end());
    tail->group = n->group;
    tail->children = std::move(n->children);
    n->label.resize(k);
    n->group = -1;
    n->children.clear();
    n->children.push_back(std::move(tail));
}

void insert(Node *root, const Bytes &chars, int group)
{
    Node *n = root;
    size_t at = 0;
    while (at < chars.size()) {
        Node *next = nullptr;
        for (auto &c : n->children) {
            if (c->label[0] == chars[at]) {
                next = c.get();
                break;
            }
        }
        if (next == nullptr) {
            auto leaf = std::make_unique<Node>();
            leaf->label.assign(chars.begin() + static_cast<long>(at), chars.end());
            leaf->group = group;
            n->children.push_back(std::move(leaf));
            std::sort(n->children.begin(), n->children.end(),
                      [](const auto &a, const auto &b) { return a->label[0] < b->label[0]; });
            return;
        }
        size_t common = 0;
        while (common < next->label.size() && at + common < chars.size() && next->label[common] == chars[at + common]) {
            ++common;
        }
        if (common < next->label.size()) {
            split_at(next, common);
        }
        at += common;
        n = next;
    }
    n->group = group;
}

// Labels longer than the format holds become chains.
void split_long(Node *n)
{
    for (auto &c : n->children) {
        if (c->label.size() > MAX_LABEL) {
            split_at(c.get(), MAX_LABEL);
        }
        split_long(c.get());
    }
}

uint32_t node_bits(const Node &n, uint32_t wc, uint32_t ws)
{
    uint32_t b = n.label.size() > 1 ? 8 : 4;
    if (!n.children.empty()) {
        b += wc;
    }
    if (n.group >= 0) {
        b += ws;
    }
    return b + 8 * static_cast<uint32_t>(n.label.size());
}

}  // namespace

Bytes to_katakana(const Bytes &s)
{
    Bytes out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        if ((out[i] & 0x80) == 0 || i + 1 >= out.size()) {
            continue;
        }
        uint32_t code = (static_cast<uint32_t>(out[i]) << 8) | out[i + 1];
        if (code >= 0x829F && code <= 0x82DD) {
            code += 0xA1;
        } else if (code >= 0x82DE && code <= 0x82F1) {
            code += 0xA2;
        }
        out[i] = static_cast<uint8_t>(code >> 8);
        out[i + 1] = static_cast<uint8_t>(code);
        ++i;
    }
    return out;
}

Bytes write_basic(const std::vector<Entry> &entries, const WriterOptions &opt)
{
    if (entries.empty()) {
        throw std::runtime_error("no entries");
    }
    if (opt.char_table.size() > 255) {
        throw std::runtime_error("character table holds at most 255 entries");
    }
    // groups in order of first appearance
    std::vector<Group> groups;
    std::map<Bytes, int> by_reading;
    size_t max_yomi = 0, max_hyouki = 0, max_rchars = 0, max_nlen = 1;
    for (const Entry &e : entries) {
        if (e.reading.empty() || e.reading.size() > MAX_TEXT || e.notation.size() > MAX_TEXT) {
            throw std::runtime_error("reading or notation empty or longer than 100 bytes");
        }
        auto it = by_reading.find(e.reading);
        if (it == by_reading.end()) {
            Group g;
            g.reading = e.reading;
            for (uint8_t c : e.reading) {
                if (opt.char_table.empty()) {
                    g.chars.push_back(c);
                } else {
                    auto p = std::find(opt.char_table.begin(), opt.char_table.end(), c);
                    if (p == opt.char_table.end()) {
                        throw std::runtime_error("reading character missing from the character table");
                    }
                    g.chars.push_back(static_cast<uint8_t>(p - opt.char_table.begin() + 1));
                }
            }
            it = by_reading.emplace(e.reading, static_cast<int>(groups.size())).first;
            groups.push_back(std::move(g));
        }
        groups[static_cast<size_t>(it->second)].notations.push_back(e.notation);
        max_yomi = std::max(max_yomi, e.reading.size());
        max_hyouki = std::max(max_hyouki, e.notation.size());
        max_rchars = std::max(max_rchars, groups[static_cast<size_t>(it->second)].chars.size());
        if (e.notation != e.reading) {
            max_nlen = std::max(max_nlen, e.notation.size());
        }
    }
    Node root;
    for (size_t i = 0; i < groups.size(); ++i) {
        insert(&root, groups[i].chars, static_cast<int>(i));
    }
    split_long(&root);

    const uint32_t flags = (opt.prefix ? 0x80u : 0u) | (opt.notation_index ? 0x02u : 0u);
    const uint32_t wn = bits_for(max_nlen);
    const uint32_t wr = opt.prefix ? bits_for(max_rchars) : 0;
    const uint32_t wx = opt.notation_index ? 0 : 1;  // keeps bit 6 (read as katakana flag) clear

    // stems: groups in depth-first order
    struct StemRef {
        uint32_t offset;
        Bytes sort_key;
    };
    std::vector<StemRef> stems;
    BitWriter sw;
    std::vector<Node *> order;
    {
        std::vector<Node *> stack;
        for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) {
            stack.push_back(it->get());
        }
        while (!stack.empty()) {
            Node *n = stack.back();
            stack.pop_back();
            order.push_back(n);
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
                stack.push_back(it->get());
            }
        }
    }
    for (Node *n : order) {
        if (n->group < 0) {
            continue;
        }
        const Group &g = groups[static_cast<size_t>(n->group)];
        n->stem = static_cast<uint32_t>(sw.out.size());
        const Bytes kata = to_katakana(g.reading);
        for (size_t i = 0; i < g.notations.size(); ++i) {
            const bool end = i + 1 == g.notations.size();
            const Bytes &note = g.notations[i];
            bool kata_flag = false;
            uint32_t nlen = static_cast<uint32_t>(note.size());
            Bytes sort_key = note;
            if (note == g.reading) {
                nlen = 0;
            } else if (opt.notation_index && note == kata && kata != g.reading) {
                nlen = 0;
                kata_flag = true;
            }
            const uint32_t offset = static_cast<uint32_t>(sw.out.size());
            sw.bit = offset * 8ull;
            sw.put(end ? 1 : 0, 1);
            if (opt.notation_index) {
                sw.put(kata_flag ? 1 : 0, 1);
            }
            sw.put(0, wx);
            sw.put(nlen, wn);
            if (end && opt.prefix) {
                sw.put(static_cast<uint32_t>(g.chars.size()), wr);
            }
            sw.align();
            if (nlen > 0) {
                sw.out.insert(sw.out.end(), note.begin(), note.end());
            }
            if (end && opt.prefix) {
                sw.out.insert(sw.out.end(), g.chars.begin(), g.chars.end());
            }
            stems.push_back({offset, sort_key});
        }
    }
    const Bytes stem_area = sw.out;
    const uint32_t ws = bits_for(stem_area.size() > 0 ? stem_area.size() - 1 : 0);

    // trie: sibling lists breadth-first; grow the child-pointer width until it fits
    uint32_t wc = 1;
    Bytes trie;
    uint32_t entry = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::vector<std::vector<Node *>> lists;
        std::deque<Node *> queue{&root};
        while (!queue.empty()) {
            Node *parent = queue.front();
            queue.pop_front();
            if (parent->children.empty()) {
                continue;
            }
            std::vector<Node *> list;
            for (auto &c : parent->children) {
                list.push_back(c.get());
                queue.push_back(c.get());
            }
            lists.push_back(list);
        }
        uint32_t at = 0;
        for (auto &list : lists) {
            for (Node *n : list) {
                n->offset = at;
                at += (node_bits(*n, wc, ws) + 7) / 8;
            }
        }
        uint64_t max_child = 0;
        for (auto &list : lists) {
            for (Node *n : list) {
                if (!n->children.empty()) {
                    max_child = std::max<uint64_t>(max_child, n->children.front()->offset - n->offset);
                }
            }
        }
        if (bits_for(max_child) > wc) {
            wc = bits_for(max_child);
            continue;
        }
        BitWriter tw;
        for (auto &list : lists) {
            for (size_t i = 0; i < list.size(); ++i) {
                Node *n = list[i];
                tw.bit = n->offset * 8ull;
                while (tw.out.size() < n->offset) {
                    tw.out.push_back(0);
                }
                uint32_t f = 0;
                if (i + 1 == list.size()) f |= 0x8;
                if (!n->children.empty()) f |= 0x4;
                if (n->group >= 0) f |= 0x2;
                if (n->label.size() > 1) f |= 0x1;
                tw.put(f, 4);
                if (n->label.size() > 1) {
                    tw.put(static_cast<uint32_t>(n->label.size() - 2), 4);
                }
                if (!n->children.empty()) {
                    tw.put(n->children.front()->offset - n->offset, wc);
                }
                if (n->group >= 0) {
                    tw.put(n->stem, ws);
                }
                for (uint8_t c : n->label) {
                    tw.put(c, 8);
                }
                tw.align();
            }
        }
        trie = tw.out;
        entry = root.children[root.children.size() / 2]->offset;
        break;
    }
    if (trie.empty()) {
        throw std::runtime_error("trie layout did not settle");
    }

    // notation index: by notation bytes, then stem offset
    Bytes index;
    uint32_t idx_w = 0;
    if (opt.notation_index) {
        // notation-length-0 stems sort by their reading (katakana when flagged)
        std::vector<StemRef> sorted;
        {
            size_t k = 0;
            for (Node *n : order) {
                if (n->group < 0) {
                    continue;
                }
                const Group &g = groups[static_cast<size_t>(n->group)];
                for (const Bytes &note : g.notations) {
                    sorted.push_back({stems[k].offset, note});
                    ++k;
                }
            }
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const StemRef &a, const StemRef &b) {
            if (a.sort_key != b.sort_key) {
                return a.sort_key < b.sort_key;
            }
            return a.offset < b.offset;
        });
        idx_w = (bits_for(stem_area.size()) + 7) / 8;
        for (auto &s : sorted) {
            for (int i = static_cast<int>(idx_w) - 1; i >= 0; --i) {
                index.push_back(static_cast<uint8_t>(s.offset >> (8 * i)));
            }
        }
        if (sorted.size() >= (1u << 24)) {
            throw std::runtime_error("too many notations for the index");
        }
    }

    // header, one spare byte, part-of-speech table, frequency table, character
    // table, trie, stems, notation index, trailing magic
    Bytes img(91, 0);
    const uint32_t pos_off = 91;
    img.push_back(1);
    img.push_back(1);
    const uint32_t freq_off = static_cast<uint32_t>(img.size());
    img.push_back(0);
    const uint32_t char_off = static_cast<uint32_t>(img.size());
    img.insert(img.end(), opt.char_table.begin(), opt.char_table.end());
    const uint32_t trie_off = static_cast<uint32_t>(img.size());
    img.insert(img.end(), trie.begin(), trie.end());
    const uint32_t stem_off = static_cast<uint32_t>(img.size());
    img.insert(img.end(), stem_area.begin(), stem_area.end());
    const uint32_t idx_off = static_cast<uint32_t>(img.size());
    img.insert(img.end(), index.begin(), index.end());
    img.insert(img.end(), {'N', 'J', 'D', 'C'});

    img[0] = 'N';
    img[1] = 'J';
    img[2] = 'D';
    img[3] = 'C';
    put_be(img, 4, 0x00020000u, 4);
    put_be(img, 8, opt.kind, 4);
    put_be(img, 12, img.size() - 91, 4);
    put_be(img, 16, 63, 4);
    put_be(img, 20, max_yomi, 4);
    put_be(img, 24, max_hyouki, 4);
    img[28] = static_cast<uint8_t>(flags);
    put_be(img, 29, pos_off, 4);
    put_be(img, 33, 1, 2);
    img[37] = 1;
    put_be(img, 38, freq_off, 4);
    put_be(img, 43, stem_off, 4);
    img[47] = static_cast<uint8_t>(wn);
    img[48] = 0;
    img[49] = 0;
    img[50] = 0;
    img[51] = static_cast<uint8_t>(wx);
    img[53] = static_cast<uint8_t>(wr);
    put_be(img, 66, char_off, 4);
    img[70] = static_cast<uint8_t>(opt.char_table.size());
    img[71] = opt.char_table.empty() ? 0 : 1;
    put_be(img, 72, trie_off, 4);
    img[76] = static_cast<uint8_t>(ws);
    img[77] = static_cast<uint8_t>(wc);
    put_be(img, 78, entry, 4);
    if (opt.notation_index) {
        put_be(img, 82, idx_off, 4);
        put_be(img, 86, stems.size(), 3);
        img[89] = static_cast<uint8_t>(idx_w);
    }
    return img;
}

}  // namespace dictc
