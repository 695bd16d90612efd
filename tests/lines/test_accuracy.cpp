// Character accuracy of line recognition on card lines rendered with held-out fonts,
// clean and photo-like, per dictionary, character-height band and font, with the losses split
// between the classifier and the cuts (merged, split, dropped boxes, characters read in excess).
// VANTREL_LINE_EXAMPLES=n prints up to n lines of each cut loss. VANTREL_TRAINING_FACES=1 sets
// the same lines in the training faces, where line settings are chosen (the floors are for the
// held-out ones). VANTREL_TEXT_LINES="18 photo" measures only the text lines of the named font
// sizes and kind (the floors then fail for want of lines). Each band also gives the share of
// neighbouring letters whose ink binarisation joined, and the characters lost at such joins.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <numeric>

#include "card_lines.h"

namespace {

using namespace vantrel::render;

FontUse fonts_measured()
{
    return std::getenv("VANTREL_TRAINING_FACES") ? FontUse::Training : FontUse::HeldOut;
}

// Engine codes of a UTF-8 text (CP932, single bytes as 0x00nn); spaces dropped when asked.
std::vector<uint16_t> codes_of(const std::string& utf8, bool keep_spaces)
{
    std::vector<uint16_t> out;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    for (char32_t c : fromUtf8(utf8)) {
        if (c == U' ' || c == U'\u3000') {
            if (keep_spaces && c == U' ') out.push_back(0x20);
            continue;
        }
        std::string one = toUtf8(std::u32string(1, c));
        char buf[8];
        char* in = one.data();
        size_t il = one.size(), ol = sizeof buf;
        char* o = buf;
        if (iconv(cd, &in, &il, &o, &ol) == static_cast<size_t>(-1)) {
            out.push_back(0xFFFF);
            continue;
        }
        const size_t n = sizeof buf - ol;
        out.push_back(n == 1
                          ? static_cast<uint8_t>(buf[0])
                          : static_cast<uint16_t>((static_cast<uint8_t>(buf[0]) << 8) | static_cast<uint8_t>(buf[1])));
    }
    iconv_close(cd);
    return out;
}

// UTF-8 of engine codes, '?' for a code without a character.
std::string text_of(const std::vector<uint16_t>& codes)
{
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (uint16_t c : codes) {
        char in_buf[2] = {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        char* in = c < 0x100 ? in_buf + 1 : in_buf;
        size_t il = c < 0x100 ? 1 : 2;
        char buf[8];
        char* o = buf;
        size_t ol = sizeof buf;
        if (c == 0 || iconv(cd, &in, &il, &o, &ol) == static_cast<size_t>(-1)) {
            out += '?';
            continue;
        }
        out.append(buf, sizeof buf - ol);
    }
    iconv_close(cd);
    return out;
}

// Alignment of the read codes against the truth: for each truth character the code read in its
// place (0 when it was dropped), and the codes read in excess.
struct Alignment {
    std::vector<uint16_t> read_as;
    std::vector<uint16_t> inserted;
};

Alignment align(const std::vector<uint16_t>& got, const std::vector<uint16_t>& truth)
{
    const size_t n = got.size(), m = truth.size();
    std::vector<int> d((n + 1) * (m + 1));
    auto at = [&](size_t i, size_t j) -> int& { return d[i * (m + 1) + j]; };
    for (size_t i = 0; i <= n; ++i)
        at(i, 0) = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j)
        at(0, j) = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            at(i, j) =
                std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (got[i - 1] == truth[j - 1] ? 0 : 1)});
    Alignment a;
    a.read_as.assign(m, 0);
    size_t i = n, j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + (got[i - 1] == truth[j - 1] ? 0 : 1)) {
            a.read_as[j - 1] = got[i - 1];
            --i;
            --j;
        } else if (j > 0 && at(i, j) == at(i, j - 1) + 1) {
            --j;
        } else {
            a.inserted.push_back(got[i - 1]);
            --i;
        }
    }
    return a;
}

struct MergedBoxes {
    long whole = 0, division = 0, forced = 0, doubtful = 0;
    long all() const { return whole + division + forced; }
    void add(const MergedBoxes& o)
    {
        whole += o.whole;
        division += o.division;
        forced += o.forced;
        doubtful += o.doubtful;
    }
};

struct Score {
    long chars = 0, errs = 0, in_cands = 0, aligned = 0;
    // Cuts against the truth: characters whose columns the line cut found, and of those the ones
    // read right; the classifier alone on the truth's columns (top-1 and among the candidates).
    long cut_found = 0, cut_right = 0, truth_boxes = 0, truth_top1 = 0, truth_cands = 0;
    long truth_top1_first = 0;  // ... top-1 of the first pass alone (against the maximum character height)
    // Characters in a box that holds more than one of them, and characters cut into pieces.
    long merged = 0, split = 0;
    // Truth characters read wrong or dropped although their box was cut one to one (the classifier's
    // share), the same with a box merged, split or missing (the cut's share), and codes read in excess.
    long lost_classifier = 0, lost_cut = 0, inserted = 0;
    // The cut's share by case: the character's box also held another one, the character was cut
    // into pieces, or no box held its middle column (dropped).
    long lost_merged = 0, lost_split = 0, lost_dropped = 0;
    // Truth characters lost that are single-byte (Latin letters, digits and signs), one-to-one and cut.
    long lost_single_classifier = 0, lost_single_cut = 0;
    // Neighbouring characters of a word, those whose ink binarisation joined (no blank column
    // between them), and characters lost to merged boxes at such a join.
    long word_pairs = 0, pairs_joined = 0, lost_merged_joined = 0;
    // Boxes holding the middles of two characters or more, by the cut result that made them (whole
    // projection, division, forced cut), and those read with a doubtful first score.
    MergedBoxes merged_boxes;
    double acc() const { return chars ? 100.0 * (1.0 - static_cast<double>(errs) / chars) : 0.0; }
};

const char* band_of(int h)
{
    return h < 24 ? "16-23" : h < 32 ? "24-31" : h < 48 ? "32-47" : "48-64";
}

// A line that lost characters to its cuts: where, and how it was read.
struct Example {
    std::string font, truth, read, marks;
    int height = 0;
    std::string kind;  // "clean" or "photo" when the run tells them apart
};

struct Tally {
    std::map<std::string, Score> by_band, by_font;
    std::map<std::string, Score> by_kind;                  // per band and kind of page ("16-23 px, photo"), when given
    std::map<std::string, std::vector<Example>> examples;  // per loss case, the first few lines
    std::map<uint32_t, long> confusions;                   // truth code << 16 | read code, on truth boxes
    std::map<std::string, std::map<uint32_t, long>> kind_confusions;  // the same per band and kind, when given
    std::map<uint32_t, long> read_wrong;  // the same over the line's own cuts (read code 0: dropped)
    std::map<std::string, std::map<uint32_t, long>> kind_one_to_one;  // one-to-one losses per band and kind
    std::map<uint16_t, long> excess;                                  // codes read where the truth has none
    std::map<uint16_t, long> truth_codes;                             // truth characters per code
    std::map<uint16_t, long> cut_lost[4];                             // per cut case, the truth codes lost to it
    Score all;
    long gaps = 0, gaps_found = 0, false_spaces = 0, latin_chars = 0;
    long lines = 0, italic_lines = 0, set_aside = 0;
    long lines_whole = 0;  // lines read without an error, spaces aside
};

enum CutCase : int8_t { kOneToOne, kMerged, kSplit, kDropped };

