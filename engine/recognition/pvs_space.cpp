// Baselines, space insertion and the bar corrections of a recognised line.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dictionary/pvs_ocrpost.h"
#include "pvs_error.h"
#include "pvs_line.h"

namespace {

constexpr int32_t kBlMissing = pvs_missing(PVS_M_BASELINE), kBlRange = pvs_range(PVS_M_BASELINE);
constexpr int32_t kSpMissing = pvs_missing(PVS_M_SPACE), kSpRange = pvs_range(PVS_M_SPACE);
constexpr int32_t kCorrMissing = pvs_missing(PVS_M_CORR), kCorrRange = pvs_range(PVS_M_CORR);

constexpr uint16_t kLongBar = 0x815B, kKanjiOne = 0x88EA, kRomanOne = 0x8754, kMiddleDot = 0x8145;

int32_t rounded_mean(int64_t sum, int32_t n)
{
    return static_cast<int32_t>((sum + n / 2) / n);
}

uint16_t first_code(const PVS_CHAR& c)
{
    return c.cand_num > 0 ? pvs_char_code(&c, 0) : 0;
}
uint16_t first_attr(const PVS_CHAR& c)
{
    return c.cand_num > 0 ? c.attr[0] : 0;
}
bool counted(const PVS_CHAR& c)
{
    return c.cand_num > 0 && pvs_char_score(&c, 0) < PVS_SCORE_LIMIT;
}

// Kanji numerals and the digits, single- and double-byte.
bool numeral(uint16_t c)
{
    constexpr uint16_t kKanjiNumerals[] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                           0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};
    for (uint16_t v : kKanjiNumerals)
        if (v == c) return true;
    return (c >= '0' && c <= '9') || (c >= 0x824F && c <= 0x8258);
}

// Moves the characters from slot `at` on up by `count` slots, their buffer contents with them;
// those pushed past the last slot drop out. True when one did.
bool open_slots(PVS_STRING* s, uint8_t (*buffers)[PVS_CHAR_BUF_BYTES], int at, int count)
{
    const int n = s->char_num;
    for (int k = std::min(n - 1, PVS_CHARS - 1 - count); k >= at; --k) {
        PVS_CHAR& to = s->ch[k + count];
        const PVS_CHAR& from = s->ch[k];
        const int32_t buf = to.buf;
        to = from;
        to.buf = buf;
        std::memcpy(buffers[buf], buffers[from.buf], PVS_CHAR_BUF_BYTES);
    }
    s->char_num = std::min(n + count, PVS_CHARS);
    return n + count > PVS_CHARS;
}

// Keeps the candidates of a slot that are not ligatures, in their order (with their exclusion bits).
void drop_ligature_candidates(PVS_CHAR& c)
{
    bool any = false;
    for (int k = 0; k < c.cand_num && k < PVS_CANDIDATES; ++k)
        any = any || pvs_ligature_letters(pvs_char_code(&c, k)) != nullptr;
    if (!any) return;
    int kept = 0;
    uint16_t exclude = 0;
    for (int k = 0; k < c.cand_num && k < PVS_CANDIDATES; ++k) {
        if (pvs_ligature_letters(pvs_char_code(&c, k))) continue;
        if (k != kept) {
            std::memcpy(c.code[kept], c.code[k], 2);
            std::memcpy(c.score[kept], c.score[k], 2);
            c.attr[kept] = c.attr[k];
        }
        if (c.exclude & (1u << k)) exclude = static_cast<uint16_t>(exclude | (1u << kept));
        ++kept;
    }
    c.cand_num = kept;
    c.exclude = exclude;
}

}  // namespace

const char* pvs_ligature_letters(uint16_t code)
{
    const uint16_t k = static_cast<uint16_t>(code - PVS_LIGATURE_FIRST);
    return k < PVS_LIGATURE_COUNT ? kPvsLigatureLetters[k] : nullptr;
}

