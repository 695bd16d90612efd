#include "pvs_address.h"

#include <string.h>

#include "pvs_corr.h"
#include "pvs_lookalike.h"
#include "pvs_post.h"

namespace {

/* Top-level domains an address on a card ends with, and second levels under country ones. */
const char *const kTopLevel[] = {"com", "net", "org", "edu", "gov", "info", "biz", "jp", "uk", "de", "fr", "it", "es",
                                 "nl",  "ch",  "at",  "be",  "se",  "no",   "dk",  "fi", "ie", "us", "ca", "au", "nz",
                                 "cn",  "kr",  "tw",  "hk",  "sg",  "in",   "eu",  "io", "co", "tv", "me"};
/* Pieces the three letters of "www" are read as at most: two for each. */
constexpr MO_INT32 kWwwPiecesMost = 6;
const char *const kSecondLevel[] = {"co", "ne", "or", "ac", "go", "ed", "gr", "lg", "ad", "org", "gov", "com", "net"};

MO_INT32 count_of(const PVS_STRING *s)
{
    return s->char_num < 0 ? 0 : (s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num);
}

MO_UINT16 code_at(const PVS_STRING *s, MO_INT32 i)
{
    return pvs_char_code(&s->ch[i], 0);
}

bool lower_letter(MO_UINT16 c)
{
    return c >= 'a' && c <= 'z';
}
bool upper_letter(MO_UINT16 c)
{
    return c >= 'A' && c <= 'Z';
}
bool digit(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}
MO_UINT16 to_lower(MO_UINT16 c)
{
    return upper_letter(c) ? static_cast<MO_UINT16>(c + 0x20) : c;
}
/* Shapes of one upright stroke. */
bool stroke(MO_UINT16 c)
{
    return c == 'l' || c == 'I' || c == '1' || c == '|' || c == 'i' || c == '!';
}
bool bracket(MO_UINT16 c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '<' || c == '>';
}

/* The first of `codes` among the candidates of character i, or 0. */
MO_UINT16 first_of(const PVS_STRING *s, MO_INT32 i, const char *codes)
{
    const PVS_CHAR *c = &s->ch[i];
    const MO_INT32 n = c->cand_num < 0 ? 0 : (c->cand_num > PVS_CANDIDATES ? PVS_CANDIDATES : c->cand_num);
    for (MO_INT32 k = 0; k < n; ++k)
        for (const char *w = codes; *w != 0; ++w)
            if (pvs_char_code(c, k) == static_cast<MO_UINT8>(*w)) return static_cast<MO_UINT16>(*w);
    return 0;
}

/* A copy of character `from` read as code, inserted before position at; false when full. */
bool insert_char(PVS_STRING *s, MO_INT32 at, MO_INT32 from, MO_UINT16 code)
{
    const MO_INT32 n = count_of(s);
    if (n >= PVS_CHARS || at < 0 || at > n || from < 0 || from >= n) return false;
    PVS_CHAR copy = s->ch[from];
    memmove(&s->ch[at + 1], &s->ch[at], sizeof(PVS_CHAR) * static_cast<size_t>(n - at));
    s->ch[at] = copy;
    s->ch[at].width = 0;
    pvs_post_set_reading(s, at, code);
    s->char_num = n + 1;
    return true;
}

/* Whether characters [from, to) read as word (small letters). */
bool reads_as(const PVS_STRING *s, MO_INT32 from, MO_INT32 to, const char *word)
{
    const MO_INT32 len = static_cast<MO_INT32>(strlen(word));
    if (to - from != len) return false;
    for (MO_INT32 k = 0; k < len; ++k)
        if (to_lower(code_at(s, from + k)) != static_cast<MO_UINT8>(word[k])) return false;
    return true;
}

template <size_t N>
MO_INT32 known(const PVS_STRING *s, MO_INT32 from, MO_INT32 to, const char *const (&words)[N])
{
    for (size_t w = 0; w < N; ++w)
        if (reads_as(s, from, to, words[w])) return static_cast<MO_INT32>(strlen(words[w]));
    return 0;
}

MO_INT32 find_code(const PVS_STRING *s, MO_INT32 from, MO_INT32 to, MO_UINT16 code)
{
    for (MO_INT32 i = from; i < to; ++i)
        if (code_at(s, i) == code) return i;
    return -1;
}

/* The pair at i read as one character over both boxes. */
void join_pair_as(PVS_STRING *s, MO_INT32 i, MO_UINT16 code)
{
    s->ch[i].width = s->ch[i + 1].x + s->ch[i + 1].width - s->ch[i].x;
    pvs_post_set_reading(s, i, code);
    pvs_post_remove_chars(s, i + 1, 1);
}

bool at_piece(MO_UINT16 c)
{
    return bracket(c) || stroke(c) || lower_letter(c) || upper_letter(c);
}

/* The at sign read as two pieces, one of them a bracket ("l]", "(a", "[c"): the pair becomes "@". */
void join_at_sign(PVS_STRING *s)
{
    const MO_INT32 n = count_of(s);
    if (find_code(s, 0, n, '@') >= 0) return;
    for (MO_INT32 i = 1; i + 1 < n; ++i) {
        const MO_UINT16 a = code_at(s, i), b = code_at(s, i + 1);
        if (!(bracket(a) || bracket(b)) || !at_piece(a) || !at_piece(b)) continue;
        /* the host after it must hold a dot, and the pieces stand between address characters */
        if (find_code(s, i + 2, n, '.') < 0 || bracket(code_at(s, i - 1)) || (i + 2 < n && bracket(code_at(s, i + 2))))
            continue;
        join_pair_as(s, i, '@');
        return;
    }
}

/* A letter cut in two, both halves read as colons or semicolons ("hayat;:.jp"): an address
 * holds no such pair. It is an e whose bar broke when a half can read as c or e (a c keeps its
 * ends joined to its bow), else the first small letter among the first half's candidates. */
void join_split_letters(PVS_STRING *s)
{
    for (MO_INT32 i = 1; i + 1 < count_of(s); ++i) {
        auto dots = [](MO_UINT16 c) { return c == ':' || c == ';'; };
        if (!dots(code_at(s, i)) || !dots(code_at(s, i + 1)) || !lower_letter(code_at(s, i - 1))) continue;
        if (i + 2 < count_of(s) && code_at(s, i + 2) == '/') continue; /* the scheme's colon */
        const MO_UINT16 letter = first_of(s, i, "ce") != 0 || first_of(s, i + 1, "ce") != 0
                                     ? 'e'
                                     : first_of(s, i, "abcdefghijklmnopqrstuvwxyz");
        if (letter == 0) continue;
        join_pair_as(s, i, letter);
    }
}

/* A label before the address ("E-mail:", "Mail ", a misread "E-maiI:"): everything up to the
 * last colon or space before the at sign, or a label word at the start followed by a stroke
 * that stood for the colon. */
const char *const kMailLabels[] = {"e-mail", "email", "mail"};

/* Whether characters [0, len) read as the label word, its i and l as strokes, its capital
 * misread as a sign or digit ("4ail"). */
bool label_word(const PVS_STRING *s, const char *label, MO_INT32 len)
{
    for (MO_INT32 k = 0; k < len; ++k) {
        const MO_UINT16 c = to_lower(code_at(s, k));
        const MO_UINT8 want = static_cast<MO_UINT8>(label[k]);
        const bool capital = k == 0 && !lower_letter(c) && !upper_letter(c) && c != '.' && c != '-' && c != '_';
        if (!(c == want || ((want == 'i' || want == 'l') && stroke(c)) || capital)) return false;
    }
    return true;
}

bool address_char(MO_UINT16 c)
{
    return lower_letter(c) || upper_letter(c) || digit(c) || c == '.' || c == '-' || c == '_';
}

/* The label ends at the separator cut: everything up to it goes, unless a label word stands
 * before it with its colon and the address's first letters after that ("E-mail:e mi.nishida",
 * the space read one letter late): those letters stay with the address. */
void drop_label_at(PVS_STRING *s, MO_INT32 cut)
{
    for (const char *label : kMailLabels) {
        const MO_INT32 len = static_cast<MO_INT32>(strlen(label));
        if (len >= cut || !label_word(s, label, len)) continue;
        const MO_UINT16 sep = code_at(s, len);
        if (sep != ':' && sep != ';') continue;
        MO_INT32 start = len + 1;
        while (start < cut && code_at(s, start) == ' ')
            ++start;
        bool letters = start < cut;
        for (MO_INT32 i = start; i < cut && letters; ++i)
            letters = address_char(code_at(s, i));
        if (!letters) continue;
        pvs_post_remove_chars(s, cut, 1);
        pvs_post_remove_chars(s, 0, start);
        return;
    }
    pvs_post_remove_chars(s, 0, cut + 1);
}

void drop_label(PVS_STRING *s)
{
    const MO_INT32 at = find_code(s, 1, count_of(s), '@');
    if (at < 0) return;
    MO_INT32 cut = -1;
    for (MO_INT32 i = 0; i < at - 1; ++i) {
        const MO_UINT16 c = code_at(s, i);
        if (c != ':' && c != ' ' && c != ';') continue;
        /* a colon after a small letter and before a mark no address opens with ("naok:_yoshioka"):
         * an i of the local part (its dot over a short stroke) read as a colon, not a label's end */
        const MO_UINT16 next = code_at(s, i + 1);
        if (c != ' ' && i > 0 && lower_letter(code_at(s, i - 1)) && (next == '_' || next == '.' || next == '-')) {
            pvs_post_set_reading(s, i, 'i');
            continue;
        }
        cut = i;
    }
    if (cut >= 0) {
        drop_label_at(s, cut);
        return;
    }
    /* a label word read with strokes for its i and l, then a stroke or dot for the colon */
    for (const char *label : kMailLabels) {
        const MO_INT32 len = static_cast<MO_INT32>(strlen(label));
        if (len + 2 > at) continue;
        const bool match = label_word(s, label, len);
        /* a bare "mail" is a label only as printed, with its capital: "mailing@" is an address */
        if (!match || (label[0] == 'm' && lower_letter(code_at(s, 0)))) continue;
        const MO_UINT16 sep = code_at(s, len);
        if (sep == '.' || sep == ',' || sep == '1' || sep == 'i' || sep == 'I' || sep == '|') {
            pvs_post_remove_chars(s, 0, len + 1);
            return;
        }
    }
}

/* The last stem of an m read apart as a bar ("enli" for "emi"): a bar touching the n before it
 * and no taller than the n is no tall letter; the pair is the m. */
void m_in_two(PVS_STRING *s)
{
    for (MO_INT32 i = 1; i < count_of(s); ++i) {
        const PVS_CHAR &n = s->ch[i - 1], &bar = s->ch[i];
        const MO_UINT16 c = code_at(s, i);
        if (code_at(s, i - 1) != 'n' || !(c == 'l' || c == '1' || c == 'I' || c == '|')) continue;
        if (n.height <= 0 || bar.height <= 0 || bar.x - (n.x + n.width) > 1) continue;
        const MO_INT32 slack = n.height / 8 + 1;
        if (bar.y + slack < n.y || bar.y + bar.height > n.y + n.height + slack) continue;
        join_pair_as(s, i - 1, 'm');
    }
}

/* Upright strokes: '1' in a run of digits; a small 'l' or 'i' (by the candidates' order) inside
 * a word of small letters, or for a capital I or bar where the address has no other capitals. */
void strokes(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    bool capitals = false;
    for (MO_INT32 i = from; i < to; ++i) {
        const MO_UINT16 c = code_at(s, i);
        capitals = capitals || (upper_letter(c) && c != 'I');
    }
    for (MO_INT32 i = from; i < to;) {
        if (!stroke(code_at(s, i))) {
            ++i;
            continue;
        }
        MO_INT32 end = i;
        while (end < to && stroke(code_at(s, end)))
            ++end;
        const MO_UINT16 before = i > from ? code_at(s, i - 1) : 0, after = end < to ? code_at(s, end) : 0;
        const bool digits = digit(before) || digit(after);
        const bool word = lower_letter(before) || lower_letter(after);
        for (MO_INT32 k = i; k < end; ++k) {
            const MO_UINT16 c = code_at(s, k);
            if (digits) {
                if (c != '1' && c != 'i' && (c != 'l' || first_of(s, k, "1") != 0)) pvs_post_set_reading(s, k, '1');
                continue;
            }
            if (c == 'l' || c == 'i') continue;
            const MO_UINT16 letter = first_of(s, k, "li");
            /* a one that a small letter follows, or an initial before its dot, is a letter: the
               line reader gives a bar with its dot apart the i, so an undotted one is an l */
            const bool initial =
                i == from && end == i + 1 && after == '.' && end + 1 < to && lower_letter(code_at(s, end + 1));
            if (word && letter != 0)
                pvs_post_set_reading(s, k, letter);
            else if ((c == 'I' && !capitals) || c == '|' || c == '!')
                pvs_post_set_reading(s, k, letter != 0 ? letter : 'l');
            else if (c == '1' && (lower_letter(after) || initial))
                pvs_post_set_reading(s, k, 'l');
        }
        i = end;
    }
}

/* A low dash is an underscore: its middle lies in the lowest fifth of the letters' height. */
void underscores(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    MO_INT32 top = 0, bottom = 0;
    bool seen = false;
    for (MO_INT32 i = from; i < to; ++i) {
        const MO_UINT16 c = code_at(s, i);
        const bool descender = c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
        if ((!lower_letter(c) && !upper_letter(c) && !digit(c)) || descender || s->ch[i].height <= 0) continue;
        if (!seen || s->ch[i].y < top) top = s->ch[i].y;
        if (!seen || s->ch[i].y + s->ch[i].height > bottom) bottom = s->ch[i].y + s->ch[i].height;
        seen = true;
    }
    if (!seen || bottom - top < 5) return;
    for (MO_INT32 i = from; i < to; ++i) {
        const PVS_CHAR *c = &s->ch[i];
        if (code_at(s, i) == '-' && (2 * c->y + c->height - 2 * top) * 10 > 2 * 8 * (bottom - top))
            pvs_post_set_reading(s, i, '_');
    }
}

/* A comma read for a dot: an address holds none (".ne,jp"). */
void commas(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    for (MO_INT32 i = from; i < to; ++i)
        if (code_at(s, i) == ',') pvs_post_set_reading(s, i, '.');
}

/* A host is read without regard to case: capitals among its small letters ("or.Jp") are small. */
void lower_host(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    bool small = false;
    for (MO_INT32 i = from; i < to; ++i)
        small = small || lower_letter(code_at(s, i));
    if (!small) return;
    for (MO_INT32 i = from; i < to; ++i) {
        const MO_UINT16 c = code_at(s, i);
        if (upper_letter(c) && !stroke(c)) pvs_post_set_reading(s, i, to_lower(c));
    }
}

/* The host's last label after its last dot: a top-level domain never holds a hyphen, so a hyphen
 * before a known one ("group-jp", "or-jp") stood for the dot. */
void hyphen_before_top(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    MO_INT32 last = from;
    for (MO_INT32 i = from; i < to; ++i)
        if (code_at(s, i) == '.') last = i + 1;
    for (MO_INT32 i = to - 2; i > last; --i) {
        if (code_at(s, i) != '-') continue;
        if (known(s, i + 1, to, kTopLevel)) pvs_post_set_reading(s, i, '.');
        return;
    }
}

/* A top-level domain read with a stroke for its i or l ("lo" for "io", "nI" for "nl"). */
void stroke_in_top(PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    MO_INT32 last = from;
    for (MO_INT32 i = from; i < to; ++i)
        if (code_at(s, i) == '.') last = i + 1;
    if (last == from || to - last < 2 || to - last > 4 || known(s, last, to, kTopLevel)) return;
    for (const char *top : kTopLevel) {
        if (static_cast<MO_INT32>(strlen(top)) != to - last) continue;
        bool fits = true;
        for (MO_INT32 k = 0; k < to - last && fits; ++k) {
            const MO_UINT16 c = to_lower(code_at(s, last + k));
            const MO_UINT8 want = static_cast<MO_UINT8>(top[k]);
            /* a j whose hook was lost reads as i ("ne.ip") */
            fits = c == want || ((want == 'i' || want == 'l') && stroke(code_at(s, last + k))) ||
                   (want == 'j' && c == 'i');
        }
        if (!fits) continue;
        for (MO_INT32 k = 0; k < to - last; ++k)
            pvs_post_set_reading(s, last + k, static_cast<MO_UINT8>(top[k]));
        return;
    }
}

/* A host holds letters, digits, dots and hyphens only: another mark beside a dot is a speck and
 * goes ("fernhill.`net"); one between letters before a known ending stood for its dot
 * ("clifftop)co.uk"). */
void host_marks(PVS_STRING *s, MO_INT32 from, MO_INT32 *to)
{
    for (MO_INT32 i = *to - 1; i > from; --i) {
        const MO_UINT16 c = code_at(s, i);
        if (lower_letter(c) || upper_letter(c) || digit(c) || c == '.' || c == '-' || c == '_') continue;
        if (code_at(s, i - 1) == '.' || (i + 1 < *to && code_at(s, i + 1) == '.')) {
            pvs_post_remove_chars(s, i, 1);
            --*to;
            continue;
        }
        const MO_INT32 dot = find_code(s, i + 1, *to, '.');
        const bool ending = dot < 0 ? known(s, i + 1, *to, kTopLevel) != 0
                                    : known(s, i + 1, dot, kSecondLevel) != 0 && known(s, dot + 1, *to, kTopLevel) != 0;
        if (ending && i + 1 < *to) pvs_post_set_reading(s, i, '.');
    }
}

/* A host holds no empty label: a dot read twice ("ac..jp") is one dot. */
void double_dots(PVS_STRING *s, MO_INT32 from, MO_INT32 *to)
{
    for (MO_INT32 i = *to - 1; i > from; --i) {
        if (code_at(s, i) != '.' || code_at(s, i - 1) != '.') continue;
        pvs_post_remove_chars(s, i, 1);
        --*to;
    }
}

/* Where the dot a host [from, end) with no dot at all lost goes: before its top-level domain when
 * the host holds a hyphen (no top-level domain does) or the domain is a generic one of three
 * letters or more ("kaede" is no "kae.de"); -1 otherwise. */
MO_INT32 lost_dot(const PVS_STRING *s, MO_INT32 from, MO_INT32 end)
{
    if (find_code(s, from, end, '.') >= 0) return -1;
    for (MO_INT32 split = end - 2; split - from >= 2; --split) {
        const MO_INT32 top = known(s, split, end, kTopLevel);
        if (top >= 3 || (top && find_code(s, from, split, '-') >= 0)) return split;
    }
    return -1;
}

/* A dot run into the i after it reads as a capital J ("clifftopJo" for "clifftop.io"): in a host
 * [from, end) with no dot, a J after two small letters or digits and before the rest of a known
 * top-level domain that opens with i is the pair. Its place, or -1. */
MO_INT32 dot_in_j(const PVS_STRING *s, MO_INT32 from, MO_INT32 end)
{
    if (find_code(s, from, end, '.') >= 0) return -1;
    for (MO_INT32 j = end - 2; j - from >= 2; --j) {
        if (code_at(s, j) != 'J') continue;
        const MO_UINT16 a = code_at(s, j - 1), b = code_at(s, j - 2);
        if (!(lower_letter(a) || digit(a)) || !(lower_letter(b) || digit(b))) return -1;
        for (const char *top : kTopLevel)
            if (top[0] == 'i' && reads_as(s, j + 1, end, top + 1)) return j;
        return -1;
    }
    return -1;
}

/* The J a dot and an i ran into becomes the two. */
void split_dot_j(PVS_STRING *s, MO_INT32 from, MO_INT32 *to)
{
    const MO_INT32 j = dot_in_j(s, from, *to);
    if (j < 0 || !insert_char(s, j + 1, j, 'i')) return;
    pvs_post_set_reading(s, j, '.');
    ++*to;
}

/* The host [from, to): a dot lost before its top-level domain, or a stray character after it. */
void host_ending(PVS_STRING *s, MO_INT32 from, MO_INT32 *to)
{
    const MO_INT32 end = *to;
    MO_INT32 last = from;
    for (MO_INT32 i = from; i < end; ++i)
        if (code_at(s, i) == '.') last = i + 1;
    if (end - last < 2 || known(s, last, end, kTopLevel)) return;
    /* one character too many after a top-level domain */
    if (end - last >= 3 && known(s, last, end - 1, kTopLevel) && last > from && !digit(code_at(s, end - 1))) {
        pvs_post_remove_chars(s, end - 1, 1);
        *to = end - 1;
        return;
    }
    const MO_INT32 lost = last == from ? lost_dot(s, from, end) : -1;
    if (lost >= 0) {
        if (insert_char(s, lost, lost - 1, '.')) ++*to;
        return;
    }
    /* a second level and its country run together ("cojp") */
    for (MO_INT32 split = end - 2; split > last; --split) {
        const MO_INT32 top = known(s, split, end, kTopLevel);
        if (!top) continue;
        const bool second = known(s, last, split, kSecondLevel) != 0 && last > from;
        /* a top-level domain holds no hyphen: a hyphenated last label lost its dot */
        const bool hyphen = last > from && find_code(s, last, split, '-') >= 0;
        const bool gap = split - last >= 2 && s->ch[split].x - (s->ch[split - 1].x + s->ch[split - 1].width) >
                                                  (s->ref_height > 0 ? s->ref_height / 5 : 4);
        if (!second && !gap && !hyphen) continue;
        if (insert_char(s, split, split - 1, '.')) ++*to;
        return;
    }
}

/* A web host whose first label reads as three strokes of w, v and u ("wuw", "uww", "vvw" with a w
 * in two halves) is "www": no registered name opens with such a label. */
void world_wide_web(PVS_STRING *s, MO_INT32 from, MO_INT32 *to)
{
    const MO_INT32 dot = find_code(s, from, *to, '.');
    if (dot < 0 || dot - from < 3 || dot - from > 4 || *to - dot < 4) return;
    MO_INT32 halves = 0, ws = 0;
    for (MO_INT32 i = from; i < dot; ++i) {
        const MO_UINT16 c = to_lower(code_at(s, i));
        if (c == 'w')
            ++ws;
        else if (c == 'v' || c == 'u')
            ++halves;
        else
            return;
    }
    /* three letters, or a w read as two v's beside two more */
    const bool three = dot - from == 3 && ws >= 1, split = dot - from == 4 && ws == 2 && halves == 2;
    if (!three && !split) return;
    if (split) {
        pvs_post_remove_chars(s, dot - 1, 1);
        --*to;
    }
    for (MO_INT32 i = from; i < from + 3; ++i)
        if (code_at(s, i) != 'w') pvs_post_set_reading(s, i, 'w');
}

/* A host reaching the end of the address ends in a letter or digit: a last mark no host holds
   is the slash after a web host when it may read as one, or else a speck, and is dropped. */
void host_tail(PVS_STRING *s, MO_INT32 from, MO_INT32 *to, bool mail)
{
    const MO_INT32 last = *to - 1;
    if (last <= from || *to != count_of(s)) return;
    const MO_UINT16 c = code_at(s, last);
    if (lower_letter(c) || upper_letter(c) || digit(c) || c == '-' || c == '/') return;
    if (!mail && first_of(s, last, "/") != 0) {
        pvs_post_set_reading(s, last, '/');
        *to = last;
        return;
    }
    pvs_post_remove_chars(s, last, 1);
    *to = last;
}

/* A scheme whose marks were read partly ("https{//", "http:/", "http//"): the letters of "http" or
 * "https" opening the string, then two or three marks before the host's first letter or digit,
 * are followed by "://". */
void scheme_marks(PVS_STRING *s)
{
    const MO_INT32 n = count_of(s);
    if (n < 8 || !reads_as(s, 0, 4, "http")) return;
    const MO_INT32 from = to_lower(code_at(s, 4)) == 's' ? 5 : 4;
    MO_INT32 end = from;
    while (end < n && end - from <= 3 && !address_char(code_at(s, end)))
        ++end;
    const MO_INT32 marks = end - from;
    if (marks < 2 || marks > 3 || end >= n || code_at(s, end) == '.' || code_at(s, end) == '-') return;
    if (marks == 3 && code_at(s, from) == ':' && code_at(s, from + 1) == '/' && code_at(s, from + 2) == '/') return;
    if (marks == 2 && !insert_char(s, from, from, ':')) return;
    pvs_post_set_reading(s, from, ':');
    pvs_post_set_reading(s, from + 1, '/');
    pvs_post_set_reading(s, from + 2, '/');
}

}  // namespace