struct CutFigures {
    long found = 0, right = 0, boxes = 0, top1 = 0, top1_first = 0, cands = 0, merged = 0, split = 0;
    std::vector<int8_t> cut_case;  // per truth code
    // Per inked truth character: its columns, the slot whose box holds its middle (-1 none), and
    // the classifier's first candidate and score on its own columns.
    std::vector<std::pair<int, int>> cols;
    std::vector<int> holder;
    std::vector<uint16_t> alone_code, alone_score, codes;
    std::vector<size_t> index;  // truth position of each
    long word_pairs = 0, pairs_joined = 0;
    std::vector<char> joined;  // per truth code: its ink joined to a neighbour's
    MergedBoxes merged_boxes;
};

// Columns of each inked truth character in line-image pixels; the line cut's boxes matched to
// them (both edges within 2 pixels), and the classifier run on the truth's columns directly.
CutFigures cut_figures(PVS_HANDLE* p, const LineTruth& line, const std::vector<uint16_t>& truth, bool latin, int bx0,
                       int by0, int scale, std::map<uint32_t, long>* confusions)
{
    CutFigures f;
    f.cut_case.assign(truth.size(), kDropped);
    f.joined.assign(truth.size(), 0);
    std::vector<std::pair<int, int>> cols;
    std::vector<uint16_t> codes;
    std::vector<size_t> index;
    size_t t = 0;
    for (const CharTruth& ch : line.chars) {
        if (ch.code == U' ' || ch.code == U'\u3000') continue;
        if (t >= truth.size()) break;
        while (t < truth.size() && truth[t] == 0x20)
            ++t;
        if (t >= truth.size()) break;
        const uint16_t code = truth[t++];
        if (ch.blank) continue;
        // Band columns run along the line: page x, or page y on a vertical line (turned a quarter).
        const bool vertical = line.direction == Direction::Vertical;
        double x0 = 1e9, x1 = -1e9;
        for (const cv::Point2d& q : ch.box) {
            x0 = std::min(x0, vertical ? q.y : q.x);
            x1 = std::max(x1, vertical ? q.y : q.x);
        }
        const int origin = vertical ? by0 : bx0;
        const int c0 = static_cast<int>(std::lround((x0 + 0.5 - origin) * 1024.0 / scale));
        const int c1 = static_cast<int>(std::lround((x1 - 0.5 - origin) * 1024.0 / scale));
        cols.push_back({c0, c1});
        codes.push_back(code);
        index.push_back(t - 1);
    }
    const PVS_STRING& s = p->line.work;
    f.cols = cols;
    f.codes = codes;
    f.index = index;
    f.holder.assign(cols.size(), -1);
    f.alone_code.assign(cols.size(), 0);
    f.alone_score.assign(cols.size(), 0xFFFF);
    // A box holds a character when it covers the character's middle column; a box over more than
    // one character's middle is a merge, and a character is split when the middles of two or more
    // boxes fall within its columns.
    for (size_t k = 0; k < cols.size(); ++k) {
        const int mid = (cols[k].first + cols[k].second) / 2;
        int holders = 0, pieces = 0;
        for (int j = 0; j < s.char_num; ++j) {
            const PVS_CHAR& c = s.ch[j];
            if (c.cand_num > 0 && pvs_char_code(&c, 0) == 0x20) continue;
            const int b0 = c.x, b1 = c.x + c.width - 1, bmid = (b0 + b1) / 2;
            pieces += cols[k].first <= bmid && bmid <= cols[k].second;
            if (b0 <= mid && mid <= b1) {
                f.holder[k] = j;
                int others = 0;
                for (size_t o = 0; o < cols.size(); ++o) {
                    const int m2 = (cols[o].first + cols[o].second) / 2;
                    others += o != k && b0 <= m2 && m2 <= b1;
                }
                holders += others > 0;
            }
        }
        f.merged += holders > 0;
        f.split += pieces >= 2 && holders == 0;
        f.cut_case[index[k]] = holders > 0 ? kMerged : pieces >= 2 ? kSplit : pieces == 1 ? kOneToOne : kDropped;
    }
    for (int j = 0; j < s.char_num; ++j) {
        const PVS_CHAR& c = s.ch[j];
        int middles = 0;
        for (const auto& col : cols) {
            const int mid = (col.first + col.second) / 2;
            middles += c.x <= mid && mid <= c.x + c.width - 1;
        }
        if (middles < 2 || (c.cand_num > 0 && pvs_char_code(&c, 0) == 0x20)) continue;
        MergedBoxes& m = f.merged_boxes;
        ++(c.cut_id == 1 ? m.division : c.cut_id == 3 ? m.forced : m.whole);
        m.doubtful += pvs_first_score(&c) >= PVS_LATIN_WHOLE_DOUBT;
    }
    for (size_t k = 0; k < cols.size(); ++k) {
        for (int j = 0; j < s.char_num; ++j) {
            const PVS_CHAR& c = s.ch[j];
            if (std::abs(c.x - cols[k].first) <= 2 && std::abs(c.x + c.width - 1 - cols[k].second) <= 2) {
                ++f.found;
                if (c.cand_num > 0 && pvs_char_code(&c, 0) == codes[k]) ++f.right;
                break;
            }
        }
    }
    // The classifier on the truth's columns, over the binarised band with hidden ink restored, as
    // the line read them: the first pass, then, when the line had its second pass, that pass
    // against the baselines (re-scoring the first pass's results under the store option).
    PVS_LINE_STATE& lr = p->line.lr;
    const int W = lr.band_w, H = lr.band_h;
    if (W < 5 || H < 1) return f;
    uint8_t* band = static_cast<uint8_t*>(pvs_mem_at(p, p->line.line_image, 2048 * 64)) + lr.band_top * W;
    pvs_paint_return(band, W, H);
    // Neighbours in a word that binarisation joined: no blank column of the band from the last
    // column of the first to the first column of the second, a column either side (their ink
    // boxes, anti-aliasing included, touch at small sizes).
    for (size_t k = 0; k + 1 < cols.size(); ++k) {
        if (index[k + 1] != index[k] + 1) continue;
        const int a = std::max(0, std::min(cols[k].second, cols[k + 1].first) - 1);
        const int b = std::min(W - 1, std::max(cols[k].second, cols[k + 1].first) + 1);
        if (b < a) continue;
        ++f.word_pairs;
        bool blank = false;
        for (int x = a; x <= b && !blank; ++x) {
            bool ink = false;
            for (int y = 0; y < H && !ink; ++y)
                ink = band[y * W + x] == 0;
            blank = !ink;
        }
        if (blank) continue;
        ++f.pairs_joined;
        f.joined[index[k]] = f.joined[index[k + 1]] = 1;
    }
    PVS_RCOG_CTX ctx;
    pvs_line_ctx(p, &ctx);
    PVS_RCOG_LINE& rl = p->line.rcog;
    const bool second = lr.pass == 0 && rl.unusable == 0;
    int32_t heights[2][3] = {};
    if (pvs_rcog_get_highline(&ctx, 0, &heights[0][0], &heights[0][1], &heights[0][2]) != 0 && second) return f;
    if (pvs_rcog_get_highline(&ctx, 1, &heights[1][0], &heights[1][1], &heights[1][2]) != 0) return f;
    auto classify = [&](PVS_CHAR* slot, const uint8_t* image, const PVS_BOX& box, int pass) {
        rl.line_h = heights[pass][0];
        rl.second_h = heights[pass][1];
        rl.top_t = heights[pass][2];
        pvs_rcog_pass_start(&ctx, pass);
        return pvs_line_classify(p, slot, image, &box, pass);
    };
    uint8_t* image = pvs_char_image(p);
    for (size_t k = 0; k < cols.size(); ++k) {
        const int c0 = std::max(0, cols[k].first), c1 = std::min(W - 1, cols[k].second);
        if (c1 < c0) continue;
        int32_t top = PVS_NONE, bottom = PVS_NONE;
        pvs_srch_top(&top, band, W, H, 0, c0, c1);
        pvs_srch_bottom(&bottom, band, W, H, H - 1, c0, c1);
        if (top == PVS_NONE || bottom < top) continue;
        const PVS_BOX box{c0, top, c1 - c0 + 1, bottom - top + 1};
        PVS_CHAR slot{};
        if (pvs_get_image(image, W, band, &box) != 0 || classify(&slot, image, box, 1) != 0) continue;
        const bool first_right = slot.cand_num > 0 && pvs_char_code(&slot, 0) == codes[k];
        if (second && classify(&slot, image, box, 0) != 0) continue;
        ++f.boxes;
        f.top1_first += first_right;
        const uint16_t first = slot.cand_num > 0 ? pvs_char_code(&slot, 0) : 0;
        f.alone_code[k] = first;
        f.alone_score[k] = pvs_first_score(&slot);
        if (first == codes[k]) {
            ++f.top1;
        } else {
            ++(*confusions)[static_cast<uint32_t>(codes[k]) << 16 | first];
        }
        // VANTREL_TRUTH_TRACE="ie0" shows each truth column of those characters: face, box, the line's
        // heights and the first candidates with their scores.
        if (const char* traced = std::getenv("VANTREL_TRUTH_TRACE");
            traced && codes[k] < 0x80 && std::strchr(traced, static_cast<char>(codes[k]))) {
            std::printf("  truth '%c' %s: box %dx%d at %d, line h %d/%d top %d:", static_cast<char>(codes[k]),
                        line.font.c_str(), box.w, box.h, box.y, heights[0][0], heights[0][1], heights[0][2]);
            for (int c = 0; c < slot.cand_num && c < 4; ++c)
                std::printf(" %c %d", pvs_char_code(&slot, c) < 0x80 ? static_cast<char>(pvs_char_code(&slot, c)) : '?',
                            pvs_char_score(&slot, c));
            std::printf("\n");
            if (std::getenv("VANTREL_TRUTH_ART"))
                for (int y = 0; y < H; ++y) {
                    std::printf("    ");
                    for (int x = std::max(0, c0 - 3); x <= std::min(W - 1, c1 + 3); ++x)
                        std::printf("%c", band[y * W + x] == 0 ? (x < c0 || x > c1 ? '+' : '#') : '.');
                    std::printf("\n");
                }
        }
        for (int c = 0; c < slot.cand_num; ++c)
            if (pvs_char_code(&slot, c) == codes[k]) {
                ++f.cands;
                break;
            }
    }
    (void)latin;
    return f;
}

