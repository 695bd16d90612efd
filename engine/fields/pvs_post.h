/* Card-field analysis: the post list, its accessors and edits, the keyword tables and the
 * pre-corrections of the post call. */
#ifndef VANTREL_PVS_POST_H
#define VANTREL_PVS_POST_H

#include "detection/mt_types.h"
#include "interface/pvs_error.h"
#include "interface/pvs_handle.h"
#include "dictionary/pvs_srch.h"

/* Error codes of the card-field analysis (module 0x70). */
#define PVS_ERR_POST_RANGE PVS_ERROR(PVS_KIND_RANGE, PVS_MOD_CHARTYPE)   /* 0x80002270 */
#define PVS_ERR_POST_FULL PVS_ERROR(PVS_KIND_AREA, PVS_MOD_CHARTYPE)     /* 0x80002470 */
#define PVS_ERR_POST_LOOKUP PVS_ERROR(PVS_KIND_LOOKUP, PVS_MOD_CHARTYPE) /* 0x80003370 */

/* Category bits of a PVS_STRING. */
#define PVS_CAT_TEL 0x0100
#define PVS_CAT_EMAIL 0x0200
#define PVS_CAT_URL 0x0400
#define PVS_CAT_ADDRESS 0x0800
#define PVS_CAT_ZIPCODE 0x1000
#define PVS_CAT_NAME 0x8000
#define PVS_CAT_COMPANY 0x4000
#define PVS_CAT_FAX 0x2000
#define PVS_CAT_DEPARTMENT 0x0040
#define PVS_CAT_TITLE 0x0080
#define PVS_CAT_TELFAX 0x2100        /* TEL and FAX in one string, split before the call returns */
#define PVS_CAT_COMPANY_CUT 0x4001   /* company still to be cut (Latin cards) */
#define PVS_CAT_NOT_FIELD 0x0002     /* holds a keyword that marks it as no card field */
#define PVS_CAT_WHOLE 0x0001         /* keyword counts only as the whole string */
#define PVS_CAT_MODIFIER 0x0004      /* word of a department or title that decides no line alone */
#define PVS_CAT_KEYWORD_FLAGS 0x000F /* the low bits of a keyword's category */

/* Number of card fields, the request of all of them, the wildcard character of keyword notations. */
#define PVS_CATEGORIES 10
#define PVS_REQUEST_ALL MO_CATEGORY_ALL
#define PVS_WILDCARD 0x0007

/* Every field but NAME, DEPARTMENT and TITLE. */
#define PVS_CAT_NON_PERSON_FIELDS                                                                                      \
    (PVS_CAT_TEL | PVS_CAT_EMAIL | PVS_CAT_URL | PVS_CAT_ADDRESS | PVS_CAT_ZIPCODE | PVS_CAT_FAX | PVS_CAT_COMPANY)

/* Category value <-> bits, in the order of the public table. */
extern const MO_UINT16 pvs_post_category_bits[PVS_CATEGORIES];
extern const MO_UINT32 pvs_post_category_values[PVS_CATEGORIES];
/* Public category value of category bits (0 when none matches). */
MO_UINT32 pvs_post_bits_to_value(MO_UINT16 bits);
/* Category bits of the public values set in a request. */
MO_UINT16 pvs_post_value_to_bits(MO_UINT32 value);

/* Keyword tables kept in the recognition handle's keyword group. */
#define PVS_KWD_FIELD_CHARS 20
#define PVS_REP_TABLES 6
#define PVS_REP_SLOTS 2800
#define PVS_REP_MAX_NUMBER 2800
#define PVS_DEL_SLOTS 300
#define PVS_REP_SCRATCH 1200

/* One replacement rule: category, source and replacement characters, group, placement and direction. */
typedef struct PVS_KWD_REP {
    MO_UINT16 category;
    MO_UINT16 src_len;
    MO_UINT16 src[PVS_KWD_FIELD_CHARS];
    MO_UINT16 rep_len;
    MO_UINT16 rep[PVS_KWD_FIELD_CHARS];
    MO_UINT8 group;
    MO_UINT8 before;
    MO_UINT8 after;
    MO_UINT8 direction;
} PVS_KWD_REP;