int32_t pvs_expand_ligatures(PVS_STRING* s, uint8_t (*buffers)[PVS_CHAR_BUF_BYTES])
{
    if (!s || !buffers) return kCorrMissing;
    if (s->char_num < 0 || s->char_num > PVS_CHARS) return kCorrRange;
    int32_t notice = 0;
    for (int k = 0; k < s->char_num; ++k) {
        PVS_CHAR& c = s->ch[k];
        const char* letters = c.cand_num > 0 ? pvs_ligature_letters(pvs_char_code(&c, 0)) : nullptr;
        if (!letters) {
            drop_ligature_candidates(c);
            continue;
        }
        // The ligature's box shared out evenly, one slot a letter, each reading the letter alone.
        const PVS_CHAR lig = c;
        const int n = static_cast<int>(std::strlen(letters));
        if (open_slots(s, buffers, k + 1, n - 1)) notice = PVS_NOTICE_LONG_LINE;
        const int italic_w = lig.italic_end - lig.italic_start + 1;
        for (int i = 0; i < n && k + i < PVS_CHARS; ++i) {
            PVS_CHAR& to = s->ch[k + i];
            const int32_t buf = to.buf;
            to = lig;
            to.buf = buf;
            if (buf != lig.buf) std::memcpy(buffers[buf], buffers[lig.buf], PVS_CHAR_BUF_BYTES);
            to.x = lig.x + lig.width * i / n;
            to.width = lig.x + lig.width * (i + 1) / n - to.x;
            to.italic_start = lig.italic_start + italic_w * i / n;
            to.italic_end = lig.italic_start + italic_w * (i + 1) / n - 1;
            to.cand_num = 1;
            to.exclude = 0;
            pvs_char_set_code(&to, 0, static_cast<uint8_t>(letters[i]));
        }
        k += n - 1;
    }
    return notice;
}

int32_t pvs_same_baseline(int32_t* unusable, int32_t* stats, int32_t* offsets, int32_t* xs, const PVS_STRING* s)
{
    if (!unusable || !stats || !offsets || !xs || !s) return kBlMissing;
    const int n = s->char_num;
    if (n < 1 || n > PVS_CHARS) return kBlRange;
    for (int k = 0; k < PVS_BL_STATS; ++k)
        stats[k] = 0;
    *unusable = 0;
    for (int k = 0; k < n; ++k) {
        xs[k] = s->ch[k].x;
        offsets[k] = 0;
    }
    // Baseline from the letters standing on it.
    int64_t sum = 0;
    int32_t cnt = 0;
    for (int k = 0; k < n; ++k) {
        const PVS_CHAR& c = s->ch[k];
        if (counted(c) && (first_attr(c) & 0x4)) {
            sum += c.y + c.height;
            ++cnt;
        }
    }
    if (cnt == 0) {
        *unusable = 1;
        return 0;
    }
    const int32_t base = rounded_mean(sum, cnt);
    stats[PVS_BL_BASE] = base;
    stats[PVS_BL_N_BASE] = cnt;
    // Offsets: measured on baseline letters, the mean of the neighbours between them, the nearest at the ends.
    int prev = -1;
    for (int k = 0; k < n; ++k) {
        const PVS_CHAR& c = s->ch[k];
        if (!(counted(c) && (first_attr(c) & 0x4))) continue;
        offsets[k] = c.y + c.height - base;
        if (prev < 0) {
            for (int j = 0; j < k; ++j)
                offsets[j] = offsets[k];
        } else {
            for (int j = prev + 1; j < k; ++j)
                offsets[j] = (offsets[prev] + offsets[k]) / 2;
        }
        prev = k;
    }
    for (int j = prev + 1; j < n; ++j)
        offsets[j] = offsets[prev];
    // Tall and small letters above the baseline.
    int64_t tall_top = 0, tall_h = 0, small_top = 0, small_h = 0;
    int32_t n_tall = 0, n_small = 0;
    for (int k = 0; k < n; ++k) {
        const PVS_CHAR& c = s->ch[k];
        if (!counted(c)) continue;
        const uint16_t a = first_attr(c);
        const int32_t top = c.y - offsets[k];
        if (top >= base) continue;
        if (a & 0x1) {
            tall_top += top;
            tall_h += c.height;
            ++n_tall;
        } else if (a & 0x2) {
            small_top += top;
            small_h += c.height;
            ++n_small;
        }
    }
    if (n_tall == 0 && n_small == 0) {
        *unusable = 1;
        return 0;
    }
    if (n_tall > 0) {
        stats[PVS_BL_TALL_TOP] = rounded_mean(tall_top, n_tall);
        stats[PVS_BL_TALL_H] = rounded_mean(tall_h, n_tall);
    }
    if (n_small > 0) {
        stats[PVS_BL_SMALL_TOP] = rounded_mean(small_top, n_small);
        stats[PVS_BL_SMALL_H] = rounded_mean(small_h, n_small);
    }
    if (n_tall > 0 && n_small > 0 &&
        (stats[PVS_BL_SMALL_TOP] <= stats[PVS_BL_TALL_TOP] || stats[PVS_BL_TALL_H] <= stats[PVS_BL_SMALL_H])) {
        // The smaller class goes; on a tie the small letters.
        if (n_tall >= n_small)
            n_small = 0;
        else
            n_tall = 0;
    }
    stats[PVS_BL_N_TALL] = n_tall;
    stats[PVS_BL_N_SMALL] = n_small;
    int64_t desc = 0;
    int32_t n_desc = 0;
    for (int k = 0; k < n; ++k) {
        const PVS_CHAR& c = s->ch[k];
        if (!(first_attr(c) & 0x8)) continue;
        const int32_t bottom = c.y + c.height - offsets[k];
        if (bottom > base) {
            desc += bottom;
            ++n_desc;
        }
    }
    if (n_desc > 0) stats[PVS_BL_DESC] = rounded_mean(desc, n_desc);
    stats[PVS_BL_N_DESC] = n_desc;
    return 0;
}

