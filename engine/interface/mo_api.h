/* Public interface of the recognition engine. C-callable, no allocation. */
#ifndef VANTREL_MO_API_H
#define VANTREL_MO_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fixed-width integer types of the interface. */
typedef uint8_t MO_UINT8;
typedef uint16_t MO_UINT16;
typedef uint32_t MO_UINT32;
typedef int16_t MO_INT16;
typedef int32_t MO_INT32;
typedef int64_t MO_INT64;
typedef uint64_t MO_UINT64;

/* The caller allocates mo_get_handle_size() bytes (4-byte aligned, as malloc gives). */
typedef struct MO_HANDLE_BLOCK *MO_HANDLE;

/* Status codes of every public call. */
#define MO_OK 0
#define MO_NG (-1)                      /* failed: a step, a lookup, a work area not laid out */
#define MO_ERROR_INVALID_PARAMETER (-3) /* a bad argument, or a step whose job was not set up */
#define MO_UNANALYZABLE (-4)            /* nothing to analyse: no string detected, no free slot */
#define MO_ERROR_INVALID_HANDLE (-5)    /* a NULL handle, or a block too small for a handle */

/* Language types of mo_set_language (only the low 8 bits count). */
#define MO_LANG_ENGLISH 1
#define MO_LANG_JAPANESE 2
#define MO_LANG_KOREAN 3
#define MO_LANG_CHINESE_SIMPLIFIED 4
#define MO_LANG_JAPANESE_LATIN 5
#define MO_LANG_KOREAN_LATIN 6
#define MO_LANG_CHINESE_SIMPLIFIED_LATIN 7
#define MO_LANG_JAPANESE_CARD 8
#define MO_LANG_JAPANESE_LATIN_CARD 9
#define MO_LANG_GERMAN 16
#define MO_LANG_FRENCH 17
#define MO_LANG_ITALIAN 18
#define MO_LANG_SPANISH 19
#define MO_LANG_CHINESE_TRADITIONAL 21
#define MO_LANG_CHINESE_TRADITIONAL_LATIN 22
#define MO_LANG_CHINESE_CARD 23
#define MO_LANG_CHINESE_LATIN_CARD 24

/* Layout modes of mo_dtstr_init: they change the detector's thresholds and merge rules. Only the
   wide-gap, line, large-text and tight-line modes run; the line modes allow the distortion
   correction. The reserved modes are accepted by mo_dtstr_init, refused by every step. */
#define MO_LAYOUT_WIDE_GAPS 256
#define MO_LAYOUT_RESERVED_512 512
#define MO_LAYOUT_RESERVED_1024 1024
#define MO_LAYOUT_LINES 2048
#define MO_LAYOUT_LARGE_TEXT 4096
#define MO_LAYOUT_RESERVED_8192 8192
#define MO_LAYOUT_LINES_TIGHT 16384

/* String directions. */
#define MO_DIRECTION_HORIZONTAL 16
#define MO_DIRECTION_VERTICAL 32
#define MO_DIRECTION_DECIDE 64

/* Colours: dark text on a light ground, light text on a dark ground. */
#define MO_COLOUR_DARK_ON_LIGHT 1
#define MO_COLOUR_LIGHT_ON_DARK 2
#define MO_COLOUR_DECIDE 4

/* Skew and distortion flags of mo_dtstr_init. */
#define MO_SKEW_OFF 1
#define MO_SKEW_ON 2
#define MO_DISTORTION_ON 1
#define MO_DISTORTION_OFF 2

/* Handle and work memory. */
/* Bytes of the handle block (68) into *size. MO_OK, -3 for a NULL size. */
MO_INT32 mo_get_handle_size(MO_INT32 *size);
/* Clears a caller block of size bytes as a handle. MO_OK, -5 for NULL or fewer than 68 bytes. */
MO_INT32 mo_create_handle(MO_HANDLE h, MO_UINT32 size);
/* Work-memory bytes for pages up to width x height (64..1920) at scale divisor 1, 2, 4 or 5 into
 * *size; plans the handle unless it is carved. MO_OK, -3 bad argument, -1, -5. */
