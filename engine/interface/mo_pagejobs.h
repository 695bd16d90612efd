/* Decision rules of the character-direction job and the judgement of the card-type job. */
#ifndef VANTREL_MO_PAGEJOBS_H
#define VANTREL_MO_PAGEJOBS_H

#include "mo_handle.h"
#include "pvs_string.h"

/* Average of a string without a scored character. */
#define PVS_NO_SCORE 65535

/* 1 when a trial with this average score and double-byte share (percent) decides at once. */
MO_INT32 pvs_chardir_decides_at_once(MO_INT32 average, MO_INT32 share, MO_INT32 vertical);
/* The trial that decides at once after trial `trial` of a pick was read (averages: the pick's
 * trial averages so far; share and vertical of that read), or -1. A mostly single-byte read of the
 * upright or the half turn (trials 0 and 2) decides only once both are read, for the lower. */
MO_INT32 pvs_chardir_at_once_trial(const MO_INT32 averages[4], MO_INT32 trial, MO_INT32 share, MO_INT32 vertical);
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

#ifdef __cplusplus
/* Rotation record: 31 words in the shared area. */
#define MO_ROT_START 0
#define MO_ROT_SHAPE 1
#define MO_ROT_HINT 2
#define MO_ROT_TURN 3     /* + trial */
#define MO_ROT_VERTICAL 7 /* + trial */
#define MO_ROT_AVERAGE 11 /* + 4 * trial + pick */
#define MO_ROT_CODE 27    /* + trial */
#define MO_ROT_WORDS 31

/* Entries of a pick list. */
#define MO_PICK_LIST_MAX 6

/* Ordered pick list: entries go before the first entry with a strictly smaller key; a full list
 * drops its last entry, and a key smaller than or equal to every entry of a full list is not taken. */
typedef struct MO_PICK_LIST {
    MO_INT32 n, cap;
    MO_INT32 index[MO_PICK_LIST_MAX];
    MO_INT64 key[MO_PICK_LIST_MAX];
} MO_PICK_LIST;
/* Adds index with key in that order (see above). */
void mo_pick_list_add(MO_PICK_LIST *l, MO_INT32 index, MO_INT64 key);
/* Moves nearer entries (box centre to (cx, cy)) forward: each position against every later one. */
void mo_pick_list_by_distance(MO_PICK_LIST *l, MO_HANDLE h, MO_INT32 cx, MO_INT32 cy);

/* Phases of a direction or card-type job (high byte of its state). */
#define MO_JOB_SETUP 0x100
#define MO_JOB_STEPS 0x200
#define MO_JOB_PHASE 0xff00
/* A phase of a direction or card-type job: (handle, recognition handle, page, size, out value). */
typedef MO_INT32 (*MO_JOB_PHASE_FN)(MO_HANDLE h, PVS_HANDLE *p, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                                    MO_INT32 *out);
/* One step of a direction or card-type job whose state is p->jobs.*state. Checks: a job under way
 * (-3), an out value, a page that fits the handle and, after the set-up step, the page and size
 * that step fixed (else the job ends, -3), and the part areas (else the job ends, -1); then runs
 * the set-up or the next step by the phase (an unknown phase ends the job, -1). */
MO_INT32 mo_job_step(MO_HANDLE h, MO_UINT16 PVS_JOBS_GROUP::*state, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                     MO_INT32 *out, MO_JOB_PHASE_FN setup, MO_JOB_PHASE_FN step);
/* Rotation record of the handle, or NULL when the part areas are not laid out. */
MO_INT32 *mo_rotation_record(PVS_HANDLE *p);
/* The six part-recognition strings (contiguous), or NULL. */
PVS_STRING *mo_part_strings(PVS_HANDLE *p);
/* 1 when the part buffers, strings, trial areas and rotation record are laid out. */
MO_INT32 mo_part_areas_ready(PVS_HANDLE *p);
/* Detected direction of the result area: 32 vertical, else 16. */
MO_INT32 mo_detected_direction(MO_HANDLE h);
/* Centre of the bounding box of the first n detected strings; (960, 960) without strings. */
void mo_strings_centre(MO_HANDLE h, MO_INT32 n, MO_INT32 *cx, MO_INT32 *cy);

/* Turn, direction and orientation code of a trial (0..3) for a page of width x height with the
 * hint (0 or 1) into the rotation record. MO_OK, -3, -1, -5. */
MO_INT32 mo_set_rotate_direction(MO_HANDLE h, MO_INT32 hint, MO_INT32 width, MO_INT32 height, MO_INT32 trial);
/* Rotation hint (0 or 1) from where the wide blocks of the detected strings lie, into the rotation
 * record. MO_OK or the status of a failing call. */
MO_INT32 mo_set_direction_of_initial(MO_HANDLE h);
/* One step of the partial recognition of a detected string at a trial's turn (vertical, turn);
 * *busy 1 while it has steps left. MO_OK, -3, -1, -5. */
MO_INT32 mo_chardir_part_ocr(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 string_index,
                             MO_INT32 vertical, MO_INT32 turn, PVS_STRING *part_string, MO_INT32 *rotation_record,
                             MO_INT32 *busy);
/* Takes the finished partial recognition of the current pick at the current trial: stores it and
 * its average, then decides at once, moves on, or decides over the picks (direction job). */
MO_INT32 mo_chardir_take_result(MO_HANDLE h, MO_INT32 *char_direction);
/* Picks of the card-type job after the first already made, by the two quotas (at most 6 together),
 * from n detected strings: indexes into picks, their number into *count. MO_OK, -3, -5. */
MO_INT32 mo_vcard_extract_char_select(MO_HANDLE h, MO_INT32 first, MO_INT32 *count, MO_INT32 *picks, MO_INT32 quota_a,
                                      MO_INT32 quota_b, MO_INT32 n);
#endif

#endif
