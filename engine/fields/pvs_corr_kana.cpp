// Kana-size and urabe corrections.
#include "pvs_corr.h"

#include "pvs_chartype.h"

namespace {

// One large/small kana pair with the two size thresholds, in percent of a string's reference size,
// that pvs_corr_kana_string compares a character's size against when deciding whether to swap it
// for the other form of the pair.
struct KanaRow {
    uint16_t large;
    uint16_t small;
    uint8_t to_small;  // percent of the reference size
    uint8_t to_large;
};

// Searched front to back with the first match kept for each column, so a small code listed in more
// than one row takes its large form from the earliest of those rows.
const KanaRow rep_kana[] = {
    {0x8341, 0x8340, 90, 91},  {0x8343, 0x8342, 90, 91}, {0x8345, 0x8344, 90, 94},  {0x8347, 0x8346, 87, 91},
    {0x8D48, 0x8346, 87, 91},  {0x8349, 0x8348, 92, 94}, {0x8363, 0x8362, 90, 88},  {0x8384, 0x8383, 94, 100},
    {0x8386, 0x8385, 90, 100}, {0x8388, 0x8387, 90, 94}, {0x838F, 0x838E, 90, 88},  {0x834A, 0x8395, 90, 94},
    {0x8350, 0x8396, 92, 94},  {0x82A0, 0x829F, 92, 94}, {0x82A2, 0x82A1, 87, 88},  {0x82A4, 0x82A3, 87, 94},
    {0x82A6, 0x82A5, 90, 91},  {0x82A8, 0x82A7, 92, 94}, {0x82C2, 0x82C1, 87, 91},  {0x82E2, 0x82E1, 94, 100},
    {0x82E4, 0x82E3, 94, 100}, {0x82E6, 0x82E5, 87, 91}, {0x82ED, 0x82EC, 94, 100},
};

constexpr uint16_t URABE_KANA = 0x8367;
constexpr uint16_t URABE_NEXT = 0x9594;
constexpr uint16_t URABE_KANJI = 0x966D;

// This is 100 times the mean of width and height, so it shares units with the reference mean; a 20
// by 20 box gives 2000.
int32_t size_of(const PVS_CHAR *c)
{
    return 50 * (c->width + c->height);
}

// Makes code the first candidate; the new first keeps the score of the one
// now second minus 1.
void become(PVS_CHAR *c, uint16_t code)
{
    // Position 0 is never searched, so a code that is already first yields -1 and takes the else
    // branch, which only zeroes its score.
    const int32_t k = pvs_corr_find(c, code);
    if (k > 0) {
        pvs_corr_lift(c, k);
        // After the lift, index 1 holds the former first; if it scored 80, the new first gets 79,
        // and a former first scoring 0 leaves the new first at 0.
        const int32_t second = c->cand_num >= 2 ? pvs_char_score(c, 1) : 0;
        pvs_char_set_score(c, 0, static_cast<uint16_t>(second > 0 ? second - 1 : 0));
    } else {
        pvs_char_set_code(c, 0, code);
        pvs_char_set_score(c, 0, 0);
    }
    // When both of the top two scores are 0, the second is raised to 1, so the two never both read
    // 0.
    if (c->cand_num >= 2 && pvs_char_score(c, 0) == 0 && pvs_char_score(c, 1) == 0) {
        pvs_char_set_score(c, 1, 1);
    }
}

PVS_STRING *list_string(PVS_HANDLE *p, int32_t number, bool post)
{
    // The caller has already checked number against PVS_LIST_STRINGS; here only a missing list
    // gives nullptr.
    PVS_STRING *list = post ? pvs_post_list(p) : pvs_raw_list(p);
    return list == nullptr ? nullptr : &list[number];
}

}  // namespace

int32_t pvs_corr_find(const PVS_CHAR *c, uint16_t code)
{
    // The search stops at the lesser of cand_num and the array size, so a cand_num above
    // PVS_CANDIDATES cannot read past the candidates.
    const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
    for (int32_t k = 1; k < top; ++k) {
        if (pvs_char_code(c, k) == code) {
            return k;
        }
    }
    return -1;
}

void pvs_corr_lift(PVS_CHAR *c, int32_t k)
{
    // An out-of-range k leaves c unchanged; cand_num is not checked, so the caller must pass a
    // position that holds a real candidate.
    if (k <= 0 || k >= PVS_CANDIDATES) {
        return;
    }
    const uint16_t code = pvs_char_code(c, k);
    const uint16_t score = pvs_char_score(c, k);
    const uint16_t attr = c->attr[k];
    // Code, score and attr move together, so each candidate keeps its own score and attribute
    // while the earlier ones shift down.
    for (int32_t m = k; m > 0; --m) {
        pvs_char_set_code(c, m, pvs_char_code(c, m - 1));
        pvs_char_set_score(c, m, pvs_char_score(c, m - 1));
        c->attr[m] = c->attr[m - 1];
    }
    pvs_char_set_code(c, 0, code);
    pvs_char_set_score(c, 0, score);
    c->attr[0] = attr;
}

