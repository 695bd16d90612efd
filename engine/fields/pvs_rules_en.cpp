// Rules for the remaining strings of Latin-script cards: city words, capitalised names, word tails
// of German, French, Italian and Spanish, addresses by their digits, the tallest name, e-mail
// clean-up.
#include <string.h>

#include "pvs_category.h"
#include "pvs_corr.h"
#include "pvs_name.h"
#include "pvs_normalise.h"
#include "pvs_rules_en.h"

namespace {

// Latin-1 bytes; words longer than nine letters are kept by their last nine.
const PVS_TAIL_TABLES kTails[4] = {
    {{"Direktor", "Oberhaupt", "Vertreter", "Pr\xE4sident", "lgemeiner"},
     {"Teil", "B\xFCro", "lungsteil", "Zweig", "ezialit\xE4t"},
     {"Firma", "ellschaft", "M\xFChle", "Bank", "Hotel"}},
    {{"Directeur", "Chef", "r\xE9sentant", "Pr\xE9sident", "G\xE9n\xE9ral"},
     {"Section", "Bureau", "loppement", "Branche", "p\xE9\x63ialit\xE9"},
     {"rporation", "Compagnie", "Moulin", "Banque", "H\xF4tel"}},
    {{"direttore", "Capo", "esentante", "residente", "Generale"},
     {"Sezione", "Ufficio", "Sviluppo", "Ramo", "pecialit\xE0"},
     {"Azioni", "Societ\xE0", "Mulino", "Banca", "Albergo"}},
    {{"Director", "Jefe", "esentante", "residente", "General"},
     {"Secci\xF3n", "Oficina", "esarrollo", "Rama", "ecialidad"},
     {"rporaci\xF3n",
      "Compa\xF1\xED"
      "a",
      "Molino", "Banco", "Hotel"}},
};

// This bounds both the keyword length read in pvs_post_city_words and the pick array in city_at.
constexpr MO_INT32 kCityChars = 20;

// This is the code of candidate 0.
MO_UINT16 first(const PVS_STRING &s, MO_INT32 k)
{
    return pvs_char_code(&s.ch[k], 0);
}
// The count is clamped to 0..PVS_CHARS, so a bad char_num never indexes past ch.
MO_INT32 chars_of(const PVS_STRING &s)
{
    return s.char_num < 0 ? 0 : (s.char_num > PVS_CHARS ? PVS_CHARS : s.char_num);
}

bool upper(MO_UINT16 c)
{
    // This covers ASCII capitals and Latin-1 0xC0..0xDF, leaving out 0xD7, the Latin-1
    // multiplication sign.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF && c != 0xD7);
}
bool lower(MO_UINT16 c)
{
    // This covers ASCII small letters and Latin-1 0xE0..0xFF, leaving out 0xF7, the Latin-1
    // division sign.
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFF && c != 0xF7);
}
bool letter(MO_UINT16 c)
{
    return upper(c) || lower(c);
}
bool digit(MO_UINT16 c)
{
    return c >= '0' && c <= '9';
}

MO_UINT8 lowered(MO_UINT8 c)
{
    // A capital is lowered by adding 0x20. 0xDF has no capital partner in this range, so it is
    // returned unchanged.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
}

bool has_upper(const PVS_STRING &s, MO_INT32 from)
{
    for (MO_INT32 k = from; k < chars_of(s); ++k)
        if (upper(first(s, k))) return true;
    return false;
}

MO_INT32 digits_in(const PVS_STRING &s, MO_INT32 from)
{
    MO_INT32 n = 0;
    for (MO_INT32 k = from; k < chars_of(s); ++k)
        if (digit(first(s, k))) ++n;
    return n;
}

// Candidate of character k that matches a lower-case keyword byte, or -1.
MO_INT32 matching_candidate(const PVS_CHAR &c, MO_UINT16 want)
{
    // Only the candidate's low byte is lowered, so the keyword itself must already be lower case.
    // The high bytes must match exactly, and the first matching candidate wins.
    const MO_INT32 n = c.cand_num < 0 ? 0 : (c.cand_num > PVS_CANDIDATES ? PVS_CANDIDATES : c.cand_num);
    for (MO_INT32 i = 0; i < n; ++i)
        if (c.code[i][0] == (want >> 8) && lowered(c.code[i][1]) == (want & 0xFF)) return i;
    return -1;
}

