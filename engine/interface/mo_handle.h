/* The handle block behind MO_HANDLE and the carving of the work memory. */
#ifndef VANTREL_MO_HANDLE_H
#define VANTREL_MO_HANDLE_H

#include "mo_ptr.h"
#include "mt_types.h"
#include "pvs_handle.h"

/* Sizes of the handle block, the search handle and the longest line's work; accepted page sides. */
#define MO_HANDLE_SIZE 68
#define MO_SRCH_HANDLE_SIZE 8888  /* PVS_SRCH_HANDLE */
#define MO_LINE_WORK_SIZE 1872468 /* line-recognition work for the longest line, 2048 x 64 */
#define MO_PAGE_MIN 64            /* page sides the public calls accept */
#define MO_PAGE_MAX 1920

/* Work-memory plan: result area, recognition handle, search handle, shared area. */
#define MO_OFFSET_RESULT 0u
#define MO_OFFSET_PVS ((MO_UINT32)MT_RESULT_SIZE)
#define MO_OFFSET_SRCH (MO_OFFSET_PVS + (MO_UINT32)PVS_HANDLE_SIZE)
#define MO_OFFSET_SHARED (MO_OFFSET_SRCH + (MO_UINT32)MO_SRCH_HANDLE_SIZE)

/* Handle block: twelve 32-bit fields, then the caller's work block, the carved base and length.
 * The result area, recognition handle, search handle and shared area derive from the base. */
struct MO_HANDLE_BLOCK {
    MO_INT32 language_type; /* low 8 bits of the last mo_set_language type */
    MO_INT32 max_width;     /* page size the work memory was planned for */
    MO_INT32 max_height;
    MO_INT32 direction; /* asked of detection: 16, 32, 64 */
    MO_INT32 colour;    /* asked of detection: 1, 2, 4 */
    MO_INT32 scale;     /* 1, 2, 4, 5 */
    MO_INT32 layout_mode;
    MO_INT32 skew_flag;       /* 1 off, 2 on */
    MO_INT32 distortion_flag; /* 1 on, 2 off */
    MO_INT32 colour_in_use;
    MO_UINT16 dt_state; /* detection step state; 0 done */
    MO_UINT16 dt_pad;
    MO_INT32 dt_started;     /* 1 after mo_dtstr_init */
    MO_PTR_HOLDER work;      /* the block given to mo_set_handle; cleared by mo_close_handle */
    MO_PTR_HOLDER base;      /* carved work memory; NULL until mo_set_handle */
    MO_UINT32 carved_length; /* length of the carved block */
};

#ifdef __cplusplus
static_assert(sizeof(MO_HANDLE_BLOCK) == MO_HANDLE_SIZE, "handle block size");
static_assert(MO_OFFSET_SHARED == 547020, "carving offsets");
static_assert(MO_OFFSET_PVS % 4 == 0 && MO_OFFSET_SRCH % 4 == 0 && MO_OFFSET_SHARED % 4 == 0,
              "carved regions keep 4-byte alignment");

/* Scale divisors the engine takes: 1, 2, 4, 5. */
inline bool mo_valid_scale(MO_INT32 s)
{
    return s == 1 || s == 2 || s == 4 || s == 5;
}

/* The carved work memory, or NULL before mo_set_handle. */
inline MO_UINT8 *mo_hb_base(MO_HANDLE h)
{
    return (MO_UINT8 *)mo_ptr_get(&h->base);
}
/* The detection result area (start of the work memory), or NULL. */
inline MT_RESULT *mo_hb_result(MO_HANDLE h)
{
    return (MT_RESULT *)mo_hb_base(h);
}
/* The recognition handle, or NULL. */
inline PVS_HANDLE *mo_hb_pvs(MO_HANDLE h)
{
    MO_UINT8 *b = mo_hb_base(h);
    return b ? (PVS_HANDLE *)(b + MO_OFFSET_PVS) : nullptr;
}
/* PVS_SRCH_HANDLE of the search module. */
inline void *mo_hb_srch(MO_HANDLE h)
{
    MO_UINT8 *b = mo_hb_base(h);
    return b ? (void *)(b + MO_OFFSET_SRCH) : nullptr;
}
/* The shared area, or NULL. */
inline MO_UINT8 *mo_hb_shared(MO_HANDLE h)
{
    MO_UINT8 *b = mo_hb_base(h);
    return b ? b + MO_OFFSET_SHARED : nullptr;
}
/* Bytes of the shared area (0 before mo_set_handle). */
inline MO_UINT32 mo_hb_shared_size(MO_HANDLE h)
{
    return mo_hb_base(h) ? h->carved_length - MO_OFFSET_SHARED : 0;
}
#endif

/* Work-memory need for a page of at most width x height at the scale divisor; 0 or an engine error. */
MO_INT32 mo_plan_size(MO_INT32 width, MO_INT32 height, MO_INT32 scale, MO_UINT32 *size);
/* Line-recognition work size for a line w x h (w 1..2048, h 1..64). */
MO_INT32 pvs_calcworkmem(MO_INT32 width, MO_INT32 height, MO_UINT32 *size);
/* Line-recognition work size for the longest line. */
MO_INT32 pvs_GetWorkSize(MO_UINT32 *size);

/* Detected-string count as the getters see it (at most 50); MO_NG when it cannot be read. */
MO_INT32 mo_detected_count(MO_HANDLE h, MO_INT32 *count);
/* MO_OK when the index names a detected string (only 0 when there are none), else -3. */
MO_INT32 mo_check_string_index(MO_HANDLE h, MO_INT32 string_index);

#endif
