/* String judgement helpers of the card-field analysis: keyword notation, candidate moves,
 * telephone and postal-code runs, gaps, address units, box relations, class shares, the e-mail
 * test, the cut of a record in two, the largest strings and the keyword searches on one string.
 * Each returns 0 (or the value said) or a negative engine error code. */
#ifndef VANTREL_PVS_JUDGE_H
#define VANTREL_PVS_JUDGE_H

#include "pvs_post.h"

#define PVS_ERR_KWD_NULL PVS_ERROR(PVS_KIND_NULL, PVS_MOD_SEARCH)   /* 0x80002180 */
#define PVS_ERR_KWD_RANGE PVS_ERROR(PVS_KIND_RANGE, PVS_MOD_SEARCH) /* 0x80002280 */

/* The postal mark (Shift-JIS). */
#define PVS_POSTAL_MARK 0x81A7

/* Relation flags of a box seen from another. */
#define PVS_REL_ABOVE 1
#define PVS_REL_BELOW 2
#define PVS_REL_RIGHT 4
#define PVS_REL_LEFT 8
#define PVS_REL_FAR 1920

#ifdef __cplusplus
/* Double-byte code. */
inline bool pvs_post_wide(MO_UINT16 c)
{
    return (c >> 8) != 0;
}
/* First-candidate code of character i. */
inline MO_UINT16 pvs_post_first(const PVS_STRING *s, MO_INT32 i)
{
    return pvs_char_code(&s->ch[i], 0);
}
/* Candidate count of a slot clamped to 0..10. */
inline MO_INT32 pvs_post_cands(const PVS_CHAR *c)
{
    return c->cand_num < 0 ? 0 : (c->cand_num > PVS_CANDIDATES ? PVS_CANDIDATES : c->cand_num);
}
/* Character count outside 0..100. */
inline bool pvs_post_bad_count(const PVS_STRING *s)
{
    return s->char_num < 0 || s->char_num > PVS_CHARS;
}
#endif

/* Digits of telephone numbers and postal codes ("0"-"9", "d", "l", kanji numerals). */
bool pvs_post_is_numstr(MO_UINT16 code);

/* Category bits of the last lookup's notation (a keyword entry) into *category. */
MO_INT32 pvs_post_dstng_get_category(MO_UINT16 *category, const PVS_SRCH_HANDLE *s);
/* Copies a notation field up to '%' or its end into dst; *count its length (0 when it fills 20). */
MO_INT32 pvs_post_get_split(const MO_UINT16 *src, MO_UINT16 *dst, MO_INT32 *count);
/* Lifts the last lookup's reading to first place in length characters from position. */
MO_INT32 pvs_post_moveup_keyword(PVS_STRING *str, const PVS_SRCH_HANDLE *s, MO_INT32 position, MO_INT32 length);
/* Moves candidate k of character ch to first place (k 0 changes nothing). */
MO_INT32 pvs_post_replace_candidate(PVS_STRING *str, MO_INT32 ch, MO_INT32 k);
/* ASCII lower case of c. */
MO_UINT8 pvs_post_get_char_small(MO_UINT8 c);

/* Telephone run in characters first..last: *start, *end and *found 1 when one is found. */
MO_INT32 pvs_post_check_telfax_validstr(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *start,
                                        MO_INT32 *end, PVS_HANDLE *p, MO_INT32 *found);
/* Postal-code run in first..last (characters of cut id above cut_limit do not count): *start, *end, *found. */
MO_INT32 pvs_post_check_zipcode_validstr(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *start,
                                         MO_INT32 *end, MO_INT32 cut_limit, MO_INT32 *found);
/* Widest gap in first..last over factor/10 of the mean gap: *position the character after it, else 0. */
MO_INT32 pvs_post_get_space_pos(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 factor,
                                MO_INT32 *position);
/* Position of the first address-unit character (found 1), or the position after the window (found 0). */
MO_INT32 pvs_post_check_city_keyword(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *found);

/* A telephone or fax keyword ending at end that a Latin word follows: an initial, not a label. */
bool pvs_post_label_before_word(const PVS_STRING *str, MO_UINT16 category, MO_INT32 end);
/* A telephone or fax keyword starting at `at` inside a number: its first character and the last one
 * before it that is no space read first as figures. */
