// Dictionary-word pass: widens the candidates by similar shapes, then corrects
// every word of the string through the search module.
#include "pvs_latin.h"
#include "pvs_ocrpost.h"

namespace {

constexpr int32_t MAX_CHARS = PVS_CHARS;
constexpr uint16_t LONG_VOWEL = 0x815B;

struct SimShape {
    uint8_t ch;
    uint8_t group;
};

const SimShape list_simshape[] = {
    {'1', 1}, {'l', 1}, {'i', 1}, {':', 2}, {';', 2}, {'i', 2}, {'9', 3}, {'g', 3}, {'q', 3}, {'D', 4}, {'d', 4},
};

const uint16_t particles[] = {0x82CD, 0x82AA, 0x82CC, 0x82F0, 0x82C9, 0x82C5, 0x82D6, 0x82C8, 0x82E2};

bool is_candidate(const PVS_CHAR *c, uint16_t code)
{
    for (int32_t k = 0; k < c->cand_num && k < PVS_CANDIDATES; ++k) {
        if (pvs_char_code(c, k) == code) {
            return true;
        }
    }
    return false;
}

// Appends the other members of a group not yet among the candidates.
void append_group(PVS_CHAR *c, uint8_t group)
{
    for (const SimShape &m : list_simshape) {
        if (m.group != group || is_candidate(c, m.ch) || c->cand_num >= PVS_CANDIDATES) {
            continue;
        }
        const int32_t k = c->cand_num;
        pvs_char_set_code(c, k, m.ch);
        pvs_char_set_score(c, k, static_cast<uint16_t>(pvs_char_score(c, k - 1) + 1));
        c->attr[k] = 0;
        ++c->cand_num;
    }
}

bool is_particle(uint16_t c)
{
    for (uint16_t v : particles) {
        if (c == v) {
            return true;
        }
    }
    return false;
}

bool segment_end(uint16_t c)
{
    return c == 0x0020 || c == 0x8141 || c == 0x8142;
}

// Words of the Japanese splitting inside one segment [from, to).
int32_t japanese_words(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, PVS_STRING *s, int32_t from, int32_t to)
{
    int32_t ws = -1;
    int32_t run_start = from;
    int32_t prev_kind = PVS_KIND_OTHER;
    int32_t r = 0;
    auto emit = [&](int32_t end) {
        if (r == 0 && ws >= 0 && end > ws) {
            r = pvs_ocrpost_revise_word(h, p, s, s->string_index, ws, end - ws);
        }
    };
    for (int32_t i = from; i < to; ++i) {
        const uint16_t code = pvs_char_code(&s->ch[i], 0);
        int32_t k = pvs_ocrpost_get_char_kind(p, &s->ch[i]);
        if (code == LONG_VOWEL && i > from) {
            k = prev_kind;
        }
        if (k == PVS_KIND_OTHER) {
            emit(i);
            ws = -1;
            prev_kind = k;
            continue;
        }
        if (ws < 0) {
            ws = i;
            run_start = i;
        } else if (k == prev_kind) {
            // a katakana run that continued a word starts a word of its own
            if (k == PVS_KIND_KATAKANA && run_start > ws && i == run_start + 1) {
                emit(run_start);
                ws = run_start;
            }
        } else {
            const int32_t run_len = i - run_start;
            const bool goes_on = (prev_kind == PVS_KIND_KANJI && k == PVS_KIND_KATAKANA) ||
                                 (prev_kind == PVS_KIND_KATAKANA && run_len == 1 && k == PVS_KIND_KANJI) ||
                                 (prev_kind == PVS_KIND_KANJI && run_len == 1 && k == PVS_KIND_HIRAGANA);
            if (!goes_on) {
                emit(i);
                ws = i;
            }
            run_start = i;
        }
        prev_kind = k;
    }
    emit(to);
    return r;
}

}  // namespace

