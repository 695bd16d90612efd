/* Category decision of the post strings: the category of one string, company keywords, cuts of a
 * string into two records, departments and titles, and the decision over a whole card. */
#ifndef VANTREL_PVS_CATEGORY_H
#define VANTREL_PVS_CATEGORY_H

#include "pvs_judge.h"

/* Reads the company keywords into the search handle's keyword slots. */
MO_INT32 pvs_post_srch_kwd_company(PVS_SRCH_HANDLE *s, MO_INT32 *count);
/* A company form of the keyword list (four characters or more) read but for one character at the
 * start or the end of a string that holds no form read whole, or opening it with its first character
 * cut in two, and no other form so: the characters become the form's. 0 or an error. */
MO_INT32 pvs_post_company_form_start(PVS_STRING *str, PVS_SRCH_HANDLE *s);
/* Company keyword of a Latin card: 0x4001, the column after the keyword, matched candidates first. */
MO_INT32 pvs_post_category_company_eng(PVS_STRING *str, PVS_SRCH_HANDLE *s, MO_INT32 *column, PVS_HANDLE *p,
                                       MO_INT32 *found);
/* 1 when the string may be joined with the next (no company keyword, or one that does not end it). */
MO_INT32 pvs_post_check_join_company(PVS_STRING *list, const void *guard, MO_INT32 position, PVS_SRCH_HANDLE *s,
                                     PVS_HANDLE *p);
/* Category of one string by its keywords (company first); *column the cut column or 0. 0 or an error. */
MO_INT32 pvs_post_dstng_category(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, MO_INT32 *column,
                                 PVS_HANDLE *p);
/* Cuts list[*position] in two at column (a record per part, list grows up to room); *cut_flag 1 when cut. */
MO_INT32 pvs_post_multi_dstng_div(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request,
                                  PVS_SRCH_HANDLE *s, MO_UINT16 part_category, MO_INT32 part_keyword_len,
                                  MO_INT32 column, MO_INT32 *position, MO_INT32 *cut_flag, PVS_HANDLE *p);
/* DEPARTMENT or TITLE of an open string at position; counts companies in *company_count. 0 or an error. */
MO_INT32 pvs_post_multi_dstng_dep_title(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request,
                                        MO_INT32 *company_count, MO_INT32 cut_flag, MO_INT32 position, PVS_HANDLE *p,
                                        PVS_SRCH_HANDLE *s);

/* Looks for a keyword from *column (pass 0: 3..8 characters, else 2) that splits the string; writes
 * the column, the part's category and keyword length, *cut_flag. 0 or an error. */
MO_INT32 pvs_post_multi_div_by_key(PVS_STRING *str, MO_UINT16 request, MO_UINT16 work_request, MO_INT32 *column,
                                   MO_UINT16 *part_category, MO_INT32 *part_keyword_len, MO_INT32 *cut_flag,
                                   MO_INT32 min_length, MO_INT32 pass, PVS_HANDLE *p, PVS_SRCH_HANDLE *s);
/* Option 0x80: the largest ADDRESS strings (3..40 characters) that start with a company mark or end
 * in a company or department keyword become COMPANY or DEPARTMENT. 0 or an error. */
MO_INT32 pvs_post_multi_dstng_comp_dep(PVS_STRING *list, MO_INT32 count, MO_UINT16 request, PVS_SRCH_HANDLE *s,
                                       PVS_HANDLE *p);
/* The decision over the first count post strings; cuts raise the count up to room. */
MO_INT32 pvs_post_multi_dstng_category_list(PVS_STRING *list, MO_INT32 *count, MO_INT32 room, MO_UINT16 request,
                                            PVS_SRCH_HANDLE *s, PVS_HANDLE *p);

#endif
