// Readers behind the public word-dictionary calls.
#ifndef VANTREL_NJD_READER_H
#define VANTREL_NJD_READER_H

#include <stdint.h>

#include "mo_nj.h"

extern "C" {

// Basic kinds 0-5.
// Search of a basic image: 1 and the cursor on the first word, 0 none, or an error.
int16_t mo_njd_b_search_word(const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor);
// Word at the cursor of a basic image and the next position: 1, 0 at the end, or an error.
int16_t mo_njd_b_get_word(const MO_NJ_CURSOR *cursor, MO_NJ_WORD *word);
// Reading of a basic word into buf; its length or an error.
int16_t mo_njd_b_get_stroke(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
// Notation of a basic word into buf; its length or an error.
int16_t mo_njd_b_get_candidate(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
// 1 when the parts of speech front and back pass the condition's filters, else 0.
int16_t mo_njd_connect_test(const MO_NJ_CONDITION *cond, uint16_t front, uint16_t back);

// Learning kinds 0x00020002 and 0x00020003.
// Search of a learning image (learn is not read): 1 and the cursor on the first word, 0 none, or an error.
int16_t mo_njd_l_search_word(MO_NJ_WORK *work, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor, int32_t learn);
// Word at the cursor of a learning image: 1, 0 at the end, or an error.
int16_t mo_njd_l_get_word(MO_NJ_WORK *work, const MO_NJ_CURSOR *cursor, MO_NJ_WORD *word);
// Reading of a learning word into buf; its length or an error.
int16_t mo_njd_l_get_stroke(MO_NJ_WORK *work, const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
// Notation of a learning word into buf; its length or an error.
int16_t mo_njd_l_get_candidate(MO_NJ_WORK *work, const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);

// Checks the condition and dispatches the search by image kind (*out_flag cleared). 1, 0 or an error.
int16_t mo_njd_search_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, uint8_t *out_flag);
// Dispatches mo_nj_get_word by the image kind: 1, 0 or an error.
int16_t mo_njd_get_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, MO_NJ_WORD *word, int32_t learn);

// Shift-JIS helpers.
// Copies up to count Shift-JIS bytes with hiragana turned to katakana; the bytes before a 0 byte, or count.
int32_t mo_nje_convert_hira_to_kata(const uint8_t *src, uint8_t *dst, int32_t count);
// Copies a 0-terminated byte string.
void mo_nj_strcpy(uint8_t *dst, const uint8_t *src);
// Copies at most n bytes and terminates.
void mo_nj_strncpy(uint8_t *dst, const uint8_t *src, int32_t n);
// Length of a 0-terminated byte string.
uint16_t mo_nj_strlen(const uint8_t *s);
// Compares at most n bytes: below, at or above 0.
int32_t mo_nj_strncmp(const uint8_t *a, const uint8_t *b, int32_t n);
}

// Key prefixes that no word of one image starts with, found by failed trie walks
// during a run of lookups: a key that begins with one of them needs no walk.
constexpr uint32_t NJD_MISS_SLOTS = 16;
// The miss cache of one image: up to 16 key prefixes, replaced round robin once full.
struct NJD_MISSES {
    const uint8_t *image;
    uint32_t count;  // prefixes held
    uint32_t next;   // slot the next prefix takes once all are held
    uint8_t len[NJD_MISS_SLOTS];
    uint8_t key[NJD_MISS_SLOTS][MO_NJ_MAX_KEY];
};

// Empties the cache.
inline void njd_misses_clear(NJD_MISSES *m)
{
    m->image = nullptr;
    m->count = 0;
    m->next = 0;
}

// Whether the key of klen bytes begins with a prefix that found nothing in the image img before.
bool njd_known_miss(const NJD_MISSES *m, const uint8_t *img, const uint8_t *key, uint32_t klen);
// Whether a search of cond would end at once, finding nothing and raising no error, on a
// prefix that misses holds (the condition is then left as it is, unsearched).
bool mo_nj_known_miss(const MO_NJ_CONDITION *cond, const NJD_MISSES *misses);
// The searches above with the prefixes of misses consulted and extended (misses may be null).
int16_t mo_nj_search_word_misses(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, NJD_MISSES *misses);
// mo_njd_search_word with the miss cache.
int16_t mo_njd_search_word_misses(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, uint8_t *out_flag,
                                  NJD_MISSES *misses);
// mo_njd_b_search_word with the miss cache.
int16_t mo_njd_b_search_word_misses(const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor, NJD_MISSES *misses);

#endif
