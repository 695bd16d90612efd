/* Word-dictionary records and calls (C-callable). */
#ifndef VANTREL_MO_NJ_H
#define VANTREL_MO_NJ_H

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A pointer to a caller-owned block, kept in 8 bytes at 4-byte alignment so the
   records keep their sizes on 64-bit machines. Read and written with memcpy. */
typedef struct {
    uint32_t w[2];
} MO_NJ_PTR;

/* Stores p in the holder (unused bytes cleared). */
static inline void mo_nj_ptr_set(MO_NJ_PTR *holder, const void *p)
{
    memset(holder, 0, sizeof *holder);
    memcpy(holder, &p, sizeof p);
}

/* The pointer kept in the holder. */
static inline const void *mo_nj_ptr_get(const MO_NJ_PTR *holder)
{
    const void *p;
    memcpy(&p, holder, sizeof p);
    return p;
}

/* Dictionary entry: image and frequency range (min <= max <= 500). */
typedef struct {
    MO_NJ_PTR image;
    uint16_t min_freq;
    uint16_t max_freq;
} MO_NJ_DIC_ENTRY;

/* Part-of-speech filter: bit table, number of bits, sense (0: a set bit admits). */
typedef struct {
    MO_NJ_PTR bits;
    uint16_t nbits;
    uint16_t sense;
} MO_NJ_FILTER;

/* Cursor states (low nibble of the state byte). */
enum { MO_NJ_ST_STARTED = 1, MO_NJ_ST_ON_WORD = 2, MO_NJ_ST_ENDED = 3, MO_NJ_ST_NOT_FOUND = 4 };

/* Cursor: written only by the readers. Position words are 32-bit. */
typedef struct {
    uint16_t current_freq;
    uint16_t min_freq;
    uint16_t max_freq;
    uint8_t aux;
    uint8_t state; /* low nibble state, high nibble operation */
    MO_NJ_PTR image;
    uint32_t pos[3];
} MO_NJ_CURSOR;

/* Operations and modes of a search. */
enum { MO_NJ_OP_EXACT = 0, MO_NJ_OP_PREFIX = 1, MO_NJ_OP_WITH_NOTATION = 2, MO_NJ_OP_NOTATION = 3 };

/* Search condition, owned by the caller. */
typedef struct {
    uint8_t operation;
    uint8_t mode;
    uint16_t key_len;
    MO_NJ_PTR entry; /* const MO_NJ_DIC_ENTRY * */
    MO_NJ_FILTER front;
    MO_NJ_FILTER back;
    MO_NJ_PTR key;      /* const uint8_t * */
    MO_NJ_PTR notation; /* const uint8_t *, operation 2 */
    MO_NJ_CURSOR cursor;
} MO_NJ_CONDITION;

/* Word record, filled by mo_nj_get_word. len1/len2: low 7 bits length of the
   searched / other side, high 9 bits front / back part of speech. */
typedef struct {
    uint16_t operation_id;
    uint16_t len1;
    MO_NJ_PTR key;
    uint16_t len2;
    uint16_t freq;
    MO_NJ_PTR image;
    uint32_t pos[3];
    uint8_t aux;
    uint8_t state;
    uint16_t zero;
} MO_NJ_WORD;

/* Work block passed first to every call (scratch of the learning reader). */
typedef struct {
    uint16_t record;
    uint16_t front_hinsi;
    uint16_t back_hinsi;
    uint8_t type;
    uint8_t yomi_len;
    uint8_t hyouki_len;
    uint8_t continued;
    uint8_t buf[101];
    uint8_t kata[101];
    uint8_t reserve[2];
} MO_NJ_WORK;

/* Size of the work block; longest key in bytes. */
#define MO_NJ_WORK_SIZE 214
#define MO_NJ_MAX_KEY 100

/* Fills a condition for a search (filters cleared, cursor left to the search). */
static inline void mo_nj_set_condition(MO_NJ_CONDITION *cond, uint8_t operation, uint8_t mode,
                                       const MO_NJ_DIC_ENTRY *entry, const uint8_t *key, const uint8_t *notation)
{
    memset(cond, 0, sizeof *cond);
    cond->operation = operation;
    cond->mode = mode;
    mo_nj_ptr_set(&cond->entry, entry);
    mo_nj_ptr_set(&cond->key, key);
    mo_nj_ptr_set(&cond->notation, notation);
}

/* Fills a dictionary entry: image and frequency range. */
static inline void mo_nj_set_entry(MO_NJ_DIC_ENTRY *entry, const uint8_t *image, uint16_t min_freq, uint16_t max_freq)
{
    memset(entry, 0, sizeof *entry);
    mo_nj_ptr_set(&entry->image, image);
    entry->min_freq = min_freq;
    entry->max_freq = max_freq;
}

/* Public calls: a count or length, 0 for nothing, or a negative 16-bit error. */
/* Starts a search: the cursor moves to the first word. 1 found, 0 none, or an error. */
int16_t mo_nj_search_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond);
/* Reads the word at the cursor into word and moves on. 1 read, 0 no more, or an error. */
int16_t mo_nj_get_word(MO_NJ_WORK *work, MO_NJ_CONDITION *cond, MO_NJ_WORD *word);
/* Notation of word into buf (0-terminated); its byte length, or an error (buffer too short: kind 0x14). */
int16_t mo_nj_get_candidate(MO_NJ_WORK *work, MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);
/* Reading of word into buf (0-terminated); its byte length, or an error. */
int16_t mo_nj_get_stroke(MO_NJ_WORK *work, MO_NJ_WORD *word, uint8_t *buf, uint16_t buf_len);

/* Checks a loaded image of the given length before it is handed to the engine:
   0 sound, negative when damaged (the readers trust a checked image). */
int32_t mo_nj_validate(const uint8_t *image, uint32_t length);

/* Checks a dictionary whose notations are hexadecimal offsets into an index
   table: every offset and its length-prefixed text lie inside the table. */
int32_t mo_nj_validate_index(const uint8_t *image, uint32_t length, const uint8_t *table, uint32_t table_length);

#ifdef __cplusplus
}
#endif

#endif
