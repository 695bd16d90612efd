/* Name tests and the agreement of a string with the card's addresses. Each returns 0 (or the
 * value said) or a negative engine error code. The name choice and the joins are declared with
 * the post list's stages. */
#ifndef VANTREL_PVS_NAME_H
#define VANTREL_PVS_NAME_H

#include "pvs_post.h"

/* Verdicts of pvs_post_check_name. */
#define PVS_NAME_YES 0
#define PVS_NAME_NOT_NOW 1
#define PVS_NAME_NO 2
#define PVS_NAME_DOUBTFUL 3

/* Kinds of pvs_post_get_agrmnt_to_category. */
#define PVS_AGREE_NAME 0
#define PVS_AGREE_COMPANY 1
#define PVS_AGREE_MAIL_LOCAL 2
#define PVS_AGREE_MAIL_DOMAIN 3
#define PVS_AGREE_URL 4

/* Longest text pvs_post_get_string_agreement compares. */
#define PVS_AGREE_MAX_CHARS 48

/* Percentage agreement of two 0-terminated byte texts of 1..48 characters (else 0). */
MO_INT32 pvs_post_get_string_agreement(const MO_UINT8 *text1, const MO_UINT8 *text2, MO_INT32 mode);
/* Best agreement (percent, *best) of list[position] with the strings of the kind's category. */
MO_INT32 pvs_post_get_agrmnt_to_category(const PVS_STRING *list, MO_INT32 count, MO_INT32 position, MO_INT32 kind,
                                         MO_INT32 *best);
/* Name test of a string: class share at least class_min, length at least length_min; *count, *average
 * score and *verdict (PVS_NAME_*). */
MO_INT32 pvs_post_check_name(PVS_STRING *str, MO_INT32 class_min, MO_INT32 length_min, PVS_SRCH_HANDLE *s,
                             PVS_HANDLE *p, MO_INT32 *count, MO_INT32 *average, MO_UINT8 *verdict);

#endif
