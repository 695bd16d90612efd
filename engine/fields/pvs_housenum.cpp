// House numbers of Japanese addresses read with look-alikes: the run of numbers and separators is
// read as a whole, one kind of digit, and what its places ask for is put back.
#include "pvs_housenum.h"

#include <string.h>

#include "pvs_corr.h"
#include "pvs_judge.h"

namespace {

constexpr MO_UINT16 kKanjiDigits[10] = {0x815A, 0x88EA, 0x93F1, 0x8E4F, 0x8E6C,
                                        0x8CDC, 0x985A, 0x8EB5, 0x94AA, 0x8BE3};
constexpr MO_UINT16 kHyphen = 0x002D, kLongMark = 0x815B, kWideHyphen = 0x817C;
// A digit counts among the next two candidates.
constexpr MO_INT32 kNearRank = 2;
// Digits of one group at most.
constexpr MO_INT32 kGroupMax = 4;

bool arabic(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}

bool kanji_digit(MO_UINT16 c)
{
    for (const MO_UINT16 d : kKanjiDigits)
        if (d == c) return true;
    return false;
}

// Hyphen, long mark, full-width hyphen-minus, hyphen and dash.
bool separator(MO_UINT16 c)
{
    return c == kHyphen || c == kLongMark || c == kWideHyphen || c == 0x815D || c == 0x815C;
}

// A standing bar: a one of Arabic digits, the separator of a vertical number.
bool bar(MO_UINT16 c)
{
    return c == '1' || c == 'l' || c == 'I' || c == '|' || c == 0x8754;
}

bool letter(MO_UINT16 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Hiragana, katakana and Latin letters: a word a look-alike at a run's edge may belong to.
bool word_char(MO_UINT16 c)
{
    return letter(c) || (c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396);
}

// Round shapes the kanji zero is read as.
bool round(MO_UINT16 c)
{
    return c == 'O' || c == 'o' || c == 0x819D;
}

// Kana drawn like a kanji numeral that is no twin of it: the hooked stroke of re and seven.
struct NumeralShape {
    MO_UINT16 kana, numeral;
};
constexpr NumeralShape kNumeralShapes[] = {{0x82EA, 0x8EB5}};

MO_UINT16 numeral_shape(MO_UINT16 c)
{
    for (const NumeralShape &n : kNumeralShapes)
        if (n.kana == c) return n.numeral;
    return 0;
}

enum Kind : MO_UINT8 { kOther, kArabic, kKanji, kSeparator, kBar, kMark, kLike };

struct Slot {
    Kind kind;
    MO_UINT16 arabic_like;  // the digit a look-alike stands for in each kind of number, 0 none
    MO_UINT16 kanji_like;
};

Slot slot_of(const PVS_CHAR *c)
{
    const MO_UINT16 c0 = pvs_char_code(c, 0);
    Slot s{kOther, 0, 0};
    if (arabic(c0) && c0 != '1') s.kind = kArabic;
    else if (bar(c0)) s.kind = kBar;
    else if (kanji_digit(c0)) s.kind = kKanji;
    else if (separator(c0)) s.kind = kSeparator;
    else if (pvs_post_hyphen_mark(c0)) s.kind = kMark;
    if (s.kind != kOther) return s;
    const MO_INT32 cands = pvs_post_cands(c);
    for (MO_INT32 r = 1; r < cands && r <= kNearRank; ++r) {
        const MO_UINT16 code = pvs_char_code(c, r);
        if (s.arabic_like == 0 && arabic(code)) s.arabic_like = code;
        if (s.kanji_like == 0 && kanji_digit(code)) s.kanji_like = code;
    }
    if (s.kanji_like == 0) s.kanji_like = pvs_corr_numeral_twin(c0);
    if (s.kanji_like == 0) s.kanji_like = numeral_shape(c0);
    if (s.kanji_like == 0 && round(c0)) s.kanji_like = kKanjiDigits[0];
    if (s.arabic_like != 0 || s.kanji_like != 0) s.kind = kLike;
    return s;
}

constexpr MO_INT32 kRunMax = PVS_CHARS;

// One run [from, to) of one kind of digit: its tokens ('D' digit, 'P' separator), the codes to
// write (0 none), true when it parses as groups of digits with one separator between each two.
bool read_run(const PVS_STRING *s, const Slot *slots, MO_INT32 from, MO_INT32 to, bool kanji, char *token,
              MO_UINT16 *code)
{
    MO_INT32 digits = 0, separators = 0;
    for (MO_INT32 k = from; k < to; ++k) {
        digits += slots[k].kind == kArabic || slots[k].kind == kKanji ? 1 : 0;
        separators += slots[k].kind == kSeparator || (slots[k].kind == kBar && kanji) ? 1 : 0;
    }
    if (digits < 2 || separators < 1) return false;
    for (MO_INT32 k = from; k < to; ++k) {
        const Slot &sl = slots[k];
        const MO_UINT16 c0 = pvs_post_first(s, k);
        char &t = token[k - from];
        MO_UINT16 &w = code[k - from];
        w = 0;
        switch (sl.kind) {
        case kArabic:
        case kKanji:
            t = 'D';
            break;
        case kBar:
            t = kanji ? 'P' : 'D';
            break;
        case kSeparator:
            t = 'P';
            // a long mark opening the run or beside another separator is the kanji one
            if (kanji && c0 != kHyphen && (k == from || token[k - from - 1] == 'P')) {
                t = 'D';
                w = kKanjiDigits[1];
            }
            break;
        case kMark:
            t = 'P';
            w = kHyphen;
            break;
        case kLike:
            w = kanji ? sl.kanji_like : sl.arabic_like;
            if (w == 0) return false;
            t = 'D';
            break;
        default:
            return false;
        }
    }
    // groups of digits, one separator between each two; a separator read as a mark only there
    MO_INT32 group = 0, groups = 0;
    for (MO_INT32 k = 0; k < to - from; ++k) {
        if (token[k] == 'D') {
            if (++group > kGroupMax) return false;
            continue;
        }
        if (group == 0 || k + 1 == to - from || token[k + 1] != 'D') return false;
        ++groups;
        group = 0;
    }
    return groups >= 1;
}

// The units a house number follows: town and street (町, 通).
constexpr MO_UINT16 kUnits[] = {0x92AC, 0x92CA};
// A unit counts among the next two candidates of a character read worse than the one before it by
// more than a near form's gap.
constexpr MO_INT32 kUnitGap = 64;

// The character before a house number at at: a kanji read badly whose candidates hold a unit
// becomes that unit.
void unit_before(PVS_STRING *s, MO_INT32 at)
{
    if (at < 2) return;
    PVS_CHAR *c = &s->ch[at - 1];
    const MO_UINT16 c0 = pvs_char_code(c, 0);
    if (c0 < 0x889F || kanji_digit(c0)) return;
    for (const MO_UINT16 u : kUnits)
        if (c0 == u) return;
    if (static_cast<MO_INT32>(pvs_char_score(c, 0)) - pvs_char_score(&s->ch[at - 2], 0) <= kUnitGap) return;
    const MO_INT32 cands = pvs_post_cands(c);
    for (MO_INT32 r = 1; r < cands && r <= kNearRank; ++r)
        for (const MO_UINT16 u : kUnits)
            if (pvs_char_code(c, r) == u) {
                pvs_corr_become(c, u);
                return;
            }
}

}  // namespace

// Small marks a hyphen is read as: quotes, waves, low and high bars, dots, a slanted stroke.
bool pvs_post_hyphen_mark(MO_UINT16 c)
{
    switch (c) {
    case '"': case '\'': case '`': case '~': case '_': case '=': case '.': case ',': case '^': case '*':
    case ':': case ';': case '\\':
    case 0x8164: case 0x8163: case 0x8160: case 0x8180: case 0x8181: case 0x8151: case 0x8150: case 0x8145:
    case 0x8141: case 0x8142:
        return true;
    default:
        return false;
    }
}


void pvs_post_house_numbers(PVS_STRING *s)
{
    if (s == nullptr || pvs_post_bad_count(s)) return;
    const MO_INT32 n = s->char_num;
    Slot slots[PVS_CHARS];
    for (MO_INT32 k = 0; k < n; ++k)
        slots[k] = slot_of(&s->ch[k]);
    char token[kRunMax];
    MO_UINT16 code[kRunMax];
    for (MO_INT32 from = 0; from < n;) {
        if (slots[from].kind == kOther) {
            ++from;
            continue;
        }
        MO_INT32 to = from;
        while (to < n && slots[to].kind != kOther)
            ++to;
        const MO_INT32 end = to;
        MO_INT32 arabic_n = 0, kanji_n = 0;
        for (MO_INT32 k = from; k < to; ++k) {
            arabic_n += slots[k].kind == kArabic ? 1 : 0;
            kanji_n += slots[k].kind == kKanji ? 1 : 0;
        }
        // marks at its edges are no separators; a look-alike at an edge beside a word is that
        // word's, and so is a letter at an edge of Arabic digits
        auto loose = [&](MO_INT32 k, MO_INT32 outside) {
            if (slots[k].kind == kMark) return true;
            if (slots[k].kind != kLike) return false;
            if (letter(pvs_post_first(s, k)) && kanji_n <= arabic_n) return true;
            return outside >= 0 && outside < n && word_char(pvs_post_first(s, outside));
        };
        MO_INT32 a = from, b = to;
        while (a < b && loose(a, a - 1))
            ++a;
        while (b > a && loose(b - 1, b))
            --b;
        if (b - a >= 3 && read_run(s, slots, a, b, kanji_n > arabic_n, token, code)) {
            for (MO_INT32 k = a; k < b; ++k)
                if (code[k - a] != 0) pvs_corr_become(&s->ch[k], code[k - a]);
            unit_before(s, a);
        }
        from = end;
    }
}

namespace {

// Bars of a flat numeral: the kanji one, two and three and the katakana twins of two and three.
MO_INT32 bars_of(MO_UINT16 c)
{
    switch (c) {
    case 0x88EA: return 1;
    case 0x93F1: case 0x836A: return 2;
    case 0x8E4F: case 0x837E: return 3;
    default: return 0;
    }
}

// The legs of a six read apart from the bar over them: katakana ha, the kanji eight, a slanted
// stroke.
bool legs(MO_UINT16 c)
{
    return c == 0x836E || c == 0x94AA || c == '\\';
}

// A character that fills its cell: double-byte, no flat numeral, legs after one, dash or mark, and at least half
// as long as the string's characters are high.
bool solid(const PVS_STRING *s, MO_INT32 k)
{
    const MO_UINT16 c = pvs_char_code(&s->ch[k], 0);
    const bool six_legs = legs(c) && k > 0 && bars_of(pvs_char_code(&s->ch[k - 1], 0)) > 0;
    return (c >> 8) != 0 && bars_of(c) == 0 && !six_legs && !separator(c) && !pvs_post_hyphen_mark(c) &&
           2 * s->ch[k].width >= s->ref_height;
}

// Sixteenths of a line pixel: the grid is measured finer than the pixels.
constexpr MO_INT32 kSub = 16;

MO_INT32 round_div(MO_INT32 a, MO_INT32 b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

void pvs_post_column_numerals(PVS_STRING *s)
{
    if (s == nullptr || s->char_num < 5 || s->char_num > PVS_CHARS || s->ref_height <= 0) return;
    const MO_INT32 n = s->char_num;
    MO_INT32 centre[PVS_CHARS];
    for (MO_INT32 k = 0; k < n; ++k)
        centre[k] = kSub * s->ch[k].x + kSub * s->ch[k].width / 2;
    // the pitch: the middle spacing of neighbouring solid characters, then the span of the first
    // and last over the cells between them
    MO_INT32 steps[PVS_CHARS], m = 0, first = -1, last = -1;
    for (MO_INT32 k = 0; k < n; ++k) {
        if (!solid(s, k)) continue;
        if (first < 0) first = k;
        last = k;
        if (k + 1 < n && solid(s, k + 1)) steps[m++] = centre[k + 1] - centre[k];
    }
    if (m < 2 || first < 0) return;
    for (MO_INT32 i = 1; i < m; ++i)
        for (MO_INT32 j = i; j > 0 && steps[j] < steps[j - 1]; --j) {
            const MO_INT32 t = steps[j];
            steps[j] = steps[j - 1];
            steps[j - 1] = t;
        }
    const MO_INT32 rough = steps[m / 2];
    if (rough <= 0) return;
    const MO_INT32 cells = round_div(centre[last] - centre[first], rough);
    if (cells < 3) return;
    const MO_INT32 pitch = (centre[last] - centre[first]) / cells;
    if (pitch < kSub * 4) return;
    const MO_INT32 origin = centre[first];
    auto cell_of = [&](MO_INT32 at) { return round_div(at - origin, pitch); };
    // every solid character stands in its cell: the column is set on one grid
    for (MO_INT32 k = first; k <= last; ++k)
        if (solid(s, k)) {
            const MO_INT32 off = centre[k] - origin - cell_of(centre[k]) * pitch;
            if (4 * (off < 0 ? -off : off) > pitch) return;
        }
    const MO_INT32 stroke = pitch / 10;  // half a bar's thickness, about
    for (MO_INT32 a = 0; a < n;) {
        if (bars_of(pvs_char_code(&s->ch[a], 0)) == 0) {
            ++a;
            continue;
        }
        MO_INT32 b = a;
        while (b < n && bars_of(pvs_char_code(&s->ch[b], 0)) > 0)
            ++b;
        // the bars of the run, each in its cell, none near a cell's edge
        auto bar_at = [&](MO_INT32 k, MO_INT32 i, MO_INT32 bars) {
            const PVS_CHAR &c = s->ch[k];
            const MO_INT32 top = kSub * c.x + stroke, bottom = kSub * (c.x + c.width) - stroke;
            return bars == 1 ? centre[k] : top + (bottom - top) * i / (bars - 1);
        };
        MO_INT32 lo = 0x7FFFFFFF, hi = -1;
        bool sure = a > 0;
        for (MO_INT32 k = a; k < b && sure; ++k) {
            const MO_INT32 bars = bars_of(pvs_char_code(&s->ch[k], 0));
            for (MO_INT32 i = 0; i < bars && sure; ++i) {
                const MO_INT32 at = bar_at(k, i, bars), j = cell_of(at);
                const MO_INT32 off = at - origin - j * pitch;
                sure = j >= 0 && 8 * (off < 0 ? -off : off) <= 3 * pitch;
                if (j < lo) lo = j;
                if (j > hi) hi = j;
            }
        }
        sure = sure && hi >= lo && hi - lo < PVS_CHARS;
        MO_INT32 count[PVS_CHARS] = {};
        for (MO_INT32 k = a; k < b && sure; ++k) {
            const MO_INT32 bars = bars_of(pvs_char_code(&s->ch[k], 0));
            for (MO_INT32 i = 0; i < bars; ++i)
                ++count[cell_of(bar_at(k, i, bars)) - lo];
        }
        const MO_INT32 cells_run = hi - lo + 1;
        // the run fills its cells, one to three bars each, between the characters around it
        for (MO_INT32 j = 0; sure && j < cells_run; ++j)
            sure = count[j] >= 1 && count[j] <= 3;
        // legs in the cell of the last bar, under that bar alone: the six, read as its parts
        const bool six = sure && b < n && legs(pvs_char_code(&s->ch[b], 0)) && cell_of(centre[b]) == hi &&
                         count[cells_run - 1] == 1;
        const MO_INT32 end = six ? b + 1 : b;
        sure = sure && cell_of(centre[a - 1]) < lo && (end == n || cell_of(centre[end]) > hi) &&
               n - (end - a) + cells_run <= PVS_CHARS;
        bool same = sure && !six && cells_run == b - a;
        for (MO_INT32 j = 0; same && j < cells_run; ++j)
            same = bars_of(pvs_char_code(&s->ch[a + j], 0)) == count[j];
        if (!sure || same) {
            a = b;
            continue;
        }
        // the run written again, a numeral a cell
        const MO_INT32 tail = n - end;
        const PVS_CHAR model = s->ch[a];
        memmove(&s->ch[a + cells_run], &s->ch[end], sizeof(PVS_CHAR) * static_cast<size_t>(tail));
        for (MO_INT32 j = 0; j < cells_run; ++j) {
            PVS_CHAR &c = s->ch[a + j];
            c = model;
            c.cand_num = 1;
            pvs_char_set_code(&c, 0, six && j == cells_run - 1 ? kKanjiDigits[6] : kKanjiDigits[count[j]]);
            c.width = pitch * 3 / 4 / kSub;
            c.x = (origin + (lo + j) * pitch) / kSub - c.width / 2;
        }
        s->char_num = n - (end - a) + cells_run;
        return pvs_post_column_numerals(s);  // the next run, on the string as it now stands
    }
}