// A city word at start: true when it matches with letters on neither side and mostly first candidates.
bool city_at(PVS_STRING &s, MO_INT32 start, const MO_UINT16 *word, MO_INT32 len, bool apply)
{
    const MO_INT32 n = chars_of(s);
    if (start + len > n) return false;
    // The pick array has kCityChars slots. The only shown caller stops keyword lengths at that
    // bound.
    MO_INT32 pick[kCityChars];
    MO_INT32 later = 0;
    for (MO_INT32 k = 0; k < len; ++k) {
        pick[k] = matching_candidate(s.ch[start + k], word[k]);
        if (pick[k] < 0) return false;
        // "later" counts the characters that match only through a candidate other than the first.
        if (pick[k] > 0) ++later;
    }
    if (start > 0 && letter(first(s, start - 1))) return false;
    if (start + len < n && letter(first(s, start + len))) return false;
    // A match is refused when at least eight tenths of its characters needed a later candidate.
    // For a length of 5, a later count of 4 gives 40/5 = 8 and is refused, while 3 gives 6 and
    // passes.
    if (later * 10 / len > 7) return false;
    // Only with apply set are the picked candidates moved to the front. pvs_post_city_words calls
    // once without it to test and once with it to commit, so a failed match changes nothing.
    if (apply)
        for (MO_INT32 k = 0; k < len; ++k)
            pvs_corr_lift(&s.ch[start + k], pick[k]);
    return true;
}

// Word of letters: upper-case only, or one upper-case letter then lower-case ones.
bool name_word(const PVS_STRING &s, MO_INT32 from, MO_INT32 to)
{
    // The range is from..to with to exclusive. A one-letter capital word leaves both flags true
    // and is accepted.
    if (to <= from || !upper(first(s, from))) return false;
    bool all_upper = true, rest_lower = true;
    for (MO_INT32 k = from + 1; k < to; ++k) {
        all_upper = all_upper && upper(first(s, k));
        rest_lower = rest_lower && lower(first(s, k));
    }
    return all_upper || rest_lower;
}

// A string of single-byte characters too short for the name normalisation to keep: taken as the
// name, it would hide the later name steps and then be dropped.
bool short_latin_name(const PVS_STRING &s)
{
    const MO_INT32 n = chars_of(s);
    if (n >= PVS_NORM_NAME_MIN_LATIN) return false;
    for (MO_INT32 k = 0; k < n; ++k)
        if ((first(s, k) >> 8) != 0) return false;
    return true;
}

bool capital_name(const PVS_STRING &s)
{
    const MO_INT32 n = chars_of(s);
    // The string must start with a single-byte code and not be too short for the name
    // normalisation.
    if (n < 1 || (first(s, 0) >> 8) != 0 || short_latin_name(s)) return false;
    MO_INT32 sep = -1;
    for (MO_INT32 k = 0; k < n; ++k) {
        const MO_UINT16 c = first(s, k);
        if (c == '.' || c == ' ' || c == ',') {
            // At most one '.', ' ' or ',' is allowed. A second separator rejects the string.
            if (sep >= 0) return false;
            sep = k;
        }
    }
    if (sep < 0) return name_word(s, 0, n);
    // The first word must be at least three characters long, and the second must be non-empty.
    // "John Smith" passes (separator at 4). "Jo Smith" and "J. Smith" fail, and so does "JOHN "
    // with its empty second word.
    return sep >= 3 && name_word(s, 0, sep) && name_word(s, sep + 1, n);
}

// Whether b, which follows a in the list, is no further below a than one and a half lines: lines of
// one address are set close; a blank band parts blocks of another kind.
bool next_line(const PVS_STRING &a, const PVS_STRING &b)
{
    const MO_INT32 line = a.box_height > b.box_height ? a.box_height : b.box_height;
    // The gap runs from a's bottom to b's top and is compared with one and a half times the taller
    // height. With a at y 100 and height 20: b at y 150 passes (60 <= 60), b at y 151 fails. An
    // overlap or a negative gap always passes.
    return 2 * (b.box_y - (a.box_y + a.box_height)) <= 3 * line;
}

// Lowest page height of the strings with one of the bits, or -1 when there is none.
MO_INT32 lowest_height(const PVS_STRING *list, MO_INT32 count, MO_UINT16 bits)
{
    // Empty strings are ignored. Callers also use a result below 0 to mean that no such category
    // is present.
    MO_INT32 h = -1;
    for (MO_INT32 i = 0; i < count; ++i)
        if ((list[i].category & bits) && chars_of(list[i]) > 0 && (h < 0 || list[i].box_height < h))
            h = list[i].box_height;
    return h;
}

MO_INT32 list_error(const PVS_STRING *list, MO_INT32 count)
{
    if (list == nullptr) return PVS_ERR_POST_NULL;
    return count < 1 || count > PVS_LIST_STRINGS ? PVS_ERR_POST_RANGE : PVS_OK;
}

// 1 when string i is uncategorised and passes the class test of the bits, else 0 or an error.
MO_INT32 open_for(const PVS_STRING *list, MO_INT32 i, MO_UINT16 bits)
{
    return list[i].category != 0 ? 0 : pvs_post_check_adapt_to_category(list, i, bits);
}

}  // namespace