bool pvs_post_label_inside_number(const PVS_STRING *str, MO_INT32 at);
/* Relation flags of b seen from a (0 none); distance written only with a flag. */
MO_INT32 pvs_post_get_position_relation(const PVS_STRING *list, MO_INT32 a, MO_INT32 b, MO_INT32 *distance);
/* Nearest other string with any of bits: its index in *nearest (-1 none), *distance; the relation flags. */
MO_INT32 pvs_post_get_distance_to_category(const PVS_STRING *list, MO_INT32 count, MO_UINT16 bits, MO_INT32 position,
                                           MO_INT32 *distance, MO_INT32 *nearest);
/* 1 when b lies beside a (a relation flag) and no other fitting string lies nearer b that way, else 0. */
MO_INT32 pvs_post_is_nearest_distance(const PVS_STRING *list, MO_INT32 count, MO_INT32 a, MO_INT32 b);
/* pvs_post_check_adapt_string on list[position]. */
MO_INT32 pvs_post_check_adapt_to_category(const PVS_STRING *list, MO_INT32 position, MO_UINT16 bits);
/* 1 when the string's character classes fit the category bits (e-mail, URL, ...), else 0. */
MO_INT32 pvs_post_check_adapt_string(const PVS_STRING *str, MO_UINT16 bits);

/* 1 when code may stand in an e-mail address, else 0. */
MO_INT32 pvs_post_check_valid_char_email(MO_UINT16 code);
/* The address's "@": the first one among the first candidates of characters 1 .. end, else the
   first among their other candidates (*k its candidate). Its character, or -1 when none. */
MO_INT32 pvs_post_email_at(const PVS_STRING *str, MO_INT32 *k);
/* E-MAIL for an uncategorised string with an '@' and a dot that reads well. */
MO_INT32 pvs_post_category_e_mail(PVS_STRING *str, PVS_HANDLE *p);

/* Cuts list[position] at column into two records (the list grows by one while there is room). */
MO_INT32 pvs_post_div_to_column(PVS_STRING *list, MO_INT32 *count, MO_INT32 position, MO_INT32 column);
/* Up to room strings of category1 or category2, largest (height x scale) first, of a..c characters
 * (language-mask bit 0x1) or b..d (others): indexes in positions, count in *number (none for count 1). */
MO_INT32 pvs_post_get_largestr_index(const PVS_STRING *list, MO_INT32 count, MO_UINT16 category1, MO_UINT16 category2,
                                     MO_INT32 *positions, MO_INT32 *number, MO_INT32 room, MO_INT32 a, MO_INT32 b,
                                     MO_INT32 c, MO_INT32 d);

/* One combination search of a window; 1 hit (category read), 0 none, or an error. */
MO_INT32 pvs_post_search_window(PVS_STRING *str, MO_INT32 first, MO_INT32 length, PVS_SRCH_HANDLE *s, PVS_HANDLE *p,
                                MO_UINT16 *category);
/* Exact lookup of the first candidates of a window; 1 hit (category read), 0 none, or an error. */
MO_INT32 pvs_post_lookup_window(const PVS_STRING *str, MO_INT32 first, MO_INT32 length, PVS_SRCH_HANDLE *s,
                                MO_UINT16 *category);

/* Keyword of 10..2 characters at the start of the string: its category; *found 1 when one hit. */
MO_INT32 pvs_post_category_begin_n_char(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, PVS_HANDLE *p,
                                        MO_INT32 *found);
/* A string that holds a building, number, wing or floor word: an address line, never a department or title. */
bool pvs_post_not_depart_title(const PVS_STRING *str);
/* DEPARTMENT or TITLE keyword in the string; *position where it starts, *found 1 when set. */
MO_INT32 pvs_post_category_depart_title(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, MO_INT32 *position,
                                        PVS_HANDLE *p, MO_INT32 *found);
/* *found 1 when a keyword of min_length..5 characters with any of bits occurs in the string. */
MO_INT32 pvs_post_search_exist_category(PVS_STRING *str, MO_UINT16 bits, MO_INT32 min_length, PVS_SRCH_HANDLE *s,
                                        PVS_HANDLE *p, MO_INT32 *found);
/* First keyword of 8..3 characters anywhere in the string of a requested category (TEL or FAX only
 * beside a row of more than 3 digits on horizontal pages): category set, *position, *found 1. */
MO_INT32 pvs_post_category_full_string(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, MO_INT32 *position,
                                       PVS_HANDLE *p, MO_INT32 *found);

#endif