void pvs_post_repair_address(PVS_STRING *s, bool mail)
{
    if (s == nullptr || count_of(s) < 3) return;
    if (!mail) scheme_marks(s);
    join_split_letters(s);
    m_in_two(s);
    if (mail) {
        join_at_sign(s);
        drop_label(s);
    }
    MO_INT32 n = count_of(s);
    MO_INT32 host = 0, end = n;
    if (mail) {
        host = find_code(s, 1, n, '@') + 1;
        if (host <= 0) return;
    } else {
        /* after the scheme, up to the path */
        for (MO_INT32 i = 0; i + 2 < n; ++i)
            if (code_at(s, i) == ':' && code_at(s, i + 1) == '/' && code_at(s, i + 2) == '/') host = i + 3;
        const MO_INT32 slash = find_code(s, host, n, '/');
        if (slash >= 0) end = slash;
    }
    commas(s, mail ? 0 : host, end);
    strokes(s, 0, n);
    if (mail) underscores(s, 0, host);
    split_dot_j(s, host, &end);
    lower_host(s, host, end);
    host_marks(s, host, &end);
    hyphen_before_top(s, host, end);
    double_dots(s, host, &end);
    if (!mail) world_wide_web(s, host, &end);
    host_tail(s, host, &end, mail);
    stroke_in_top(s, host, end);
    host_ending(s, host, &end);
}

