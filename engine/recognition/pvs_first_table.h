// First-stage table: what the classifier's first stage reads of every template of a recognition
// dictionary (language bits, shape model, and the mean bytes at the first-stage order with that
// order), packed record after record in the order the first stage visits the templates. Built
// once from a loaded image into memory the caller provides; the first stage then streams it
// instead of touching several scattered lines of each long template record.
#pragma once

#include <cstdint>

#include "pvs_dic.h"

// Table head; the records follow at PVS_FIRST_TABLE_HEAD_BYTES.
struct PVS_FIRST_TABLE_HEAD {
    uint8_t tag[4];           // "FST1"
    uint8_t id[4];            // dictionary id of the image
    uint8_t image_holder[8];  // the image it was built from
    uint32_t length;          // bytes of the whole table
    uint32_t stride;          // bytes of one record
    uint32_t records;
    uint16_t dim;                       // D
    uint16_t first_len;                 // L
    uint16_t count[PVS_DIC_GROUPS];     // templates of each group, as in the image header
    uint32_t group_at[PVS_DIC_GROUPS];  // first record of each group
};
static_assert(sizeof(PVS_FIRST_TABLE_HEAD) == 224);
constexpr uint32_t PVS_FIRST_TABLE_HEAD_BYTES = 256;

// Record: language bits (native 16-bit) at 0, the eight shape-model bytes at 2, then from
// PVS_FIRST_REC_MEAN the mean at the order entries (L bytes, zero up to the padded length P, L
// rounded up to 32), then the order itself (L bytes, 0xFF up to P). A group's records run from its
// last template to its first, the order the first stage takes them.
constexpr uint32_t PVS_FIRST_REC_LANG = 0;
constexpr uint32_t PVS_FIRST_REC_SHAPE = 2;
constexpr uint32_t PVS_FIRST_REC_MEAN = 16;
constexpr uint8_t PVS_FIRST_ORDER_PAD = 0xFF;

// Order bytes of a record (L rounded up to 32).
inline uint32_t pvs_first_padded_len(uint32_t L)
{
    return (L + 31) & ~31u;
}

// Bytes of the table of an image (whose header passes the dictionary checks) into *size;
// 0 or PVS_ERR_DICREAD_MISSING / PVS_ERR_DICREAD_RANGE.
int32_t pvs_first_table_size(const uint8_t* image, uint32_t* size);
// Builds the table of an image into table (length bytes); 0, or an error when the image's header
// fails its checks, a first-stage order entry is not below D, or length is short.
int32_t pvs_first_table_build(const uint8_t* image, uint8_t* table, uint32_t length);
// Whether table is a built table (the head only is looked at).
bool pvs_first_table_sound(const uint8_t* table);
// The table when it was built from the image of dic with its header; else null.
const uint8_t* pvs_first_table_match(const uint8_t* table, const PVS_DIC_INFO* dic);