MO_INT32 pvs_post_company_by_address(PVS_STRING *list, MO_INT32 count)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // The rule runs only when no string is a company yet.
    if (lowest_height(list, count, PVS_CAT_COMPANY) >= 0) return PVS_OK;
    const MO_INT32 mail_h = lowest_height(list, count, PVS_CAT_EMAIL), web_h = lowest_height(list, count, PVS_CAT_URL);
    MO_INT32 best = -1, best_v = 60;
    for (MO_INT32 i = 0; i < count; ++i) {
        PVS_STRING &str = list[i];
        // a company named "... Group" or "... Center" was taken for a department by its last word
        MO_INT32 r = str.category == PVS_CAT_DEPARTMENT ? pvs_post_check_adapt_to_category(list, i, PVS_CAT_COMPANY)
                                                        : open_for(list, i, PVS_CAT_COMPANY);
        if (r < 0) return r;
        if (r == 0) continue;
        const struct {
            MO_INT32 kind, height;
        } kinds[2] = {{PVS_AGREE_MAIL_DOMAIN, mail_h}, {PVS_AGREE_URL, web_h}};
        for (const auto &k : kinds) {
            if (k.height < 0) continue;
            MO_INT32 v = 0, local = 0;
            if ((r = pvs_post_get_agrmnt_to_category(list, count, i, k.kind, &v)) < 0) return r;
            // Agreement must exceed 60, and the string must be at least as tall as the lowest
            // string of that category.
            if (v <= 60 || str.box_height < k.height) continue;
            // best_v starts at 60, and only agreements above 60 reach this test, so the first
            // candidate always wins and later ones must beat it. On equal agreement, the taller
            // string wins.
            const bool better = v > best_v || (v == best_v && best >= 0 && str.box_height > list[best].box_height);
            if (!better) continue;
            // a person's name agrees with the local part more than with the domain
            if ((r = pvs_post_get_agrmnt_to_category(list, count, i, PVS_AGREE_MAIL_LOCAL, &local)) < 0) return r;
            if (local >= v) continue;
            best = i;
            best_v = v;
        }
    }
    // At most one string becomes the company.
    if (best >= 0) list[best].category = PVS_CAT_COMPANY;
    return PVS_OK;
}

MO_INT32 pvs_post_tallest_company(PVS_STRING *list, MO_INT32 count)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // As above, the rule runs only when no company string exists yet.
    if (lowest_height(list, count, PVS_CAT_COMPANY) >= 0) return PVS_OK;
    MO_INT32 best = -1;
    for (MO_INT32 i = 0; i < count; ++i) {
        // Categorised strings compete here too. If the tallest passing string is already
        // categorised, no company is set at all.
        const MO_INT32 r = pvs_post_check_adapt_to_category(list, i, PVS_CAT_COMPANY);
        if (r < 0) return r;
        if (r == 1 && (best < 0 || list[i].box_height > list[best].box_height)) best = i;
    }
    if (best >= 0 && list[best].category == 0) list[best].category = PVS_CAT_COMPANY;
    return PVS_OK;
}

namespace {

/* Pieces a "w" is read as when the three of "www" run together ("vvtt;tv", "uuuvw"). */
bool w_piece(MO_UINT16 c)
{
    return c == 'w' || c == 'v' || c == 'u' || c == 't' || c == 'W' || c == 'V' || c == 'U' || c == ';' || c == ':';
}

/* A host read with spaces beside its dots and its "www" in pieces ("uuuvw . oakshaft . io"):
 * the spaces go and the first label becomes "www". False, and the string unchanged, when the
 * string is no such host. */
bool mend_web_host(PVS_STRING *str)
{
    // The scan stops at the first dot. Everything before it must be w-pieces or spaces, and only
    // w, v and u in either case are counted.
    const MO_INT32 n = chars_of(*str);
    MO_INT32 dot = -1, ws = 0;
    for (MO_INT32 k = 0; k < n && dot < 0; ++k) {
        const MO_UINT16 c = first(*str, k);
        if (c == '.') dot = k;
        else if (c == 'w' || c == 'v' || c == 'u' || c == 'W' || c == 'V' || c == 'U') ++ws;
        else if (!w_piece(c) && c != ' ') return false;
    }
    // The dot must be at index 3 or later, with at least two w-like letters before it.
    if (dot < 3 || ws < 2) return false;
    for (MO_INT32 k = dot + 1; k < n; ++k) {
        const MO_UINT16 c = first(*str, k);
        // After the dot, only spaces and valid e-mail characters other than '@' may follow.
        if (c != ' ' && (c == '@' || pvs_post_check_valid_char_email(c) != 1)) return false;
    }
    MO_INT32 label = 0;
    while (label < dot && first(*str, label) != ' ')
        ++label;
    if (label > 8) return false;
    /* the first label becomes three w's on the places of its first pieces */
    if (label < 3) return false;
    for (MO_INT32 k = 0; k < 3; ++k) {
        pvs_char_set_code(&str->ch[k], 0, 'w');
        str->ch[k].cand_num = 1;
    }
    pvs_post_remove_chars(str, 3, label - 3);
    // Removing from the back keeps the indices still to visit valid.
    for (MO_INT32 k = chars_of(*str) - 1; k >= 0; --k)
        if (first(*str, k) == ' ') pvs_post_remove_chars(str, k, 1);
    return true;
}

}  // namespace

