/* String judgement helpers of the card-field analysis: keyword notation, candidate moves,
 * telephone and postal-code runs, gaps, address units, box relations, class shares, the e-mail
 * test, the cut of a record in two, the largest strings and the keyword searches on one string.
 * Each returns 0 (or the value said) or a negative engine error code. */
#ifndef VANTREL_PVS_JUDGE_H
#define VANTREL_PVS_JUDGE_H

#include "pvs_post.h"

#define PVS_ERR_KWD_NULL PVS_ERROR(PVS_KIND_NULL, PVS_MOD_SEARCH)     /* 0x80002180 */
#define PVS_ERR_KWD_RANGE PVS_ERROR(PVS_KIND_RANGE, PVS_MOD_SEARCH)   /* 0x80002280 */

#define PVS_POSTAL_MARK 0x81A7

/* Relation flags of a box seen from another. */
#define PVS_REL_ABOVE 1
#define PVS_REL_BELOW 2
#define PVS_REL_RIGHT 4
#define PVS_REL_LEFT 8
#define PVS_REL_FAR 1920

#ifdef __cplusplus
inline bool pvs_post_wide(MO_UINT16 c) { return (c >> 8) != 0; }
inline MO_UINT16 pvs_post_first(const PVS_STRING *s, MO_INT32 i) { return pvs_char_code(&s->ch[i], 0); }
inline MO_INT32 pvs_post_cands(const PVS_CHAR *c) {
  return c->cand_num < 0 ? 0 : (c->cand_num > PVS_CANDIDATES ? PVS_CANDIDATES : c->cand_num);
}
inline bool pvs_post_bad_count(const PVS_STRING *s) { return s->char_num < 0 || s->char_num > PVS_CHARS; }
#endif

/* Digits of telephone numbers and postal codes ("0"-"9", "d", "l", kanji numerals). */
bool pvs_post_is_numstr(MO_UINT16 code);

MO_INT32 pvs_post_dstng_get_category(MO_UINT16 *category, const PVS_SRCH_HANDLE *s);
MO_INT32 pvs_post_get_split(const MO_UINT16 *src, MO_UINT16 *dst, MO_INT32 *count);
MO_INT32 pvs_post_moveup_keyword(PVS_STRING *str, const PVS_SRCH_HANDLE *s, MO_INT32 position, MO_INT32 length);
MO_INT32 pvs_post_replace_candidate(PVS_STRING *str, MO_INT32 ch, MO_INT32 k);
MO_UINT8 pvs_post_get_char_small(MO_UINT8 c);

MO_INT32 pvs_post_check_telfax_validstr(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *start,
                                        MO_INT32 *end, PVS_HANDLE *p, MO_INT32 *found);
MO_INT32 pvs_post_check_zipcode_validstr(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *start,
                                         MO_INT32 *end, MO_INT32 cut_limit, MO_INT32 *found);
MO_INT32 pvs_post_get_space_pos(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 factor,
                                MO_INT32 *position);
/* Position of the first address-unit character (found 1), or the position after the window (found 0). */
MO_INT32 pvs_post_check_city_keyword(const PVS_STRING *str, MO_INT32 first, MO_INT32 last, MO_INT32 *found);

/* A telephone or fax keyword ending at end that a Latin word follows: an initial, not a label. */
bool pvs_post_label_before_word(const PVS_STRING *str, MO_UINT16 category, MO_INT32 end);
/* Relation flags of b seen from a (0 none); distance written only with a flag. */
MO_INT32 pvs_post_get_position_relation(const PVS_STRING *list, MO_INT32 a, MO_INT32 b, MO_INT32 *distance);
MO_INT32 pvs_post_get_distance_to_category(const PVS_STRING *list, MO_INT32 count, MO_UINT16 bits,
                                           MO_INT32 position, MO_INT32 *distance, MO_INT32 *nearest);
MO_INT32 pvs_post_is_nearest_distance(const PVS_STRING *list, MO_INT32 count, MO_INT32 a, MO_INT32 b);
MO_INT32 pvs_post_check_adapt_to_category(const PVS_STRING *list, MO_INT32 position, MO_UINT16 bits);
MO_INT32 pvs_post_check_adapt_string(const PVS_STRING *str, MO_UINT16 bits);

MO_INT32 pvs_post_check_valid_char_email(MO_UINT16 code);
/* The address's "@": the first one among the first candidates of characters 1 .. end, else the
   first among their other candidates (*k its candidate). Its character, or -1 when none. */
MO_INT32 pvs_post_email_at(const PVS_STRING *str, MO_INT32 *k);
MO_INT32 pvs_post_category_e_mail(PVS_STRING *str, PVS_HANDLE *p);

MO_INT32 pvs_post_div_to_column(PVS_STRING *list, MO_INT32 *count, MO_INT32 position, MO_INT32 column);
MO_INT32 pvs_post_get_largestr_index(const PVS_STRING *list, MO_INT32 count, MO_UINT16 category1,
                                     MO_UINT16 category2, MO_INT32 *positions, MO_INT32 *number, MO_INT32 room,
                                     MO_INT32 a, MO_INT32 b, MO_INT32 c, MO_INT32 d);

/* One combination search of a window; 1 hit (category read), 0 none, or an error. */
MO_INT32 pvs_post_search_window(PVS_STRING *str, MO_INT32 first, MO_INT32 length, PVS_SRCH_HANDLE *s,
                                PVS_HANDLE *p, MO_UINT16 *category);
/* Exact lookup of the first candidates of a window; 1 hit (category read), 0 none, or an error. */
MO_INT32 pvs_post_lookup_window(const PVS_STRING *str, MO_INT32 first, MO_INT32 length, PVS_SRCH_HANDLE *s,
                                MO_UINT16 *category);

MO_INT32 pvs_post_category_begin_n_char(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s, PVS_HANDLE *p,
                                        MO_INT32 *found);
/* A string that holds a building, number, wing or floor word: an address line, never a department or title. */
bool pvs_post_not_depart_title(const PVS_STRING *str);
MO_INT32 pvs_post_category_depart_title(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s,
                                        MO_INT32 *position, PVS_HANDLE *p, MO_INT32 *found);
MO_INT32 pvs_post_search_exist_category(PVS_STRING *str, MO_UINT16 bits, MO_INT32 min_length, PVS_SRCH_HANDLE *s,
                                        PVS_HANDLE *p, MO_INT32 *found);
MO_INT32 pvs_post_category_full_string(PVS_STRING *str, MO_UINT16 request, PVS_SRCH_HANDLE *s,
                                       MO_INT32 *position, PVS_HANDLE *p, MO_INT32 *found);

#endif