bool pvs_post_scheme_before(PVS_STRING *s, MO_INT32 cut)
{
    if (s == nullptr || cut < 6 || cut > 8 || cut > count_of(s)) return false;
    /* shapes each character of a scheme is often read as */
    auto fits = [](MO_UINT16 c, MO_UINT8 want) {
        const MO_UINT16 lc = to_lower(c);
        if (lc == want) return true;
        const char *near = want == 'h'   ? "bnk"
                           : want == 't' ? "fl1iI|+"
                           : want == 'p' ? "oqb"
                           : want == 's' ? "5$3"
                           : want == ':' ? ";.,il1|!'`"
                           : want == '/' ? "l1I|\\()[]{}7!ij"
                                         : "";
        for (const char *n = near; *n != 0; ++n)
            if (c == static_cast<MO_UINT8>(*n)) return true;
        return false;
    };
    /* the full schemes and the ones with a mark lost, each read as the full one; T is the pair
     * of t's read as one letter (heavy faces join them: "hHps", "hMp") */
    static const char *const kForms[][2] = {{"https://", "https://"}, {"http://", "http://"}, {"https//", "https://"},
                                            {"https:/", "https://"},  {"http//", "http://"},  {"http:/", "http://"},
                                            {"hTps://", "https://"},  {"hTp://", "http://"}};
    for (const auto &form : kForms) {
        const MO_INT32 len = static_cast<MO_INT32>(strlen(form[0]));
        if (len != cut) continue;
        MO_INT32 exact = 0, odd = 0;
        bool joined = false;
        for (MO_INT32 k = 0; k < len; ++k) {
            const MO_UINT8 want = static_cast<MO_UINT8>(form[0][k]);
            const MO_UINT16 c = code_at(s, k);
            if (want == 'T') {
                joined = true;
                odd += lower_letter(c) || upper_letter(c) ? 0 : 2;
            } else if (to_lower(c) == want) {
                exact += k < 4 ? 1 : 0;
            } else if (!fits(c, want)) {
                ++odd;
            }
        }
        /* most of "http" as it stands, and at most one character of no likeness; with the t's
         * joined, every other letter of the scheme as it stands */
        if (exact < (joined ? len - 4 : 3) || odd > (joined ? 0 : 1)) continue;
        const MO_INT32 full = static_cast<MO_INT32>(strlen(form[1]));
        if (full > len && !insert_char(s, len, len - 1, form[1][len - 1])) return false;
        for (MO_INT32 k = 0; k < full; ++k)
            pvs_post_set_reading(s, k, static_cast<MO_UINT8>(form[1][k]));
        return true;
    }
    return false;
}