// One mark a truth character: '.' read right, 'c' read wrong on a one-to-one box, 'M' merged,
// 'S' split, 'D' dropped; spaces as ' '.
std::string marks_of(const std::vector<uint16_t>& truth, const Alignment& al, const CutFigures& cf)
{
    std::string m;
    for (size_t k = 0; k < truth.size(); ++k) {
        if (truth[k] == 0x20) {
            m += ' ';
        } else if (al.read_as[k] == truth[k]) {
            m += '.';
        } else {
            m += "cMSD"[cf.cut_case[k]];
        }
    }
    return m;
}

// One line per merged box and per character cut into pieces: the box's reading and cut, and the
// classifier's reading of each character on its own columns (VANTREL_LINE_TRACE=1).
void trace_cut_losses(const LineTruth& line, int height, const PVS_STRING& s, const CutFigures& cf)
{
    auto show = [](uint16_t c) { return c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "?"; };
    std::vector<bool> done(PVS_CHARS, false);
    for (size_t k = 0; k < cf.cols.size(); ++k) {
        const int j = cf.holder[k];
        if (j < 0 || done[j]) continue;
        const PVS_CHAR& c = s.ch[j];
        std::string held, alone;
        int n = 0;
        for (size_t o = 0; o < cf.cols.size(); ++o) {
            const int m2 = (cf.cols[o].first + cf.cols[o].second) / 2;
            if (c.x <= m2 && m2 <= c.x + c.width - 1) {
                ++n;
                held += show(cf.codes[o]);
                alone += " " + show(cf.alone_code[o]) + ":" + std::to_string(cf.alone_score[o]);
            }
        }
        if (n < 2) continue;
        done[j] = true;
        std::printf("  trace merged: %s %d px: \"%s\" read '%s':%d cut %d box %dx%d; alone%s\n", line.font.c_str(),
                    height, held.c_str(), show(pvs_char_code(&c, 0)).c_str(), pvs_first_score(&c), c.cut_id, c.width,
                    c.height, alone.c_str());
    }
    for (size_t k = 0; k < cf.cols.size(); ++k) {
        if (cf.cut_case[cf.index[k]] != kSplit) continue;
        std::string pieces;
        for (int j = 0; j < s.char_num; ++j) {
            const PVS_CHAR& c = s.ch[j];
            const int bmid = c.x + (c.width - 1) / 2;
            if (cf.cols[k].first <= bmid && bmid <= cf.cols[k].second)
                pieces += " '" + show(pvs_char_code(&c, 0)) + "':" + std::to_string(pvs_first_score(&c)) + " cut " +
                          std::to_string(c.cut_id) + " w " + std::to_string(c.width);
        }
        std::printf("  trace split: %s %d px: '%s' (w %d) alone '%s':%d; pieces%s\n", line.font.c_str(), height,
                    show(cf.codes[k]).c_str(), cf.cols[k].second - cf.cols[k].first + 1, show(cf.alone_code[k]).c_str(),
                    cf.alone_score[k], pieces.c_str());
    }
}

// One line per character read wrong on a box cut one to one: the box and its candidates, and the
// classifier's reading on the truth's own columns (VANTREL_LINE_TRACE=1).
void trace_one_to_one(const LineTruth& line, int height, const PVS_STRING& s, const CutFigures& cf,
                      const std::vector<uint16_t>& truth, const std::vector<uint16_t>& read_as)
{
    auto show = [](uint16_t c) { return c >= 0x21 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "?"; };
    for (size_t k = 0; k < cf.cols.size(); ++k) {
        const size_t t = cf.index[k];
        const int j = cf.holder[k];
        if (j < 0 || cf.cut_case[t] != kOneToOne || read_as[t] == truth[t]) continue;
        const PVS_CHAR& c = s.ch[j];
        std::string cands;
        for (int q = 0; q < c.cand_num && q < 4; ++q)
            cands += " " + show(pvs_char_code(&c, q)) + ":" + std::to_string(pvs_char_score(&c, q));
        std::printf(
            "  trace one-to-one: %s %d px \"%s\" '%s' box %dx%d at %d (truth w %d) cut %d read%s; alone '%s':%d\n",
            line.font.c_str(), height, line.text.c_str(), show(truth[t]).c_str(), c.width, c.height, c.y,
            cf.cols[k].second - cf.cols[k].first + 1, c.cut_id, cands.c_str(), show(cf.alone_code[k]).c_str(),
            cf.alone_score[k]);
    }
}

