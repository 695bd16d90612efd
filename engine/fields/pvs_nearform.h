/* Characters drawn alike: codes whose templates in the recognition dictionary lie nearest each
 * other, and field keywords read with one character taken for one drawn alike. */
#ifndef VANTREL_PVS_NEARFORM_H
#define VANTREL_PVS_NEARFORM_H

#include "pvs_post.h"

/* Codes held apart from code: at most this many. */
#define PVS_NEAR_SHAPES 6

/* The codes whose templates lie nearest a template of code in the recognition dictionary image
 * (squared distance of the template means, each template against those of its own group), nearest
 * first, code itself left out, at most PVS_NEAR_SHAPES into out. Returns how many; 0 for no image,
 * an image whose header does not parse, or a code without a template. */
MO_INT32 pvs_near_shapes(const MO_UINT8 *image, MO_UINT16 code, MO_UINT16 *out);

/* A keyword of the search handle's dictionary (category sharing a bit with mask) that the string
 * spells from character from on but for one character, whose first candidate is no form of the
 * keyword's but holds it among its other candidates or among its near shapes in the recognition
 * dictionary image; every other character of the keyword is the string's first candidate. The
 * longest such keyword of at least least characters stands when no other of its length fits and
 * it is three characters or longer, or two and ending the string or followed by a keyword the
 * first candidates spell. end: the keyword must end there (0: anywhere). The odd character
 * takes the keyword's as its first candidate. *length: the keyword's characters, 0 none.
 * 0 or an error. */
MO_INT32 pvs_post_word_near_shape(PVS_STRING *s, MO_INT32 from, MO_INT32 end, MO_UINT16 mask, MO_INT32 least,
                                  const MO_UINT8 *image, PVS_SRCH_HANDLE *h, MO_INT32 *length);

/* Puts back the keywords of a string of the given category read with one character drawn alike.
 * DEPARTMENT and TITLE: where a keyword may begin (the start, after a keyword or after a stem of a
 * department keyword the first candidates spell), a keyword as pvs_post_word_near_shape finds it,
 * else such a stem before a department keyword, else a keyword whose first character no candidate
 * holds, read badly; a department's last character read badly may stand for a unit drawn alike.
 * COMPANY: the word of its kind beside its form. ADDRESS: the town after its place names, as
 * pvs_post_fix_town puts it back. 0 or an error. */
MO_INT32 pvs_post_fix_near_shapes(PVS_STRING *s, const MO_UINT8 *image, PVS_SRCH_HANDLE *h);

/* A string read from character from to its end as department and title keywords (mask), and stems
 * of department keywords before a keyword, with one keyword mended: one character drawn alike, as
 * pvs_post_word_near_shape finds it (a keyword longer than the one the first candidates spell
 * stands), or one inside a keyword that no form holds, as pvs_post_word_one_off finds it; the
 * characters are double-byte. Else, from the start (two pieces of one character at its end
 * joined), a string whose last character is read worse than the two before it by more than a near
 * form's gap: a department ending in a unit drawn alike, or the one keyword of mask (a title
 * keyword from the string's start) whose other characters, two or more, are read just before it.
 * The mended characters take the keyword's as their first candidates. *category: DEPARTMENT when a
 * department keyword or stem is among them, else the first keyword's, 0 none (the string as it
 * was); *keyword_len: the first keyword's characters. 0 or an error. */
MO_INT32 pvs_post_near_shape_category(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, const MO_UINT8 *image,
                                      PVS_SRCH_HANDLE *h, MO_UINT16 *category, MO_INT32 *keyword_len);

#endif
