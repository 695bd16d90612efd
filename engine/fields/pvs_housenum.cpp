// House numbers of Japanese addresses read with look-alikes: the run of numbers and separators is
// read as a whole, one kind of digit, and what its places ask for is put back.
#include "pvs_housenum.h"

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

// Small marks a hyphen is read as: quotes, waves, low and high bars, dots.
bool pvs_post_hyphen_mark(MO_UINT16 c)
{
    switch (c) {
    case '"': case '\'': case '`': case '~': case '_': case '=': case '.': case ',': case '^': case '*':
    case ':': case ';':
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