// Missed word gaps and false spaces of a line read at its true length: the gap after the
// character, the letter gap G and the mean width A the space rule weighs it against,
// and the line's other gaps, in upright columns (VANTREL_GAP_TRACE=1).
void trace_gaps(const LineTruth& line, int height, const PVS_STRING& s, const std::vector<bool>& tgap,
                const std::vector<bool>& ggap)
{
    std::vector<const PVS_CHAR*> ink;
    for (int k = 0; k < s.char_num; ++k)
        if (!(s.ch[k].cand_num > 0 && pvs_char_code(&s.ch[k], 0) == 0x20)) ink.push_back(&s.ch[k]);
    if (ink.size() != tgap.size()) return;
    std::vector<int> gaps, sorted;
    long widths = 0;
    for (size_t k = 0; k < ink.size(); ++k) {
        widths += ink[k]->width;
        if (k + 1 < ink.size()) gaps.push_back(ink[k + 1]->x - (ink[k]->x + ink[k]->width));
    }
    for (int g : gaps)
        if (g >= 0) sorted.push_back(g);
    std::sort(sorted.begin(), sorted.end());
    const long A = widths / static_cast<long>(ink.size());
    // G as the space rule takes it: the mean gap without the widest eighth (at least one).
    const size_t kept = sorted.empty() ? 0 : std::max<size_t>(1, sorted.size() - (sorted.size() + 7) / 8);
    double G = -1;
    if (kept > 0) G = std::accumulate(sorted.begin(), sorted.begin() + static_cast<long>(kept), 0.0) / kept;
    for (size_t k = 0; k + 1 < ink.size(); ++k) {
        if (tgap[k] == ggap[k]) continue;
        auto show = [](const PVS_CHAR* c) {
            const uint16_t code = c->cand_num > 0 ? pvs_char_code(c, 0) : 0;
            return code >= 0x21 && code < 0x7F ? static_cast<char>(code) : '?';
        };
        std::string all;
        for (size_t j = 0; j < gaps.size(); ++j)
            all += (j ? "," : "") + std::to_string(gaps[j]) + (tgap[j] ? "*" : "");
        std::printf("  trace gap %s: %s %d px \"%s\" after '%c' before '%c': gap %d, G %.2f, A %ld, h %d; gaps %s\n",
                    tgap[k] ? "missed" : "false", line.font.c_str(), height, line.text.c_str(), show(ink[k]),
                    show(ink[k + 1]), gaps[k], G, A, ink[k]->height, all.c_str());
    }
}

// With first_only the line ends after its first pass: no baselines, no second pass. A kind
// ("clean", "photo") also counts the line per band and kind.
void measure(linetest::Rig& rig, const Page& page, const LineTruth& line, bool latin, bool first_only, Tally* run,
             const char* kind = nullptr)
{
    const std::vector<uint16_t> truth = codes_of(line.text, latin);
    if (truth.empty()) return;
    PVS_HANDLE* p = rig.p;
    linetest::LineStart ls;
    if (!linetest::start_line(p, page, line, 2, &ls)) return;
    const int bx0 = ls.x0, by0 = ls.y0, scale = ls.scale;
    for (int guard = 0; guard < 5000 && p->line.state != 0; ++guard) {
        if (first_only && (p->line.state & 0xFF00) == PVS_LS_PASS2 && !p->line.lr.second_ready) {
            p->line.lr.second_ready = 1;
            p->line.rcog.unusable = 1;
        }
        if (pvs_ocr_divprocessing(p) < 0) break;
    }
    const PVS_STRING& s = p->line.work;
    // A line the card presets set aside is read again under another preset: no figures here.
    if (s.char_num == 0 && (s.lang_mask & 0x1) && (p->preset.lang_id == 8 || p->preset.lang_id == 23)) {
        ++run->set_aside;
        return;
    }
    ++run->lines;
    run->italic_lines += p->line.lr.italic;
    std::vector<uint16_t> got;
    std::vector<const PVS_CHAR*> slots;
    for (int k = 0; k < s.char_num; ++k) {
        const uint16_t c = s.ch[k].cand_num > 0 ? pvs_char_code(&s.ch[k], 0) : 0;
        if (c == 0x20 && !latin) continue;
        got.push_back(c);
        slots.push_back(&s.ch[k]);
    }
    const int height = ls.across;  // page pixels: a small line is read from a larger line image
    std::map<uint32_t, long> confused;
    const CutFigures cf = cut_figures(p, line, truth, latin, bx0, by0, scale, &confused);
    for (const auto& [key, n] : confused) {
        run->confusions[key] += n;
        if (kind) run->kind_confusions[std::string(band_of(height)) + " px, " + kind][key] += n;
    }
    const Alignment al = align(got, truth);
    if (!first_only && std::getenv("VANTREL_LINE_TRACE")) {
        trace_cut_losses(line, height, s, cf);
        trace_one_to_one(line, height, s, cf, truth, al.read_as);
    }
    int e = static_cast<int>(al.inserted.size());
    for (size_t k = 0; k < truth.size(); ++k)
        e += al.read_as[k] != truth[k];
    long lost[4] = {0, 0, 0, 0}, single[2] = {0, 0}, merged_joined = 0;
    for (size_t k = 0; k < truth.size(); ++k) {
        if (truth[k] == 0x20 || al.read_as[k] == truth[k]) continue;
        ++lost[cf.cut_case[k]];
        merged_joined += cf.cut_case[k] == kMerged && cf.joined[k];
        if (truth[k] < 0x100) ++single[cf.cut_case[k] == kOneToOne ? 0 : 1];
        ++run->cut_lost[cf.cut_case[k]][truth[k]];
        ++run->read_wrong[static_cast<uint32_t>(truth[k]) << 16 | al.read_as[k]];
        if (kind && cf.cut_case[k] == kOneToOne)
            ++run->kind_one_to_one[std::string(band_of(height)) + " px, " + kind]
                                  [static_cast<uint32_t>(truth[k]) << 16 | al.read_as[k]];
    }
    for (uint16_t c : al.inserted)
        ++run->excess[c];
    for (uint16_t c : truth)
        ++run->truth_codes[c];
    {
        std::vector<uint16_t> t2, g2;
        for (uint16_t c : truth)
            if (c != 0x20) t2.push_back(c);
        for (uint16_t c : got)
            if (c != 0x20) g2.push_back(c);
        run->lines_whole += t2 == g2;
    }
    const long lost_cls = lost[kOneToOne], lost_cut = lost[kMerged] + lost[kSplit] + lost[kDropped];
    const char* const kCaseNames[4] = {"one-to-one", "merged", "split", "dropped"};
    for (int c = kOneToOne; c <= kDropped + 1; ++c) {
        const bool any = c <= kDropped ? lost[c] > 0 : !al.inserted.empty();
        std::vector<Example>& ex = run->examples[c <= kDropped ? kCaseNames[c] : "excess"];
        if (any && ex.size() < 40)
            ex.push_back({line.font, line.text, text_of(got), marks_of(truth, al, cf), height, kind ? kind : ""});
    }
    std::vector<Score*> scores = {&run->all, &run->by_band[band_of(height)], &run->by_font[line.font]};
    if (kind) scores.push_back(&run->by_kind[std::string(band_of(height)) + " px, " + kind]);
    for (Score* sc : scores) {
        sc->chars += static_cast<long>(truth.size());
        sc->errs += e;
        sc->cut_found += cf.found;
        sc->lost_classifier += lost_cls;
        sc->lost_cut += lost_cut;
        sc->lost_merged += lost[kMerged];
        sc->lost_split += lost[kSplit];
        sc->lost_dropped += lost[kDropped];
        sc->lost_single_classifier += single[0];
        sc->lost_single_cut += single[1];
        sc->word_pairs += cf.word_pairs;
        sc->pairs_joined += cf.pairs_joined;
        sc->lost_merged_joined += merged_joined;
        sc->merged_boxes.add(cf.merged_boxes);
        sc->inserted += static_cast<long>(al.inserted.size());
        sc->merged += cf.merged;
        sc->split += cf.split;
        sc->cut_right += cf.right;
        sc->truth_boxes += cf.boxes;
        sc->truth_top1 += cf.top1;
        sc->truth_top1_first += cf.top1_first;
        sc->truth_cands += cf.cands;
        if (got.size() == truth.size()) {
            for (size_t k = 0; k < truth.size(); ++k) {
                ++sc->aligned;
                for (int c = 0; c < slots[k]->cand_num; ++c)
                    if (pvs_char_code(slots[k], c) == truth[k]) {
                        ++sc->in_cands;
                        break;
                    }
            }
        }
    }
    if (latin) {
        // Word gaps and false spaces, from the texts without spaces when they align one to one (equal
        // lengths from a merged pair and a split letter would set the gaps against other characters).
        std::vector<uint16_t> t2, g2;
        std::vector<bool> tgap, ggap;
        for (uint16_t c : truth) {
            if (c == 0x20) {
                if (!tgap.empty()) tgap.back() = true;
            } else {
                t2.push_back(c);
                tgap.push_back(false);
            }
        }
        for (uint16_t c : got) {
            if (c == 0x20) {
                if (!ggap.empty()) ggap.back() = true;
            } else {
                g2.push_back(c);
                ggap.push_back(false);
            }
        }
        const bool one_to_one = t2.size() == g2.size() && align(g2, t2).inserted.empty();
        if (one_to_one && std::getenv("VANTREL_GAP_TRACE")) trace_gaps(line, height, s, tgap, ggap);
        if (one_to_one) {
            for (size_t k = 0; k < t2.size(); ++k) {
                ++run->latin_chars;
                if (tgap[k]) {
                    ++run->gaps;
                    run->gaps_found += ggap[k];
                } else {
                    run->false_spaces += ggap[k];
                }
            }
        }
    }
}