MO_INT32 pvs_post_url_by_domain(PVS_STRING *list, MO_INT32 count)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // URL strings are sought only when an e-mail string exists and no URL string does yet.
    if (lowest_height(list, count, PVS_CAT_EMAIL) < 0 || lowest_height(list, count, PVS_CAT_URL) >= 0) return PVS_OK;
    for (MO_INT32 i = 0; i < count; ++i) {
        PVS_STRING &str = list[i];
        if (str.category != 0 || chars_of(str) < 4) continue;
        // The whole record is copied, so a mended host that is not taken as the URL is restored
        // unchanged.
        const PVS_STRING kept = str;
        const bool mended = mend_web_host(&str);
        bool dot = false, plain = true;
        for (MO_INT32 k = 0; k < chars_of(str) && plain; ++k) {
            const MO_UINT16 c = first(str, k);
            // The dot must be neither the first nor the last character. The scan stops at the
            // first character that is not plain.
            dot = dot || (c == '.' && k > 0 && k + 1 < chars_of(str));
            plain = c != ' ' && c != '@' && pvs_post_check_valid_char_email(c) == 1;
        }
        MO_INT32 fits = 1, v = 0;
        if (dot && plain) {
            /* a mended host is known by its "www" */
            if (!mended && (fits = pvs_post_check_adapt_to_category(list, i, PVS_CAT_EMAIL)) < 0) return fits;
            // The agreement with the e-mail domain is read only for strings that passed, or
            // skipped, the e-mail class test. Otherwise v stays 0.
            const MO_INT32 r = fits != 0 ? pvs_post_get_agrmnt_to_category(list, count, i, PVS_AGREE_MAIL_DOMAIN, &v) : 0;
            if (r < 0) return r;
        }
        /* a mended host needs less agreement: its top-level domain may still be misread */
        if (dot && plain && fits != 0 && v >= (mended ? 70 : 90)) {
            str.category = PVS_CAT_URL;
            continue;
        }
        if (mended) str = kept;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_name_by_address(PVS_STRING *list, MO_INT32 count)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // Nothing is done when a name is already set.
    for (MO_INT32 i = 0; i < count; ++i)
        if (list[i].category == PVS_CAT_NAME) return PVS_OK;
    MO_INT32 best = -1, best_v = 70;
    for (MO_INT32 i = 0; i < count; ++i) {
        PVS_STRING &str = list[i];
        MO_INT32 r = open_for(list, i, PVS_CAT_NAME);
        if (r <= 0) {
            if (r < 0) return r;
            continue;
        }
        MO_INT32 domain = 0, web = 0, local = 0;
        if ((r = pvs_post_get_agrmnt_to_category(list, count, i, PVS_AGREE_MAIL_DOMAIN, &domain)) < 0) return r;
        if ((r = pvs_post_get_agrmnt_to_category(list, count, i, PVS_AGREE_URL, &web)) < 0) return r;
        // A string that agrees strongly with the e-mail domain or the URL is taken as a
        // company-like string and skipped.
        if (domain > 80 || web > 80) continue;
        if ((r = pvs_post_get_agrmnt_to_category(list, count, i, PVS_AGREE_MAIL_LOCAL, &local)) < 0) return r;
        // The local-part agreement must exceed 70. The highest agreement wins, and on equal
        // agreement the taller string wins.
        if (local > best_v || (local == best_v && best >= 0 && str.box_height > list[best].box_height)) {
            best = i;
            best_v = local;
        }
    }
    if (best >= 0) list[best].category = PVS_CAT_NAME;
    return PVS_OK;
}

namespace {

// The best NAME candidate beside one kind of neighbour: the neighbour within near % of the
// string's page height, or within far % when no other Latin string lies nearer to it; one whose
// neighbour lies on the preferred side first, then the taller.
struct Beside {
    // at is -1 while no candidate has been found. distance is the one reported for the neighbour,
    // and preferred tells whether that neighbour lies on the requested side.
    MO_INT32 at = -1;
    MO_INT32 distance = 0;
    bool preferred = false;
};

MO_INT32 name_beside(const PVS_STRING *list, MO_INT32 count, MO_UINT16 bits, MO_INT32 near, MO_INT32 far, MO_INT32 side,
                     Beside *best)
{
    for (MO_INT32 i = 0; i < count; ++i) {
        MO_INT32 r = open_for(list, i, PVS_CAT_NAME);
        if (r < 0) return r;
        if (r == 0) continue;
        MO_INT32 distance = 0, at = -1;
        const MO_INT32 rel = pvs_post_get_distance_to_category(list, count, bits, i, &distance, &at);
        if (rel < 0) return rel;
        if (rel == 0) continue;
        // 64-bit products compare distance with a percentage of the string's height. With height
        // 40, near 80 and far 130, distances below 32 count at once. Distances from 32 up to below
        // 52 count only when this neighbour is the nearest.
        const MO_INT64 d = 100 * static_cast<MO_INT64>(distance), h = list[i].box_height;
        bool counts = d < near * h;
        if (!counts && d < far * h) {
            if ((r = pvs_post_is_nearest_distance(list, count, i, at)) < 0) return r;
            counts = r == 1;
        }
        if (!counts) continue;
        const bool preferred = (rel & side) != 0;
        // A preferred side beats a non-preferred one, and within the same preference the taller
        // string wins. On full ties, the earlier string stays.
        if (best->at < 0 || (preferred && !best->preferred) ||
            (preferred == best->preferred && list[i].box_height > list[best->at].box_height))
            *best = {i, distance, preferred};
    }
    return PVS_OK;
}

}  // namespace

