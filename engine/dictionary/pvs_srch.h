// Search handle: one word dictionary, its index table and key mode, and the
// result of the last lookup.
#ifndef VANTREL_PVS_SRCH_H
#define VANTREL_PVS_SRCH_H

#include <stdint.h>

#include "mo_nj.h"

// Handle magic, word and key sizes, keyword slots and the handle's size.
#define PVS_SRCH_MAGIC 0x1234
#define PVS_SRCH_MAX_CHARS 100
#define PVS_SRCH_KEY_BYTES 101
#define PVS_SRCH_KEYWORDS 200
#define PVS_SRCH_KEYWORD_CHARS 20
#define PVS_SRCH_HANDLE_SIZE 8888

// Key modes: Shift-JIS keys, hexadecimal keys with an index table, both.
#define PVS_SRCH_KEYMODE_SJIS 1
#define PVS_SRCH_KEYMODE_HEX 2
#define PVS_SRCH_KEYMODE_MIXED 3

// Errors: missing pointer, out of range, dictionary call failed; a missing pointer of the hex helpers.
#define PVS_SRCH_ERR_NULL ((int32_t)0x80002180u)
#define PVS_SRCH_ERR_RANGE ((int32_t)0x80002280u)
#define PVS_SRCH_ERR_DIC ((int32_t)0x80003380u)
#define PVS_SRCH_ERR_HEX_NULL ((int32_t)0x80002170u)

// Lookup types of pvs_srch_awnn.
#define PVS_SRCH_EXACT 0
#define PVS_SRCH_PREFIX 1
#define PVS_SRCH_NOTATION 2

// Laid out without padding so that the record keeps its 8,888 bytes on 64-bit
// machines: the 32-bit words first, then the 2-byte strings, the key buffer and
// the keyword table.
typedef struct {
    uint32_t magic;
    MO_NJ_DIC_ENTRY entry;  // image, frequency range 0..63
    uint32_t entry_zero;    // trailing word of the entry, 0
    MO_NJ_WORD word;        // word record of the last lookup
    MO_NJ_CONDITION cond;   // search condition of the last lookup
    uint32_t key_mode;      // 1, 2 or 3
    MO_NJ_PTR dic;          // word dictionary given at set-up
    MO_NJ_PTR index;        // index table given at set-up, or NULL
    int32_t result_len;     // characters; above 0 means found
    int32_t reading_len;
    int32_t notation_len;
    int32_t index_pos;   // -1, or the index-table offset of the last result
    uint32_t work_area;  // offset of the shared work area in the work memory
    uint16_t result[PVS_SRCH_MAX_CHARS + 1];
    uint16_t reading[PVS_SRCH_MAX_CHARS + 1];
    uint16_t notation[PVS_SRCH_MAX_CHARS + 1];
    uint8_t key[PVS_SRCH_KEY_BYTES];
    uint8_t reserve;
    uint16_t keywords[PVS_SRCH_KEYWORDS][PVS_SRCH_KEYWORD_CHARS];
} PVS_SRCH_HANDLE;

#ifdef __cplusplus
static_assert(sizeof(MO_NJ_PTR) == 8, "pointer holder");
static_assert(sizeof(MO_NJ_DIC_ENTRY) == 12, "dictionary entry");
static_assert(sizeof(MO_NJ_CURSOR) == 28, "cursor");
static_assert(sizeof(MO_NJ_CONDITION) == 80, "search condition");
static_assert(sizeof(MO_NJ_WORD) == 40, "word record");
static_assert(sizeof(MO_NJ_WORK) == MO_NJ_WORK_SIZE, "work block");
static_assert(sizeof(PVS_SRCH_HANDLE) == PVS_SRCH_HANDLE_SIZE, "search handle");
static_assert(alignof(PVS_SRCH_HANDLE) == 4, "search handle alignment");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Attaches a word dictionary (and index table) with a key mode. 0, or
// PVS_SRCH_ERR_NULL for a NULL handle, PVS_SRCH_ERR_RANGE for a key mode outside 1..3.
int32_t pvs_srch_set_dictionary(PVS_SRCH_HANDLE *h, const uint8_t *dic, const uint8_t *index, int32_t key_mode);

// One lookup of a 0x0000-terminated word of 2-byte characters.
int32_t pvs_srch_awnn(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t type);

// Exact lookup of a word of count characters, then prefixes of 4..1 characters.
int32_t pvs_srch_op(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t count);

// Characters of the last result into *out (0: not found).
int32_t pvs_srch_get_num(const PVS_SRCH_HANDLE *h, int32_t *out);
// Last result as Shift-JIS bytes into buf (at most buf_len, cleared first, 0-terminated). 0 or an error.
int32_t pvs_srch_get_result(const PVS_SRCH_HANDLE *h, uint8_t *buf, int32_t buf_len);

// Lower-case hexadecimal digit of a value 0..15 into *out (0 for other values). 0 or PVS_SRCH_ERR_HEX_NULL.
int32_t pvs_hex_to_lower(int32_t value, uint8_t *out);
// Value of a lower-case hexadecimal digit into *out (0 for other bytes). 0 or PVS_SRCH_ERR_HEX_NULL.
int32_t pvs_lower_to_hex(uint8_t ch, int32_t *out);

// Copies n bytes (none for n below 1).
void pvs_srch_memcpy(void *dst, const void *src, int32_t n);
// Fills n bytes with value (none for n below 1).
void pvs_srch_memset(void *dst, int32_t value, int32_t n);
// Length of a 0-terminated byte string.
int32_t pvs_srch_strlen(const uint8_t *s);
// Copies a 0-terminated byte string.
void pvs_srch_strcpy(uint8_t *dst, const uint8_t *src);

#ifdef __cplusplus
}

struct NJD_MISSES;
// pvs_srch_awnn over a run of lookups that share the prefixes found missing (misses may be null).
int32_t pvs_srch_awnn_misses(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t type, NJD_MISSES *misses);
// The words whose reading begins with word, in stored order, at most most of them: each one's reading
// and notation are put in the handle and handed to each, which ends the walk by returning true.
// 0 or an error.
int32_t pvs_srch_each_prefixed(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t most,
                               bool (*each)(void *context, const PVS_SRCH_HANDLE *h), void *context);
#endif

#endif