// Latin text lines set with the faces' standard ligatures (ff, fi, fl, ffi, ffl, ft where a face
// joins them), as good type sets names, firms and addresses.
const std::vector<std::string> kLigatureTexts = {
    "Jefferson Sheffield", "Efficient Scaffolding Ltd", "Stafford Traffic Office", "Swift Lofts and Drafts",
    "Fluffy Waffle Crafts", "Buffalo Affinity Fund",   "info@swiftloft.example",  "www.baffled-giraffe.example"};

void report(const char* name, const Tally& r)
{
    std::printf("%s: character accuracy %.2f %% over %ld characters; truth among the candidates %.2f %%\n", name,
                r.all.acc(), r.all.chars, r.all.aligned ? 100.0 * r.all.in_cands / r.all.aligned : 0.0);
    auto detail = [](const Score& s) {
        const double c = s.chars ? 100.0 / s.chars : 0.0;
        std::printf("; lost with a one-to-one cut %.2f %%, with a wrong cut %.2f %% (merged %.2f, split %.2f, dropped "
                    "%.2f), read in excess %.2f %%",
                    c * s.lost_classifier, c * s.lost_cut, c * s.lost_merged, c * s.lost_split, c * s.lost_dropped,
                    c * s.inserted);
        if (s.lost_single_classifier + s.lost_single_cut > 0)
            std::printf(" (single-byte letters, digits and signs: %.2f %% one-to-one, %.2f %% cut)",
                        c * s.lost_single_classifier, c * s.lost_single_cut);
        std::printf("; cut found %.1f %% (merged %.1f %%, split %.1f %%), read right when found %.1f %%; classifier on "
                    "truth columns %.1f %% (among candidates %.1f %%, first pass alone %.1f %%)\n",
                    s.chars ? 100.0 * s.cut_found / s.chars : 0.0, s.chars ? 100.0 * s.merged / s.chars : 0.0,
                    s.chars ? 100.0 * s.split / s.chars : 0.0, s.cut_found ? 100.0 * s.cut_right / s.cut_found : 0.0,
                    s.truth_boxes ? 100.0 * s.truth_top1 / s.truth_boxes : 0.0,
                    s.truth_boxes ? 100.0 * s.truth_cands / s.truth_boxes : 0.0,
                    s.truth_boxes ? 100.0 * s.truth_top1_first / s.truth_boxes : 0.0);
        if (s.word_pairs > 0)
            std::printf(
                "    neighbours in a word joined by binarisation %.1f %% of %ld; lost to merged boxes at a join "
                "%.2f %% of the characters\n",
                100.0 * s.pairs_joined / s.word_pairs, s.word_pairs, c * s.lost_merged_joined);
        const MergedBoxes& m = s.merged_boxes;
        if (m.all() > 0)
            std::printf(
                "    boxes holding two characters or more %ld: whole projection %ld, division %ld, forced cut %ld; "
                "read with a first score of %d or more %ld\n",
                m.all(), m.whole, m.division, m.forced, PVS_LATIN_WHOLE_DOUBT, m.doubtful);
    };
    std::printf("  all");
    detail(r.all);
    for (const auto& [band, s] : r.by_band) {
        std::printf("  line height %s px: %.2f %% (%ld)", band.c_str(), s.acc(), s.chars);
        detail(s);
    }
    for (const auto& [font, s] : r.by_font) {
        std::printf("  font %s: %.2f %% (%ld)", font.c_str(), s.acc(), s.chars);
        detail(s);
    }
    for (const auto& [kind, s] : r.by_kind) {
        std::printf("  line height %s: %.2f %% (%ld)", kind.c_str(), s.acc(), s.chars);
        detail(s);
    }
    auto top = [](const auto& counts, size_t n, auto&& show) {
        std::vector<std::pair<long, uint32_t>> order;
        for (const auto& [key, count] : counts)
            order.push_back({count, key});
        std::sort(order.rbegin(), order.rend());
        for (size_t k = 0; k < order.size() && k < n; ++k)
            show(order[k].second, order[k].first);
    };
    std::printf("  most frequent confusions on truth columns (truth>read):");
    auto pair = [](uint32_t key, long n) { std::printf(" %04X>%04X:%ld", key >> 16, key & 0xFFFF, n); };
    top(r.confusions, 25, pair);
    std::printf("\n");
    for (const auto& [kind, counts] : r.kind_confusions) {
        std::printf("  most frequent confusions on truth columns, line height %s:", kind.c_str());
        top(counts, 12, pair);
        std::printf("\n");
    }
    std::printf("  most frequent losses on the line's own cuts (truth>read, 0000 dropped):");
    top(r.read_wrong, 25, pair);
    for (const auto& [kind, counts] : r.kind_one_to_one) {
        std::printf("\n  most frequent one-to-one losses on the line's own cuts, line height %s:", kind.c_str());
        top(counts, 12, pair);
    }
    auto code = [](uint32_t key, long n) { std::printf(" %04X:%ld", key, n); };
    std::printf("\n  read in excess:");
    top(r.excess, 12, code);
    for (int c = kMerged; c <= kDropped; ++c) {
        std::printf("\n  lost to %s boxes:", c == kMerged ? "merged" : c == kSplit ? "split" : "missing");
        top(r.cut_lost[c], 12, code);
    }
    std::printf("\n");
    std::printf("  lines read as italic: %ld of %ld\n", r.italic_lines, r.lines);
    // Lines that lost characters to their cuts, per case: VANTREL_LINE_EXAMPLES=n shows n of each.
    const char* shown = std::getenv("VANTREL_LINE_EXAMPLES");
    const size_t n_shown = shown ? static_cast<size_t>(std::atoi(shown)) : 0;
    for (const auto& [name, list] : r.examples)
        for (size_t k = 0; k < list.size() && k < n_shown; ++k)
            std::printf("  %s: %s %d px%s%s: \"%s\" read \"%s\" [%s]\n", name.c_str(), list[k].font.c_str(),
                        list[k].height, list[k].kind.empty() ? "" : " ", list[k].kind.c_str(), list[k].truth.c_str(),
                        list[k].read.c_str(), list[k].marks.c_str());
    if (r.latin_chars)
        std::printf("  word gaps with a space %.2f %% (%ld); false spaces after %.2f %% of characters\n",
                    r.gaps ? 100.0 * r.gaps_found / r.gaps : 0.0, r.gaps, 100.0 * r.false_spaces / r.latin_chars);
}

