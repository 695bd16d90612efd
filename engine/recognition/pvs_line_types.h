/* Line-recognition state kept in the recognition handle. */
#ifndef VANTREL_PVS_LINE_TYPES_H
#define VANTREL_PVS_LINE_TYPES_H

#include "../interface/pvs_string.h"

/* Cut results per character, row edges of a kerned cut, cut points of the forced cut. */
#define PVS_CUT_RESULTS 4
#define PVS_ROW_EDGES 64
#define PVS_FCD_POINTS 10

/* Driver state of line recognition: passes, italic, pitch, image sizes, the cut results and verdicts. */
typedef struct PVS_LINE_STATE {
    MO_INT32 result;     /* result word: 0 or a notice */
    MO_INT32 pass;       /* 1 first pass, 0 second */
    MO_INT32 italic;     /* 1 italic */
    MO_INT32 position;   /* column where the next character search starts */
    MO_INT32 pitch_flag; /* 1 usable, 2 not */
    MO_INT32 pitch;
    MO_INT32 score_limit;
    MO_INT32 grey_w, grey_h;           /* working grey copy */
    MO_INT32 bin_w, bin_h;             /* binarised image */
    MO_INT32 band_top, band_w, band_h; /* ink band: full width, rows band_top.. */
    MO_INT32 gain;
    MO_INT32 verdict[PVS_CUT_RESULTS];
    PVS_CHAR cut[PVS_CUT_RESULTS];  /* whole projection, division, unused, forced cut */
    MO_UINT16 edges[PVS_ROW_EDGES]; /* row edges of a kerned or division cut */
    MO_INT32 points[PVS_FCD_POINTS];
    MO_INT32 point_count;
    MO_INT32 italic_next;  /* next start given by an italic division */
    MO_INT32 next_start;   /* next start given by a cut-out */
    MO_INT32 pass_done;    /* the pass of the current stage has ended */
    MO_INT32 second_ready; /* the second pass has been set up */
    MO_INT32 reread;       /* 1 first of two readings, 2 second, 3 faint, 4 first of a clean line, 5 its faint one, 0 one reading */
} PVS_LINE_STATE;

#ifdef __cplusplus
static_assert(sizeof(PVS_LINE_STATE) == 668, "line state size");
#endif

#endif