namespace {

// Ink extent of a box (or of boxes in one cell) along the line.
struct Span {
    int32_t x, width;
};

Span span_of(const PVS_CHAR& c)
{
    return Span{c.x, c.width};
}

Span span_union(const Span& a, const Span& b)
{
    const int32_t left = std::min(a.x, b.x), right = std::max(a.x + a.width, b.x + b.width);
    return Span{left, right - left};
}

// How far (doubled pixels) the centres of a and b stand beyond the cells next to each other;
// a box fills as many cells as its width rounds to, at least one (a merged pair fills two).
int64_t beyond_cells(const Span& a, const Span& b, int32_t pitch)
{
    auto cells = [&](const Span& c) { return std::max<int32_t>(1, (4 * c.width + pitch) / (2 * pitch)); };
    const int64_t step = (2 * b.x + b.width) - (2 * a.x + a.width);
    return step - static_cast<int64_t>(cells(a) + cells(b)) * pitch / 2;
}

int span_gap(const Span& a, const Span& b, int32_t pitch)
{
    if (pitch <= 0) return -1;
    const int64_t beyond = beyond_cells(a, b, pitch);
    const int64_t whole = beyond > 0 ? (beyond + pitch / 2) / pitch : 0;
    if (6 * std::abs(beyond - whole * pitch) > pitch) return -1;
    return whole > 0 ? 1 : 0;
}

// The pitch of evenly pitched steps (doubled pixels): the mean of the steps within a fifth of the
// median, or 0 when fewer than `least` are.
int32_t steps_pitch(const int32_t* step, int steps, int least)
{
    int32_t sorted[PVS_CHARS];
    for (int k = 0; k < steps; ++k) {
        int i = k;
        for (; i > 0 && sorted[i - 1] > step[k]; --i)
            sorted[i] = sorted[i - 1];
        sorted[i] = step[k];
    }
    if (steps < 1) return 0;
    const int32_t median = sorted[(steps - 1) / 2];
    if (median < 2) return 0;
    int64_t sum = 0;
    int cells = 0;
    for (int k = 0; k < steps; ++k)
        if (5 * std::abs(step[k] - median) <= median) {
            sum += step[k];
            ++cells;
        }
    if (cells < least) return 0;
    return static_cast<int32_t>((sum + cells / 2) / cells);
}

// Off-grid steps between the spans: centres not whole cells apart or a box wider than one
// and a half cells.
int off_grid(const Span* box, int n, int32_t pitch)
{
    int off = 0;
    for (int k = 0; k + 1 < n; ++k)
        off += span_gap(box[k], box[k + 1], pitch) < 0 || 2 * box[k + 1].width > 3 * pitch / 2;
    return off;
}

// Groups boxes in pieces into cells of that pitch: a box whose step from the group before fits
// no whole cells joins it when their ink fills at least `fill` sixths of one cell and at most a
// little over it (the letters that fall apart are wide ones: w, m, @) and the group then stands
// on the grid of the group before it (or opens the line). group[k] is the index of box k's
// group; the groups' spans go to cell. Returns the number of groups.
int group_pieces(const Span* box, int n, int32_t pitch, int fill, int* group, Span* cell)
{
    constexpr int kMostPieces = 3;
    int g = 0, pieces = 0;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && pieces < kMostPieces) {
            const Span joined = span_union(cell[g - 1], box[k]);
            if (12 * joined.width >= fill * pitch && 16 * joined.width <= 9 * pitch &&
                span_gap(cell[g - 1], box[k], pitch) < 0 && (g == 1 || span_gap(cell[g - 2], joined, pitch) >= 0)) {
                cell[g - 1] = joined;
                group[k] = g - 1;
                ++pieces;
                continue;
            }
        }
        cell[g] = box[k];
        group[k] = g++;
        pieces = 1;
    }
    return g;
}

}  // namespace