void pvs_corr_kana_string(PVS_STRING *s, int32_t lang_id)
{
    const int32_t n = s->char_num;
    const uint32_t lang = static_cast<uint32_t>(lang_id);
    int64_t sum = 0;
    int32_t cnt = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (pvs_char_is_class(pvs_char_code(&s->ch[i], 0), PVS_CT_NOT_LARGE_KANA, lang)) {
            sum += size_of(&s->ch[i]);
            ++cnt;
        }
    }
    // With fewer than two characters of the first class, characters passing the PVS_CT_NOT_KANJI
    // test are added to the same sum and count rather than replacing them.
    if (cnt < 2) {
        for (int32_t i = 0; i < n; ++i) {
            if (pvs_char_is_class(pvs_char_code(&s->ch[i], 0), PVS_CT_NOT_KANJI, lang)) {
                sum += size_of(&s->ch[i]);
                ++cnt;
            }
        }
    }
    // With no measured character there is no reference, and the string is left unchanged.
    if (cnt == 0) {
        return;
    }
    const int64_t ref = sum / cnt;
    for (int32_t i = 0; i < n; ++i) {
        PVS_CHAR *c = &s->ch[i];
        const uint16_t code = pvs_char_code(c, 0);
        bool inside = false;
        // The first character is never inside, so it is never made small, and a small form in
        // first place is always made large.
        if (i > 0) {
            const uint16_t prev = pvs_char_code(&s->ch[i - 1], 0);
            inside = (pvs_char_is_class(code, PVS_CT_NOT_HIRAGANA, lang) &&
                      (pvs_char_is_class(prev, PVS_CT_NOT_KANJI, lang) ||
                       pvs_char_is_class(prev, PVS_CT_NOT_HIRAGANA, lang))) ||
                     (pvs_char_is_class(code, PVS_CT_NOT_KATAKANA, lang) &&
                      pvs_char_is_class(prev, PVS_CT_NOT_KATAKANA, lang));
        }
        const int64_t size = size_of(c);
        const KanaRow *as_large = nullptr;
        const KanaRow *as_small = nullptr;
        for (const KanaRow &r : rep_kana) {
            if (as_large == nullptr && r.large == code) {
                as_large = &r;
            }
            if (as_small == nullptr && r.small == code) {
                as_small = &r;
            }
        }
        // Thresholds round to the nearest unit: a reference of 2000 and a to_small of 90 give
        // (180000 + 50) / 100 = 1800, so the character is made small only if its width plus height
        // is 36 or less.
        if (as_large != nullptr && inside && size <= (ref * as_large->to_small + 50) / 100) {
            become(c, as_large->small);
        } else if (as_small != nullptr && (!inside || size >= (ref * as_small->to_large + 50) / 100)) {
            become(c, as_small->large);
        }
    }
}

namespace {

// Kanji drawn like a katakana, and that katakana; the numerals only count beside another twin; a
// kanji that cards hardly print (a radical, a rare character) yields to its katakana on less.
struct Twin {
    uint16_t kanji;
    uint16_t kana;
    bool numeral;
    bool unprinted;
};
// twin_of and kana_twin_of both return the first matching row.
const Twin kTwins[] = {
    {0x97CD, 0x834A, false, false}, {0x8D48, 0x8347, false, false}, {0x8CFB, 0x838D, false, false},
    {0x975B, 0x835E, false, false}, {0x966D, 0x8367, false, true},  {0x99D1, 0x8380, false, true},
    {0x93F1, 0x836A, true, false},  {0x94AA, 0x836E, true, false},  {0x8E4F, 0x837E, true, false},
    {0x8DCB, 0x8349, false, false},
};

const Twin *twin_of(uint16_t code)
{
    for (const Twin &t : kTwins)
        if (t.kanji == code) return &t;
    return nullptr;
}

const Twin *kana_twin_of(uint16_t code)
{
    for (const Twin &t : kTwins)
        if (t.kana == code) return &t;
    return nullptr;
}

}  // namespace

uint16_t pvs_corr_numeral_twin(uint16_t kana)
{
    const Twin *t = kana_twin_of(kana);
    return t != nullptr && t->numeral ? t->kanji : 0;
}

void pvs_corr_become(PVS_CHAR *c, uint16_t code)
{
    become(c, code);
}