/* One deletion rule: category, the characters to delete, group. */
typedef struct PVS_KWD_DEL {
    MO_UINT16 category;
    MO_UINT16 len;
    MO_UINT16 key[PVS_KWD_FIELD_CHARS];
    MO_UINT16 group;
} PVS_KWD_DEL;

/* Replacement tables (six, by placement and direction) and the deletion table. */
typedef struct PVS_KWD_TABLES {
    MO_INT32 rep_count[PVS_REP_TABLES];    /* rules held */
    MO_INT32 rep_front[PVS_REP_TABLES];    /* placement-1 rules at the front */
    MO_INT32 rep_boundary[PVS_REP_TABLES]; /* first sorted rule that starts double-byte */
    MO_INT32 del_count;
    MO_UINT16 rep_ptr[PVS_REP_SLOTS];   /* per table: slot indexes in rule order */
    MO_UINT16 scratch[PVS_REP_SCRATCH]; /* merge area of the sort */
    PVS_KWD_REP rep[PVS_REP_SLOTS];
    PVS_KWD_DEL del[PVS_DEL_SLOTS];
} PVS_KWD_TABLES;

/* Slots of each replacement table and the first slot of each. */
extern const MO_INT32 pvs_rep_capacity[PVS_REP_TABLES];
extern const MO_INT32 pvs_rep_first_slot[PVS_REP_TABLES];

#ifdef __cplusplus
static_assert(sizeof(PVS_KWD_REP) == 90, "replacement rule size");
static_assert(sizeof(PVS_KWD_TABLES) <= PVS_GROUP_KEYWORD_BYTES, "keyword tables fit their group");
#endif

/* Keyword tables at the start of the keyword group, or NULL for a NULL handle. */
PVS_KWD_TABLES *pvs_post_tables(PVS_HANDLE *p);
/* Search handle that follows the recognition handle in the work memory. */
PVS_SRCH_HANDLE *pvs_post_srch(PVS_HANDLE *p);
/* Character-class membership (the class test's flag read in the class's own sense). */
bool pvs_post_in_class(MO_UINT16 code, MO_INT32 cls, MO_INT32 lang_id);