int32_t pvs_cell_pieces(const PVS_STRING* s, int first, int last, bool* together)
{
    if (!s || first < 0 || last >= std::min<int>(s->char_num, PVS_CHARS) || first > last) return 0;
    if (together)
        for (int k = first; k < last; ++k)
            together[k] = false;
    // The characters, spaces left out; a line with other than single-byte letters (or ligatures)
    // is not taken for monospaced type.
    int at[PVS_CHARS];
    Span box[PVS_CHARS];
    int n = 0;
    for (int k = first; k <= last; ++k) {
        const uint16_t code = first_code(s->ch[k]);
        if (code == 0x0020) continue;
        if (code > 0xFF && !pvs_ligature_letters(code)) return 0;
        box[n] = span_of(s->ch[k]);
        at[n++] = k;
    }
    constexpr int kMinSteps = 5;
    if (n < kMinSteps + 1) return 0;
    // Steps between doubled centres.
    int32_t step[PVS_CHARS];
    for (int k = 0; k + 1 < n; ++k)
        step[k] = (2 * box[k + 1].x + box[k + 1].width) - (2 * box[k].x + box[k].width);
    const int steps = n - 1;
    const int32_t pitch = steps_pitch(step, steps, kMinSteps - 1);
    if (pitch == 0) return 0;
    // Evenly pitched: the centres stand within a sixth of a pitch of whole cells apart and every
    // box fits one cell, but for an eighth of the steps (at least one): a letter read in pieces, a
    // pair read as one box.
    int group[PVS_CHARS];
    Span cell[PVS_CHARS];
    auto mark = [&] {
        if (together)
            for (int k = 0; k + 1 < n; ++k)
                together[at[k]] = at[k + 1] == at[k] + 1 && group[k] == group[k + 1];
    };
    // Pieces are told from narrow pairs (li of a proportional face whose wide O fills two
    // cells) only in a line long enough to show its grid. On the grid the pieces need fill but
    // half a cell (a small @); where they make the grid, two thirds.
    constexpr int kPiecedLine = 12;
    if (off_grid(box, n, pitch) <= std::max(1, steps / 8)) {
        if (n >= kPiecedLine) {
            group_pieces(box, n, pitch, 3, group, cell);
            mark();
        }
        return pitch;
    }
    if (n < kPiecedLine) return 0;
    // Letters in more pieces than that: the pieces within one cell counted as one box, the pitch
    // taken again from the cells' steps, and the cells held to the same test. At most a third of
    // the cells may be pieced.
    const int cells = group_pieces(box, n, pitch, 4, group, cell);
    if (cells < kMinSteps + 1 || 3 * (n - cells) > cells) return 0;
    for (int k = 0; k + 1 < cells; ++k)
        step[k] = (2 * cell[k + 1].x + cell[k + 1].width) - (2 * cell[k].x + cell[k].width);
    const int32_t again = steps_pitch(step, cells - 1, kMinSteps - 1);
    if (again == 0 || off_grid(cell, cells, again) > std::max(1, (cells - 1) / 8)) return 0;
    mark();
    return again;
}

