/* Line recognition: one bounded step over the line image set up by pvs_ocr_init. */
#ifndef VANTREL_PVS_LINERECOG_H
#define VANTREL_PVS_LINERECOG_H

#include "pvs_handle.h"

/* Returns a negative engine error, 0 while working, and when the line is done (step state 0)
 * its result word: 0 or a notice (0x4110, 0x411B). */
MO_INT32 pvs_linerecog(PVS_HANDLE *p);

#ifdef __cplusplus
/* Of two readings of one line, whether the first stays: its mean first score over the slots with
 * a score is not above the second's, or the second has no such slot. */
bool pvs_first_reading_stays(const PVS_STRING *first, const PVS_STRING *second);
/* Whether a reading is junk: at least PVS_JUNK_LEAST characters, more than half of them marks and
 * one-stroke letters (l I i 1): what a line of a high-contrast face leaves when only its stems
 * come out of the binarisation. */
constexpr int PVS_JUNK_LEAST = 4;
bool pvs_reading_junk(const PVS_STRING *s);
/* Whether a reading holds a double-byte character (kanji, kana, a wide sign). */
bool pvs_reading_wide(const PVS_STRING *s);
/* Whether a reading is clear of junk: at least PVS_JUNK_LEAST characters, at most half of them
 * marks and one-stroke letters. */
bool pvs_reading_clear(const PVS_STRING *s);
/* Marks that card text hardly ever holds inside a word (: ; [ ] { } \\ | ~ < > ! ^ `): what a letter
 * leaves when its hairlines drop out of the binarisation. */
bool pvs_odd_mark(uint16_t code);
/* Letters in pieces in a reading: marks seldom found inside a word (: ; [ ] { } \ | ~ < > ! ^ `)
 * with a letter, digit or such mark on both sides. */
int pvs_reading_broken(const PVS_STRING *s);
#endif

#endif
