/* Keywords of Latin strings read with look-alike letters: a word that spells a title, department
 * or company keyword but for letters drawn alike (a stroke for i, a round for o, ...) takes the
 * keyword's letters as second candidates, so that the keyword searches find the word and, where
 * the keyword decides the line, lift them to first place. */
#ifndef VANTREL_PVS_LOOKALIKE_H
#define VANTREL_PVS_LOOKALIKE_H

#include "pvs_post.h"

/* Shortest word looked at: shorter ones meet a keyword by chance. */
#define PVS_LOOKALIKE_MIN_LETTERS 5

/* code becomes the second candidate of c, scored as the first (a lower candidate moves up). */
void pvs_post_second_candidate(PVS_CHAR *c, MO_UINT16 code);

/* Writes code as the only reading of character i of s. */
void pvs_post_set_reading(PVS_STRING *s, MO_INT32 i, MO_UINT16 code);

/* Whether two single-byte codes are drawn alike (one shape class, or one letter in both cases). */
bool pvs_post_lookalike(MO_UINT16 a, MO_UINT16 b);

/* The letter that two codes read side by side are the pieces of (rn m; vv, uu, vu, uv w; cl d), or 0. */
MO_UINT16 pvs_post_two_pieces(MO_UINT16 first, MO_UINT16 second);

/* The words of a Latin string (not an e-mail or web address) that match a keyword of a category in
 * mask by look-alike letters (one in a word of 5..6 letters, two in 7..9, three in longer words)
 * take the keyword's letters as second candidates, scored as the first, or with lift as their
 * reading; with lift two characters may stand for one letter (rn m, vv w, uu w, cl d) and become it.
 * A word that two keywords fit equally well is left. *words: words changed. 0 or an error. */
MO_INT32 pvs_post_lookalike_keywords(PVS_STRING *s, MO_UINT16 mask, bool lift, PVS_SRCH_HANDLE *h, MO_INT32 *words);

/* Title keywords read with letters wrong, for a card that shows no title: among the uncategorised
 * Latin strings of the first count of list (no e-mail or web address, at most five words, no digits
 * but inside the word), the word between spaces (a dot, comma, colon or stroke between two of its
 * characters counts in it, a piece of a letter) nearest a title keyword of six or more letters
 * (the title keywords of h beginning with a capital, less those that end a longer one) by edits of
 * one letter each - a letter for another, one missing or extra, two read as one or one as two - at
 * most one edit for a keyword of six or seven letters and two for a longer one, nearer that keyword
 * than any other, and not the keyword with a letter more or less at its end (a word of its own:
 * "Partners", "Office") nor a word whose last letter does not stand for the keyword's last
 * ("Strategic" for "Strategy"); an edit of letters drawn alike counts half an edit (below). The
 * word takes the keyword's letters (in the case of the keyword's form whose case the word keeps
 * best; a word printed in capitals keeps them), the read letters kept as second candidates.
 * *position: the string mended, -1 none; the search handle's keyword list is overwritten. 0 or an
 * error. */
#define PVS_MISREAD_TITLE_MIN_LETTERS 6
MO_INT32 pvs_post_misread_title(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *h, MO_INT32 *position);

/* The words of a Latin string (not an e-mail or web address, at most six words) one edit, as above,
 * from a keyword of mask of six or more letters (two from one of eight or more), nearer it than any
 * other and not the keyword with a letter more or less at its end, take the keyword's letters as
 * above. An edit of letters drawn alike (c for e, l for i, f for t, i or l; M for ld or ll, n for
 * rt, nr for rv, H for Fi; a capital and a sign for a capital at the word's start, "L`" for "C")
 * counts half an edit, and a keyword of four or five letters takes one such edit alone. A stroke
 * alone and a space before a word in small letters may be a capital on a stem ("l inancial").
 * A keyword kept by its tail alone (it opens with a small letter: "esources") may end a word
 * whose first letters (one to six) stay as read, at one edit, its first letter read as itself; a
 * word that is a keyword stays. *words: words mended; the search handle's keyword list is
 * overwritten. 0 or an error. */
#define PVS_MISREAD_KEYWORD_MIN_LETTERS 4
MO_INT32 pvs_post_misread_keywords(PVS_STRING *s, MO_UINT16 mask, PVS_SRCH_HANDLE *h, MO_INT32 *words);

/* The first word of a Latin line in small letters (five to twelve), with no other word of three
 * letters or more in small letters alone, that is a keyword of mask once its first letter is a
 * capital takes the capital ("president"). *changed: 1 when it did. 0 or an error. */
MO_INT32 pvs_post_keyword_capital(PVS_STRING *s, MO_UINT16 mask, PVS_SRCH_HANDLE *h, MO_INT32 *changed);

/* A line that opens with a bar, a space and a bar before a small letter ("I Iuman") opens with
 * an H drawn in two strokes: the three characters become one H. 1 when they did, else 0. */
MO_INT32 pvs_post_split_capital(PVS_STRING *s);

#endif
