/* E-mail and web addresses read against the card's own words. The user name of a mail address
 * usually spells the person's name and its host the company, both printed larger and read better:
 * a word of the address that reads as a name or company word, or as a host label of the card's
 * other address, but for letters of one shape (a stroke for i, l, t or f, "rl" for d, "lu" for h,
 * "rn" for m, a colon beside a letter, ...) takes that word's letters. */
#ifndef VANTREL_PVS_CARDWORDS_H
#define VANTREL_PVS_CARDWORDS_H

#include "dictionary/pvs_srch.h"
#include "interface/pvs_string.h"

/* Shortest card word an address word is read against (initials aside). */
#define PVS_CARDWORD_MIN_LETTERS 5

/* Shape edits allowed for a card word of len letters: none below PVS_CARDWORD_MIN_LETTERS, one up
 * to six letters, two up to eleven, three beyond. */
MO_INT32 pvs_post_cardword_edits(MO_INT32 len);

/* Shape edits that make the characters seg[0..m) read exactly as the small letters word[0..n),
 * or -1 when no such reading exists. Edits: a character for a letter of its shape class, two
 * characters for one letter drawn as two, a colon or semicolon merged with the letter beside it. */
MO_INT32 pvs_post_cardword_cost(const MO_UINT8 *seg, MO_INT32 m, const MO_UINT8 *word, MO_INT32 n);

/* Mends the E-MAIL and URL strings among list[from..to) against the words of the NAME and COMPANY
 * strings among list[0..count) and then against the host labels of the other addresses (there by letters read as two only:
 * a letter of one shape for another does not tell which reading is wrong). A word of
 * an address (user name words split at '.', '_', '-' and digits; host labels split at '.' and '-')
 * that equals no card word, and that one card word alone fits within pvs_post_cardword_edits of
 * that word's length, takes the card word's letters: small letters in a host, the case of the
 * address word in a user name. A lone letter of a user name whose other word is the surname
 * becomes the one initial of the name it is a shape of; a user name of one word that is a capital
 * L and a word of a two-word name becomes the other word's initial, a dot and that word, when the
 * initial is a stem letter other than l (the dot read as the foot of an L). A character may also
 * stand for two letters drawn close (rn, ra or in for m, li for h, ...). NAME and COMPANY strings
 * never change.
 * Returns the number of address words changed. */
MO_INT32 pvs_post_addresses_by_card_words(PVS_STRING *list, MO_INT32 count, MO_INT32 from, MO_INT32 to);

/* The NAME and COMPANY strings among list[from..to) read against the clean words of the card's
 * E-MAIL and URL strings (letters alone between separators, in one case, PVS_CARDWORD_MIN_LETTERS
 * or more: user name words and host labels). A name cut in two on its line first takes the one
 * word right after it when that word fits a word of the mail address's user name as another word
 * of the name equals one. Then a card word that differs from one clean address word alone by
 * shape edits (a capital whose stroke was lost, read as a mark or as a stroke and a mark; letters
 * split in two or two merged in one; no letter for another, which does not tell which reading is
 * wrong), within pvs_post_cardword_edits of that word's length, takes its letters: a first
 * capital where the card word opens with one or with a lost stroke, capitals where it is printed
 * in them. A card word that is a keyword of h (h may be null) stays. Returns the number of words
 * changed and names joined. */
MO_INT32 pvs_post_card_words_by_addresses(PVS_STRING *list, MO_INT32 count, MO_INT32 from, MO_INT32 to,
                                          PVS_SRCH_HANDLE *h);

#endif
