/* Latin letters decided by their size and their word: the case of letters drawn alike in both
 * cases (c, o, s, u, v, w, x, z) by the height of their box against the string's small and
 * capital letters, and digits inside words of letters read as the letters they are drawn like. */
#ifndef VANTREL_PVS_LETTERCASE_H
#define VANTREL_PVS_LETTERCASE_H

#include "pvs_post.h"

/* Letters of one shape in both cases take the case their box tells, measured on each line of the
 * string against the median box of its unambiguous small letters (a, e, m, n, r) and of its
 * capitals (or, without capitals, its ascenders): with both, the kind whose height and top the box
 * stands nearer; with one only, a height well above the small letters or well under the capitals.
 * A v that starts at the small letters' top and reaches a quarter of their height under their base
 * is a y. A small letter unlike its capital (a, e, m, n, r) that opens a word of small letters and
 * stands as a capital does takes the first capital among its candidates.
 * Boxes under PVS_CASE_MIN_HEIGHT pixels are left. *changed: letters changed. */
#define PVS_CASE_MIN_HEIGHT 6
void pvs_post_case_by_height(PVS_STRING *s, MO_INT32 *changed);

/* Where digits inside words become letters. */
typedef enum PVS_WORD_DIGITS {
    PVS_DIGITS_INSIDE = 0, /* between two letters only */
    PVS_DIGITS_TAIL_BARS,  /* also a run of 1s that ends a word after a small letter */
    PVS_DIGITS_ENDS        /* also at either end of a word (fields that hold no numbers) */
} PVS_WORD_DIGITS;

/* Digits of words that hold a small letter read as the letters they are drawn like: the first
 * candidate that is such a letter, else, beside a small letter, l for 1 and o for 0. A round
 * letter beside a digit in a word of capitals and digits (a postal code) reads 0. *changed:
 * characters changed. */
void pvs_post_word_digits(PVS_STRING *s, PVS_WORD_DIGITS where, MO_INT32 *changed);

/* An A whose thin left stroke is lost in a Latin name, company, department or title: a backslash
 * opening a word of letters, or a one opening a word of small letters with a backslash or an A
 * among its candidates, reads A; a comma glued before such a backslash, its box reaching into the
 * backslash's, is the A's foot and joins it. Not for mail or web addresses. *changed: characters
 * changed. */
void pvs_post_hairline_capitals(PVS_STRING *s, MO_INT32 *changed);

/* Postal codes at the end of a Latin address: the code stands apart from the town before it (an
 * outward code glued to a small letter gets a space; a dot after a town of four letters or more
 * with a vowel goes before an outward code and becomes the comma before a state); five characters after a state of two capitals that
 * follows a comma or that hold two digits are a ZIP code (letters drawn like digits read as them:
 * bars 1, rounds 0, z 2, S 5, G b 6, B 8, g q 9); a state of two capitals before a five-digit ZIP
 * code (digits drawn like capitals read as them: 0 O, 1 I, 5 S, 8 B, 2 Z, 6 G), and a state that is
 * no US state or territory code takes the one code its capitals are drawn like (I T L J, O D Q C G,
 * E F, P R B, U V, M N, H N, K X, V Y) when one alone fits; the letters of an inward code after an
 * outward code with a digit (two bars side by side read H, 2 Z, 5 S, 6 G, 8 B), and then the
 * outward code's first character, and its second when it has four, read as capitals; the outward code
 * before an inward code (a digit and two capitals) holds digits after its first two characters
 * (bars read 1, rounds 0), and the inward code starts with one. The house number that opens the
 * address, a word of at most five digits, bars, rounds and z's with one digit at least, reads
 * digits. *changed: characters changed. */
void pvs_post_postal_codes(PVS_STRING *s, MO_INT32 *changed);

/* Street types of a Latin address read with look-alike letters: a word after the first, of four
 * letters or more and mostly letters, that reads a street type (Street, Avenue, Road, Lane, ...)
 * or one of more_count further words of four to thirteen letters (more may be NULL; a word in
 * small letters is printed with a capital first)
 * but for letters drawn alike (c e, a bar for l, ...), one letter read as two characters (rn m,
 * cl d, rl d) or an A that has lost its thin stroke (a backslash or a one opening a word of small
 * letters, its foot read as a comma glued before it joining it) - one change in a type of four
 * letters, two in a longer one - takes the type's
 * letters when one type alone fits; a word printed in capitals is read against the type in
 * capitals. *changed: letters changed. */
void pvs_post_street_words(PVS_STRING *s, const MO_UINT16 (*more)[PVS_SRCH_KEYWORD_CHARS], MO_INT32 more_count,
                           MO_INT32 *changed);

#endif