/* Field readers of keyword notations. */
/* Decimal value of a 1..4-digit notation field into *out. 0, 0x80002170 or 0x80002270. */
MO_INT32 pvs_convert_num(MO_INT32 *out, const MO_UINT16 *chars, MO_INT32 count);
/* Category bits from a 1..4-digit hexadecimal notation field into *out. 0, 0x80002170 or 0x80002270. */
MO_INT32 pvs_convert_category(MO_INT32 *out, const MO_UINT16 *chars, MO_INT32 count);
/* Merge sort of the rule indexes ptr[first..last] (scratch of 1,200 entries). 0 or an error. */
MO_INT32 pvs_post_sort_kwd_rep(PVS_KWD_TABLES *t, MO_UINT16 *ptr, MO_INT32 first, MO_INT32 last, MO_UINT16 *scratch);
/* Loads the replacement rules; 0, a lookup error, 0x80002270 or 0x80002470. */
MO_INT32 pvs_post_load_rep(PVS_HANDLE *p, PVS_SRCH_HANDLE *s);
/* Loads the deletion rules ("SCH_KEY_DEL_" entries); 0, a lookup error or 0x80002270. */
MO_INT32 pvs_post_load_del(PVS_HANDLE *p, PVS_SRCH_HANDLE *s);
/* Counts of a load in progress; published only when the load ends well. */
typedef struct PVS_REP_LOAD {
    MO_INT32 front[PVS_REP_TABLES];
    MO_INT32 back[PVS_REP_TABLES];
} PVS_REP_LOAD;
/* Starts a load of replacement rules: counts cleared. */
void pvs_post_start_rep(PVS_KWD_TABLES *t, PVS_REP_LOAD *load);
/* Checks and stores one rule given as its notation: 0 (stored or skipped), 0x80002270, 0x80002470. */
MO_INT32 pvs_post_add_rep(PVS_KWD_TABLES *t, PVS_REP_LOAD *load, const MO_UINT16 *notation, MO_INT32 len);
/* Sorts the tables and publishes the counts; 0x80002470 when no table holds a rule. */
MO_INT32 pvs_post_finish_rep(PVS_KWD_TABLES *t, const PVS_REP_LOAD *load);
/* Checks and stores one deletion rule; 0 (stored or skipped) or 0x80002270. */
MO_INT32 pvs_post_add_del(PVS_KWD_TABLES *t, const MO_UINT16 *notation, MO_INT32 len);
/* Exclusion masks of the first n raw strings from the "SCH_ONECHAR" entries. */
MO_INT32 pvs_post_mark_candidates(PVS_HANDLE *p, MO_INT32 n, PVS_SRCH_HANDLE *s);
/* Applies the replacement rules to s (before_flag 1: the rules before the category decision). 0 or an error. */
MO_INT32 pvs_post_replace_str(PVS_HANDLE *p, PVS_STRING *s, MO_INT32 before_flag);
/* Fills the search handle's keyword slots from "SCH_KEY_COMP_" or "SCH_KEY_CITY_" entries. */
MO_INT32 pvs_post_read_keywords(PVS_SRCH_HANDLE *s, const char *prefix, MO_INT32 *count);
/* Loads the keyword tables and the normalisation lists, and runs the pre-corrections of the first n
 * raw strings (kana rules, exclusion masks). 0 or an error. */
MO_INT32 pvs_post_before(PVS_HANDLE *p, MO_INT32 n, PVS_SRCH_HANDLE *s);
/* Copies the raw strings into the post list, replaces and deletes by the rules and decides the
 * categories (all: whole card, else the string at index). 0 or an error. */
MO_INT32 pvs_post_ex(PVS_HANDLE *p, MO_INT32 all, MO_INT32 decide, MO_UINT16 request, MO_INT32 count, MO_INT32 index,
                     PVS_SRCH_HANDLE *s);

/* Accessors. */
/* Number of strings in the post list. */
MO_INT32 pvs_post_get_str_num(PVS_HANDLE *p, MO_INT32 *count);
/* Characters of post string u. */
MO_INT32 pvs_post_get_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 u);
/* Candidates of character k of post string u. */
MO_INT32 pvs_post_get_candidate_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 u, MO_INT32 k);
/* Code of candidate c of character k of post string u, two bytes high first. */
MO_INT32 pvs_post_get_char(PVS_HANDLE *p, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c);
/* Category bits of post string u. */
MO_INT32 pvs_post_get_category(PVS_HANDLE *p, MO_UINT16 *bits, MO_INT32 u);
/* Colour (1 dark on light, 2 light on dark) of post string u. */
MO_INT32 pvs_post_get_color(PVS_HANDLE *p, MO_INT32 *colour, MO_INT32 u);
/* Detected string, part number and page length along the string of post string u. */
MO_INT32 pvs_post_get_sep(PVS_HANDLE *p, MO_INT32 *string_index, MO_INT32 *separator, MO_INT32 *length, MO_INT32 u);

/* List edits. */
/* Sorts the first n post strings by detected string and part. */
MO_INT32 pvs_post_multi_sort(PVS_HANDLE *p, MO_INT32 n);
/* Raises the detected-string index of post strings from..n-1 by one (after a split). */
MO_INT32 pvs_post_multi_add(PVS_HANDLE *p, MO_INT32 n, MO_INT32 from);
/* Marks the first n post strings whole (part number -1). */
MO_INT32 pvs_post_multi_clrsepdata(PVS_HANDLE *p, MO_INT32 n);
/* Joins post strings u1 and u2 of one category (kind 1 along x, 2 along y) in reading order, with
 * their boxes; *joined 1 when joined. 0 or an error. */
