/* Classifier records kept in the recognition handle: template layout, last box,
 * recognition store and the line heights and baselines the shape parameters use. */
#ifndef VANTREL_PVS_RCOG_TYPES_H
#define VANTREL_PVS_RCOG_TYPES_H

#include "mo_api.h"

/* Boxes and results per box of the recognition store; characters of a line. */
#define PVS_STORE_BOXES 100
#define PVS_STORE_RESULTS 100
#define PVS_LINE_CHARS 100

/* Offsets of the fields of one template record; entry 15 is the record size. */
typedef struct PVS_TEMPLATE_LAYOUT {
    MO_UINT32 off[16];
} PVS_TEMPLATE_LAYOUT;

/* A character box in line-image pixels. */
typedef struct PVS_RCOG_BOX {
    MO_INT32 x, y, w, h;
} PVS_RCOG_BOX;

/* One stored result: template group and index, rank, score. */
typedef struct PVS_RCOG_RESULT {
    MO_INT32 group, index, rank, score;
} PVS_RCOG_RESULT;

/* The results of one box. */
typedef struct PVS_RCOG_ENTRY {
    PVS_RCOG_BOX box;
    MO_INT32 count;
    PVS_RCOG_RESULT result[PVS_STORE_RESULTS];
} PVS_RCOG_ENTRY;

/* Recognition store: results of the boxes classified so far in a pass, reused by a box read again. */
typedef struct PVS_RCOG_STORE {
    MO_INT32 count;
    MO_INT32 cursor;
    PVS_RCOG_ENTRY entry[PVS_STORE_BOXES];
} PVS_RCOG_STORE;

/* Baseline statistics, in order. */
enum {
    PVS_BL_BASE = 0,  /* baseline row */
    PVS_BL_SMALL_TOP, /* mean top of small letters */
    PVS_BL_TALL_TOP,  /* mean top of tall letters */
    PVS_BL_DESC,      /* mean descender row */
    PVS_BL_TALL_H,    /* mean height of tall letters */
    PVS_BL_SMALL_H,   /* x-height */
    PVS_BL_N_BASE,
    PVS_BL_N_SMALL,
    PVS_BL_N_TALL,
    PVS_BL_N_DESC,
    PVS_BL_STATS
};

/* Column and baseline offset of each character of the first pass. */
typedef struct PVS_BASELINE_TABLE {
    MO_INT32 count;
    MO_INT32 x[PVS_LINE_CHARS];
    MO_INT32 offset[PVS_LINE_CHARS];
} PVS_BASELINE_TABLE;

/* Line state of the classifier. */
typedef struct PVS_RCOG_LINE {
    MO_INT32 max_height; /* maximum character height of the line */
    MO_INT32 line_h;     /* H */
    MO_INT32 second_h;
    MO_INT32 top_t;    /* T */
    MO_INT32 unusable; /* baselines unusable */
    MO_INT32 stats[PVS_BL_STATS];
    PVS_BASELINE_TABLE baseline;
    PVS_TEMPLATE_LAYOUT layout;
} PVS_RCOG_LINE;

#ifdef __cplusplus
static_assert(sizeof(PVS_TEMPLATE_LAYOUT) == 64, "template layout size");
static_assert(sizeof(PVS_RCOG_ENTRY) == 1620, "store entry size");
static_assert(sizeof(PVS_RCOG_STORE) == 8 + 162000, "recognition store size");
static_assert(sizeof(PVS_RCOG_LINE) == 20 + 40 + 804 + 64, "classifier line state size");
#endif

#endif