MO_INT32 mo_get_memory_size(MO_HANDLE h, MO_UINT32 *size, MO_INT32 width, MO_INT32 height, MO_INT32 scale);
/* Carves the caller's work block (4-byte aligned, at least the planned size) and clears the records.
 * MO_OK, -3 bad block, -1, -5. */
MO_INT32 mo_set_handle(MO_HANDLE h, MO_UINT8 *work, MO_UINT32 length);
/* Forgets the work block. MO_OK or -5. */
MO_INT32 mo_close_handle(MO_HANDLE h);
/* Instruction level of the recognition kernels: 1 scalar, 2 SSE2, 3 AVX2. mo_set_handle picks the
 * widest this processor runs; a level it lacks, or an unknown one, is refused. */
MO_INT32 mo_set_kernel_level(MO_HANDLE h, MO_INT32 level);
MO_INT32 mo_get_kernel_level(MO_HANDLE h, MO_INT32 *level);
/* First-stage table of a recognition dictionary image: what the classifier's first stage reads of
 * every template, packed in the order it reads them, so it streams one block instead of touching
 * the long template records. Bytes of the table of a checked image into *size. MO_OK or -3. */
MO_INT32 mo_get_first_table_size(const MO_UINT8 *recog_dic, MO_UINT32 *size);
/* Builds the table of a checked image into the caller's table (length at least the size; 64-byte
 * alignment reads fastest). MO_OK, or -3 for a short block or an image the table cannot describe. */
MO_INT32 mo_build_first_table(const MO_UINT8 *recog_dic, MO_UINT8 *table, MO_UINT32 length);
/* Lets the classifier read a built table (NULL: none) on the lines whose dictionary is the image
 * it was built from; other lines, and the scalar kernel level, read the templates themselves.
 * Results are the same either way. Table and image stay the caller's and must outlive their use;
 * mo_set_handle forgets the table. MO_OK, -3 not a built table, -5. */
MO_INT32 mo_set_first_table(MO_HANDLE h, MO_UINT8 *table);

/* Language presets. */
/* Puts preset type in force (1, 16..19 Latin; 2..7, 21, 22; 8, 23 Japanese card; 9, 24) with a
 * recognition dictionary, a word dictionary and an index table (or NULL). MO_OK, -3, -1, -5. */
MO_INT32 mo_set_language(MO_HANDLE h, MO_INT32 type, MO_UINT8 *recog_dic, MO_UINT8 *word_dic, MO_UINT8 *index_table);

/* String detection. */
/* Sets up detection: layout 256..16384, direction 16/32/64, colour 1/2/4, skew 1 off 2 on,
 * distortion 1 on (layouts 2048, 16384) 2 off. MO_OK, -3, -5. */
MO_INT32 mo_dtstr_init(MO_HANDLE h, MO_INT32 layout_mode, MO_INT32 direction, MO_INT32 colour, MO_INT32 skew_flag,
                       MO_INT32 distortion_flag);
/* *busy 1 while the detection job has steps left. MO_OK, -3, -5. */
MO_INT32 mo_dtstr_get_status(MO_HANDLE h, MO_INT32 *busy);
/* One detection step over the region (x, y, region_width x region_height, sides 64 and up) of a
 * page of width x height. MO_OK, -4 nothing found, -1 failed, -3 bad argument or no job, -5. */
MO_INT32 mo_dtstr_multi_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x, MO_INT32 y,
                            MO_INT32 region_width, MO_INT32 region_height);
/* Direction found (16 horizontal, 32 vertical; 0 undecided). MO_OK, -1 no result, -3, -5. */
MO_INT32 mo_dtstr_get_direction(MO_HANDLE h, MO_INT32 *direction);
/* Strings detected (at most 50). MO_OK, -3 when no detection ran, -5. */
MO_INT32 mo_dtstr_get_num(MO_HANDLE h, MO_INT32 *count);
/* Colour of a detected string (1 dark on light, 2 light on dark). MO_OK, -3 bad index, -1, -5. */
MO_INT32 mo_dtstr_get_color(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *colour);
/* Corners of a detected string: top-left, top-right, bottom-right, bottom-left. MO_OK, -3, -5. */
MO_INT32 mo_dtstr_get_point(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2,
                            MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4);

