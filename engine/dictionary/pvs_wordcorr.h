// Word correction by candidate combinations: the combination search over a
// recognised string, write-back of the word found, and the corrections of a
// whole string or a character range built on them.
#ifndef VANTREL_PVS_WORDCORR_H
#define VANTREL_PVS_WORDCORR_H

#include <stdint.h>

#include "pvs_srch.h"
#include "pvs_handle.h"

// Errors of the combination search: its cost table or combination table is inconsistent.
#define PVS_SRCH_ERR_TABLE ((int32_t)0x80002380u)
#define PVS_SRCH_ERR_TABLE2 ((int32_t)0x80002480u)

// Limits: combinations, candidates per position, score, lowest cost counted.
#define PVS_SRCH_COMB_MAX 500
#define PVS_SRCH_POS_MAX 10
#define PVS_SRCH_SCORE_MAX 500
#define PVS_SRCH_COST_FLOOR 100

// One node of a sorted list: entry number and index of the next node (-1 ends).
typedef struct {
    int32_t entry;
    int32_t next;
} PVS_SRCH_NODE;

// Scratch of the combination search: a header, the cost table with a node per
// entry, a cost and a node per combination, and the position bytes.
typedef struct {
    uint32_t magic;
    uint32_t length;  // bytes of the region the header opens
    int32_t cost[PVS_SRCH_POS_MAX * PVS_SRCH_MAX_CHARS];
    PVS_SRCH_NODE cost_node[PVS_SRCH_POS_MAX * PVS_SRCH_MAX_CHARS];
    int32_t comb_cost[PVS_SRCH_COMB_MAX];
    PVS_SRCH_NODE comb_node[PVS_SRCH_COMB_MAX];
    uint8_t pos[PVS_SRCH_COMB_MAX][PVS_SRCH_MAX_CHARS];
} PVS_SRCH_SCRATCH;

// Magic of an attached scratch region and the bytes it needs.
#define PVS_SRCH_SCRATCH_MAGIC 0x53435254u
#define PVS_SRCH_SCRATCH_BYTES ((uint32_t)sizeof(PVS_SRCH_SCRATCH))

// Attaches a scratch region of length bytes (4-byte aligned) to the search
// handle: the handle keeps its distance, the region's header its length.
// 0, PVS_SRCH_ERR_NULL, or PVS_SRCH_ERR_RANGE for a misaligned or far region.
int32_t pvs_srch_attach_work(PVS_SRCH_HANDLE *h, uint8_t *area, uint32_t length);
// Attaches the recognition handle's carved scratch region; PVS_SRCH_ERR_RANGE
// before the recognition lists are laid out.
int32_t pvs_srch_set_work_area(PVS_SRCH_HANDLE *h, PVS_HANDLE *p);

// Sorts count entries by values into the node list; *first the head (-1 empty). 0 or an error.
int32_t pvs_srch_sort(PVS_SRCH_NODE *nodes, int32_t *first, const int32_t *values, int32_t count);

// Combination search over characters first..first+count-1 of s: combinations of the first cands
// candidates in order of cost (up to comb_limit, scores below score_limit) looked up by type. 0 or an error.
int32_t pvs_srch_same(PVS_SRCH_HANDLE *h, const PVS_STRING *s, int32_t type, int32_t first, int32_t count,
                      const uint16_t *prefix, int32_t prefix_len, int32_t score_limit, int32_t cands,
                      int32_t comb_limit, int32_t plain);

// Lookup of one combination (candidate positions pos) after the prefix; the word built into word.
int32_t pvs_srch_by_candi_combi(PVS_SRCH_HANDLE *h, const PVS_STRING *s, const uint8_t *pos, int32_t count,
                                uint16_t *word, int32_t prefix_len, int32_t first, int32_t type);

// Writes the reading found back from character first: its codes lifted to first place. 0 or an error.
int32_t pvs_srch_rrp_change(const PVS_SRCH_HANDLE *h, PVS_STRING *s, int32_t first);

// Checks the arguments and runs pvs_srch_same with the prefix. 0 or an error.
int32_t pvs_srch_rr_srch(PVS_SRCH_HANDLE *h, const PVS_STRING *s, int32_t type, int32_t first, int32_t count,
                         const uint16_t *prefix, int32_t prefix_len, int32_t score_limit, int32_t cands,
                         int32_t comb_limit);

// Lookup of the first length (at most a few) first candidates, shortened until one is found. 0 or an error.
int32_t pvs_srch_tail(PVS_SRCH_HANDLE *h, const PVS_STRING *s, int32_t type, int32_t length);

// Corrections of the recognition handle's working string.
// Corrects characters first..first+count-1 of the working string by the word found. 0 or an error.
int32_t pvs_srch_rr_post(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t first, int32_t count);
// The same word by word: the longest window from first that is a word is written back, then the
// rest of the range. 0 or an error.
int32_t pvs_srch_rr_post_rpt(PVS_SRCH_HANDLE *h, PVS_HANDLE *p, int32_t first, int32_t count);

// First candidates of count characters from first, 0-terminated; the count written.
int32_t pvs_srch_first_word(const PVS_STRING *s, int32_t first, int32_t count, uint16_t *word);

#endif