MO_INT32 pvs_post_name_by_neighbours(PVS_STRING *list, MO_INT32 count)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // As in pvs_post_name_by_address, an existing name stops the rule.
    for (MO_INT32 i = 0; i < count; ++i)
        if (list[i].category == PVS_CAT_NAME) return PVS_OK;
    Beside title, department;
    MO_INT32 r;
    if ((r = name_beside(list, count, PVS_CAT_TITLE, 80, 130, PVS_REL_BELOW, &title)) != PVS_OK) return r;
    if ((r = name_beside(list, count, PVS_CAT_DEPARTMENT, 80, 100, PVS_REL_ABOVE, &department)) != PVS_OK) return r;
    MO_INT32 pick = title.at >= 0 ? title.at : department.at;
    if (title.at >= 0 && department.at >= 0) {
        // the department's string when its department lies above it or nearer; both when the
        // title's string has its title below it
        const bool nearer = department.distance < title.distance;
        // When the title lies below its string, the department is taken only if it lies above its
        // string and is also nearer. Otherwise, either condition suffices.
        const bool take = title.preferred ? department.preferred && nearer : department.preferred || nearer;
        if (take) pick = department.at;
    }
    if (pick >= 0) list[pick].category = PVS_CAT_NAME;
    return PVS_OK;
}

MO_INT32 pvs_post_beside_name(PVS_STRING *list, MO_INT32 count, MO_UINT16 request)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // Nothing is done unless a title or a department is requested.
    if ((request & (PVS_CAT_TITLE | PVS_CAT_DEPARTMENT)) == 0) return PVS_OK;
    MO_INT32 name_h = -1;
    // Only the height of the first NAME string is used.
    for (MO_INT32 i = 0; i < count && name_h < 0; ++i)
        if (list[i].category == PVS_CAT_NAME) name_h = list[i].box_height;
    if (name_h < 0) return PVS_OK;
    for (MO_INT32 i = 0; i < count; ++i) {
        PVS_STRING &str = list[i];
        MO_INT32 r = open_for(list, i, 0);
        if (r < 0) return r;
        if (r == 0) continue;
        MO_INT32 distance = 0, at = -1;
        const MO_INT32 rel = pvs_post_get_distance_to_category(list, count, PVS_CAT_NAME, i, &distance, &at);
        if (rel < 0) return rel;
        const MO_INT64 h = str.box_height;
        // A string is tagged only when its distance to the name is below half its own height and
        // the name is at least 90% as tall as the string. With height 30, a name height of 26 is
        // skipped and 27 passes.
        if (rel == 0 || 100 * static_cast<MO_INT64>(distance) >= 50 * h || 100 * static_cast<MO_INT64>(name_h) < 90 * h)
            continue;
        // the name above: a title under it; the name below: a department over it
        if ((rel & PVS_REL_ABOVE) && (request & PVS_CAT_TITLE))
            str.category = PVS_CAT_TITLE;
        else if ((rel & PVS_REL_BELOW) && (request & PVS_CAT_DEPARTMENT))
            str.category = PVS_CAT_DEPARTMENT;
    }
    return PVS_OK;
}

MO_INT32 pvs_post_latin_joins(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s, PVS_HANDLE *p)
{
    if (const MO_INT32 e = list_error(list, count)) return e;
    // Both orders are passed to the join in turn. Within one order, rounds repeat until a round
    // joins nothing.
    for (MO_INT32 order = 0; order < 2; ++order) {
        // each join empties a string, so a round joins at most count times
        bool joined = true;
        for (MO_INT32 round = 0; round < count && joined; ++round) {
            joined = false;
            for (MO_INT32 i = 0; i < count; ++i) {
                const MO_UINT16 c = list[i].category;
                if (chars_of(list[i]) < 1 || (c & 0xC040) == 0) continue;
                // names go on to the side, other fields up or down; a company only with uncategorised strings
                const bool name = c == PVS_CAT_NAME;
                const MO_INT32 r = pvs_post_join_string(list, count, i, order, name ? 0 : 1, name ? 1 : 0,
                                                        c == PVS_CAT_COMPANY ? 0 : 1, 1, 1, s, p);
                if (r < 0) return r;
                // A return value of 1 counts as a join and asks for another round.
                joined = joined || r == 1;
            }
        }
    }
    return PVS_OK;
}

const PVS_TAIL_TABLES *pvs_post_tail_tables(MO_INT32 sub_lang)
{
    // sub_lang 1 to 4 select the rows of kTails in order. Any other value gives null, and the
    // word-tail rule then does nothing.
    return sub_lang >= 1 && sub_lang <= 4 ? &kTails[sub_lang - 1] : nullptr;
}