int32_t pvs_cell_pitch(const PVS_STRING* s, int first, int last)
{
    return pvs_cell_pieces(s, first, last, nullptr);
}

int pvs_cell_gap(const PVS_CHAR& a, const PVS_CHAR& b, int32_t pitch)
{
    return span_gap(span_of(a), span_of(b), pitch);
}

int pvs_piece_cell_gap(const PVS_STRING* s, int k, const bool* together, int32_t pitch, bool narrow)
{
    if (together[k]) return 0;
    Span left = span_of(s->ch[k]), right = span_of(s->ch[k + 1]);
    bool pieced = false;
    for (int i = k - 1; i >= 0 && together[i]; --i, pieced = true)
        left = span_union(left, span_of(s->ch[i]));
    for (int i = k + 1; i + 1 < s->char_num && together[i]; ++i, pieced = true)
        right = span_union(right, span_of(s->ch[i + 1]));
    const int cell = span_gap(left, right, pitch);
    if (cell >= 0 || !(pieced || narrow)) return cell;
    // Off the grid next to a cell in pieces, or in a line whose narrow letters show the cells: a
    // word gap leaves about a whole empty cell.
    const int64_t ink_gap = right.x - (left.x + left.width);
    return 12 * ink_gap >= 5 * static_cast<int64_t>(pitch) ? 1 : 0;
}

namespace {

bool word_code(uint16_t c)
{
    return c <= 0xFF && ((c >= '0' && c <= '9') || pvs_ocrpost_isalphabet(c));
}

// A comma, full stop, colon or semicolon at k that follows a letter or digit.
bool mark_after_word(const PVS_STRING* s, int k)
{
    const uint16_t c = first_code(s->ch[k]);
    return k > 0 && word_code(first_code(s->ch[k - 1])) && (c == ',' || c == '.' || c == ';' || c == ':');
}

}  // namespace

void pvs_mark_gaps(const PVS_STRING* s, int first, int last, bool* open, const int32_t* gaps)
{
    bool wide[PVS_CHARS];
    for (int k = first; k < last; ++k)
        wide[k] = open[k];
    for (int k = first; k < last; ++k) {
        // A mark that ends a word (the line's end, a word gap or a letter follows) takes no gap
        // before it; one that another mark follows may be a letter read in pieces.
        if (mark_after_word(s, k + 1) && (k + 1 == last || wide[k + 1] || word_code(first_code(s->ch[k + 2]))))
            open[k] = false;
        // A mark inside an address ("host . org") stands alone in gaps alike on both sides.
        if (k > first && mark_after_word(s, k) && word_code(first_code(s->ch[k + 1])) && wide[k - 1] && wide[k] &&
            2 * static_cast<int64_t>(gaps[k]) < 3 * static_cast<int64_t>(gaps[k - 1]))
            open[k] = false;
    }
}

