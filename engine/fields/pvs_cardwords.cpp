// E-mail and web addresses read against the card's own name, company and other address.
#include "pvs_cardwords.h"

#include <string.h>

#include "pvs_lookalike.h"
#include "pvs_post.h"
#include "pvs_rules_jp.h"

namespace {

// Longest word compared, words and address words held.
constexpr MO_INT32 kWordMax = 40;
constexpr MO_INT32 kWordsMax = 48;
constexpr MO_INT32 kSegmentsMax = 16;
constexpr MO_INT32 kNever = 1000;

// Characters of one shape, one class a row (read small: a capital I is a stroke).
constexpr const char *kShapes[] = {"il1|!tfj", "ao0", "ce", "gyq9", "nm", "hn", "uv", "vy", "s5", "z2"};
// A colon or semicolon: a stroke of a letter read as a mark of its own.
bool stray_mark(MO_UINT16 c)
{
    return c == ';' || c == ':';
}
// One upright stroke.
bool stroke(MO_UINT16 c)
{
    return c == 'l' || c == 'I' || c == '1' || c == '|' || c == 'i' || c == '!';
}
bool letter(MO_UINT16 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool upper(MO_UINT16 c)
{
    return c >= 'A' && c <= 'Z';
}
MO_UINT8 small(MO_UINT16 c)
{
    return static_cast<MO_UINT8>(upper(c) ? c + 0x20 : c);
}

bool in_row(const char *row, MO_UINT8 c)
{
    for (const char *k = row; *k != 0; ++k)
        if (static_cast<MO_UINT8>(*k) == c) return true;
    return false;
}

// Two characters of one shape class, read small.
bool same_shape(MO_UINT8 a, MO_UINT8 b)
{
    a = small(a), b = small(b);
    if (a == b) return false;
    for (const char *row : kShapes)
        if (in_row(row, a) && in_row(row, b)) return true;
    return false;
}

// The letter two characters read side by side are drawn as, or 0.
MO_UINT8 two_as_one(MO_UINT8 a, MO_UINT8 b)
{
    const bool upright = stroke(b) && b != 'i' && b != '!';
    if ((a == 'r' || a == 'c') && upright) return 'd';
    if (a == 'r' && b == 'i') return 'n';
    if (a == 'r' && b == 'n') return 'm';
    if (stroke(a) && b == 'u') return 'h';
    if ((a == 'l' || a == 'I' || a == '1') && b == 'i') return 'h';
    if ((a == 'v' || a == 'u') && (b == 'v' || b == 'u')) return 'w';
    return 0;
}

// Two letters drawn close enough to read as one character: the letters, the character.
struct Merged {
    char first, second, read;
};
constexpr Merged kMerged[] = {{'r', 'n', 'm'}, {'r', 'a', 'm'}, {'i', 'n', 'm'}, {'c', 'l', 'd'},
                              {'c', 'i', 'd'}, {'l', 'i', 'h'}, {'r', 'i', 'n'}};

// Whether the character c is the letters a and b read as one.
bool one_as_two(MO_UINT8 c, MO_UINT8 a, MO_UINT8 b)
{
    for (const Merged &m : kMerged)
        if (small(c) == static_cast<MO_UINT8>(m.read) && a == static_cast<MO_UINT8>(m.first) &&
            b == static_cast<MO_UINT8>(m.second))
            return true;
    return false;
}

MO_INT32 count_of(const PVS_STRING *s)
{
    return s->char_num < 0 ? 0 : (s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num);
}
MO_UINT16 code_at(const PVS_STRING *s, MO_INT32 i)
{
    return pvs_char_code(&s->ch[i], 0);
}

// One word of the card: small letters; kind: name, company or host; index of the name word (-1 for
// joined words and other kinds).
enum Kind { kName, kCompany, kHost };
struct Word {
    MO_UINT8 c[kWordMax];
    MO_INT32 n;
    Kind kind;
    MO_INT32 index;
};
struct Words {
    Word w[kWordsMax];
    MO_INT32 count = 0;
    MO_UINT8 initial[kWordsMax];  // first letters of the name words
    MO_INT32 names = 0;
};

void add_word(Words *ws, const MO_UINT8 *a, MO_INT32 na, const MO_UINT8 *b, MO_INT32 nb, Kind kind, MO_INT32 index)
{
    if (ws->count >= kWordsMax || na + nb > kWordMax || na + nb < PVS_CARDWORD_MIN_LETTERS) return;
    Word &w = ws->w[ws->count];
    for (MO_INT32 k = 0; k < na; ++k)
        w.c[k] = a[k];
    for (MO_INT32 k = 0; k < nb; ++k)
        w.c[na + k] = b[k];
    w.n = na + nb;
    for (MO_INT32 e = 0; e < ws->count; ++e) {
        const Word &o = ws->w[e];
        bool same = o.n == w.n;
        for (MO_INT32 k = 0; k < w.n && same; ++k)
            same = o.c[k] == w.c[k];
        if (same) return;
    }
    w.kind = kind;
    w.index = index;
    ++ws->count;
}

// The letter runs of s[from..to) as words, with the joins of neighbours (and for a name the
// initial of one before the next).
void add_runs(Words *ws, const PVS_STRING *s, MO_INT32 from, MO_INT32 to, Kind kind)
{
    MO_UINT8 prev[kWordMax], run[kWordMax];
    MO_INT32 np = 0, nr = 0;
    for (MO_INT32 i = from; i <= to; ++i) {
        const MO_UINT16 c = i < to ? code_at(s, i) : 0;
        if (letter(c)) {
            if (nr < kWordMax) run[nr] = small(c);
            ++nr;
            continue;
        }
        if (kind == kHost && c != '.' && c != '-' && c != 0) {
            nr = np = 0;  // a host label holds only letters, digits and hyphens
            continue;
        }
        if (nr > 0 && nr <= kWordMax) {
            MO_INT32 index = -1;
            if (kind == kName && ws->names < kWordsMax) {
                index = ws->names;
                ws->initial[ws->names++] = run[0];
            }
            if (!(kind == kHost && nr == 3 && run[0] == 'w' && run[1] == 'w' && run[2] == 'w'))
                add_word(ws, run, nr, nullptr, 0, kind, index);
            if (np > 0 && kind != kHost) {
                add_word(ws, prev, np, run, nr, kind, -1);
                if (kind == kName) add_word(ws, prev, 1, run, nr, kind, -1);
            }
            for (MO_INT32 k = 0; k < nr; ++k)
                prev[k] = run[k];
            np = nr;
        } else if (nr > kWordMax) {
            np = 0;
        }
        nr = 0;
    }
}

// Where the host of an address starts and ends, and where its user name starts (-1: a web address).
struct Spans {
    MO_INT32 local = -1, at = -1, host = 0, end = 0;
};

Spans spans_of(const PVS_STRING *s)
{
    Spans p;
    const MO_INT32 n = count_of(s);
    // a label the clean-up left stands before a space (the keyword length may be that of a label
    // already removed)
    MO_INT32 start = 0;
    for (MO_INT32 i = 0; i < n && code_at(s, i) != '@'; ++i)
        if (code_at(s, i) == ' ') start = i + 1;
    p.end = n;
    if (s->category == PVS_CAT_EMAIL) {
        for (MO_INT32 i = start; i < n; ++i)
            if (code_at(s, i) == '@') p.at = i;
        if (p.at < 0) {
            p.host = p.end = 0;
            return p;
        }
        p.local = start;
        p.host = p.at + 1;
        return p;
    }
    p.host = start;
    for (MO_INT32 i = start; i + 2 < n; ++i)
        if (code_at(s, i) == ':' && code_at(s, i + 1) == '/' && code_at(s, i + 2) == '/') {
            p.host = i + 3;
            break;
        }
    for (MO_INT32 i = p.host; i < n; ++i)
        if (code_at(s, i) == '/') {
            p.end = i;
            break;
        }
    return p;
}

// One word of an address: its characters in the string.
struct Segment {
    MO_INT32 from, len;
    bool local;
};

// A digit of a letter's shape inside a word (a letter beside it, no digit).
bool digit_in_word(const PVS_STRING *s, MO_INT32 i, MO_INT32 from, MO_INT32 to)
{
    const MO_UINT16 c = code_at(s, i);
    if (c != '1' && c != '0') return false;
    const MO_UINT16 before = i > from ? code_at(s, i - 1) : 0, after = i + 1 < to ? code_at(s, i + 1) : 0;
    const bool digit_near = (before >= '0' && before <= '9') || (after >= '0' && after <= '9');
    return !digit_near && (letter(before) || letter(after));
}

bool word_char(const PVS_STRING *s, MO_INT32 i, MO_INT32 from, MO_INT32 to)
{
    const MO_UINT16 c = code_at(s, i);
    return letter(c) || c == '|' || c == '!' || stray_mark(c) || digit_in_word(s, i, from, to);
}

void add_segments(const PVS_STRING *s, MO_INT32 from, MO_INT32 to, bool local, Segment *out, MO_INT32 *count)
{
    for (MO_INT32 i = from; i < to;) {
        if (!word_char(s, i, from, to)) {
            ++i;
            continue;
        }
        MO_INT32 j = i, letters = 0;
        while (j < to && word_char(s, j, from, to)) {
            if (letter(code_at(s, j))) ++letters;
            ++j;
        }
        if (letters > 0 && *count < kSegmentsMax) out[(*count)++] = Segment{i, j - i, local};
        i = j;
    }
}

// Alignment of an address word with a card word: cost and the step into each cell.
struct Align {
    MO_INT32 cost[kWordMax + 1][kWordMax + 1];
    MO_UINT8 step[kWordMax + 1][kWordMax + 1];  // 1 one for one, 2 two for one, 3 one for two
};

// subs: a character may stand for another of its shape (else only split letters join, the one kind of
// edit that tells which of two readings is the wrong one); merged: a character may stand for two
// letters drawn close (not between two readings of one kind, where a split in one is a merge in
// the other).
MO_INT32 align(const MO_UINT8 *seg, MO_INT32 m, const MO_UINT8 *word, MO_INT32 n, Align *a, bool subs = true,
               bool merged = true)
{
    if (m <= 0 || n <= 0 || m > kWordMax || n > kWordMax) return -1;
    if (2 * m < n || m > 2 * n) return -1;  // a letter takes one character or two, a character one or two
    for (MO_INT32 i = 0; i <= m; ++i)
        for (MO_INT32 j = 0; j <= n; ++j)
            a->cost[i][j] = kNever;
    a->cost[0][0] = 0;
    for (MO_INT32 i = 0; i < m; ++i)
        for (MO_INT32 j = 0; j < n; ++j) {
            const MO_INT32 here = a->cost[i][j];
            if (here >= kNever) continue;
            const MO_UINT8 c = seg[i], w = word[j];
            MO_INT32 one = kNever;
            if (small(c) == w)
                one = here;
            else if (subs && same_shape(c, w))
                one = here + 1;
            if (one < a->cost[i + 1][j + 1]) {
                a->cost[i + 1][j + 1] = one;
                a->step[i + 1][j + 1] = 1;
            }
            // two letters read as one character
            if (merged && j + 1 < n && one_as_two(c, w, word[j + 1]) && here + 1 < a->cost[i + 1][j + 2]) {
                a->cost[i + 1][j + 2] = here + 1;
                a->step[i + 1][j + 2] = 3;
            }
            if (i + 1 >= m) continue;
            const MO_UINT8 d = seg[i + 1];
            const bool split = two_as_one(c == 'I' ? c : small(c), d == 'I' ? d : small(d)) == w;
            const bool pair = split || (stray_mark(c) && letter(d) && (subs || small(d) == w)) ||
                              (letter(c) && stray_mark(d) && (subs || small(c) == w));
            if (pair && here + 1 < a->cost[i + 2][j + 1]) {
                a->cost[i + 2][j + 1] = here + 1;
                a->step[i + 2][j + 1] = 2;
            }
        }
    return a->cost[m][n] >= kNever ? -1 : a->cost[m][n];
}

// Characters of s[from..from+len) as bytes (0 for a double-byte code).
void bytes_of(const PVS_STRING *s, MO_INT32 from, MO_INT32 len, MO_UINT8 *out)
{
    for (MO_INT32 k = 0; k < len; ++k) {
        const MO_UINT16 c = code_at(s, from + k);
        out[k] = c < 0x100 ? static_cast<MO_UINT8>(c) : 0;
    }
}

// The card word that the segment reads as by shape edits, when one alone fits; -1 none (or the
// segment equals a word: *equal then holds it).
MO_INT32 fitting_word(const MO_UINT8 *seg, MO_INT32 m, const Words &ws, bool hosts, MO_INT32 *equal, Align *a)
{
    *equal = -1;
    MO_INT32 found = -1;
    for (MO_INT32 e = 0; e < ws.count; ++e) {
        const Word &w = ws.w[e];
        if ((w.kind == kHost) != hosts) continue;
        const MO_INT32 cost = align(seg, m, w.c, w.n, a, !hosts, !hosts);
        if (cost == 0) {
            *equal = e;
            return -1;
        }
        if (cost < 0 || cost > pvs_post_cardword_edits(w.n)) continue;
        if (found >= 0) return -2;  // two words fit: no telling which
        found = e;
    }
    return found;
}

// Character at becomes two, each half its width (false when the string is full).
bool split_char(PVS_STRING *s, MO_INT32 at)
{
    const MO_INT32 n = count_of(s);
    if (n >= PVS_CHARS || at < 0 || at >= n) return false;
    for (MO_INT32 k = n; k > at; --k)
        s->ch[k] = s->ch[k - 1];
    PVS_CHAR &left = s->ch[at], &right = s->ch[at + 1];
    left.width = right.width / 2;
    right.x = left.x + left.width;
    right.width -= left.width;
    s->char_num = n + 1;
    return true;
}

// Writes word w over the segment by the steps of its alignment, from the end so that earlier
// positions hold; capitals when the segment's letters are all capitals (in a user name).
void rewrite(PVS_STRING *s, const Segment &g, const MO_UINT8 *seg, const Word &w, Align *a)
{
    bool capitals = false;
    if (g.local) {
        MO_INT32 up = 0, low = 0;
        for (MO_INT32 k = 0; k < g.len; ++k) {
            if (stroke(seg[k])) continue;
            if (upper(seg[k])) ++up;
            if (seg[k] >= 'a' && seg[k] <= 'z') ++low;
        }
        capitals = up > 0 && low == 0;
    }
    align(seg, g.len, w.c, w.n, a, w.kind != kHost, w.kind != kHost);
    // room for the characters that become two
    MO_INT32 i = g.len, j = w.n, more = 0;
    while (i > 0 && j > 0) {
        const MO_UINT8 step = a->step[i][j];
        more += step == 3 ? 1 : 0;
        i -= step == 2 ? 2 : 1;
        j -= step == 3 ? 2 : 1;
    }
    if (count_of(s) + more > PVS_CHARS) return;
    i = g.len, j = w.n;
    while (i > 0 && j > 0) {
        const MO_UINT16 code = static_cast<MO_UINT16>(capitals ? w.c[j - 1] - 0x20 : w.c[j - 1]);
        const MO_INT32 at = g.from + i - (a->step[i][j] == 2 ? 2 : 1);
        if (a->step[i][j] == 2) {
            s->ch[at].width = s->ch[at + 1].x + s->ch[at + 1].width - s->ch[at].x;
            pvs_post_set_reading(s, at, code);
            pvs_post_remove_chars(s, at + 1, 1);
            i -= 2;
        } else if (a->step[i][j] == 3) {
            split_char(s, at);
            pvs_post_set_reading(s, at + 1, code);
            pvs_post_set_reading(s, at, static_cast<MO_UINT16>(capitals ? w.c[j - 2] - 0x20 : w.c[j - 2]));
            i -= 1;
            --j;
        } else {
            if (small(seg[i - 1]) != w.c[j - 1]) pvs_post_set_reading(s, at, code);
            i -= 1;
        }
        --j;
    }
}

bool address(const PVS_STRING &s)
{
    return (s.category == PVS_CAT_EMAIL || s.category == PVS_CAT_URL) && s.string_index != -1;
}

// A user name of one word, a capital L and a word of the name: the L is the initial of the
// name's other word and a dot read as one letter (a stem letter whose dot makes the foot: "f." for
// "L"), when that initial is a stem letter other than l. The word takes the name word's letters.
bool initial_and_dot(PVS_STRING *s, const Segment *segs, MO_INT32 ns, const Words &ws, Align *a)
{
    MO_INT32 local = -1;
    for (MO_INT32 g = 0; g < ns; ++g) {
        if (!segs[g].local) continue;
        if (local >= 0) return false;
        local = g;
    }
    if (local < 0 || ws.names != 2) return false;
    const Segment &g = segs[local];
    if (g.len < PVS_CARDWORD_MIN_LETTERS + 1 || g.len > kWordMax || code_at(s, g.from) != 'L') return false;
    MO_UINT8 seg[kWordMax];
    bytes_of(s, g.from, g.len, seg);
    MO_INT32 found = -1, cost = -1;
    for (MO_INT32 e = 0; e < ws.count; ++e) {
        const Word &w = ws.w[e];
        if (w.kind != kName || w.index < 0) continue;
        const MO_INT32 c = align(seg + 1, g.len - 1, w.c, w.n, a);
        if (c < 0 || c > pvs_post_cardword_edits(w.n)) continue;
        if (found >= 0) return false;
        found = e;
        cost = c;
    }
    if (found < 0) return false;
    const MO_UINT8 initial = ws.initial[1 - ws.w[found].index];
    if (initial == 'l' || !in_row(kShapes[0], initial)) return false;
    bool capitals = true;
    for (MO_INT32 k = 1; k < g.len; ++k)
        capitals = capitals && !(seg[k] >= 'a' && seg[k] <= 'z');
    if (count_of(s) + ws.w[found].n + 1 > PVS_CHARS) return false;
    if (cost > 0) rewrite(s, Segment{g.from + 1, g.len - 1, true}, seg + 1, ws.w[found], a);
    split_char(s, g.from);
    pvs_post_set_reading(s, g.from, static_cast<MO_UINT16>(capitals ? initial - 0x20 : initial));
    pvs_post_set_reading(s, g.from + 1, '.');
    return true;
}

// The words of one address mended against the card words of one kind group; the count changed.
MO_INT32 mend_address(PVS_STRING *s, const Words &ws, bool hosts, Align *a)
{
    const Spans p = spans_of(s);
    Segment segs[kSegmentsMax];
    MO_INT32 ns = 0;
    if (!hosts && p.local >= 0) add_segments(s, p.local, p.at, true, segs, &ns);
    add_segments(s, p.host, p.end, false, segs, &ns);
    MO_INT32 fit[kSegmentsMax], equal[kSegmentsMax];
    for (MO_INT32 g = 0; g < ns; ++g) {
        MO_UINT8 seg[kWordMax];
        fit[g] = equal[g] = -1;
        if (segs[g].len > kWordMax) continue;
        bytes_of(s, segs[g].from, segs[g].len, seg);
        fit[g] = fitting_word(seg, segs[g].len, ws, hosts, &equal[g], a);
    }
    MO_INT32 changed = 0;
    if (!hosts && initial_and_dot(s, segs, ns, ws, a)) {
        ++changed;
        for (MO_INT32 g = 0; g < ns; ++g)
            if (segs[g].local) fit[g] = -1;
    }
    // a lone letter of a user name whose other word is one of the name's words: the initial of
    // another name word it is a shape of, when it is none of them and one alone fits
    MO_INT32 initial_at = -1;
    MO_UINT8 initial = 0;
    if (!hosts) {
        MO_INT32 lone = -1, named = -1, locals = 0;
        for (MO_INT32 g = 0; g < ns; ++g) {
            if (!segs[g].local) continue;
            ++locals;
            const MO_INT32 e = equal[g] >= 0 ? equal[g] : fit[g];
            if (segs[g].len == 1) lone = g;
            if (e >= 0 && ws.w[e].kind == kName && ws.w[e].index >= 0) named = ws.w[e].index;
        }
        if (locals == 2 && lone >= 0 && named >= 0) {
            const MO_UINT8 c = static_cast<MO_UINT8>(code_at(s, segs[lone].from));
            MO_INT32 fits = 0;
            bool is_one = false;
            for (MO_INT32 k = 0; k < ws.names; ++k) {
                if (k == named) continue;
                if (small(c) == ws.initial[k]) is_one = true;
                if (same_shape(c, ws.initial[k]) && ws.initial[k] != initial) {
                    initial = ws.initial[k];
                    ++fits;
                }
            }
            if (!is_one && fits == 1) initial_at = segs[lone].from;
        }
    }
    for (MO_INT32 g = ns - 1; g >= 0; --g) {
        if (segs[g].from == initial_at) {
            bool capitals = false;
            for (MO_INT32 k = p.local; k < p.at; ++k)
                capitals = capitals || (upper(code_at(s, k)) && !stroke(code_at(s, k)));
            pvs_post_set_reading(s, initial_at, static_cast<MO_UINT16>(capitals ? initial - 0x20 : initial));
            ++changed;
            continue;
        }
        if (fit[g] < 0) continue;
        MO_UINT8 seg[kWordMax];
        bytes_of(s, segs[g].from, segs[g].len, seg);
        rewrite(s, segs[g], seg, ws.w[fit[g]], a);
        ++changed;
    }
    return changed;
}

// ---- card words read against the addresses ----------------------------------------------------

// A sign left of a letter that lost a stroke ("\\fter" for "After", "l`ern" for "Fern").
bool broken_mark(MO_UINT16 c)
{
    return c == '\\' || c == '`' || c == '\'' || c == '/';
}

// Characters at the start of a card word that stand for a capital with a stroke lost: a broken
// mark, or a stroke and a broken mark; 0 when the word opens otherwise.
MO_INT32 lost_stroke(const MO_UINT8 *w, MO_INT32 n)
{
    if (n > 1 && broken_mark(w[0]) && letter(w[1])) return 1;
    if (n > 2 && (w[0] == 'l' || w[0] == 'I' || w[0] == '1' || w[0] == '|') && broken_mark(w[1]) && letter(w[2]))
        return 2;
    return 0;
}

// The address words read cleanly: letters alone between separators, in one case.
struct Clean {
    MO_UINT8 c[kWordMax];
    MO_INT32 n;
    bool local;
};
struct Cleans {
    Clean w[kSegmentsMax * 2];
    MO_INT32 count = 0;
};

bool separator(MO_UINT16 c)
{
    return c == '.' || c == '_' || c == '-' || c == '@' || c == '/' || c == ':' || c == ' ' || c == 0;
}

void add_clean(Cleans *cs, const PVS_STRING *s, MO_INT32 from, MO_INT32 to, bool local)
{
    for (MO_INT32 i = from; i < to;) {
        if (!letter(code_at(s, i))) {
            ++i;
            continue;
        }
        MO_INT32 j = i, up = 0, low = 0;
        for (; j < to && letter(code_at(s, j)); ++j)
            (upper(code_at(s, j)) ? up : low) += 1;
        const MO_UINT16 before = i > from ? code_at(s, i - 1) : 0, after = j < to ? code_at(s, j) : 0;
        const MO_INT32 n = j - i;
        if (separator(before) && separator(after) && (up == 0 || low == 0) && n >= PVS_CARDWORD_MIN_LETTERS &&
            n <= kWordMax && cs->count < kSegmentsMax * 2) {
            Clean &c = cs->w[cs->count];
            for (MO_INT32 k = 0; k < n; ++k)
                c.c[k] = small(code_at(s, i + k));
            c.n = n;
            c.local = local;
            bool known = false;
            for (MO_INT32 e = 0; e < cs->count && !known; ++e) {
                known = cs->w[e].n == n;
                for (MO_INT32 k = 0; k < n && known; ++k)
                    known = cs->w[e].c[k] == c.c[k];
            }
            if (!known) ++cs->count;
        }
        i = j;
    }
}

// Shape edits that make the card word w[0..n) read as the clean address word c (a lost stroke at
// its start, letters split or merged; no letter for another), or -1. edited (may be null): the
// characters of the word an edit takes.
MO_INT32 card_word_cost(const MO_UINT8 *w, MO_INT32 n, const Clean &c, Align *a, bool *edited = nullptr)
{
    const MO_INT32 lost = lost_stroke(w, n);
    if (lost == 0)
        for (MO_INT32 k = 0; k < n; ++k)
            if (!letter(w[k])) return -1;
    const MO_INT32 skip = lost > 0 ? 1 : 0;
    const MO_INT32 cost = align(w + lost, n - lost, c.c + skip, c.n - skip, a, false);
    if (cost < 0) return -1;
    if (edited != nullptr) {
        for (MO_INT32 k = 0; k < n; ++k)
            edited[k] = k < lost;
        MO_INT32 i = n - lost, j = c.n - skip;
        while (i > 0 && j > 0) {
            const MO_UINT8 step = a->step[i][j];
            if (step == 2) edited[lost + i - 2] = true;
            if (step != 1) edited[lost + i - 1] = true;
            i -= step == 2 ? 2 : 1;
            j -= step == 3 ? 2 : 1;
        }
    }
    return cost + skip;
}

// Whether each character an edit takes was read in doubt: a score above kDoubtScore and above
// twice the mean score of the word's other letters (a letter read with confidence stays, whatever
// the address says: the address may be the one misread).
constexpr MO_INT32 kDoubtScore = 80;
bool read_in_doubt(const PVS_STRING *s, MO_INT32 from, MO_INT32 len, const bool *edited)
{
    MO_INT32 sum = 0, others = 0;
    for (MO_INT32 k = 0; k < len; ++k)
        if (!edited[k]) {
            sum += pvs_char_score(&s->ch[from + k], 0);
            ++others;
        }
    for (MO_INT32 k = 0; k < len; ++k) {
        if (!edited[k]) continue;
        const MO_INT32 score = pvs_char_score(&s->ch[from + k], 0);
        if (score < kDoubtScore || (others > 0 && score * others <= 2 * sum)) return false;
    }
    return true;
}

// Whether the card word is a keyword of the dictionary (read right, then).
bool keyword(PVS_SRCH_HANDLE *h, const MO_UINT8 *w, MO_INT32 n)
{
    if (h == nullptr) return false;
    MO_UINT16 key[kWordMax + 1];
    for (MO_INT32 k = 0; k < n; ++k)
        key[k] = w[k];
    key[n] = 0;
    return pvs_srch_awnn(h, key, PVS_SRCH_EXACT) >= 0 && h->result_len > 0;
}

// The card word at from (len characters) spelt as the clean word c: a first capital where the
// word opens with one (or with a lost stroke), capitals where it is printed in them.
void respell(PVS_STRING *s, MO_INT32 from, MO_INT32 len, const MO_UINT8 *w, const Clean &c)
{
    const MO_INT32 n = count_of(s);
    if (n - len + c.n > PVS_CHARS) return;
    MO_INT32 up = 0, low = 0;
    for (MO_INT32 k = 1; k < len; ++k) {
        if (upper(w[k])) ++up;
        if (w[k] >= 'a' && w[k] <= 'z') ++low;
    }
    const bool capitals = up > 1 && low == 0;
    const bool first = lost_stroke(w, len) > 0 || !(w[0] >= 'a' && w[0] <= 'z') || capitals;
    PVS_CHAR made[kWordMax];
    const MO_INT32 x0 = s->ch[from].x, x1 = s->ch[from + len - 1].x + s->ch[from + len - 1].width;
    for (MO_INT32 k = 0; k < c.n; ++k) {
        made[k] = s->ch[from + (k * len / c.n < len ? k * len / c.n : len - 1)];
        made[k].x = x0 + (x1 - x0) * k / c.n;
        made[k].width = (x1 - x0) * (k + 1) / c.n - (x1 - x0) * k / c.n;
    }
    if (c.n != len)
        memmove(&s->ch[from + c.n], &s->ch[from + len], sizeof(PVS_CHAR) * static_cast<size_t>(n - from - len));
    for (MO_INT32 k = 0; k < c.n; ++k) {
        s->ch[from + k] = made[k];
        const bool cap = k == 0 ? first : capitals;
        pvs_post_set_reading(s, from + k, static_cast<MO_UINT16>(cap ? c.c[k] - 0x20 : c.c[k]));
    }
    s->char_num = n - len + c.n;
}

// A card word: its characters in the string, read as bytes (a closing '.' or ',' left out).
struct CardWord {
    MO_INT32 from, len;
    MO_UINT8 c[kWordMax];
};

// The words of s between spaces, at most max; the count.
MO_INT32 card_words(const PVS_STRING *s, CardWord *out, MO_INT32 max)
{
    const MO_INT32 n = count_of(s);
    MO_INT32 count = 0;
    for (MO_INT32 i = 0; i < n && count < max;) {
        if (code_at(s, i) == ' ') {
            ++i;
            continue;
        }
        MO_INT32 j = i;
        while (j < n && code_at(s, j) != ' ')
            ++j;
        MO_INT32 e = j;
        while (e > i && (code_at(s, e - 1) == '.' || code_at(s, e - 1) == ','))
            --e;
        if (e - i > 0 && e - i <= kWordMax) {
            CardWord &w = out[count++];
            w.from = i;
            w.len = e - i;
            bytes_of(s, i, e - i, w.c);
        }
        i = j;
    }
    return count;
}

// The one clean address word the card word fits, -1 none (or one it equals), -2 more than one.
MO_INT32 fitting_clean(const CardWord &w, const Cleans &cs, Align *a)
{
    MO_INT32 found = -1;
    for (MO_INT32 e = 0; e < cs.count; ++e) {
        const MO_INT32 cost = card_word_cost(w.c, w.len, cs.w[e], a);
        if (cost == 0) return -1;
        if (cost < 0 || cost > pvs_post_cardword_edits(cs.w[e].n)) continue;
        if (found >= 0) return -2;
        found = e;
    }
    return found;
}

// A name cut in two on its line: the one word right after it, a word of the mail address's user
// name as the name's other words are, joins it.
bool join_cut_name(PVS_STRING *list, MO_INT32 count, MO_INT32 i, Align *a)
{
    PVS_STRING &name = list[i];
    Cleans locals;
    for (MO_INT32 e = 0; e < count; ++e) {
        const PVS_STRING &t = list[e];
        if (t.string_index == -1 || t.category != PVS_CAT_EMAIL) continue;
        const Spans p = spans_of(&t);
        if (p.local >= 0) add_clean(&locals, &t, p.local, p.at, true);
    }
    if (locals.count < 2) return false;
    // a word of the name is a word of the user name
    CardWord words[8];
    const MO_INT32 nw = card_words(&name, words, 8);
    MO_INT32 named = -1;
    for (MO_INT32 q = 0; q < nw && named < 0; ++q)
        for (MO_INT32 e = 0; e < locals.count && named < 0; ++e)
            if (card_word_cost(words[q].c, words[q].len, locals.w[e], a) == 0) named = e;
    if (named < 0) return false;
    for (MO_INT32 j = 0; j < count; ++j) {
        PVS_STRING &b = list[j];
        if (j == i || b.string_index == -1 || b.category != 0 || !pvs_post_right_after_on_line(&name, &b)) continue;
        CardWord rest[2];
        if (card_words(&b, rest, 2) != 1 || rest[0].len != count_of(&b)) continue;
        bool fits = false;
        for (MO_INT32 e = 0; e < locals.count && !fits; ++e) {
            const MO_INT32 cost = e == named ? -1 : card_word_cost(rest[0].c, rest[0].len, locals.w[e], a);
            fits = cost >= 0 && cost <= pvs_post_cardword_edits(locals.w[e].n);
        }
        if (!fits || !pvs_post_append_string(&name, &b, 1)) continue;
        pvs_post_take_box(&name, &b);
        b.keyword_len = 0;
        return true;
    }
    return false;
}

}  // namespace

MO_INT32 pvs_post_card_words_by_addresses(PVS_STRING *list, MO_INT32 count, MO_INT32 from, MO_INT32 to,
                                          PVS_SRCH_HANDLE *h)
{
    if (list == nullptr || count <= 0) return 0;
    if (count > PVS_LIST_STRINGS) count = PVS_LIST_STRINGS;
    if (to > count) to = count;
    if (from < 0) from = 0;
    Align a;
    MO_INT32 changed = 0;
    for (MO_INT32 i = from; i < to; ++i)
        if (list[i].string_index != -1 && list[i].category == PVS_CAT_NAME && join_cut_name(list, count, i, &a))
            ++changed;
    Cleans cs;
    for (MO_INT32 i = 0; i < count; ++i) {
        if (!address(list[i])) continue;
        const Spans p = spans_of(&list[i]);
        if (p.local >= 0) add_clean(&cs, &list[i], p.local, p.at, true);
        add_clean(&cs, &list[i], p.host, p.end, false);
    }
    if (cs.count == 0) return changed;
    for (MO_INT32 i = from; i < to; ++i) {
        PVS_STRING *s = &list[i];
        if (s->string_index == -1 || !(s->category == PVS_CAT_NAME || (s->category & PVS_CAT_COMPANY))) continue;
        CardWord words[12];
        const MO_INT32 nw = card_words(s, words, 12);
        // from the last word, so that a word respelt leaves the places of the earlier ones
        for (MO_INT32 q = nw - 1; q >= 0; --q) {
            const CardWord &w = words[q];
            const MO_INT32 e = fitting_clean(w, cs, &a);
            if (e < 0 || (lost_stroke(w.c, w.len) == 0 && keyword(h, w.c, w.len))) continue;
            bool edited[kWordMax];
            card_word_cost(w.c, w.len, cs.w[e], &a, edited);
            if (!read_in_doubt(s, w.from, w.len, edited)) continue;
            respell(s, w.from, w.len, w.c, cs.w[e]);
            ++changed;
        }
    }
    return changed;
}

MO_INT32 pvs_post_cardword_edits(MO_INT32 len)
{
    if (len < PVS_CARDWORD_MIN_LETTERS) return 0;
    if (len <= 6) return 1;
    return len <= 11 ? 2 : 3;
}

MO_INT32 pvs_post_cardword_cost(const MO_UINT8 *seg, MO_INT32 m, const MO_UINT8 *word, MO_INT32 n)
{
    if (seg == nullptr || word == nullptr) return -1;
    Align a;
    return align(seg, m, word, n, &a);
}

MO_INT32 pvs_post_addresses_by_card_words(PVS_STRING *list, MO_INT32 count, MO_INT32 from, MO_INT32 to)
{
    if (list == nullptr || count <= 0) return 0;
    if (count > PVS_LIST_STRINGS) count = PVS_LIST_STRINGS;
    if (to > count) to = count;
    if (from < 0) from = 0;
    Words ws;
    for (MO_INT32 i = 0; i < count; ++i) {
        const PVS_STRING &t = list[i];
        if (t.string_index == -1) continue;
        if (t.category == PVS_CAT_NAME) add_runs(&ws, &t, 0, count_of(&t), kName);
        if (t.category & PVS_CAT_COMPANY) add_runs(&ws, &t, 0, count_of(&t), kCompany);
    }
    Align a;
    MO_INT32 changed = 0;
    if (ws.count > 0)
        for (MO_INT32 i = from; i < to; ++i)
            if (address(list[i])) changed += mend_address(&list[i], ws, false, &a);
    // then the hosts against each other's labels, by split letters only
    for (MO_INT32 i = from; i < to; ++i) {
        if (!address(list[i])) continue;
        Words hosts;
        for (MO_INT32 j = 0; j < count; ++j) {
            if (j == i || !address(list[j])) continue;
            const Spans p = spans_of(&list[j]);
            add_runs(&hosts, &list[j], p.host, p.end, kHost);
        }
        if (hosts.count > 0) changed += mend_address(&list[i], hosts, true, &a);
    }
    return changed;
}
