/* Pointers to caller-owned blocks kept in 4-byte-aligned records, and offsets into the work memory. */
#ifndef VANTREL_MO_PTR_H
#define VANTREL_MO_PTR_H

#include <string.h>

#include "mo_api.h"

/* A pointer stored as bytes so that records keep 4-byte alignment and their documented sizes. */
typedef struct MO_PTR_HOLDER {
    MO_UINT8 bytes[8];
} MO_PTR_HOLDER;

#ifdef __cplusplus
static_assert(sizeof(void *) <= sizeof(MO_PTR_HOLDER), "pointer holder too small");

/* The pointer kept in the holder. */
inline void *mo_ptr_get(const MO_PTR_HOLDER *holder)
{
    void *p = nullptr;
    memcpy(&p, holder->bytes, sizeof p);
    return p;
}

/* Keeps p in the holder (unused bytes cleared). */
inline void mo_ptr_set(MO_PTR_HOLDER *holder, const void *p)
{
    memset(holder->bytes, 0, sizeof holder->bytes);
    memcpy(holder->bytes, &p, sizeof p);
}
#endif

/* Offset from the start of the work memory; 0 means none (offset 0 is the result area). */
typedef MO_UINT32 MO_OFFSET;

#endif
