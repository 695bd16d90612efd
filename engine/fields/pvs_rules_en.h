/* Rules for the strings of Latin-script cards that the category decision left open. */
#ifndef VANTREL_PVS_RULES_EN_H
#define VANTREL_PVS_RULES_EN_H

#include "pvs_post.h"

/* Words per tail list and bytes per word. */
#define PVS_TAIL_WORDS 5
#define PVS_TAIL_BYTES 12

/* Word tails of one sub-language (1 German, 2 French, 3 Italian, 4 Spanish): TITLE, DEPARTMENT,
 * COMPANY, five Latin-1 words each; NULL for English and other values. */
typedef struct PVS_TAIL_TABLES {
    char title[PVS_TAIL_WORDS][PVS_TAIL_BYTES];
    char department[PVS_TAIL_WORDS][PVS_TAIL_BYTES];
    char company[PVS_TAIL_WORDS][PVS_TAIL_BYTES];
} PVS_TAIL_TABLES;
/* Tail tables of a sub-language, or NULL. */
const PVS_TAIL_TABLES *pvs_post_tail_tables(MO_INT32 sub_lang);

/* Whether a Latin-1 word occurs in a string's single-byte first candidates (case-sensitive). */
bool pvs_post_holds_word(const PVS_STRING *s, const char *word);

/* Single steps over the first count post strings, each on uncategorised strings only. */
/* TITLE, DEPARTMENT or COMPANY by the word tails of the sub-language. */
void pvs_post_word_tails(PVS_STRING *list, MO_INT32 count, MO_UINT16 request, MO_INT32 sub_lang);
/* COMPANY for the uncategorised or DEPARTMENT string that agrees best (above 60) with the e-mail
 * domain or the web address, when no string is COMPANY yet. */
MO_INT32 pvs_post_company_by_address(PVS_STRING *list, MO_INT32 count);
/* NAME for the uncategorised string that agrees best (above 70) with the e-mail local part and at
 * most 80 with the domain and the web address, when no string is NAME yet. */
MO_INT32 pvs_post_name_by_address(PVS_STRING *list, MO_INT32 count);
/* Else NAME by the nearest TITLE and DEPARTMENT strings: a title within 80 % of the string's page
 * height (130 % when no other Latin string lies nearer to it), a department within 80 % (100 %);
 * a title below and a department above the string preferred, then the taller string. */
MO_INT32 pvs_post_name_by_neighbours(PVS_STRING *list, MO_INT32 count);
/* COMPANY for the tallest string that passes the COMPANY class test, when it is uncategorised and no
 * string is COMPANY yet. */
MO_INT32 pvs_post_tallest_company(PVS_STRING *list, MO_INT32 count);
/* URL for an uncategorised one-word address with a dot that agrees with the e-mail domain (90 or
 * more), when no string is URL yet. */
MO_INT32 pvs_post_url_by_domain(PVS_STRING *list, MO_INT32 count);
/* TITLE for an uncategorised string just under the card's NAME, DEPARTMENT for one just over it
 * (closer than half the string's height, the name at least 90 % as tall as the string). */
MO_INT32 pvs_post_beside_name(PVS_STRING *list, MO_INT32 count, MO_UINT16 request);
/* Strings that continue a department, company or name string joined to it: below or above, or
 * beside for names, first appended to the string and then the string to the other (tolerance 1). */
MO_INT32 pvs_post_latin_joins(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s, PVS_HANDLE *p);
/* ADDRESS for uncategorised strings holding a city word ("SCH_KEY_CITY_" entries). 0 or a lookup error. */
MO_INT32 pvs_post_city_words(PVS_STRING *list, MO_INT32 count, PVS_SRCH_HANDLE *s);
/* NAME for the longest uncategorised string written as a capitalised name. */
void pvs_post_capital_name(PVS_STRING *list, MO_INT32 count);
/* ADDRESS for long uncategorised strings with capitals and digits (or followed by such a string, each
 * line below the one before it by no more than one and a half line heights), and for an uncategorised
 * street line (a capital or a house number opening it, a digit, a word of letters, few other
 * signs) set that close over an ADDRESS
 * string it overlaps across. */
void pvs_post_latin_address(PVS_STRING *list, MO_INT32 count);
/* NAME for the tallest uncategorised string of 7..19 characters that starts with a capital, when none is NAME. */
void pvs_post_tallest_name(PVS_STRING *list, MO_INT32 count);
/* Option 0x1000: drops a label before an e-mail address and the spaces of e-mail and web addresses;
 * drops a leading '.' or ':' of an address; an ADDRESS of mean score above 165 loses its category. */
void pvs_post_clean_email(PVS_STRING *list, MO_INT32 count, MO_UINT32 option);

/* The rules of Latin-script cards over the first *count post strings; a cut string raises *count. */
MO_INT32 pvs_post_multi_conv_unknown_eng(PVS_STRING *list, MO_UINT16 request, MO_INT32 *count, PVS_SRCH_HANDLE *s,
                                         PVS_HANDLE *p);

#endif
