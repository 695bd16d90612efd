// Readers behind the public word-dictionary calls.
#ifndef VANTREL_NJD_READER_H
#define VANTREL_NJD_READER_H

#include <stdint.h>

#include "mo_nj.h"

extern "C" {

// Basic kinds 0-5.
int16_t mo_njd_b_search_word(const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor);
int16_t mo_njd_b_get_word(const MO_NJ_CURSOR *cursor, MO_NJ_WORD *word);
int16_t mo_njd_b_get_stroke(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
int16_t mo_njd_b_get_candidate(const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
int16_t mo_njd_connect_test(const MO_NJ_CONDITION *cond, uint16_t front, uint16_t back);

// Learning kinds 0x00020002 and 0x00020003.
int16_t mo_njd_l_search_word(MO_NJ_WORK *work, const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor,
                             int32_t learn);
int16_t mo_njd_l_get_word(MO_NJ_WORK *work, const MO_NJ_CURSOR *cursor, MO_NJ_WORD *word);
int16_t mo_njd_l_get_stroke(MO_NJ_WORK *work, const MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
int16_t mo_njd_l_get_candidate(MO_NJ_WORK *work, const MO_NJ_WORD *word, uint8_t *buf,
                               uint16_t buf_len);

int16_t mo_njd_search_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, uint8_t *out_flag);
int16_t mo_njd_get_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, MO_NJ_WORD *word, int32_t learn);

// Shift-JIS helpers.
int32_t mo_nje_convert_hira_to_kata(const uint8_t *src, uint8_t *dst, int32_t count);
void mo_nj_strcpy(uint8_t *dst, const uint8_t *src);
void mo_nj_strncpy(uint8_t *dst, const uint8_t *src, int32_t n);
uint16_t mo_nj_strlen(const uint8_t *s);
int32_t mo_nj_strncmp(const uint8_t *a, const uint8_t *b, int32_t n);
}

// Key prefixes that no word of one image starts with, found by failed trie walks
// during a run of lookups: a key that begins with one of them needs no walk.
constexpr uint32_t NJD_MISS_SLOTS = 16;
struct NJD_MISSES {
    const uint8_t *image;
    uint32_t count; // prefixes held
    uint32_t next;  // slot the next prefix takes once all are held
    uint8_t len[NJD_MISS_SLOTS];
    uint8_t key[NJD_MISS_SLOTS][MO_NJ_MAX_KEY];
};

inline void njd_misses_clear(NJD_MISSES *m)
{
    m->image = nullptr;
    m->count = 0;
    m->next = 0;
}

// The searches above with the prefixes of misses consulted and extended (misses may be null).
int16_t mo_nj_search_word_misses(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, NJD_MISSES *misses);
int16_t mo_njd_search_word_misses(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, int32_t learn, uint8_t *out_flag,
                                  NJD_MISSES *misses);
int16_t mo_njd_b_search_word_misses(const MO_NJ_CONDITION *cond, MO_NJ_CURSOR *cursor, NJD_MISSES *misses);

#endif