void pvs_corr_kana_twins(PVS_STRING *s, int32_t lang_id)
{
    // The count is clamped to the character array, so a bad char_num cannot drive the scans past
    // it; the neighbour tests below treat positions outside 0..n-1 as absent.
    const int32_t n = s->char_num < 0 ? 0 : (s->char_num > PVS_CHARS ? PVS_CHARS : s->char_num);
    const uint32_t lang = static_cast<uint32_t>(lang_id);
    auto katakana = [&](int32_t i) {
        return i >= 0 && i < n && pvs_char_is_class(pvs_char_code(&s->ch[i], 0), PVS_CT_NOT_KATAKANA, lang);
    };
    for (int32_t i = 0; i < n;) {
        int32_t end = i;
        bool shape = false;
        while (end < n) {
            const Twin *t = twin_of(pvs_char_code(&s->ch[end], 0));
            if (t == nullptr) break;
            // A run made only of numeral twins never changes, so numerals are converted only
            // beside a non-numeral twin.
            shape = shape || !t->numeral;
            ++end;
        }
        if (end == i) {
            ++i;
            continue;
        }
        // two twins or more against a katakana word ("力工デ"), one ending the string after one or
        // standing between two; one whose kanji cards hardly print beside a katakana word
        const bool before = katakana(i - 1), after = katakana(end);
        // A lone twin after a katakana converts when it ends the string or when a katakana also
        // follows it.
        const bool closes = end - i == 1 && before && (end == n || after);
        const bool unprinted = end - i == 1 && twin_of(pvs_char_code(&s->ch[i], 0))->unprinted && (before || after);
        if (shape && ((end - i >= 2 && (before || after)) || closes || unprinted)) {
            for (int32_t k = i; k < end; ++k)
                become(&s->ch[k], twin_of(pvs_char_code(&s->ch[k], 0))->kana);
        }
        // The scan resumes after the run, so each character belongs to only one run.
        i = end;
    }
    // a lone katakana twin among kanji that are no twins, each side one or an end of the string, is
    // the kanji
    auto kanji = [&](int32_t i) {
        if (i < 0 || i >= n) return false;
        const uint16_t c = pvs_char_code(&s->ch[i], 0);
        return pvs_char_is_class(c, PVS_CT_NOT_KANJI, lang) && twin_of(c) == nullptr;
    };
    // This pass runs after the first, so it sees the kana already chosen there; unprinted twins
    // are skipped and stay kana.
    for (int32_t i = 0; i < n; ++i) {
        const Twin *t = kana_twin_of(pvs_char_code(&s->ch[i], 0));
        if (t == nullptr || t->unprinted) continue;
        const bool left = kanji(i - 1), right = kanji(i + 1);
        // Each side must be a non-twin kanji or a string end, and at least one side must be a
        // kanji: a twin alone in a one-character string stays kana.
        if ((left || right) && (left || i == 0) && (right || i + 1 == n)) become(&s->ch[i], t->kanji);
    }
}

int32_t pvs_corr_kana(PVS_HANDLE *p, int32_t number, int32_t post_flag)
{
    if (p == nullptr) {
        return PVS_CORR_ERR_NULL;
    }
    if (number < 0 || number >= PVS_LIST_STRINGS) {
        return PVS_CORR_ERR_RANGE;
    }
    PVS_STRING *s = list_string(p, number, post_flag != 0);
    if (s == nullptr) {
        return PVS_CORR_ERR_NULL;
    }
    if (s->char_num < 0 || s->char_num > PVS_CHARS) {
        return PVS_CORR_ERR_RANGE;
    }
    // The size rule runs first, so the twin rule tests classes against the codes it has already
    // corrected.
    pvs_corr_kana_string(s, p->preset.lang_id);
    pvs_corr_kana_twins(s, p->preset.lang_id);
    return 0;
}

int32_t pvs_corr_urabe(PVS_HANDLE *p, int32_t number)
{
    if (p == nullptr) {
        return PVS_CORR_ERR_NULL;
    }
    if (number < 0 || number >= PVS_LIST_STRINGS) {
        return PVS_CORR_ERR_RANGE;
    }
    // The string is taken from the post list.
    PVS_STRING *s = list_string(p, number, true);
    if (s == nullptr) {
        return PVS_CORR_ERR_NULL;
    }
    if (s->char_num < 0 || s->char_num > PVS_CHARS) {
        return PVS_CORR_ERR_RANGE;
    }
    for (int32_t i = 0; i + 1 < s->char_num; ++i) {
        PVS_CHAR *c = &s->ch[i];
        // Only the first code of each character is compared, and the second character of the pair
        // is never changed.
        if (pvs_char_code(c, 0) != URABE_KANA || pvs_char_code(&s->ch[i + 1], 0) != URABE_NEXT) {
            continue;
        }
        const int32_t k = pvs_corr_find(c, URABE_KANJI);
        if (k > 0) {
            pvs_corr_lift(c, k);
        } else {
            // the last candidate falls out
            const int32_t top = c->cand_num < PVS_CANDIDATES ? c->cand_num : PVS_CANDIDATES;
            for (int32_t m = top - 1; m > 0; --m) {
                pvs_char_set_code(c, m, pvs_char_code(c, m - 1));
                pvs_char_set_score(c, m, pvs_char_score(c, m - 1));
                c->attr[m] = c->attr[m - 1];
            }
            pvs_char_set_code(c, 0, URABE_KANJI);
            if (c->cand_num < 1) {
                c->cand_num = 1;
            }
        }
        // The first score is set to 0 whether the kanji was lifted or written in.
        pvs_char_set_score(c, 0, 0);
        // Together with the loop's own increment this passes over both characters, so a pair never
        // overlaps the next one.
        ++i;  // the pair is passed over
    }
    return 0;
}