bool pvs_post_www_in_pieces(PVS_STRING *s)
{
    if (s == nullptr) return false;
    const MO_INT32 n = count_of(s);
    /* the host after a scheme of four to six characters ("http:", "hMps:") and its two slashes */
    MO_INT32 host = 0;
    for (MO_INT32 i = 4; i <= 6 && i + 1 < n && host == 0; ++i)
        if (code_at(s, i) == '/' && code_at(s, i + 1) == '/') host = i + 2;
    if (host == 0) return false;
    /* a dot, read at either width */
    auto dot = [](MO_UINT16 c) { return c == '.' || c == 0x8142 || c == 0x8144; };
    /* the three strokes of a heavy w run together: read as v, u, r or stems, and as flat marks where
     * their joins fill in ("vr=ー", "==ー") */
    auto flat = [](MO_UINT16 c) { return c == '=' || c == '~' || c == 0x815B || c == 0x8181 || c == 0x8160; };
    auto piece = [&](MO_UINT16 c) { return flat(c) || c == '-' || strchr("wWvVuUriIl", c) != nullptr; };
    MO_INT32 end = host, marks = 0;
    while (end < n && end - host <= kWwwPiecesMost && !dot(code_at(s, end))) {
        const MO_UINT16 c = code_at(s, end);
        if (c == 0 || c > 0xFF ? !flat(c) : !piece(c)) return false;
        marks += flat(c) ? 1 : 0;
        ++end;
    }
    /* a label no host holds, of two to six pieces, before a dot and the host's next letter */
    const MO_INT32 len = end - host;
    if (marks == 0 || len < 2 || len > kWwwPiecesMost || end + 1 >= n) return false;
    const MO_UINT16 next = code_at(s, end + 1);
    if (!lower_letter(next) && !upper_letter(next) && !digit(next)) return false;
    /* the three letters share the pieces' box, so that no gap is left where pieces went */
    const MO_INT32 left = s->ch[host].x, right = s->ch[end - 1].x + s->ch[end - 1].width;
    if (len == 2 && !insert_char(s, host, host, 'w')) return false;
    if (len > 3) pvs_post_remove_chars(s, host + 3, len - 3);
    for (MO_INT32 k = 0; k < 3; ++k) {
        PVS_CHAR *c = &s->ch[host + k];
        pvs_post_set_reading(s, host + k, 'w');
        c->x = left + k * (right - left) / 3;
        c->width = left + (k + 1) * (right - left) / 3 - c->x;
    }
    pvs_post_set_reading(s, host + 3, '.');
    return true;
}

