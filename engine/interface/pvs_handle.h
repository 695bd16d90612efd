/* Recognition handle: all state of the pvs_ layer, one record in the work memory.
 * Pointers into the work memory are MO_OFFSET values from its start; pointers to caller
 * blocks (dictionaries, page) sit in MO_PTR_HOLDERs. Each group ends with a reserve from
 * which later fields of that group are carved; the total size is fixed. */
#ifndef VANTREL_PVS_HANDLE_H
#define VANTREL_PVS_HANDLE_H

#include <stddef.h>

#include "mo_ptr.h"
#include "pvs_string.h"
#include "../recognition/pvs_rcog_types.h"
#include "../recognition/pvs_line_types.h"

/* Record size, dictionary slots, part-recognition strings, trial areas, recognition-store bytes. */
#define PVS_HANDLE_SIZE 517192
#define PVS_DIC_SLOTS 3
#define PVS_PART_STRINGS 6
#define PVS_TRIAL_AREAS 4
#define PVS_RCOG_STORE_BYTES 162000 /* 100 boxes of (box, count, 100 results of 4 words) */

/* Bytes of each group of the recognition handle. */
#define PVS_GROUP_PRESET_BYTES 128
#define PVS_GROUP_LINE_BYTES 40000
#define PVS_GROUP_IMAGE_BYTES 170000
#define PVS_GROUP_KEYWORD_BYTES 282000
#define PVS_GROUP_JOBS_BYTES 25000

/* Option-word bits read by the engine core. */
#define PVS_OPT_SECOND_DIC 0x10u
#define PVS_OPT_THIRD_DIC 0x80u
#define PVS_OPT_HORIZONTAL 0x100u
#define PVS_OPT_VERTICAL 0x200u
#define PVS_OPT_DIRECTION_MASK 0x700u

/* Language ids of the presets: the language type, but one id for every Latin-script type. Ids
 * 23 to 25 take GB2312 codes for kanji, 8 and 9 Shift-JIS. */
#define PVS_LANG_ID_JAPANESE 2
#define PVS_LANG_ID_KOREAN 3
#define PVS_LANG_ID_CHINESE_SIMPLIFIED 4
#define PVS_LANG_ID_JAPANESE_LATIN 5
#define PVS_LANG_ID_KOREAN_LATIN 6
#define PVS_LANG_ID_CHINESE_SIMPLIFIED_LATIN 7
#define PVS_LANG_ID_JAPANESE_CARD 8
#define PVS_LANG_ID_JAPANESE_LATIN_CARD 9
#define PVS_LANG_ID_CHINESE_TRADITIONAL 21
#define PVS_LANG_ID_CHINESE_TRADITIONAL_LATIN 22
#define PVS_LANG_ID_CHINESE_CARD 23
#define PVS_LANG_ID_CHINESE_LATIN_CARD 24
#define PVS_LANG_ID_LATIN 25

/* Preset in force: class masks (upright, italic, vertical), language mask, option words, language
 * id and sub-language, recognition dictionaries. */
typedef struct PVS_PRESET_GROUP {
    MO_UINT32 class_mask;
    MO_UINT32 class_italic;
    MO_UINT32 class_vert;
    MO_UINT16 lang_mask;
    MO_UINT16 pad;
    MO_UINT32 option_preset; /* first copy: as the preset set it (direction bits per string) */
    MO_UINT32 option;        /* second copy: the word in force */
    MO_UINT32 word_ffff;     /* 0xffff when option bit 0x80 is set at string set-up */
    MO_INT32 lang_id;
    MO_INT32 sub_lang;
    MO_PTR_HOLDER dic[PVS_DIC_SLOTS]; /* recognition dictionaries: main, second, third slot */
    MO_UINT32 mem_size;               /* length of the carved work memory */
    MO_UINT8 reserve[64];
} PVS_PRESET_GROUP;

/* Line recognition: the working and spare records, character buffers, list and line-work offsets,
 * the classifier's line state and the driver state. */