int32_t pvs_insertspace(PVS_STRING* s, int italic, uint8_t (*buffers)[PVS_CHAR_BUF_BYTES])
{
    if (!s || !buffers) return kSpMissing;
    if (s->char_num > PVS_CHARS || italic < 0 || italic > 1) return kSpRange;
    int n = s->char_num;
    if (n <= 1) return 0;
    auto width_of = [&](int j) {
        const PVS_CHAR& c = s->ch[j];
        return italic ? c.italic_end - c.italic_start + 1 : c.width;
    };
    auto upright_gap = [&](int j) { return s->ch[j + 1].x - (s->ch[j].x + s->ch[j].width); };
    auto gap_of = [&](int j) { return italic ? s->ch[j + 1].italic_start - s->ch[j].italic_end - 1 : upright_gap(j); };
    int64_t widths = 0;
    for (int j = 0; j < n; ++j)
        widths += width_of(j);
    // The typical letter gap G is the mean of the non-negative gaps without the widest eighth
    // (at least one): those are mostly word gaps, and with them in the mean a line of several
    // short words (a telephone number) would raise the bar above its own word gaps.
    int32_t sorted[PVS_CHARS];
    int32_t n_gaps = 0;
    for (int j = 0; j + 1 < n; ++j) {
        const int32_t g = gap_of(j);
        if (g < 0) continue;
        int k = n_gaps++;
        for (; k > 0 && sorted[k - 1] > g; --k)
            sorted[k] = sorted[k - 1];
        sorted[k] = g;
    }
    if (n_gaps == 0) return 0;
    int32_t kept = n_gaps - (n_gaps + 7) / 8;
    if (kept < 1) kept = 1;
    int64_t kept_sum = 0;
    for (int k = 0; k < kept; ++k)
        kept_sum += sorted[k];
    const int64_t A = widths / n;
    // A gap parts words when it is wider than 2 x (G + 1), G = kept_sum / kept, and than a third
    // of the mean width. Tabular digits leave wide letter gaps round narrow ones and lift G: a gap
    // wider than three fifths of the mean width needs only 1.5 x (G + 1), which evenly spaced
    // letters never pass.
    auto wide = [&](int64_t g) {
        return g * kept > 2 * (kept_sum + kept) || (5 * g > 3 * A && 2 * g * kept > 3 * (kept_sum + kept));
    };
    // Monospaced type: the gaps are judged against the cells, not the ink (a narrow letter leaves
    // wide gaps in its cell); a step that fits no whole cells is judged by the ink.
    bool together[PVS_CHARS] = {};
    const int32_t pitch = italic ? 0 : pvs_cell_pieces(s, 0, n - 1, together);
    // Letters under half a cell wide (i, l, marks) show the cells they stand in.
    bool narrow = false;
    for (int j = 0; pitch > 0 && j < n; ++j)
        narrow = narrow || (first_code(s->ch[j]) != 0x0020 && 4 * s->ch[j].width < pitch);
    bool open[PVS_CHARS] = {};
    int32_t gaps[PVS_CHARS] = {};
    for (int j = 0; j + 1 < n; ++j) {
        const int32_t g = gaps[j] = gap_of(j);
        if (g < 1 || (italic && upright_gap(j) < 1)) continue;
        const int cell = pitch > 0 ? pvs_piece_cell_gap(s, j, together, pitch, narrow) : -1;
        open[j] = cell >= 0 ? cell == 1 : wide(g) && 3 * static_cast<int64_t>(g) > A;
    }
    if (n > 1) pvs_mark_gaps(s, 0, n - 1, open, gaps);
    int32_t notice = 0;
    for (int j = 0, o = 0; j <= 98 && j < n - 1; ++o) {
        if (!open[o]) {
            ++j;
            continue;
        }
        const int32_t right = s->ch[j + 1].x;
        if (open_slots(s, buffers, j + 1, 1)) notice = PVS_NOTICE_SPACE_OVERFLOW;
        PVS_CHAR& sp = s->ch[j + 1];
        const PVS_CHAR& before = s->ch[j];
        const int32_t buf = sp.buf;
        std::memset(&sp, 0, sizeof sp);
        sp.buf = buf;
        std::memset(buffers[buf], 0, PVS_CHAR_BUF_BYTES);
        sp.cand_num = 1;
        pvs_char_set_code(&sp, 0, 0x0020);
        sp.reserved = -1;
        sp.x = before.x + before.width;
        sp.width = right - sp.x;
        sp.y = before.y;
        sp.height = before.height;
        sp.cut_id = 0;
        n = s->char_num;
        j += 2;
    }
    return notice;
}