/* String recognition. */
/* Lays out the recognition lists for the page; revision_flag 1 corrects each string when it is
 * read. MO_OK, -3, -1, -5. */
MO_INT32 mo_ocr_all_init(MO_HANDLE h, MO_INT32 revision_flag);
/* Sets up the recognition of one string: its corners on the page, its detected index, direction 16
 * or 32 and colour 1 or 2; the line image is cut. MO_OK, -3, -1, -5. */
MO_INT32 mo_ocr_init(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x1, MO_INT32 y1,
                     MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4, MO_INT32 y4,
                     MO_INT32 string_index, MO_INT32 direction, MO_INT32 colour);
/* One recognition step; the finished string goes to the raw list. MO_OK, -4 no free slot, -1, -3, -5. */
MO_INT32 mo_ocr_sub(MO_HANDLE h);
/* *busy 1 while the string's recognition has steps left. MO_OK, -1, -3, -5. */
MO_INT32 mo_ocr_get_status(MO_HANDLE h, MO_INT32 *busy);
/* Characters of a recognised string. MO_OK, -3 bad index, -1, -5. */
MO_INT32 mo_ocr_get_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index);
/* Candidates of one character. MO_OK, -3 bad index, -1, -5. */
MO_INT32 mo_ocr_get_candidate_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index, MO_INT32 char_index);
/* Code of one candidate into code[0..1], high byte first (single-byte codes 0x00, byte). MO_OK, -3, -1, -5. */
MO_INT32 mo_ocr_get_char(MO_HANDLE h, MO_UINT8 *code, MO_INT32 string_index, MO_INT32 char_index,
                         MO_INT32 candidate_index);

/* Page jobs: rotation, character direction, card type. */
/* Rotation types of mo_rotate_input_image_sub. */
#define MO_ROTATE_NONE 0
#define MO_ROTATE_CCW 1 /* a quarter turn: the top-right corner becomes the top-left */
#define MO_ROTATE_CW 2  /* a quarter turn: the bottom-left corner becomes the top-left */
#define MO_ROTATE_HALF 3
/* Character directions: the turn after which the page reads. */
#define MO_CHARDIR_UPRIGHT 0
#define MO_CHARDIR_UPSIDE_DOWN 1
#define MO_CHARDIR_QUARTER_CCW 2
#define MO_CHARDIR_QUARTER_CW 3
/* Card types. */
#define MO_VCARD_OTHER 0
#define MO_VCARD_LATIN 1
/* Sets up the rotation job. MO_OK, -1 before mo_set_handle, -5. */
MO_INT32 mo_rotate_init(MO_HANDLE h);
/* *busy 1 while the rotation job has steps left. MO_OK, -3, -1, -5. */
MO_INT32 mo_get_rotate_status(MO_HANDLE h, MO_INT32 *busy);
/* One step turning the page (type 1 a quarter counter-clockwise, 2 clockwise, 3 half; 0 none)
 * through buffer (page size); the last step swaps *width, *height. MO_OK, -3, -1, -5. */
MO_INT32 mo_rotate_input_image_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 *width, MO_INT32 *height, MO_INT32 type,
                                   MO_UINT8 *buffer);
/* Sets up the character-direction job. MO_OK, -1 before mo_ocr_all_init, -5. */
MO_INT32 mo_chardir_init(MO_HANDLE h);
/* *busy 1 while the character-direction job has steps left. MO_OK, -3, -1, -5. */
MO_INT32 mo_get_chardir_status(MO_HANDLE h, MO_INT32 *busy);
/* One step of the character-direction job; at its end *char_direction is the orientation code of
 * the winning trial (0: as the page stands). MO_OK, -3, -1, -5. */
