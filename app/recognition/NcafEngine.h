#pragma once

#include "mo_api.h"

// The engine calls a recognition run makes. The real table binds the public
// calls; tests hand in a scripted engine to check the call sequence.
struct NcafEngine {
    // Image checks before use: 0 when the image of that length is sound.
    int (*validate_recognition_dic)(const MO_UINT8 *image, MO_UINT32 length);
    int (*validate_word_dic)(const MO_UINT8 *image, MO_UINT32 length);

    MO_INT32 (*get_handle_size)(MO_INT32 *size);
    MO_INT32 (*create_handle)(MO_HANDLE h, MO_UINT32 size);
    MO_INT32 (*get_memory_size)(MO_HANDLE h, MO_UINT32 *size, MO_INT32 width, MO_INT32 height, MO_INT32 scale);
    MO_INT32 (*set_handle)(MO_HANDLE h, MO_UINT8 *work, MO_UINT32 length);
    MO_INT32 (*close_handle)(MO_HANDLE h);
    MO_INT32 (*set_language)
    (MO_HANDLE h, MO_INT32 type, MO_UINT8 *recog_dic, MO_UINT8 *word_dic, MO_UINT8 *index_table);

    MO_INT32 (*dtstr_init)
    (MO_HANDLE h, MO_INT32 layout_mode, MO_INT32 direction, MO_INT32 colour, MO_INT32 skew_flag,
     MO_INT32 distortion_flag);
    MO_INT32 (*dtstr_get_status)(MO_HANDLE h, MO_INT32 *busy);
    MO_INT32 (*dtstr_multi_sub)
    (MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x, MO_INT32 y, MO_INT32 region_width,
     MO_INT32 region_height);
    MO_INT32 (*dtstr_get_direction)(MO_HANDLE h, MO_INT32 *direction);
    MO_INT32 (*dtstr_get_num)(MO_HANDLE h, MO_INT32 *count);
    MO_INT32 (*dtstr_get_color)(MO_HANDLE h, MO_INT32 string_index, MO_INT32 *colour);
    MO_INT32 (*dtstr_get_point)
    (MO_HANDLE h, MO_INT32 string_index, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2, MO_INT32 *x3,
     MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4);

    MO_INT32 (*ocr_all_init)(MO_HANDLE h, MO_INT32 revision_flag);
    MO_INT32 (*ocr_init)
    (MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x1, MO_INT32 y1, MO_INT32 x2, MO_INT32 y2,
     MO_INT32 x3, MO_INT32 y3, MO_INT32 x4, MO_INT32 y4, MO_INT32 string_index, MO_INT32 direction, MO_INT32 colour);
    MO_INT32 (*ocr_sub)(MO_HANDLE h);
    MO_INT32 (*ocr_get_status)(MO_HANDLE h, MO_INT32 *busy);
    MO_INT32 (*ocr_get_num)(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index);
    MO_INT32 (*ocr_get_candidate_num)(MO_HANDLE h, MO_INT32 *count, MO_INT32 string_index, MO_INT32 char_index);
    MO_INT32 (*ocr_get_char)
    (MO_HANDLE h, MO_UINT8 *code, MO_INT32 string_index, MO_INT32 char_index, MO_INT32 candidate_index);

    MO_INT32 (*rotate_init)(MO_HANDLE h);
    MO_INT32 (*get_rotate_status)(MO_HANDLE h, MO_INT32 *busy);
    MO_INT32 (*rotate_input_image_sub)
    (MO_HANDLE h, MO_UINT8 *page, MO_INT32 *width, MO_INT32 *height, MO_INT32 type, MO_UINT8 *buffer);
    MO_INT32 (*chardir_init)(MO_HANDLE h);
    MO_INT32 (*get_chardir_status)(MO_HANDLE h, MO_INT32 *busy);
    MO_INT32 (*get_character_direction_sub)
    (MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *char_direction);
    MO_INT32 (*get_vcard_type)(MO_HANDLE h, MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *vcard_type);

    MO_INT32 (*post)(MO_HANDLE h, MO_INT32 all, MO_INT32 decide, MO_UINT32 request, MO_INT32 count, MO_INT32 index);
    MO_INT32 (*post_get_dtstr_num)(MO_HANDLE h, MO_INT32 *count);
    MO_INT32 (*post_get_category)(MO_HANDLE h, MO_UINT32 *category, MO_INT32 u);
    MO_INT32 (*post_get_char_num)(MO_HANDLE h, MO_INT32 *count, MO_INT32 u);
    MO_INT32 (*post_get_candidate_num)(MO_HANDLE h, MO_INT32 *count, MO_INT32 u, MO_INT32 k);
    MO_INT32 (*post_get_color)(MO_HANDLE h, MO_INT32 u, MO_INT32 *colour);
    MO_INT32 (*post_get_char)(MO_HANDLE h, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c);
    MO_INT32 (*post_get_point)
    (MO_HANDLE h, MO_INT32 u, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2, MO_INT32 *x3, MO_INT32 *y3,
     MO_INT32 *x4, MO_INT32 *y4);
    MO_INT32 (*post_get_str)(MO_HANDLE h, MO_UINT8 *buffer, MO_INT32 size, MO_INT32 u);
    MO_INT32 (*post_judgment)(MO_HANDLE h, MO_INT32 u, MO_INT32 *judgement);
};