typedef struct PVS_LINE_GROUP {
    MO_OFFSET line_work; /* line-recognition work; 0 until the lists are laid out */
    MO_UINT16 state;     /* line-recognition step state; 0 done */
    MO_UINT16 pad;
    MO_INT32 string_set;   /* 1 once a string is set up */
    MO_INT32 counters[8];  /* line-recognition counters, cleared at string set-up */
    MO_INT32 start_column; /* start column of a pass */
    MO_INT32 char_limit;   /* 0 none */
    MO_INT32 vertical;     /* 0 horizontal, 1 vertical */
    PVS_STRING work;       /* working record that line recognition fills */
    MO_OFFSET raw_list;
    MO_OFFSET post_list;
    PVS_STRING spare;    /* exchange record of sorting, collector of partial results */
    MO_INT32 per_string; /* per-string value, 0 at each string set-up */
    MO_INT32 ref_height;
    MO_UINT8 char_buf[PVS_CHARS][PVS_CHAR_BUF_BYTES];
    MO_INT32 work_carved; /* 1 once pvs_get_work_mem carved the line work */
    MO_OFFSET plane1;     /* first plane, 2048 x 64 bytes */
    MO_OFFSET line_image; /* line-image buffer (binarised image) */
    MO_OFFSET plane2;
    MO_OFFSET area1, area2, area3; /* record areas of line recognition */
    MO_INT32 work_words[4];        /* working words cleared when the line work is carved */
    PVS_RCOG_LINE rcog;            /* line heights, baselines and template layout of the classifier */
    PVS_LINE_STATE lr;             /* line-recognition driver state */
    MO_UINT8 reserve[PVS_GROUP_LINE_BYTES - 33036 - sizeof(PVS_RCOG_LINE) - sizeof(PVS_LINE_STATE)];
} PVS_LINE_GROUP;

/* Page and line image of the current string, the last classified box and the recognition store. */
typedef struct PVS_IMAGE_GROUP {
    MO_PTR_HOLDER page; /* grey page of the current string */
    MO_INT32 page_width, page_height, page_bytes;
    MO_INT32 line_width, line_height, line_bytes;
    MO_INT32 part_box[4];  /* x, y, width, height of a partial recognition */
    PVS_RCOG_BOX last_box; /* box classified last */
    PVS_RCOG_STORE store;  /* count, cursor and 100 boxes of (box, count, 100 results of 4 words) */
    MO_UINT8 reserve[PVS_GROUP_IMAGE_BYTES - 162072];
} PVS_IMAGE_GROUP;

/* Keyword tables of the card-field analysis (PVS_KWD_TABLES, PVS_NORM_LISTS). */
typedef struct PVS_KEYWORD_GROUP {
    MO_UINT8 area[PVS_GROUP_KEYWORD_BYTES]; /* keyword tables and their counts; cleared per page */
} PVS_KEYWORD_GROUP;

/* Page jobs: job states, part-recognition areas, orientation codes, picks and trials, the page each
 * job fixed. */
typedef struct PVS_JOBS_GROUP {
    MO_UINT16 chardir_state;
    MO_UINT16 rotation_state;
    MO_UINT16 vcard_state;
    MO_UINT16 pad;
    MO_OFFSET part_image; /* part-recognition image buffer, 288,000 bytes */
    MO_OFFSET part_area;  /* part-recognition area, 40,240 bytes */
    MO_OFFSET part_str[PVS_PART_STRINGS];
    MO_OFFSET trial[PVS_TRIAL_AREAS];
    MO_OFFSET rotation_record; /* 124 bytes */
    MO_INT32 orient_first;     /* first orientation code; turned along with the page */
    MO_INT32 orient_second;    /* orientation code that receives the direction result */
    MO_INT32 part_char_limit;
    MO_INT32 trial_no;
    MO_INT32 turn_code;
    MO_INT32 vcard_word;    /* card-type working word, 0 at string set-up */
    MO_INT32 rotation_type; /* rotation job: type, page size and blocks fixed at its first step */
    MO_INT32 rotation_width, rotation_height;
    MO_PTR_HOLDER rotation_page, rotation_buffer;
    MO_INT32 picks[PVS_PART_STRINGS]; /* picked string indexes of the direction and card-type jobs */
    MO_INT32 pick_count;
    MO_INT32 pick_no;               /* pick being tried */
    MO_INT32 chardir_picks;         /* picks the direction job made */
    MO_INT32 orient_saved;          /* first orientation code when the direction job started */
    MO_INT32 job_width, job_height; /* page of the direction or card-type job, fixed at its set-up */
    MO_PTR_HOLDER job_page;
    MO_UINT8 reserve[PVS_GROUP_JOBS_BYTES - 112 - 56];
} PVS_JOBS_GROUP;