bool pvs_post_at_sign_in_pieces(PVS_STRING *s)
{
    if (s == nullptr) return false;
    const MO_INT32 n = count_of(s);
    auto plain = [&](MO_INT32 i) {
        const MO_UINT16 c = code_at(s, i);
        return lower_letter(c) || upper_letter(c) || digit(c) || c == '.' || c == '-' || c == '_';
    };
    MO_INT32 pair = -1;
    for (MO_INT32 i = 1; i + 2 < n; ++i) {
        const PVS_CHAR &a = s->ch[i], &b = s->ch[i + 1];
        /* one ink run that a narrower cut split in two, both pieces as tall as the letters */
        if (a.cut_id != 1 && a.cut_id != 3) continue;
        if (b.x > a.x + a.width || a.width <= 0 || b.width <= 0) continue;
        if (!at_piece(code_at(s, i)) || !at_piece(code_at(s, i + 1))) continue;
        if (first_of(s, i, "()[]{}<>") == 0 && first_of(s, i + 1, "()[]{}<>") == 0) continue;
        if (pair >= 0) return false; /* two such pairs: no telling which */
        pair = i;
    }
    if (pair < 0 || find_code(s, pair + 2, n, '.') < 0) return false;
    for (MO_INT32 i = 0; i < n; ++i)
        if (i != pair && i != pair + 1 && !plain(i)) return false;
    join_pair_as(s, pair, '@');
    return true;
}