bool pvs_post_holds_word(const PVS_STRING *s, const char *word)
{
    MO_INT32 len = 0;
    // The word is cut at PVS_TAIL_BYTES. An empty word never matches.
    while (len < PVS_TAIL_BYTES && word[len] != 0)
        ++len;
    const MO_INT32 n = chars_of(*s);
    for (MO_INT32 start = 0; len > 0 && start + len <= n; ++start) {
        MO_INT32 k = 0;
        // The comparison is case-sensitive and uses first candidates only. The cast makes Latin-1
        // bytes above 0x7F compare as unsigned codes. The word may sit anywhere in the string.
        while (k < len && first(*s, start + k) == static_cast<MO_UINT8>(word[k]))
            ++k;
        if (k == len) return true;
    }
    return false;
}

void pvs_post_word_tails(PVS_STRING *list, MO_INT32 count, MO_UINT16 request, MO_INT32 sub_lang)
{
    const PVS_TAIL_TABLES *t = pvs_post_tail_tables(sub_lang);
    if (t == nullptr) return;
    const struct {
        MO_UINT16 bits;
        const char (*words)[PVS_TAIL_BYTES];
    } steps[3] = {{PVS_CAT_TITLE, t->title}, {PVS_CAT_COMPANY, t->company}, {PVS_CAT_DEPARTMENT, t->department}};
    for (const auto &step : steps) {
        if ((request & step.bits) == 0) continue;
        for (MO_INT32 i = 0; i < count && i < PVS_LIST_STRINGS; ++i) {
            if (list[i].category != 0) continue;
            for (MO_INT32 w = 0; w < PVS_TAIL_WORDS; ++w)
                if (pvs_post_holds_word(&list[i], step.words[w])) {
                    list[i].category = step.bits;
                    break;
                }
        }
    }
}

MO_INT32 pvs_post_city_words(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s)
{
    MO_INT32 words = 0;
    // The city keywords read under this prefix are left in s->keywords. Any failure is returned
    // before the list is touched.
    const MO_INT32 r = pvs_post_read_keywords(s, "SCH_KEY_CITY_", &words);
    if (r != PVS_OK) return r;
    for (MO_INT32 i = 0; i < count && i < PVS_LIST_STRINGS; ++i) {
        PVS_STRING &str = list[i];
        // Keywords are tried in table order, and the first one found anywhere in a string tags it
        // as an address. Setting the category ends the keyword loop.
        for (MO_INT32 w = 0; w < words && str.category == 0; ++w) {
            const MO_UINT16 *word = s->keywords[w];
            MO_INT32 len = 0;
            while (len < kCityChars && word[len] != 0)
                ++len;
            for (MO_INT32 start = 0; len > 0 && start + len <= chars_of(str); ++start) {
                if (!city_at(str, start, word, len, false)) continue;
                city_at(str, start, word, len, true);
                str.category = PVS_CAT_ADDRESS;
                // keyword_len records the length of the matched city word.
                str.keyword_len = len;
                break;
            }
        }
    }
    return PVS_OK;
}

void pvs_post_capital_name(PVS_STRING *list, MO_INT32 count)
{
    MO_INT32 best = -1;
    for (MO_INT32 i = 0; i < count && i < PVS_LIST_STRINGS; ++i)
        if (list[i].category == 0 && capital_name(list[i]) && (best < 0 || list[i].char_num > list[best].char_num))
            best = i;
    if (best >= 0) list[best].category = PVS_CAT_NAME;
}