MO_INT32 mo_get_character_direction_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                                        MO_INT32 *char_direction);
/* Sets up the card-type job. MO_OK, -1 before mo_ocr_all_init, -5. */
MO_INT32 mo_vcard_init(MO_HANDLE h);
/* *busy 1 while the card-type job has steps left. MO_OK, -3, -1, -5. */
MO_INT32 mo_get_vcard_status(MO_HANDLE h, MO_INT32 *busy);
/* One step of the card-type job; at its end *vcard_type 1 Latin-script card, 0 Japanese. MO_OK, -3, -1, -5. */
MO_INT32 mo_get_vcard_type_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type);
/* The whole card-type job in one call. MO_OK, -3, -1, -5. */
MO_INT32 mo_get_vcard_type(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type);

/* Revision and word search. */
/* Word and character corrections of the string just recognised. MO_OK, -1, -5. */
MO_INT32 mo_ocr_revise(MO_HANDLE h);
/* One lookup: mode 1 a word (2-byte codes, 0x0000-terminated; string_index 0), mode 0 the raw-list
 * string string_index (word NULL). MO_OK, -3, -1, -5. */
MO_INT32 mo_srch(MO_HANDLE h, MO_INT32 mode, MO_INT32 string_index, MO_UINT8 *word);
/* Characters of the last lookup's result (0 none). MO_OK, -3, -1, -5. */
MO_INT32 mo_srch_get_num(MO_HANDLE h, MO_INT32 *count);
/* Last result as Shift-JIS bytes, 0-terminated, into buffer (length 2 and up). MO_OK, -3, -1, -5. */
MO_INT32 mo_srch_get_result(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 length);

/* Card fields: the post call and the reads of the post list. Category values (also the bits of
   the post call's request): */
#define MO_CATEGORY_TEL 1
#define MO_CATEGORY_EMAIL 2
#define MO_CATEGORY_URL 4
#define MO_CATEGORY_ADDRESS 8
#define MO_CATEGORY_ZIPCODE 16
#define MO_CATEGORY_NAME 32
#define MO_CATEGORY_COMPANY 64
#define MO_CATEGORY_FAX 128
#define MO_CATEGORY_DEPARTMENT 256
#define MO_CATEGORY_TITLE 512
#define MO_CATEGORY_ALL 1023
/* The post call: all 1 the whole card (count strings, index 0), else the string at index (count 1);
 * request the category values wanted (with decide 0 only one). MO_OK, -3, -1, -5. */
MO_INT32 mo_post(MO_HANDLE h, MO_INT32 all, MO_INT32 decide, MO_UINT32 request, MO_INT32 count, MO_INT32 index);
/* Strings in the post list. MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_dtstr_num(MO_HANDLE h, MO_INT32 *count);
/* Category value of post string u (0 none). MO_OK, -3 bad index, -1, -5. */
MO_INT32 mo_post_get_category(MO_HANDLE h, MO_UINT32 *category, MO_INT32 u);
/* Characters of post string u. MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_char_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 u);
/* Candidates of character k of post string u. MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_candidate_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 u, MO_INT32 k);
/* Colour of post string u (1 or 2). MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_color(MO_HANDLE h, MO_INT32 u, MO_INT32 *colour);
/* Code of candidate c of character k of post string u, high byte first. MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_char(MO_HANDLE h, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c);
/* Corners of post string u (whole strings only; a part of a split string answers -1). MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_point(MO_HANDLE h, MO_INT32 u, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2,
                           MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4);
/* First candidates of post string u as bytes, 0-terminated, into buffer of size bytes. MO_OK, -3, -1, -5. */
MO_INT32 mo_post_get_str(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 size, MO_INT32 u);
/* *judgement -1 when post string u is doubtful (its category is cleared), else 0. MO_OK, -3, -1, -5. */
MO_INT32 mo_post_judgment(MO_HANDLE h, MO_INT32 u, MO_INT32 *judgement);

#ifdef __cplusplus
}
#endif

/* Word-dictionary calls (no handle): mo_nj_search_word, mo_nj_get_word,
   mo_nj_get_candidate, mo_nj_get_stroke, and the image checks mo_nj_validate and
   mo_nj_validate_index, with their records. */
#include "dictionary/mo_nj.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