namespace {

/* The letter that characters at, at + 1 read as two pieces of, or 0. */
MO_UINT16 two_pieces(const PVS_STRING *s, MO_INT32 at)
{
    return pvs_post_two_pieces(code_at(s, at), code_at(s, at + 1));
}

/* One mend of a host: a letter to read (kind 0), a pair to join into one letter (kind 1), a
 * hyphen to insert before the position (kind 2). */
struct HostMend {
    PVS_STRING *s;
    MO_INT32 at;
    MO_INT32 kind;
    MO_UINT16 code;
};

constexpr MO_INT32 kMaxMends = 24;

struct HostLabels {
    MO_INT32 count = 0;
    MO_INT32 from[16], to[16];
};

HostLabels labels_of(const PVS_STRING *s, MO_INT32 from, MO_INT32 to)
{
    HostLabels l;
    MO_INT32 start = from;
    for (MO_INT32 i = from; i <= to && l.count < 16; ++i) {
        if (i < to && code_at(s, i) != '.') continue;
        l.from[l.count] = start;
        l.to[l.count++] = i;
        start = i + 1;
    }
    return l;
}

/* The mends that make label a of s and label b of t one reading; false when they differ otherwise.
 * top: the two are the hosts' last labels. */
bool align_labels(PVS_STRING *s, MO_INT32 a0, MO_INT32 a1, PVS_STRING *t, MO_INT32 b0, MO_INT32 b1, HostMend *out,
                  MO_INT32 *count, bool top)
{
    const MO_INT32 start = *count;
    const bool known_a = top && known(s, a0, a1, kTopLevel) != 0, known_b = top && known(t, b0, b1, kTopLevel) != 0;
    MO_INT32 p = a0, q = b0, changes = 0;
    auto add = [&](PVS_STRING *w, MO_INT32 at, MO_INT32 kind, MO_UINT16 code) {
        if (*count >= kMaxMends) return false;
        out[(*count)++] = HostMend{w, at, kind, code};
        ++changes;
        return true;
    };
    while (p < a1 && q < b1) {
        const MO_UINT16 ca = code_at(s, p), cb = code_at(t, q);
        if (ca == cb) {
            ++p, ++q;
            continue;
        }
        bool ok = true;
        const bool a_allows = pvs_corr_find(&s->ch[p], cb) >= 0, b_allows = pvs_corr_find(&t->ch[q], ca) >= 0;
        if (pvs_post_lookalike(ca, cb)) {
            /* the reading both allow, else the better scored one; equal scores decide nothing */
            const MO_UINT16 sa = pvs_char_score(&s->ch[p], 0), sb = pvs_char_score(&t->ch[q], 0);
            if (a_allows != b_allows)
                ok = a_allows ? add(s, p, 0, cb) : add(t, q, 0, ca);
            else if (sa != sb)
                ok = sa < sb ? add(t, q, 0, ca) : add(s, p, 0, cb);
            ++p, ++q;
        } else if (top && known_a != known_b && (known_a ? b_allows : a_allows)) {
            /* a top-level domain of other letters that a candidate makes the known one ("to" for "io") */
            ok = known_a ? add(t, q, 0, ca) : add(s, p, 0, cb);
            ++p, ++q;
        } else if (p + 1 < a1 && two_pieces(s, p) == cb) {
            ok = add(s, p, 1, cb);
            p += 2, ++q;
        } else if (q + 1 < b1 && two_pieces(t, q) == ca) {
            ok = add(t, q, 1, ca);
            ++p, q += 2;
        } else if (ca == '-') {
            ok = add(t, q, 2, '-');
            ++p;
        } else if (cb == '-') {
            ok = add(s, p, 2, '-');
            ++q;
        } else {
            ok = false;
        }
        if (!ok) break;
    }
    /* a label of other letters, or one that would change in more than half its letters */
    const bool same = p == a1 && q == b1 && 2 * changes <= (a1 - a0 + 1);
    if (!same) *count = start;
    return same;
}

void apply_mend(const HostMend &m)
{
    PVS_STRING *s = m.s;
    if (m.kind == 0) {
        pvs_post_set_reading(s, m.at, m.code);
    } else if (m.kind == 1) {
        join_pair_as(s, m.at, m.code);
    } else {
        insert_char(s, m.at, m.at > 0 ? m.at - 1 : m.at, '-');
    }
}

}  // namespace

