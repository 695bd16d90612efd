/* Records of the string detector shared with the rest of the engine. */
#ifndef VANTREL_MT_TYPES_H
#define VANTREL_MT_TYPES_H

#include "mo_api.h"
#include "mt_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MT_STRING_MAX 200     /* entries of one string array */
#define MT_STRING_REPORTED 50 /* strings handed out */
#define MT_RESULT_SIZE 20940
#define MT_WORK_SIZE 1360
#define MT_RESULT_MODE_STARTED 0x2000

/* Detection parameters of one step. */
typedef struct MT_PARAM {
    MO_INT32 layout_mode; /* 256, 2048, 4096, 16384 */
    MO_INT32 direction;   /* 16 horizontal, 32 vertical, 64 decide */
    MO_INT32 scale;       /* 1, 2, 4, 5 */
    MO_INT32 colour;      /* 1 dark on light, 2 light on dark, 4 decide */
    MO_INT32 skew;        /* 0 off, 1 on */
    MO_INT32 distortion;  /* 1 on, 2 off */
} MT_PARAM;

/* One detected string: corners top-left, top-right, bottom-right, bottom-left. */
typedef struct MT_STRING {
    MO_INT32 x1, y1, x2, y2, x3, y3, x4, y4;
    MO_INT32 width, height;
    MO_INT32 number; /* string number while merging */
    MO_INT32 angle;  /* skew angle in half-degrees after extraction */
    MO_INT32 colour; /* 1 or 2 */
} MT_STRING;

/* Detection result area at the start of the work memory. */
typedef struct MT_RESULT {
    MO_INT32 last_code; /* code seen by the error sorting of the last failing step */
    MO_INT32 region_width;
    MO_INT32 region_height;
    MO_INT32 page_width;
    MO_INT32 page_height;
    MO_INT32 count;  /* entries of str, at most 200 */
    MO_INT32 count2; /* entries of str2 */
    MO_INT32 colour;
    MO_INT32 mode; /* MT_RESULT_MODE_STARTED once a detection has started */
    MT_STRING str[MT_STRING_MAX];
    MT_STRING str2[MT_STRING_MAX];
    MO_INT32 direction;  /* 16, 32; 64 while undecided */
    MO_INT32 skew;       /* 0 or 1 */
    MO_INT32 correction; /* 0 none, 1 affine, 2 projective */
    MO_INT32 apex[8];    /* x, y of the four apex points */
    MO_INT32 affine[4];
    MO_UINT8 reserved[44];
} MT_RESULT;

/* Detector size calculations (16-bit codes, 0 done). */
/* Work bytes of the detector's planes for a width x height page (32..1920) at the scale divisor, and
 * the result-area size. 0, MT_ERR_CALCULATE_SIZE bad argument, MT_ERR_ALLOC. */
MO_INT16 mt_calculate_size(MO_INT32 width, MO_INT32 height, MO_INT32 *size, MO_INT32 *result_size, MO_INT32 scale);
/* Work bytes detection and distortion correction need (the larger of planes plus votes and the page
 * copy of the rewrite), checked against the bounds of the scale. 0, -1, or a code of the above. */
MO_INT16 mt_get_size(MO_INT32 width, MO_INT32 height, MO_INT32 *work_size, MO_INT32 *result_size, MO_INT32 scale);
/* Integer square root by Newton's iteration; MT_ERR_SQRT for 0, a negative value or no settling. */
MO_INT32 mt_sqrt(MO_INT32 value);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(MT_PARAM) == 24, "MT_PARAM size");
static_assert(sizeof(MT_STRING) == 52, "MT_STRING size");
static_assert(sizeof(MT_RESULT) == MT_RESULT_SIZE, "MT_RESULT size");
#endif

#endif