int32_t pvs_corr_mpoint(PVS_HANDLE* p)
{
    if (!p) return kCorrMissing;
    PVS_STRING* s = &p->line.work;
    const int32_t M = p->line.rcog.max_height;
    const int vertical = p->line.vertical;
    if (s->char_num > PVS_CHARS || (vertical && M > 64)) return kCorrRange;
    for (int k = 0; k < s->char_num; ++k) {
        PVS_CHAR& c = s->ch[k];
        const uint16_t code = first_code(c);
        if (code != kLongBar && code != kKanjiOne) continue;
        const bool turned_one = code == kKanjiOne && vertical;
        const int32_t l = turned_one ? c.height : c.width, t = turned_one ? c.width : c.height;
        uint16_t decided = 0;
        const uint16_t prev = k > 0 ? first_code(s->ch[k - 1]) : 0;
        const uint16_t next = k + 1 < s->char_num ? first_code(s->ch[k + 1]) : 0;
        const bool after_katakana = (prev >> 8) == 0x83 && (prev & 0xff) >= 64 && (prev & 0xff) <= 150;
        if (l <= M / 8 + M / 4 + 1 && l < 2 * t) {
            decided = kMiddleDot;
        } else if (after_katakana) {
            decided = turned_one ? kKanjiOne : kLongBar;
        } else if (p->preset.class_mask == 0x830000u) {
            decided = (!vertical || c.width >= c.height) ? kLongBar : kMiddleDot;
        } else if (!vertical || c.width < c.height) {
            decided = kKanjiOne;
        } else {
            // A long bar of a column between numerals joins the parts of a number ("六ー二").
            decided = numeral(prev) || numeral(next) ? kLongBar : kRomanOne;
        }
        if (decided == code) continue;
        const int n = c.cand_num;
        int pos = -1;
        for (int i = 1; i <= n - 2; ++i)
            if (pvs_char_code(&c, i) == decided) {
                pos = i;
                break;
            }
        const int upto = pos > 0 ? pos : n - 1;
        for (int i = upto; i >= 1; --i) {
            pvs_char_set_code(&c, i, pvs_char_code(&c, i - 1));
            pvs_char_set_score(&c, i, pvs_char_score(&c, i - 1));
        }
        pvs_char_set_code(&c, 0, decided);
        pvs_char_set_score(&c, 0, 0);
    }
    return 0;
}

void pvs_drop_slot(PVS_STRING* s, int k)
{
    const int n = s->char_num;
    if (k < 0 || k >= n || n > PVS_CHARS) return;
    // Whole slots move down; the freed buffer goes to the cleared last slot so no two slots share one.
    const int32_t freed = s->ch[k].buf;
    for (int m = k; m + 1 < n; ++m)
        s->ch[m] = s->ch[m + 1];
    std::memset(&s->ch[n - 1], 0, sizeof(PVS_CHAR));
    s->ch[n - 1].buf = freed;
    s->char_num = n - 1;
}

int32_t pvs_corr_custom(PVS_HANDLE* p)
{
    if (!p) return kCorrMissing;
    PVS_STRING* s = &p->line.work;
    const int32_t M = p->line.rcog.max_height;
    if (s->char_num > PVS_CHARS) return kCorrRange;
    if (p->line.vertical) {
        if (M > 64) return kCorrRange;
        const int entry = s->char_num;
        for (int i = 0; i < entry - 1 && i + 1 < s->char_num; ++i) {
            PVS_CHAR& a = s->ch[i];
            const PVS_CHAR& b = s->ch[i + 1];
            const uint16_t ca = first_code(a), cb = first_code(b);
            const bool bars = (ca == kLongBar || ca == kRomanOne) && (cb == kLongBar || cb == kRomanOne);
            if (!bars || b.x - (a.x + a.width) >= M / 8) continue;
            const int32_t top = a.y < b.y ? a.y : b.y;
            const int32_t bottom = a.y + a.height > b.y + b.height ? a.y + a.height : b.y + b.height;
            a.width = b.x - a.x + b.width;
            a.y = top;
            a.height = bottom - top;
            pvs_drop_slot(s, i + 1);
        }
    } else {
        // Digits inside words read as the letters they are drawn like; then, as bar letters draw
        // alike in many faces (a true tie for the classifier), the neighbours in the word choose
        // among the bars the candidates hold.
        int32_t rc = pvs_ocrpost_digit_letters(s);
        if (rc == 0) rc = pvs_ocrpost_bar_order(s, p->preset.lang_id);
        if (rc != 0) return rc;
    }
    if (s->lang_mask & 0x0801) return pvs_corr_mpoint(p);
    return 0;
}