// Characters of the lines 32 pixels high and more.
Score tall_lines(const Tally& r)
{
    Score tall;
    for (const char* band : {"32-47", "48-64"})
        if (r.by_band.count(band)) {
            tall.chars += r.by_band.at(band).chars;
            tall.errs += r.by_band.at(band).errs;
        }
    return tall;
}

// Lines of a card set in another font, without the characters that font has no glyph for.
bool restyle(Card* card, const FontInfo& font, FontSet& fonts)
{
    std::string error;
    const Font* face = fonts.get(font.id, &error);
    if (!face) return false;
    for (LineSpec& line : card->pageSpec.lines) {
        std::u32string kept;
        for (char32_t c : fromUtf8(line.text))
            if (c == U' ' || face->hasGlyph(c)) kept += c;
        line.text = toUtf8(kept);
        line.font = font.id;
    }
    return true;
}

// Cards in the held-out fonts, one font after another. With every_font a font that lacks a
// glyph of the card still sets its lines, without those characters; otherwise the card goes to
// the next font that has them all.
Tally measure_cards(CardStyle style, const std::vector<uint8_t>& dic, const linetest::Preset& preset, int cards,
                    bool italic = false, bool first_only = false, bool every_font = false)
{
    Tally run;
    linetest::Rig rig(preset, dic);
    FontSet fonts;
    const Script script = style == CardStyle::Latin ? Script::Latin : Script::Japanese;
    const std::vector<FontInfo> held = availableFonts(script, fonts_measured());
    for (int seed = 1; seed <= cards && !held.empty(); ++seed) {
        Card card;
        Page page;
        bool made = false;
        for (size_t k = 0; k < held.size() && !made; ++k) {
            const FontInfo& f = held[(seed + k) % held.size()];
            if (f.italic != italic) continue;
            std::string error;
            const bool upright = style == CardStyle::JapaneseVertical;
            if (!makeCard(style, static_cast<uint64_t>(seed) * 104729, upright ? 960 : 1600, upright ? 1600 : 960, f.id,
                          fonts, &card, &error))
                continue;
            if (every_font && !restyle(&card, f, fonts)) continue;
            if (seed % 2 == 0) card.pageSpec.degradation = photoDegradation(static_cast<uint64_t>(seed), 0.0, 0.0);
            made = renderPage(card.pageSpec, fonts, &page, &error);
        }
        if (!made) continue;
        for (const LineTruth& line : page.lines) {
            if (!line.sideways) {
                measure(rig, page, line, style == CardStyle::Latin, first_only, &run);
                continue;
            }
            Page turned;
            LineTruth upright;
            linetest::turn_back(page, line, &turned, &upright);
            measure(rig, turned, upright, style == CardStyle::Latin, first_only, &run);
        }
    }
    return run;
}

// Whether a text line of this font size and kind is measured: VANTREL_TEXT_LINES="18,24 photo"
// keeps the named sizes and kind (either part may be left out); every line keeps its degradation.
bool text_line_wanted(int size, bool photo)
{
    const char* want = std::getenv("VANTREL_TEXT_LINES");
    if (!want) return true;
    const std::string w = want;
    if (w.find("photo") != std::string::npos && !photo) return false;
    if (w.find("clean") != std::string::npos && photo) return false;
    bool any = false, named = false;
    for (size_t k = 0; k < w.size();) {
        if (!std::isdigit(static_cast<unsigned char>(w[k]))) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < w.size() && std::isdigit(static_cast<unsigned char>(w[end])))
            ++end;
        any = true;
        named = named || std::stoi(w.substr(k, end - k)) == size;
        k = end;
    }
    return !any || named;
}

// Text lines set alone in every upright held-out font at several sizes, clean and photo-like;
// vertical ones top to bottom with the faces' vertical forms.
Tally measure_text_lines(Script script, const std::vector<uint8_t>& dic, const linetest::Preset& preset,
                         const std::vector<std::string>& texts, Direction direction = Direction::Horizontal,
                         const std::vector<std::string>& features = {})
{
    Tally run;
    linetest::Rig rig(preset, dic);
    FontSet fonts;
    int n = 0;
    for (const FontInfo& f : availableFonts(script, fonts_measured())) {
        if (f.italic) continue;
        for (int size : {18, 24, 32, 44, 58})
            for (const std::string& text : texts) {
                Card card;
                LineSpec line;
                line.text = text;
                line.font = f.id;
                line.pixelSize = size;
                line.direction = direction;
                line.features = features;
                card.pageSpec.lines.push_back(line);
                if (!restyle(&card, f, fonts)) continue;
                Degradation d;
                const bool photo = ++n % 2 == 0;
                if (!text_line_wanted(size, photo)) continue;
                if (photo) d = photoDegradation(static_cast<uint64_t>(n), 0.0, 0.0);
                Page page;
                std::string error;
                // 32 pixels round the line keep the page at least 64 pixels high.
                if (!renderLinePage(card.pageSpec.lines[0], 32, 235, d, fonts, &page, &error)) continue;
                for (const LineTruth& line : page.lines)
                    measure(rig, page, line, script == Script::Latin, false, &run, photo ? "photo" : "clean");
            }
    }
    return run;
}

TEST(Accuracy, TextLinesHeldOutFonts)
{
    const std::vector<uint8_t> je = linetest::built_dictionary("/pvsdicbigje.dic");
    const std::vector<uint8_t> l = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (je.empty() || l.empty()) GTEST_SKIP() << "no built recognition dictionaries";
    const Tally jp = measure_text_lines(Script::Japanese, je, linetest::kJapanese,
                                        {"東京都港区芝公園4-2-8", "株式会社サンプル商事", "営業部第二課課長",
                                         "電話03-5412-7788", "ホクリョウ電子有限会社", "info@sakura-denki.example"});
    report("pvsdicbigje, Japanese text lines", jp);
    const Tally lt =
        measure_text_lines(Script::Latin, l, linetest::kLatin,
                           {"Quarterly Review of Sales", "Phone +44 20 7946 0958", "jane.doe@example.org",
                            "Suite 410, 1200 Market Street", "www.riverbend-labs.example", "Director of Engineering"});
    report("pvsdicbig_l, Latin text lines", lt);
    ASSERT_GT(jp.all.chars, 500);
    ASSERT_GT(lt.all.chars, 500);
    // Lines 32 pixels high and more: Japanese at the wanted 95 % (measured 99.6 %), Latin under the
    // measured 98.7 % (spaces counted; 97.5 % before the word-gap rule took the mean letter gap);
    // lower lines lose far more (80-82 % and 68-93 %), Latin ones mostly to merged boxes and the
    // classifier on photo-like lines. All Latin lines: floor under the measured 97.34 % (97.24 %
    // before a noisy line read at its own size was read twice as well, 97.14 % before a doubtful
    // forced box also gave way to one ending between a narrower one's end and the next stem, 97.10 %
    // before the small-print templates learnt from lines binarised as a string drawn larger is,
    // 96.97 % before the common templates' x-height letters took a least height and offset spread of 3,
    // 96.90 % before a doubtful whole at least a quarter wider than high tried the forced ends past
    // its stems, 96.76 % before a doubtful forced box gave way to a wider one read surely and a piece
    // read as a bar needed a stem, 96.34 % before a noisy small line drawn larger was read twice and
    // kept its better reading, 96.21 % before a piece and its rest each scoring below the whole read
    // better than it, 96.07 % before a small string drawn larger was binarised with its threshold
    // tables moved together and, when noisy, smoothed and unsharp-masked, 96.03 % before the division
    // kept doubtful boxes for the selection, 95.93 % before the forced cut of small lines tried all
    // its cut points, 95.52 % before it took the narrow dips of small lines, 95.17 % before small
    // print had templates of its own, 93.93 % before lines under 26 pixels were read 30 pixels high,
    // 93.76 % before boxes read with a score near the doubt met the narrower cuts, 93.62 % before 't'
    // and 'f' trained on copies without the end of their bar, 93.34 % before quiet lines kept their
    // four-pixel full stops, 91.4 % before the word-gap rule, 91.0 % before bar letters were settled
    // by their word); Latin lines 32 pixels high and more 99.65 % (99.76 % before noisy lines at
    // their own size were read twice, which reads one photo-like line of 34 pixels two letters worse,
    // 99.71 % before the x-height spreads, 99.59 % before the forced ends past the stems, 99.53 %
    // before the narrow dips, 99.41 % before); all Japanese lines 94.26 % (93.64 % before the
    // binarisation of small strings drawn larger, 92.59 % before the small lines were read larger).
    EXPECT_GE(tall_lines(jp).acc(), 99.4);
    EXPECT_GE(tall_lines(lt).acc(), 99.6);
    EXPECT_GE(lt.all.acc(), 97.3);
    EXPECT_GE(jp.all.acc(), 94.2);
    // Word gaps (measured 98.7 % of 230, 85.9 % before) and false spaces (0.04 % of the characters),
    // on the lines read at their true length whose characters align one to one.
    ASSERT_GT(lt.gaps, 150);
    EXPECT_GE(100 * lt.gaps_found, 98 * lt.gaps);
    EXPECT_LE(500 * lt.false_spaces, lt.latin_chars);
}

