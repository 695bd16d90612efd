// Latin word repair: lower-casing and word endings.
#ifndef VANTREL_PVS_LATIN_H
#define VANTREL_PVS_LATIN_H

#include <stdint.h>

#include "pvs_handle.h"
#include "pvs_srch.h"

// State of an ending lookup kept aside while its notations are tried.
typedef struct {
    MO_NJ_DIC_ENTRY entry;
    MO_NJ_WORD word;
    MO_NJ_CONDITION cond;
    uint8_t key[PVS_SRCH_KEY_BYTES];
} PVS_SRCH_KEPT;

// The built-in word-ending image.
const uint8_t *pvs_srch_endw_image(uint32_t *length);

// Latin repair of the working string: lower case and word endings by the ending image. 0 or an error.
int32_t pvs_srch_rr_en(PVS_SRCH_HANDLE *h, PVS_HANDLE *p);
// Exact lookup of a Latin word of count characters, then of its endings. 0 or an error.
int32_t pvs_srch_en_op(PVS_SRCH_HANDLE *h, const uint16_t *word, int32_t count);
// Lower-cases characters first..first+count-1 of s where a lower-case candidate is among the first
// cands; *changed 1 when any changed. 0 or an error.
int32_t pvs_srch_crt_utol(PVS_STRING *s, int32_t first, int32_t count, int32_t cands, int32_t *changed);
// The same over a word of 2-byte characters.
int32_t pvs_srch_crt_utol_op(uint16_t *word, int32_t first, int32_t count, int32_t *changed);
// Next notation of a kept ending lookup into the handle's result. 0, or PVS_SRCH_ERR_DIC.
int32_t pvs_srch_next_candi(PVS_SRCH_HANDLE *h, PVS_SRCH_KEPT *kept);

// The search module's entry: mode 1 a given word, mode 0 the raw-list string
// of the index (whole when first and count are 0, else the range).
int32_t pvs_srch_select(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t mode, int32_t string_index, const uint16_t *word,
                        int32_t first, int32_t count);

#endif