int32_t pvs_ocrpost_add_simshape_code(PVS_CHAR *c)
{
    if (c == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    if (c->cand_num < 1 || c->cand_num > PVS_CANDIDATES - 1) {
        return 0;
    }
    uint8_t last_group = 0;
    for (int32_t k = 0; k < c->cand_num && k < PVS_CANDIDATES; ++k) {
        const uint16_t code = pvs_char_code(c, k);
        for (const SimShape &m : list_simshape) {
            if (m.ch == code && m.group > last_group) {
                append_group(c, m.group);
                last_group = m.group;
            }
        }
    }
    return 0;
}

int32_t pvs_ocrpost_replace_char_dic_krcn_sub(uint8_t high, uint8_t low, int32_t lang_id)
{
    if (high == 0) {
        return 1;
    }
    const uint16_t c = static_cast<uint16_t>((high << 8) | low);
    switch (lang_id) {
    case PVS_LANG_ID_CHINESE_SIMPLIFIED:
    case PVS_LANG_ID_CHINESE_SIMPLIFIED_LATIN:
        return c == 0xA3AC || c == 0xA1A2 || c == 0xA1A3 || c == 0xA1A4 ? 1 : 0;
    case PVS_LANG_ID_CHINESE_TRADITIONAL:
    case PVS_LANG_ID_CHINESE_TRADITIONAL_LATIN:
        return c == 0xA141 || c == 0xA142 || c == 0xA143 || c == 0xA145 ? 1 : 0;
    case PVS_LANG_ID_KOREAN:
    case PVS_LANG_ID_KOREAN_LATIN:
        return c == 0xA1A4 ? 1 : 0;
    default:
        return 0;
    }
}

int32_t pvs_ocrpost_revise_word(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, PVS_STRING *s, int32_t string_index, int32_t first,
                                int32_t length)
{
    if (h == nullptr || p == nullptr || s == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    if (first < 0 || length < 0 || first + length > s->char_num) {
        return PVS_OCRPOST_ERR_RANGE;
    }
    if (length <= 1 || pvs_ocrpost_get_char_kind(p, &s->ch[first]) == PVS_KIND_HIRAGANA) {
        return 0;
    }
    const int32_t last = first + length - 1;
    if (length > 2 && is_particle(pvs_char_code(&s->ch[last], 0)) &&
        pvs_ocrpost_get_char_kind(p, &s->ch[last - 1]) == PVS_KIND_KANJI) {
        --length;
    }
    return pvs_srch_select(h, p, 0, string_index, nullptr, first, length);
}

int32_t pvs_ocrpost_replace_char_dic(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t position, int32_t list_flag)
{
    if (h == nullptr) {
        return PVS_OCRPOST_ERR_NULL;
    }
    PVS_STRING *s = nullptr;
    int32_t r = pvs_ocrpost_checked_string(p, position, list_flag, &s);
    if (r != 0) {
        return r;
    }
    for (int32_t i = 0; i < s->char_num; ++i) {
        if (pvs_ocrpost_add_simshape_code(&s->ch[i]) != 0) {
            return -1;
        }
    }
    const int32_t lang = p->preset.lang_id;
    const int32_t n = s->char_num < MAX_CHARS ? s->char_num : MAX_CHARS;
    if (lang == PVS_LANG_ID_JAPANESE || lang == PVS_LANG_ID_JAPANESE_LATIN) {
        int32_t from = 0;
        for (int32_t i = 0; i <= n && r == 0; ++i) {
            if (i == n || segment_end(pvs_char_code(&s->ch[i], 0))) {
                r = japanese_words(h, p, s, from, i);
                from = i + 1;
            }
        }
        return r;
    }
    if (lang != PVS_LANG_ID_KOREAN && lang != PVS_LANG_ID_CHINESE_SIMPLIFIED && lang != PVS_LANG_ID_KOREAN_LATIN &&
        lang != PVS_LANG_ID_CHINESE_SIMPLIFIED_LATIN && lang != PVS_LANG_ID_CHINESE_TRADITIONAL &&
        lang != PVS_LANG_ID_CHINESE_TRADITIONAL_LATIN) {
        return 0;
    }
    int32_t ws = -1;
    for (int32_t i = 0; i <= n && r == 0; ++i) {
        const uint16_t c = i < n ? pvs_char_code(&s->ch[i], 0) : 0;
        const bool sep = i == n || pvs_ocrpost_replace_char_dic_krcn_sub(static_cast<uint8_t>(c >> 8),
                                                                         static_cast<uint8_t>(c & 0xFF), lang) != 0;
        if (!sep && ws < 0) {
            ws = i;
        } else if (sep && ws >= 0) {
            r = pvs_srch_select(h, p, 0, s->string_index, nullptr, ws, i - ws);
            ws = -1;
        }
    }
    return r;
}
