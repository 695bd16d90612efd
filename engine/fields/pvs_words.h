/* Field words read with near forms: place names in addresses, company forms, department and
 * title keywords, put back from the candidates of the characters that spell them. */
#ifndef VANTREL_PVS_WORDS_H
#define VANTREL_PVS_WORDS_H

#include "pvs_post.h"

/* The character takes code as its first candidate with score 0, the others move down one place. */
void pvs_post_put_first(PVS_CHAR *c, MO_UINT16 code);

/* Candidate k (1..) equal to code moves to first place with score 0; false when none is. */
bool pvs_post_promote(PVS_CHAR *c, MO_UINT16 code);

/* The longest word of the search handle's dictionary whose category shares a bit with mask and
 * whose characters each stand, from character from on, among the near forms of the string's
 * characters (the first three candidates, scored close to the first). A word the first candidates
 * spell stands as it is, and so does a reading that is itself a word as long as the near-form word;
 * else the near forms of the word move to first place. to_end: the word must end the string.
 * *length: the characters of the word that stands, 0 none. 0 or an error. */
MO_INT32 pvs_post_word_at(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 to_end, PVS_SRCH_HANDLE *h,
                          MO_INT32 *length);

/* The longest word of the dictionary, longer than longer_than characters and of a category sharing
 * a bit with mask, that the string spells from character from on but for one character that is no
 * near form: the first candidates of the characters before that one (at least one), near forms of
 * those after it (at least one), read characters in all. A word that shares its length with
 * another fitting word is no answer. The character takes the word's character as its first
 * candidate and the near forms after it move to first place. *length: the word's characters, 0
 * none. 0 or an error. */
MO_INT32 pvs_post_word_one_off(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 longer_than, MO_INT32 read,
                               PVS_SRCH_HANDLE *h, MO_INT32 *length);

/* The same with the odd character first: the longest word whose characters after the first stand
 * among the near forms of the string's (the second one first), read characters at least, and whose
 * first no candidate of the string's first holds. */
MO_INT32 pvs_post_word_first_off(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 read, PVS_SRCH_HANDLE *h,
                                 MO_INT32 *length);

/* The same with the odd character last: the longest word of the dictionary, longer than
 * longer_than characters and of a category sharing a bit with mask, that ends in a place suffix
 * (都道府県市区町村郡) and whose characters before it stand among the near forms of the string's,
 * read characters at least, while the string's character at the suffix's place is another kanji
 * that holds no near form of it. A word that shares its length with another fitting word is no
 * answer. *length: the word's characters, 0 none. 0 or an error. */
MO_INT32 pvs_post_word_suffix_off(PVS_STRING *s, MO_INT32 from, MO_UINT16 mask, MO_INT32 longer_than, MO_INT32 read,
                                  PVS_SRCH_HANDLE *h, MO_INT32 *length);

/* Characters k and k + 1, one of them single-byte at least, lie together within a box no larger
 * than a quarter more than the double-byte character before them: pieces of one character. */
bool pvs_post_pieces_of_one(const PVS_STRING *s, MO_INT32 k);
/* The same box test alone: characters k and k + 1 of any kind lie together within one character's
 * box (a kanji cut in two, both halves read as kanji or kana). */
bool pvs_post_within_one(const PVS_STRING *s, MO_INT32 k);
/* Characters k and k + 1 become one, in k's slot and with k's candidates over their joint box. */
void pvs_post_join_pieces(PVS_STRING *s, MO_INT32 k);

/* Puts back the field words of a string of the given category (ADDRESS: the place names from its
 * start, prefecture to ward; COMPANY: a company form at its start or end; DEPARTMENT and TITLE:
 * their keywords). 0 or an error. */
MO_INT32 pvs_post_fix_words(PVS_STRING *s, PVS_SRCH_HANDLE *h);

/* *found: the string opens with a place name of the dictionary (near forms count as in
 * pvs_post_word_at) that holds a prefecture of three or four characters, ending in 都道府県, and
 * more characters follow that prefecture, not 立 or 庁 (its own bodies). 0 or an error. */
MO_INT32 pvs_post_opens_with_prefecture(PVS_STRING *s, PVS_SRCH_HANDLE *h, MO_INT32 *found);

#endif