void pvs_post_latin_address(PVS_STRING *list, MO_INT32 count)
{
    const MO_INT32 n = count < PVS_LIST_STRINGS ? count : PVS_LIST_STRINGS;
    for (MO_INT32 i = 0; i < n; ++i) {
        PVS_STRING &s = list[i];
        // The first pass considers only uncategorised strings of more than 12 characters that hold
        // a capital.
        if (s.category != 0 || chars_of(s) <= 12 || !has_upper(s, 0)) continue;
        // Two or more digits are enough on their own. For example, "Hauptstrasse 12" becomes an
        // address directly.
        if (digits_in(s, 0) > 1) {
            s.category = PVS_CAT_ADDRESS;
            continue;
        }
        if (i + 1 >= n || list[i + 1].category != 0 || !next_line(s, list[i + 1])) continue;
        const PVS_STRING &next = list[i + 1];
        const MO_INT32 half = chars_of(next) / 2;
        // Otherwise, the string is taken as an address when a close next line of more than 9
        // characters has a capital and a digit in its second half.
        if (chars_of(next) > 9 && has_upper(next, 0) && digits_in(next, half) > 0) {
            s.category = PVS_CAT_ADDRESS;
            continue;
        }
        // The line can also count when a following line of more than 12 characters has no digit in
        // its second half, provided a third close line with a capital has a digit in its second
        // half.
        if (chars_of(next) > 12 && has_upper(next, 0) && digits_in(next, half) == 0 && i + 2 < n &&
            list[i + 2].category == 0 && next_line(next, list[i + 2]) && has_upper(list[i + 2], 0) &&
            digits_in(list[i + 2], chars_of(list[i + 2]) / 2) > 0)
            s.category = PVS_CAT_ADDRESS;
    }
    // a street line with its house number just over an address line (bottom up, so that lines
    // over it follow)
    for (MO_INT32 i = n - 1; i >= 0; --i) {
        PVS_STRING &s = list[i];
        // a capital, or a house number and a word after it (a capital read as a small letter)
        MO_INT32 number = 0;
        while (number < chars_of(s) && digit(first(s, number)))
            ++number;
        // "numbered" means 1 to 5 leading digits, then a space, then two letters, as in "12 main
        // street".
        const bool numbered = number > 0 && number <= 5 && number + 2 < chars_of(s) && first(s, number) == ' ' &&
                              letter(first(s, number + 1)) && letter(first(s, number + 2));
        if (s.category != 0 || chars_of(s) < 6 || digits_in(s, 0) == 0 || (!has_upper(s, 0) && !numbered)) continue;
        // a word of letters, and few signs a street line does not hold (a line read as junk)
        MO_INT32 run = 0, longest = 0, signs = 0;
        for (MO_INT32 k = 0; k < chars_of(s); ++k) {
            const MO_UINT16 c = first(s, k);
            run = letter(c) ? run + 1 : 0;
            longest = run > longest ? run : longest;
            if (!letter(c) && !digit(c) && c != ' ' && c != ',' && c != '.' && c != '-' && c != '#' && c != '/')
                ++signs;
        }
        // The line needs a run of at least three letters. It is rejected when more than a fifth of
        // its characters are other signs: 10 characters with 2 signs pass, while 3 signs fail.
        if (longest < 3 || 5 * signs > chars_of(s)) continue;
        for (MO_INT32 j = 0; j < n; ++j) {
            const PVS_STRING &b = list[j];
            if (j == i || b.category != PVS_CAT_ADDRESS || chars_of(b) < 1 || b.box_y <= s.box_y) continue;
            // The address line must lie below the string, be close by next_line and overlap it
            // horizontally.
            if (!next_line(s, b) || b.box_x >= s.box_x + s.box_width || s.box_x >= b.box_x + b.box_width) continue;
            s.category = PVS_CAT_ADDRESS;
            break;
        }
    }
}

void pvs_post_tallest_name(PVS_STRING *list, MO_INT32 count)
{
    const MO_INT32 n = count < PVS_LIST_STRINGS ? count : PVS_LIST_STRINGS;
    bool named = false;
    for (MO_INT32 i = 0; i < n; ++i)
        named = named || list[i].category == PVS_CAT_NAME;
    // A name is set here only when none exists and there are at least two strings.
    if (!named && n > 1) {
        MO_INT32 best = -1;
        for (MO_INT32 i = 0; i < n; ++i) {
            const PVS_STRING &s = list[i];
            // Candidates must be uncategorised, 7 to 19 characters long, and start with an ASCII
            // capital.
            if (s.category != 0 || chars_of(s) < 7 || chars_of(s) > 19) continue;
            const MO_UINT16 c = first(s, 0);
            if (c < 'A' || c > 'Z') continue;
            // A small string drawn larger counts as the line it was cut from.
            if (best < 0 ||
                s.ref_height * pvs_unenlarged_scale(&s) > list[best].ref_height * pvs_unenlarged_scale(&list[best]))
                best = i;
        }
        if (best >= 0) list[best].category = PVS_CAT_NAME;
    }
    // The first letter of every NAME string is raised to a capital, including names set by earlier
    // rules.
    for (MO_INT32 i = 0; i < n; ++i) {
        PVS_STRING &s = list[i];
        if (s.category != PVS_CAT_NAME || chars_of(s) < 1) continue;
        const MO_UINT16 c = first(s, 0);
        if (c >= 'a' && c <= 'z') pvs_char_set_code(&s.ch[0], 0, static_cast<MO_UINT16>(c - 0x20));
    }
}

void pvs_post_clean_email(PVS_STRING *list, MO_INT32 count, MO_UINT32 option)
{
    const MO_INT32 n = count < PVS_LIST_STRINGS ? count : PVS_LIST_STRINGS;
    for (MO_INT32 i = 0; i < n; ++i) {
        PVS_STRING &s = list[i];
        // Option bit 0x1000 enables both the label removal and the space removal.
        if ((option & 0x1000u) && s.category == PVS_CAT_EMAIL) {
            // a label and a space before the address
            MO_INT32 at = -1, space = -1;
            for (MO_INT32 k = 0; k < chars_of(s) && at < 0; ++k) {
                if (first(s, k) == '@')
                    at = k;
                else if (first(s, k) == ' ')
                    space = k;
            }
            if (at >= 0 && space >= 0 && space <= 6) pvs_post_remove_chars(&s, 0, space + 1);
        }
        if ((option & 0x1000u) && (s.category == PVS_CAT_EMAIL || s.category == PVS_CAT_URL))
            for (MO_INT32 k = chars_of(s) - 1; k >= 0; --k)
                if (first(s, k) == ' ') pvs_post_remove_chars(&s, k, 1);
        // A single leading '.' or ':' is removed from e-mail strings whatever the option.
        if (s.category == PVS_CAT_EMAIL && chars_of(s) > 0 && (first(s, 0) == '.' || first(s, 0) == ':'))
            pvs_post_remove_chars(&s, 0, 1);
        if (s.category == PVS_CAT_ADDRESS) {
            MO_INT32 avg = -1;
            // An address string whose average score exceeds 165 loses its category.
            if (chars_of(s) > 0 && pvs_post_get_ave_conf(&s, 0, -1, 0, &avg) == PVS_OK && avg > 165) s.category = 0;
        }
    }
}

