/* Boxes of post strings as the joins over two lines measure them. */
#ifndef VANTREL_PVS_TWOLINE_H
#define VANTREL_PVS_TWOLINE_H

#include "pvs_post.h"

/* Corners top-left, top-right, bottom-right, bottom-left; a vertical page is read turned. */
typedef struct PVS_LINE_BOX {
    MO_INT32 x[4];
    MO_INT32 y[4];
} PVS_LINE_BOX;

/* Box of the detection entry of a string index: MO_OK or the corner query's status. */
MO_INT32 pvs_post_line_box(MO_HANDLE h, MO_INT32 string_index, PVS_LINE_BOX *b);
/* Whether a string holds an address keyword (category 0x0800 or 0x0801) of 1 to 5 characters. */
MO_INT32 pvs_post_line_has_address_keyword(PVS_HANDLE *p, PVS_SRCH_HANDLE *s, PVS_STRING *str, MO_INT32 *found);

#endif