/* The recognition handle: all state of the pvs_ layer, 517,192 bytes. */
typedef struct PVS_HANDLE {
    PVS_PRESET_GROUP preset;
    PVS_LINE_GROUP line;
    PVS_IMAGE_GROUP image;
    PVS_KEYWORD_GROUP keyword;
    PVS_JOBS_GROUP jobs;
    MO_UINT8 tail_reserve[PVS_HANDLE_SIZE - PVS_GROUP_PRESET_BYTES - PVS_GROUP_LINE_BYTES - PVS_GROUP_IMAGE_BYTES -
                          PVS_GROUP_KEYWORD_BYTES - PVS_GROUP_JOBS_BYTES - 28];
    MO_PTR_HOLDER first_table; /* first-stage table of the caller (mo_set_first_table), or NULL */
    MO_INT32 kernel_level;     /* instruction level of the classifier kernels (0: scalar) */
    MO_INT32 name_mode;        /* 2 loosens the Latin name tests; set by the category decision */
    MO_INT32 no_image;         /* -1 when cutting the current string failed, else 0 */
    MO_INT32 post_cands;       /* candidates per character of the post call */
    MO_INT32 revision;         /* revision flag of the page */
} PVS_HANDLE;

#ifdef __cplusplus
static_assert(sizeof(PVS_PRESET_GROUP) == PVS_GROUP_PRESET_BYTES, "preset group size");
static_assert(sizeof(PVS_LINE_GROUP) == PVS_GROUP_LINE_BYTES, "line group size");
static_assert(sizeof(PVS_IMAGE_GROUP) == PVS_GROUP_IMAGE_BYTES, "image group size");
static_assert(sizeof(PVS_KEYWORD_GROUP) == PVS_GROUP_KEYWORD_BYTES, "keyword group size");
static_assert(sizeof(PVS_JOBS_GROUP) == PVS_GROUP_JOBS_BYTES, "jobs group size");
static_assert(sizeof(PVS_HANDLE) == PVS_HANDLE_SIZE, "PVS_HANDLE size");
static_assert(alignof(PVS_HANDLE) == 4, "PVS_HANDLE must need only 4-byte alignment");
#endif

/* Size of the recognition handle for the work-memory plan. */
MO_INT32 pvs_get_handle_size(MO_UINT32 *size);

#ifdef __cplusplus
/* Preset setters: 0, or 0x80002150 for a NULL handle (or dictionary), 0x80002250 for a zero option word. */
/* Language mask (low 16 bits). */
MO_INT32 pvs_set_language(PVS_HANDLE *p, MO_UINT32 mask);
/* Language id and sub-language. */
MO_INT32 pvs_set_language_info(PVS_HANDLE *p, MO_INT32 id, MO_INT32 sub);
/* Class mask of upright lines (template groups). */
MO_INT32 pvs_set_class(PVS_HANDLE *p, MO_UINT32 mask);
/* Class mask of italic lines. */
MO_INT32 pvs_set_class_italic(PVS_HANDLE *p, MO_UINT32 mask);
/* Class mask of vertical lines. */
MO_INT32 pvs_set_class_vert(PVS_HANDLE *p, MO_UINT32 mask);
/* Option words: first as the preset sets it, second the word in force (neither 0). */
MO_INT32 pvs_set_option(PVS_HANDLE *p, MO_UINT32 first, MO_UINT32 second);
/* Recognition dictionary into the main slot, and the second and third slots by option bits 0x10, 0x80. */
MO_INT32 pvs_set_dictionary(PVS_HANDLE *p, const MO_UINT8 *dic);

/* The work memory starts a fixed distance before the recognition handle. */
MO_UINT8 *pvs_mem_base(PVS_HANDLE *p);
/* Pointer at an offset of the work memory, or NULL for offset 0 or a block that runs past its end. */
void *pvs_mem_at(PVS_HANDLE *p, MO_OFFSET offset, MO_UINT32 bytes);
/* The raw list (50 strings) of the work memory, or NULL before pvs_ocr_all_init. */
PVS_STRING *pvs_raw_list(PVS_HANDLE *p);
/* The post list (50 strings), or NULL before pvs_ocr_all_init. */
PVS_STRING *pvs_post_list(PVS_HANDLE *p);
#endif

#endif
