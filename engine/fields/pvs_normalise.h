/* Field normalisation after classification: one rule per card field, and the keyword lists the
 * rules read (address character pairs, address replacement pairs, URL keywords). */
#ifndef VANTREL_PVS_NORMALISE_H
#define VANTREL_PVS_NORMALISE_H

#include "pvs_post.h"

/* Capacities of the lists and the digit counts the rules keep. */
#define PVS_NORM_ADDR_PAIRS 7
#define PVS_NORM_ADDREP_PAIRS 5
#define PVS_NORM_URL_KEYWORDS 2
#define PVS_NORM_TEL_DIGITS 36
#define PVS_NORM_ZIP_DIGITS 7
/* A name of single-byte characters only is kept from this length on. */
#define PVS_NORM_NAME_MIN_LATIN 4

/* Keyword lists of the normalisation rules, loaded once a page from the word dictionary. */
typedef struct PVS_NORM_LISTS {
    MO_INT32 addr_count; /* 0 until a lookup found an entry */
    MO_INT32 addrep_count;
    MO_INT32 url_count;
    MO_UINT8 addr[PVS_NORM_ADDR_PAIRS][2]; /* low bytes: from, to */
    MO_UINT16 addrep_from_len[PVS_NORM_ADDREP_PAIRS];
    MO_UINT16 addrep_to_len[PVS_NORM_ADDREP_PAIRS];
    MO_UINT16 addrep_from[PVS_NORM_ADDREP_PAIRS][PVS_KWD_FIELD_CHARS];
    MO_UINT16 addrep_to[PVS_NORM_ADDREP_PAIRS][PVS_KWD_FIELD_CHARS];
    MO_UINT16 url_len[PVS_NORM_URL_KEYWORDS];
    MO_UINT16 url[PVS_NORM_URL_KEYWORDS][PVS_KWD_FIELD_CHARS];
} PVS_NORM_LISTS;

#ifdef __cplusplus
static_assert(sizeof(PVS_KWD_TABLES) + sizeof(PVS_NORM_LISTS) <= PVS_GROUP_KEYWORD_BYTES,
              "normalisation lists fit the keyword group beside the keyword tables");
#endif

/* The lists sit at the end of the recognition handle's keyword group. */
PVS_NORM_LISTS *pvs_post_norm_lists(PVS_HANDLE *p);
/* Loads every list that holds no entry yet; 0 or a lookup error. */
MO_INT32 pvs_post_norm_load(PVS_NORM_LISTS *l, PVS_SRCH_HANDLE *s);

/* Rules of one string; each may clear the category. latin: Latin card (language id 25 or option 0x80). */
void pvs_post_norm_tel(PVS_STRING *s, MO_INT32 vertical, MO_INT32 latin);
/* Keeps the digits of a postal code (first digit candidate of each character); may clear the category. */
void pvs_post_norm_zip(PVS_STRING *s);
/* Cleans a URL or e-mail string (labels, URL keywords); 0 or an error. */
MO_INT32 pvs_post_norm_url(PVS_STRING *s, const PVS_NORM_LISTS *l, MO_INT32 latin, PVS_HANDLE *p);
/* Drops separators from a double-byte name; a single-byte name shorter than 4 loses its category. */
void pvs_post_norm_name(PVS_STRING *s);
/* Strips enclosing parentheses; a department of 2 or fewer or a title of 1 character loses its category. */
void pvs_post_norm_dep_title(PVS_STRING *s);
/* search: 1 when the combination search may run (its scratch is attached). */
MO_INT32 pvs_post_norm_company(PVS_STRING *s, PVS_SRCH_HANDLE *h, MO_INT32 cands, MO_INT32 search);
/* Address rules: character pairs, replacements, digits and hyphens (search as for the company rule).
 * 0 or an error. */
MO_INT32 pvs_post_norm_address(PVS_STRING *s, const PVS_NORM_LISTS *l, MO_INT32 lang_id, PVS_SRCH_HANDLE *h,
                               MO_INT32 cands, MO_INT32 search);

#endif