bool pvs_post_host_lost_dot(const PVS_STRING *s, MO_INT32 from)
{
    if (s == nullptr || from < 0) return false;
    MO_INT32 end = count_of(s);
    /* one trailing mark is a speck the repair drops */
    if (end > from && !address_char(code_at(s, end - 1))) --end;
    for (MO_INT32 i = from; i < end; ++i)
        if (!address_char(code_at(s, i))) return false;
    return lost_dot(s, from, end) >= 0 || dot_in_j(s, from, end) >= 0;
}

bool pvs_post_agree_hosts(PVS_STRING *mail, PVS_STRING *web)
{
    if (mail == nullptr || web == nullptr || mail == web) return false;
    const MO_INT32 nm = count_of(mail), nw = count_of(web);
    MO_INT32 at = -1;
    for (MO_INT32 i = 0; i < nm; ++i)
        if (code_at(mail, i) == '@') at = i;
    if (at < 1) return false;
    MO_INT32 host = 0;
    for (MO_INT32 i = 0; i + 2 < nw; ++i)
        if (code_at(web, i) == ':' && code_at(web, i + 1) == '/' && code_at(web, i + 2) == '/') host = i + 3;
    const MO_INT32 slash = find_code(web, host, nw, '/');
    const HostLabels a = labels_of(mail, at + 1, nm), b = labels_of(web, host, slash >= 0 ? slash : nw);
    if (a.count < 2 || b.count < 2) return false;
    HostMend mends[kMaxMends];
    MO_INT32 count = 0, agreed = 0;
    for (MO_INT32 i = a.count - 1, j = b.count - 1; i >= 0 && j >= 0; --i, --j) {
        if (!align_labels(mail, a.from[i], a.to[i], web, b.from[j], b.to[j], mends, &count, i == a.count - 1)) break;
        ++agreed;
    }
    /* the domain under its top level agrees, not the top level alone */
    if (agreed < 2 || count == 0) return false;
    /* from the end of each string, so that earlier positions hold */
    for (MO_INT32 pass = 0; pass < 2; ++pass) {
        PVS_STRING *s = pass == 0 ? mail : web;
        MO_INT32 done[kMaxMends] = {};
        for (;;) {
            MO_INT32 best = -1;
            for (MO_INT32 k = 0; k < count; ++k)
                if (mends[k].s == s && !done[k] && (best < 0 || mends[k].at > mends[best].at)) best = k;
            if (best < 0) break;
            done[best] = 1;
            apply_mend(mends[best]);
        }
    }
    return true;
}
