/* Rules for the strings of Japanese cards that the category decision left open, and the
 * re-reading of postal codes and vertical area codes through partial recognition. */
#ifndef VANTREL_PVS_RULES_JP_H
#define VANTREL_PVS_RULES_JP_H

#include "pvs_post.h"

/* Rows of the postal-code re-read table. */
#define PVS_POSTAL_ROWS 4

/* Rows of the postal-code re-read: room limit, pieces and their percentages. */
typedef struct PVS_POSTAL_ROW {
    MO_INT32 limit;
    MO_INT32 pieces;
    MO_INT32 percents[3];
} PVS_POSTAL_ROW;
extern const PVS_POSTAL_ROW pvs_postal_rows[PVS_POSTAL_ROWS];

/* Puts the digit preset in force (template group 1 of the second dictionary slot); saved keeps
 * the previous settings. 0, or 1 when the second slot holds no dictionary (nothing changed). */
MO_INT32 pvs_post_digit_preset(PVS_HANDLE *p, PVS_PRESET_GROUP *saved);
/* Puts back the settings pvs_post_digit_preset saved. */
void pvs_post_restore_preset(PVS_HANDLE *p, const PVS_PRESET_GROUP *saved);

/* Room after the postal mark in hundredths of the mark's width, or -1 when it cannot be measured. */
MO_INT32 pvs_post_postal_room(const PVS_STRING *s, MO_INT32 vertical);
/* Reads the characters after the postal mark of a string of 2 to 4 characters again, one trial per
 * row up to the row the room selects; the trial that gained most replaces the string, which becomes
 * ZIPCODE. *replaced 1 when it did. Refused or failed trials count as reading nothing. */
MO_INT32 pvs_post_zip_reread(PVS_HANDLE *p, PVS_STRING *s, MO_INT32 *replaced);
/* Reads the parenthesised area code of a vertical telephone string again. */
MO_INT32 pvs_post_area_code_reread(PVS_HANDLE *p, PVS_STRING *s);

/* A house number printed apart from its address: digits and dashes, not shaped like a postal code. */
bool pvs_post_house_number_apart(const PVS_STRING *b);
/* b stands right after a on a horizontal line (page boxes). */
bool pvs_post_right_after_on_line(const PVS_STRING *a, const PVS_STRING *b);

/* The rules of Japanese cards over the first *count post strings (room: capacity of the list). */
MO_INT32 pvs_post_multi_conv_unknown_jpn(PVS_STRING *list, MO_UINT16 request, MO_INT32 *count, MO_INT32 room,
                                         PVS_SRCH_HANDLE *s, PVS_HANDLE *p);

#endif