MO_INT32 pvs_post_integration_of_data(PVS_HANDLE *p, MT_RESULT *boxes, MO_INT32 u1, MO_INT32 u2,
                                      const MO_INT32 *first_pos, const MO_INT32 *second_pos, MO_INT32 *counters,
                                      MO_INT32 kind, MO_INT32 *joined);
/* Applies the deletion rules of the string's category (any_category 1: the rules of no category). */
MO_INT32 pvs_post_del_str(PVS_HANDLE *p, PVS_STRING *s, MO_INT32 any_category);
/* Cleans an E-MAIL or URL string: a leading ':', the '@' moved to first place, stray characters. */
MO_INT32 pvs_post_email_url(PVS_STRING *s, PVS_HANDLE *p);
/* Appends the characters of s to d, with an inserted space first when space is set; false
 * (nothing changed) when the result would pass 100 characters. */
bool pvs_post_append_string(PVS_STRING *d, const PVS_STRING *s, MO_INT32 space);
/* Widens the box of d to hold the box of s. */
void pvs_post_take_box(PVS_STRING *d, const PVS_STRING *s);
/* Inserts a space before position at (it takes the buffer and left edge of the character there);
 * false (nothing changed) when the string is full or at is no character. */
bool pvs_post_insert_space(PVS_STRING *s, MO_INT32 at);
/* Removes n characters at position at (the rest moves up). */
void pvs_post_remove_chars(PVS_STRING *s, MO_INT32 at, MO_INT32 n);

/* Judgement helpers. */
/* Mean first score of characters first..last (last below first: to the end; flag 1: double-byte only) in *average. */
MO_INT32 pvs_post_get_ave_conf(const PVS_STRING *s, MO_INT32 first, MO_INT32 last, MO_INT32 flag, MO_INT32 *average);
/* Judgement of post string a: *result 1 when it is doubtful (its category is cleared), else 0. */
MO_INT32 pvs_post_dstng_judgment(PVS_HANDLE *p, MO_INT32 a, MO_INT32 *result);

/* Stages of the post call built elsewhere; each returns 0 or an error. */
/* Category decision over the first count post strings for the requested bits. */
MO_INT32 pvs_post_multi_dstng_category(PVS_HANDLE *p, MO_INT32 count, MO_UINT16 request, PVS_SRCH_HANDLE *s);
/* Normalisation and clean-up of count post strings (multi 1: from 0, else from position). */
MO_INT32 pvs_post_ex_post(PVS_HANDLE *p, MO_INT32 all, MO_INT32 count, MO_INT32 position, PVS_SRCH_HANDLE *s);
/* Name choice and joins of strings that continue each other, called by the category decision. */
MO_INT32 pvs_post_dstng_name(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s, MO_INT32 *position, PVS_HANDLE *p);
/* Appends to list[i] the string that continues it (order, directions, category and tolerance as
 * given); 1 when joined, 0 when not, or an error. */
MO_INT32 pvs_post_join_string(PVS_STRING *list, MO_INT32 count, MO_INT32 i, MO_INT32 order, MO_INT32 down,
                              MO_INT32 right, MO_INT32 same, MO_INT32 uncategorised, MO_INT32 f, PVS_SRCH_HANDLE *s,
                              PVS_HANDLE *p);
/* Joins strings that end or start with a conjunction to their neighbour. 0 or an error. */
MO_INT32 pvs_post_join_conjunction_string(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s, PVS_HANDLE *p);
/* Fields over two lines and removal of doubtful strings of one category: 0 or the status to return. */
MO_INT32 mo_post_reaches_two_lines(MO_HANDLE h, MO_UINT16 bits);
/* Clears the category bits of doubtful strings of one category. */
MO_INT32 mo_post_remove_category(MO_HANDLE h, MO_UINT16 bits);

#endif
