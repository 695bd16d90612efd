/* Per-string record and character slot shared by recognition, revision and card-field analysis. */
#ifndef VANTREL_PVS_STRING_H
#define VANTREL_PVS_STRING_H

#include "mo_api.h"

/* Candidates per character, characters per string, strings per list, bytes of a character buffer,
 * the unit scale (1024) and the cut id of no cut. */
#define PVS_CANDIDATES 10
#define PVS_CHARS 100
#define PVS_LIST_STRINGS 50
#define PVS_CHAR_BUF_BYTES 128
#define PVS_SCALE_ONE 1024
#define PVS_CUT_NONE 4
/* PVS_CHAR reserved: the first code was read from the bar's drawing (its foot), not its context. */
#define PVS_CHAR_DRAWN 1

/* One character slot. Codes and scores are stored high byte first. */
typedef struct PVS_CHAR {
    MO_INT32 cand_num;                 /* 0..10 */
    MO_UINT8 code[PVS_CANDIDATES][2];  /* best first; single-byte codes as 0x00, byte */
    MO_UINT8 score[PVS_CANDIDATES][2]; /* distances, lower is better, 0 none */
    MO_UINT16 attr[PVS_CANDIDATES];    /* attribute word of each candidate's template */
    MO_UINT16 exclude;                 /* bit k keeps candidate k out of the word search */
    MO_INT16 reserved;                 /* -1 whenever the slot is set up; PVS_CHAR_DRAWN below */
    MO_INT32 x, y, width, height;      /* box in line-image pixels */
    MO_INT32 italic_start, italic_end; /* slanted columns on an italic line */
    MO_INT32 buf;                      /* index 0..99 of the slot's 128-byte buffer in PVS_HANDLE */
    MO_INT32 cut_id;                   /* 0 whole projection, 1 division, 3 forced, 4 none */
} PVS_CHAR;

/* One recognised string. */
typedef struct PVS_STRING {
    MO_INT32 char_num;      /* 0..100 */
    PVS_CHAR ch[PVS_CHARS]; /* slots at or beyond char_num are undefined */
    MO_INT32 lang_id;
    MO_UINT16 lang_mask;
    MO_UINT16 category;
    MO_INT32 ref_height;   /* reference character height, line-image pixels */
    MO_INT32 colour;       /* 1 dark on light, 2 light on dark */
    MO_INT32 length;       /* line-image size along the string */
    MO_INT32 string_index; /* detected string; -1 marks a free slot and ends a list */
    MO_INT32 scale;        /* page pixels per line-image pixel x 1024 */
    MO_INT32 sep_no;       /* -1 whole string, 0, 1, ... parts of a split string */
    MO_INT32 split_pos;
    MO_INT32 keyword_len;
    MO_INT32 box_x, box_y, box_width, box_height; /* page box in page pixels */
} PVS_STRING;

#ifdef __cplusplus
static_assert(sizeof(PVS_CHAR) == 100, "PVS_CHAR size");
static_assert(sizeof(PVS_STRING) == 10060, "PVS_STRING size");

/* Whether a line image of this scale was drawn larger than its string. */
inline bool pvs_drawn_larger(MO_INT32 scale)
{
    return scale > 0 && scale < PVS_SCALE_ONE;
}

/* The scale of the line a string was cut from before a small one was drawn larger; other strings
 * keep their scale's place in size comparisons at 1024. */
inline MO_INT64 pvs_unenlarged_scale(const PVS_STRING *s)
{
    return pvs_drawn_larger(s->scale) ? s->scale : PVS_SCALE_ONE;
}

/* Code of candidate k. */
inline MO_UINT16 pvs_char_code(const PVS_CHAR *c, int k)
{
    return (MO_UINT16)((c->code[k][0] << 8) | c->code[k][1]);
}
/* Sets the code of candidate k. */
inline void pvs_char_set_code(PVS_CHAR *c, int k, MO_UINT16 code)
{
    c->code[k][0] = (MO_UINT8)(code >> 8);
    c->code[k][1] = (MO_UINT8)(code & 0xff);
}
/* Score of candidate k. */
inline MO_UINT16 pvs_char_score(const PVS_CHAR *c, int k)
{
    return (MO_UINT16)((c->score[k][0] << 8) | c->score[k][1]);
}
/* Sets the score of candidate k. */
inline void pvs_char_set_score(PVS_CHAR *c, int k, MO_UINT16 score)
{
    c->score[k][0] = (MO_UINT8)(score >> 8);
    c->score[k][1] = (MO_UINT8)(score & 0xff);
}

/* Resets a list record: empty, free, unscaled, whole. */
inline void pvs_string_reset(PVS_STRING *s)
{
    s->char_num = 0;
    s->ref_height = 0;
    s->category = 0;
    s->string_index = -1;
    s->scale = PVS_SCALE_ONE;
    s->sep_no = -1;
    s->keyword_len = 0;
}
#endif

#endif
