/* Public interface of the recognition engine. C-callable, no allocation. */
#ifndef VANTREL_MO_API_H
#define VANTREL_MO_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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
#define MO_NG (-1)
#define MO_ERROR_INVALID_PARAMETER (-3)
#define MO_UNANALYZABLE (-4)
#define MO_ERROR_INVALID_HANDLE (-5)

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
MO_INT32 mo_get_handle_size(MO_INT32 *size);
MO_INT32 mo_create_handle(MO_HANDLE h, MO_UINT32 size);
MO_INT32 mo_get_memory_size(MO_HANDLE h, MO_UINT32 *size, MO_INT32 width, MO_INT32 height, MO_INT32 scale);
MO_INT32 mo_set_handle(MO_HANDLE h, MO_UINT8 *work, MO_UINT32 length);
MO_INT32 mo_close_handle(MO_HANDLE h);

/* Language presets. */
MO_INT32 mo_set_language(MO_HANDLE h, MO_INT32 type, MO_UINT8 *recog_dic, MO_UINT8 *word_dic,
                         MO_UINT8 *index_table);

/* String detection. */
MO_INT32 mo_dtstr_init(MO_HANDLE h, MO_INT32 layout_mode, MO_INT32 direction, MO_INT32 colour,
                       MO_INT32 skew_flag, MO_INT32 distortion_flag);
MO_INT32 mo_dtstr_get_status(MO_HANDLE h, MO_INT32 *busy);
MO_INT32 mo_dtstr_multi_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x,
                            MO_INT32 y, MO_INT32 region_width, MO_INT32 region_height);
MO_INT32 mo_dtstr_get_direction(MO_HANDLE h, MO_INT32 *direction);
MO_INT32 mo_dtstr_get_num(MO_HANDLE h, MO_INT32 *count);
MO_INT32 mo_dtstr_get_color(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *colour);
MO_INT32 mo_dtstr_get_point(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2,
                            MO_INT32 *y2, MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4);

/* String recognition. */
MO_INT32 mo_ocr_all_init(MO_HANDLE h, MO_INT32 revision_flag);
MO_INT32 mo_ocr_init(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x1, MO_INT32 y1,
                     MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4, MO_INT32 y4,
                     MO_INT32 string_index, MO_INT32 direction, MO_INT32 colour);
MO_INT32 mo_ocr_sub(MO_HANDLE h);
MO_INT32 mo_ocr_get_status(MO_HANDLE h, MO_INT32 *busy);
MO_INT32 mo_ocr_get_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index);
MO_INT32 mo_ocr_get_candidate_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index, MO_INT32 char_index);
MO_INT32 mo_ocr_get_char(MO_HANDLE h, MO_UINT8 *code, MO_INT32 string_index, MO_INT32 char_index,
                         MO_INT32 candidate_index);

/* Page jobs: rotation, character direction, card type. */
/* Rotation types of mo_rotate_input_image_sub. */
#define MO_ROTATE_NONE 0
#define MO_ROTATE_CCW 1   /* a quarter turn: the top-right corner becomes the top-left */
#define MO_ROTATE_CW 2    /* a quarter turn: the bottom-left corner becomes the top-left */
#define MO_ROTATE_HALF 3
/* Character directions: the turn after which the page reads. */
#define MO_CHARDIR_UPRIGHT 0
#define MO_CHARDIR_UPSIDE_DOWN 1
#define MO_CHARDIR_QUARTER_CCW 2
#define MO_CHARDIR_QUARTER_CW 3
/* Card types. */
#define MO_VCARD_OTHER 0
#define MO_VCARD_LATIN 1
MO_INT32 mo_rotate_init(MO_HANDLE h);
MO_INT32 mo_get_rotate_status(MO_HANDLE h, MO_INT32 *busy);
MO_INT32 mo_rotate_input_image_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 *width, MO_INT32 *height,
                                   MO_INT32 type, MO_UINT8 *buffer);
MO_INT32 mo_chardir_init(MO_HANDLE h);
MO_INT32 mo_get_chardir_status(MO_HANDLE h, MO_INT32 *busy);
MO_INT32 mo_get_character_direction_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                                        MO_INT32 *char_direction);
MO_INT32 mo_vcard_init(MO_HANDLE h);
MO_INT32 mo_get_vcard_status(MO_HANDLE h, MO_INT32 *busy);
MO_INT32 mo_get_vcard_type_sub(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height,
                               MO_INT32 *vcard_type);
MO_INT32 mo_get_vcard_type(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type);

/* Revision and word search. */
MO_INT32 mo_ocr_revise(MO_HANDLE h);
MO_INT32 mo_srch(MO_HANDLE h, MO_INT32 mode, MO_INT32 string_index, MO_UINT8 *word);
MO_INT32 mo_srch_get_num(MO_HANDLE h, MO_INT32 *count);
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
MO_INT32 mo_post(MO_HANDLE h, MO_INT32 all, MO_INT32 decide, MO_UINT32 request, MO_INT32 count, MO_INT32 index);
MO_INT32 mo_post_get_dtstr_num(MO_HANDLE h, MO_INT32 *count);
MO_INT32 mo_post_get_category(MO_HANDLE h, MO_UINT32 *category, MO_INT32 u);
MO_INT32 mo_post_get_char_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 u);
MO_INT32 mo_post_get_candidate_num(MO_HANDLE h, MO_INT32 *count, MO_INT32 u, MO_INT32 k);
MO_INT32 mo_post_get_color(MO_HANDLE h, MO_INT32 u, MO_INT32 *colour);
MO_INT32 mo_post_get_char(MO_HANDLE h, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c);
MO_INT32 mo_post_get_point(MO_HANDLE h, MO_INT32 u, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2,
                           MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4);
MO_INT32 mo_post_get_str(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 size, MO_INT32 u);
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