TEST(Accuracy, LatinLigatureLinesHeldOutFonts)
{
    const std::vector<uint8_t> l = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (l.empty()) GTEST_SKIP() << "no built Latin dictionary";
    const Tally lt = measure_text_lines(Script::Latin, l, linetest::kLatin, kLigatureTexts, Direction::Horizontal,
                                        {"liga=1", "clig=1"});
    report("pvsdicbig_l, Latin text lines with ligatures", lt);
    ASSERT_GT(lt.all.chars, 500);
    // Floor under the measured figure (93.63 %, spaces counted; 89.92 % before the ligatures and the
    // t after an f or ff trained templates of their own, when the wide glyphs read as one letter,
    // 'R', 'M' or 'F', or their joins were cut wrong).
    EXPECT_GE(lt.all.acc(), 93.5);
}

TEST(Accuracy, JapaneseCardLinesHeldOutFonts)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    // Only held-out fonts with every glyph of the card set it (one font on this machine).
    const Tally r = measure_cards(CardStyle::Japanese, dic, linetest::kJapanese, 24);
    report("pvsdicbigje, Japanese cards", r);
    ASSERT_GT(r.all.chars, 500);
    // Floors under the measured figures (32-47 px: 98.8 %; 32 px and up: 98.8 %; 98.0 % and
    // 98.1 % before a stroke inside a Latin word was settled by the word, as the l of "example");
    // most of the rest is lost on boxes cut one to one (0.9 % of the characters).
    EXPECT_GE(r.by_band.count("32-47") ? r.by_band.at("32-47").acc() : 100.0, 98.7);
    EXPECT_GE(tall_lines(r).acc(), 98.7);
    // Characters lost to merged, split or missing boxes, and characters read in excess (measured
    // 0.10 % and 0.20 %).
    EXPECT_LE(100 * (r.all.lost_cut + r.all.inserted), 15 * r.all.chars / 10);
}

TEST(Accuracy, JapaneseCardLinesEveryHeldOutFont)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    const Tally r = measure_cards(CardStyle::Japanese, dic, linetest::kJapanese, 24, false, false, true);
    report("pvsdicbigje, Japanese cards in every held-out font", r);
    ASSERT_GT(r.all.chars, 500);
    EXPECT_EQ(r.by_font.size(), availableFonts(Script::Japanese, FontUse::HeldOut).size());
    // Floors under the measured figures: 32 px and up 98.23 %, all lines 98.32 % (98.27 % before
    // a stroke inside a Latin word was settled by the word; lines under 32 px, in the fonts with a
    // small body, 98.9 %); merged, split or missing boxes and characters read in excess 0.5 %.
    EXPECT_GE(tall_lines(r).acc(), 98.2);
    EXPECT_GE(r.all.acc(), 98.3);
    EXPECT_LE(100 * (r.all.lost_cut + r.all.inserted), r.all.chars);
}

TEST(Accuracy, JapaneseVerticalCardLinesEveryHeldOutFont)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    const Tally r = measure_cards(CardStyle::JapaneseVertical, dic, linetest::kJapanese, 24, false, false, true);
    report("pvsdicbigje, vertical Japanese cards in every held-out font", r);
    ASSERT_GT(r.all.chars, 500);
    // The e-mail line lies sideways and is read across on the page turned back. Measured: all
    // lines 96.04 %, 32 px and up 96.68 %; most of the loss on boxes cut one to one (3.0 %); merged,
    // split or missing boxes and characters read in excess 1.0 %. The ceiling of those is that of
    // the upright stacked address (7.0 %).
    EXPECT_GE(r.all.acc(), 95.9);
    EXPECT_GE(tall_lines(r).acc(), 96.5);
    EXPECT_LE(100 * (r.all.lost_cut + r.all.inserted), 75 * r.all.chars / 10);
}

// Characters of the named ones in the run's truth, and those of them read right on the line's own cuts.
std::pair<long, long> forms_read(const Tally& r, const std::string& forms)
{
    long all = 0, lost = 0;
    for (uint16_t c : codes_of(forms, false)) {
        all += r.truth_codes.count(c) ? r.truth_codes.at(c) : 0;
        for (const auto& [key, n] : r.read_wrong)
            if (key >> 16 == c) lost += n;
    }
    return {all, all - lost};
}

TEST(Accuracy, VerticalBracketLinesHeldOutFonts)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbigje.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Japanese-English dictionary";
    // Columns whose brackets and leaders take their vertical forms.
    const Tally r = measure_text_lines(Script::Japanese, dic, linetest::kJapanese,
                                       {"「株式会社」", "【本社】東京都", "〈営業部〉", "『新製品』のご案内",
                                        "《技術部》", "〔代表〕山田太郎", "営業本部…第二課", "第一‥三号館"},
                                       Direction::Vertical);
    report("pvsdicbigje, vertical lines with brackets and leaders", r);
    const std::string kForms = "「」『』【】〔〕〈〉《》…‥";
    const auto [forms, right] = forms_read(r, kForms);
    std::printf("  brackets and leaders read %ld of %ld;", right, forms);
    for (char32_t c : fromUtf8(kForms)) {
        const auto [n, k] = forms_read(r, toUtf8(std::u32string(1, c)));
        std::printf(" %s %ld/%ld", toUtf8(std::u32string(1, c)).c_str(), k, n);
    }
    std::printf("\n");
    ASSERT_GT(forms, 150);
    // Floors under the measured figures: all characters 88.41 % (86.87 % before the binarisation of
    // small strings drawn larger, 85.64 % before columns under 26
    // pixels were read 30 pixels wide, 71.69 % before group 22 held the brackets and leaders),
    // brackets and leaders 133 of 175 (none before); most of the rest are the forms the dictionary
    // has no vertical template for (【】〔〕) and leaders read as '~' or 'M'.
    EXPECT_GE(r.all.acc(), 88.4);
    EXPECT_GE(right, 130);
}

