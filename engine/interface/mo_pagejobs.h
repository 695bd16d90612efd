/* Decision rules of the character-direction job and the judgement of the card-type job. */
#ifndef VANTREL_MO_PAGEJOBS_H
#define VANTREL_MO_PAGEJOBS_H

#include "pvs_string.h"

#define PVS_NO_SCORE 65535

/* 1 when a trial with this average score and double-byte share (percent) decides at once. */
MO_INT32 pvs_chardir_decides_at_once(MO_INT32 average, MO_INT32 share, MO_INT32 vertical);
/* Verdict over the four trial averages of a pick: 1 decided for *best, 0 undecided (*best still set). */
MO_INT32 pvs_chardir_pick_verdict(const MO_INT32 averages[4], MO_INT32 *best);
/* Mean of each trial over the tried picks; averages[4 * trial + pick]; 65535 entries left out. */
void pvs_chardir_means(const MO_INT32 averages[16], MO_INT32 picks, MO_INT32 means[4]);
/* Winning trial of the means when no pick decided. */
MO_INT32 pvs_chardir_means_winner(const MO_INT32 means[4]);

/* Rounded average of the first-candidate scores; only double-byte characters when double_only;
 * 65535 when no character has a score. */
MO_INT32 pvs_string_average_score(const PVS_STRING *s, MO_INT32 double_only);
/* Share of characters whose first candidate is double-byte, in percent. */
MO_INT32 pvs_string_double_share(const PVS_STRING *s);

/* Card-type judgement of part-recognition string index (0..5) of strings: passed 1 or 0.
 * 0, or 0x80002150 for NULL pointers, 0x80002250 for an index above 5. */
MO_INT32 pvs_vcard_judge(const PVS_STRING *strings, MO_INT32 index, MO_INT32 *passed);

#endif