MO_INT32 pvs_post_multi_conv_unknown_eng(PVS_STRING *list, MO_UINT16 request, MO_INT32 *count_io, PVS_SRCH_HANDLE *s,
                                         PVS_HANDLE *p)
{
    if (list == nullptr || count_io == nullptr || s == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
    const MO_INT32 count = *count_io;
    if (count < 1 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
    auto named = [&] {
        for (MO_INT32 i = 0; i < count; ++i)
            if (list[i].category == PVS_CAT_NAME) return true;
        return false;
    };
    MO_INT32 r;
    // The order of the steps matters: e-mail strings are found first because the URL, company and
    // name rules measure agreement with them. Each step returns at its first error.
    if (request & PVS_CAT_EMAIL)
        for (MO_INT32 i = 0; i < count; ++i)
            if (list[i].category == 0 && (r = pvs_post_category_e_mail(&list[i], p)) < 0) return r;
    if ((request & PVS_CAT_URL) && (r = pvs_post_url_by_domain(list, count)) != PVS_OK) return r;
    if ((request & PVS_CAT_COMPANY) && (r = pvs_post_company_by_address(list, count)) != PVS_OK) return r;
    if ((request & PVS_CAT_NAME) && (r = pvs_post_name_by_address(list, count)) != PVS_OK) return r;
    if ((request & PVS_CAT_NAME) && (r = pvs_post_name_by_neighbours(list, count)) != PVS_OK) return r;
    if ((request & PVS_CAT_ADDRESS) && (r = pvs_post_city_words(list, count, s)) != PVS_OK) return r;
    // Each name step below runs only while no name exists yet.
    if ((request & PVS_CAT_NAME) && !named()) pvs_post_capital_name(list, count);
    if ((request & PVS_CAT_NAME) && count > 1 && !named()) {
        for (MO_INT32 round = 0; round < 2 && !named(); ++round) {
            MO_INT32 pos = -1;
            // At most two rounds ask for a name position. A position counts only when it points at
            // an uncategorised string that is not a short Latin name.
            if ((r = pvs_post_dstng_name(list, count, s, &pos, p)) < 0) return r;
            if (pos >= 0 && pos < count && list[pos].category == 0 && !short_latin_name(list[pos]))
                list[pos].category = PVS_CAT_NAME;
        }
    }
    // Titles and departments are placed beside the name once all the name rules have run.
    if ((r = pvs_post_beside_name(list, count, request)) != PVS_OK) return r;
    if ((request & PVS_CAT_COMPANY) && (r = pvs_post_tallest_company(list, count)) != PVS_OK) return r;
    pvs_post_word_tails(list, count, request, p->preset.sub_lang);
    if (request & PVS_CAT_ADDRESS) pvs_post_latin_address(list, count);
    if (request & PVS_CAT_ZIPCODE)
        for (MO_INT32 i = 0; i < count; ++i) {
            PVS_STRING &str = list[i];
            MO_INT32 start = 0, end = 0, found = 0, avg = -1;
            if (str.category != 0 || str.char_num < 1) continue;
            if ((r = pvs_post_check_zipcode_validstr(&str, 0, str.char_num - 1, &start, &end, 3, &found)) < 0) return r;
            // A string becomes the zipcode only when a zipcode span is found and its average score
            // lies from 0 up to below 150.
            if (found && pvs_post_get_ave_conf(&str, 0, -1, 0, &avg) == PVS_OK && avg >= 0 && avg < 150)
                str.category = PVS_CAT_ZIPCODE;
        }
    if (request & PVS_CAT_NAME) pvs_post_tallest_name(list, count);
    pvs_post_clean_email(list, count, p->preset.option);
    if ((r = pvs_post_latin_joins(list, count, s, p)) != PVS_OK) return r;
    // a telephone string cut before "/" and a letter
    for (MO_INT32 i = 0; i < *count_io; ++i) {
        PVS_STRING &str = list[i];
        if (str.category != PVS_CAT_TEL && str.category != PVS_CAT_FAX) continue;
        for (MO_INT32 k = 1; k + 1 < str.char_num; ++k) {
            if (first(str, k) != '/') continue;
            // The string is split only when a letter follows the '/'. Either way, the scan of this
            // string ends at that '/'.
            if (letter(first(str, k + 1)) && (r = pvs_post_div_to_column(list, count_io, i, k)) < 0) return r;
            break;
        }
    }
    return PVS_OK;
}