TEST(Accuracy, CardPresetLinesKeptHeldOutFonts)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_card_jp.dic");
    if (dic.empty()) GTEST_SKIP() << "no built card dictionary";
    const Tally r = measure_cards(CardStyle::Japanese, dic, linetest::kCard, 24, false, false, true);
    report("pvsdicbig_card_jp, lines of Japanese cards kept under the card preset", r);
    std::printf("  lines set aside: %ld of %ld\n", r.set_aside, r.set_aside + r.lines);
    std::printf("  32 px and up: %.2f %%\n", tall_lines(r).acc());
    ASSERT_GT(r.all.chars, 500);
    // Floors under the measured figures: all lines 98.87 %, 32 px and up 98.65 % (98.24 % and 97.90 %
    // before noisy lines of Latin cuts at their own size were read twice, 98.21 % and 97.86 % before
    // the division kept boxes read with a score of 150 or more for the selection, 97.97 % and 97.58 %
    // before the card dictionary's hyphen was measured among digits too; 95.25 % and
    // 94.34 % before the card dictionary's kanji and kana were measured among digits and a narrow
    // first run met the box over further runs; 92.12 % and 91.78 % before the card dictionary's
    // rare marks, 'O', 'J' and '×' took a bias; 91.16 % before bar letters were settled by their
    // word, as the l of "E-mail:"; 91.22 % before a doubtful Latin whole met forced boxes ending
    // nearer the next stem; 90.7 % before a Latin whole kept for its doubtful score was cut only
    // where both sides read better; 89.7 % before kanji of two halves side by side were read whole).
    // Most of the rest: 第 read as 策 and the long mark ー as the kanji 一.
    EXPECT_GE(r.all.acc(), 98.8);
    EXPECT_GE(tall_lines(r).acc(), 98.6);
}

TEST(Accuracy, LatinCardLinesHeldOutFonts)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    const Tally r = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 24);
    report("pvsdicbig_l, Latin cards", r);
    // The same lines read in the first pass only: how much the baseline-relative second pass
    // gains or loses with the dictionary's shape models.
    const Tally first = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 24, false, true);
    std::printf("  first pass only: %.2f %%; cut found %.1f %%, read right when found %.1f %%\n", first.all.acc(),
                100.0 * first.all.cut_found / first.all.chars,
                first.all.cut_found ? 100.0 * first.all.cut_right / first.all.cut_found : 0.0);
    ASSERT_GT(r.all.chars, 500);
    // No upright line is taken for italic (measured 0 of 240).
    EXPECT_LE(50 * r.italic_lines, r.lines);
    // Floor under the measured figure (99.20 %, spaces counted; 98.68 % before noisy lines at their
    // own size were read twice, 98.56 % before a doubtful forced box
    // also gave way to one ending between a narrower one's end and the next stem, 98.52 % before the
    // common templates' x-height letters took a least height and offset spread of 3, 98.48 % before a
    // piece and its rest each scoring below the whole read better than it, 98.40 % before the forced
    // cut took the narrow dips of small lines, 98.20 % before boxes read with a score near the doubt
    // met the narrower cuts, 98.14 % before 't' and 'f' trained on copies without the end of their
    // bar, 98.00 % before the upright aspect and width weights took scale 72, 97.68 % before the
    // single-storey a weighed more in training and the Latin dictionary took its own first-stage
    // order, 97.38 % before the word-gap rule took the mean letter gap, 96.94 % before bar letters
    // were settled by their word); most of the rest is lost on boxes cut one to one and on wrong cuts
    // (a cut into c and a stem among them).
    EXPECT_GE(r.all.acc(), 99.1);
    // Characters lost to merged, split or missing boxes, and read in excess (1.0 % and 0.5 %).
    EXPECT_LE(100 * (r.all.lost_cut + r.all.inserted), 15 * r.all.chars / 10);
    // Word gaps (measured 99.8 %, 99.3 % before noisy lines were read twice, 95.9 % before the rule
    // took the mean letter gap) and false
    // spaces (0.02 % of characters).
    ASSERT_GT(r.gaps, 200);
    EXPECT_GE(100 * r.gaps_found, 99 * r.gaps);
    EXPECT_LE(500 * r.false_spaces, r.latin_chars);
}

// E-mail and web-address lines of the Latin cards that the card road measures (its seeds and
// fonts, clean), read from their truth boxes. VANTREL_ADDRESS_SEED=N and VANTREL_ADDRESS_CARDS=N
// draw other cards.
Tally measure_address_lines(const std::vector<uint8_t>& dic)
{
    Tally run;
    linetest::Rig rig(linetest::kLatin, dic);
    FontSet fonts;
    const char* const kFonts[] = {"urw-gothic", "caladea", "urw-gothic-bold", "caladea-bold"};
    const char* seed_text = std::getenv("VANTREL_ADDRESS_SEED");
    const char* cards_text = std::getenv("VANTREL_ADDRESS_CARDS");
    const uint64_t base = seed_text ? std::strtoull(seed_text, nullptr, 10) : 7001;
    const int cards = cards_text ? std::clamp(std::atoi(cards_text), 1, 400) : 48;
    for (int i = 0; i < cards; ++i) {
        const uint64_t seed = base + 131 * static_cast<uint64_t>(i);
        Card card;
        Page page;
        std::string error;
        if (!makeCard(CardStyle::Latin, seed, 1600, 960, kFonts[0], fonts, &card, &error)) continue;
        const Font* face = fonts.get(kFonts[i % 4], &error);
        if (!face) continue;
        for (LineSpec& line : card.pageSpec.lines) {
            const std::u32string text = fromUtf8(line.text);
            if (std::all_of(text.begin(), text.end(), [&](char32_t c) { return c == U' ' || face->hasGlyph(c); }))
                line.font = kFonts[i % 4];
        }
        card.pageSpec.degradation.seed = seed;
        if (!renderPage(card.pageSpec, fonts, &page, &error)) continue;
        for (const LineTruth& line : page.lines)
            if (line.field == "E-MAIL" || line.field == "URL") measure(rig, page, line, true, false, &run);
    }
    return run;
}

TEST(Accuracy, LatinCardAddressLines)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    const Tally r = measure_address_lines(dic);
    report("pvsdicbig_l, e-mail and web-address lines of Latin cards", r);
    std::printf("  lines read whole (spaces aside): %ld of %ld\n", r.lines_whole, r.lines);
    ASSERT_GT(r.all.chars, 500);
    // Floors under the measured figures (99.86 %, 92 of 96 lines whole; 99.72 % and 89 before the
    // upright aspect and width weights took scale 72, 99.41 % and 84 before the single-storey a
    // weighed more in training, 99.13 % and 83 before bar letters were settled by their word).
    EXPECT_GE(r.all.acc(), 99.8);
    EXPECT_GE(r.lines_whole, 91);
}

TEST(Accuracy, LatinItalicCardLinesHeldOutFonts)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    const Tally r = measure_cards(CardStyle::Latin, dic, linetest::kLatin, 12, true);
    report("pvsdicbig_l, Latin cards in italic faces", r);
    ASSERT_GT(r.all.chars, 200);
    // Floors under the measured figures (95.72 %, spaces counted; 94.76 % before noisy lines at their
    // own size were read twice, 94.84 % before the division of
    // upright lines kept doubtful boxes for the selection, which splits one W read upright the more,
    // 94.80 % before the forced cut took the narrow dips of small lines, 94.72 % before the upright aspect
    // and width weights took scale 72, 93.15 % before the word-gap rule
    // took the mean letter gap, 90.2 % before bar letters were settled by their word; 107 of 120
    // lines found italic; word gaps 96.3 % of 191, 97.3 % of 183 before noisy lines were read twice,
    // whose two more lines read one to one miss the gap before "+1" as three others do, 81.7 %
    // before the word-gap rule; no false space).
    EXPECT_GE(r.all.acc(), 95.7);
    EXPECT_GE(10 * r.italic_lines, 8 * r.lines);
    EXPECT_GE(100 * r.gaps_found, 96 * r.gaps);
    EXPECT_LE(500 * r.false_spaces, r.latin_chars);
}

}  // namespace
