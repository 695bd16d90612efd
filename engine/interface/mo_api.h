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

/* Handle and work memory. */
MO_INT32 mo_get_handle_size(MO_INT32 *size);
MO_INT32 mo_create_handle(MO_HANDLE h, MO_UINT32 size);
MO_INT32 mo_get_memory_size(MO_HANDLE h, MO_UINT32 *size, MO_INT32 width, MO_INT32 height, MO_INT32 scale);
MO_INT32 mo_set_handle(MO_HANDLE h, MO_UINT8 *work, MO_UINT32 length);
MO_INT32 mo_close_handle(MO_HANDLE h);
/* Instruction level of the recognition kernels: 1 scalar, 2 SSE2, 3 AVX2. mo_set_handle picks the
 * widest this processor runs; a level it lacks, or an unknown one, is refused. */
MO_INT32 mo_set_kernel_level(MO_HANDLE h, MO_INT32 level);
MO_INT32 mo_get_kernel_level(MO_HANDLE h, MO_INT32 *level);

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

/* Card fields: the post call and the reads of the post list. Category values: TEL 1, E-MAIL 2,
   URL 4, ADDRESS 8, ZIPCODE 16, NAME 32, COMPANY 64, FAX 128, DEPARTMENT 256, TITLE 512. */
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
