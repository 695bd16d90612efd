/* The town after the place names an address opens with, read with one character wrong. */
#ifndef VANTREL_PVS_TOWN_H
#define VANTREL_PVS_TOWN_H

#include "pvs_post.h"

/* The place names the first candidates spell from the first one in the string on (what stands
 * before it read as anything) end with a municipality the dictionary holds towns under ("金沢市"
 * + "広坂"): when no town of it is read whole there, and exactly one town is read there but for one
 * character, that character takes the town's as its first candidate. The town must end the string
 * or stand before a house number, a separator or a space, and the town's character must be one the
 * read one may stand for: a candidate of it, else a near shape in the recognition dictionary image
 * (either way), else any when the read one is scored worse than the town's other characters by
 * more than a near form's gap; only the towns of the surest such kind count. With no such town,
 * exactly one town read whole but for one character cut in two pieces that lie together within
 * one character's box: the pieces become that character. *mended: 1 when the string changed.
 * 0 or an error. */
MO_INT32 pvs_post_fix_town(PVS_STRING *s, const MO_UINT8 *image, PVS_SRCH_HANDLE *h, MO_INT32 *mended);

#endif
