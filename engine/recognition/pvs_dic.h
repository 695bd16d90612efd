// Recognition-dictionary image: parsed header, section starts, template layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pvs_rcog_types.h"

// Engine error codes of the dictionary reader (module 0x11) and validator (module 0x15).
constexpr int32_t PVS_ERR_DICREAD_MISSING = static_cast<int32_t>(0x80002111u);
constexpr int32_t PVS_ERR_DICREAD_RANGE = static_cast<int32_t>(0x80002211u);
constexpr int32_t PVS_ERR_DICVALID_MISSING = static_cast<int32_t>(0x80002115u);
constexpr int32_t PVS_ERR_DICVALID_BAD = static_cast<int32_t>(0x80002215u);

// Image layout: header bytes, sections, template groups, rank-table entries; classifier limits
// (features, box sums, first-stage entries, mesh cells).
constexpr int PVS_DIC_HEADER_BYTES = 252;
constexpr int PVS_DIC_SECTIONS = 36;
constexpr int PVS_DIC_GROUPS = 32;
constexpr int PVS_RANK_COUNT = 512;
constexpr int PVS_FEATURE_MAX = 200;
constexpr int PVS_ACC_MAX = 2116;
constexpr int PVS_FIRST_MAX = 1000;
constexpr int PVS_CELL_MAX = 30;

// Parsed image header: id, feature dimension D, axes A, directions, meshes and cells, frame M, inner
// size N, first-stage capacity K and length L, template counts of the 32 groups.
struct PVS_DIC_HEADER {
    uint8_t id[4];
    uint32_t word4;
    uint16_t dim;   // D
    uint16_t axes;  // A
    uint16_t dir[4];
    uint16_t mesh[4];
    uint16_t cell[4];
    uint16_t frame;      // M
    uint16_t inner;      // N
    uint16_t first_cap;  // K
    uint16_t first_len;  // L
    uint16_t unused[2];
    uint16_t count[PVS_DIC_GROUPS];
};
static_assert(sizeof(PVS_DIC_HEADER) == 112);

// Offsets of the fields of one template record; entry 15 is the record size.
enum : int {
    PVS_TL_LANG = 0,
    PVS_TL_SHAPE = 2,
    PVS_TL_CODE = 4,
    PVS_TL_ATTR = 5,
    PVS_TL_BIAS = 10,
    PVS_TL_MEAN = 11,
    PVS_TL_WEIGHT = 12,
    PVS_TL_AXES = 13,
    PVS_TL_ORDER = 14,
    PVS_TL_SIZE = 15
};

// Dictionary information of the line: the image in a 4-byte-aligned holder,
// the parsed header and the 36 section starts as offsets from the image.
struct PVS_DIC_INFO {
    uint8_t image_holder[8];
    PVS_DIC_HEADER header;
    uint32_t start[PVS_DIC_SECTIONS];
    uint32_t class_mask;
    uint16_t lang_mask;
    uint16_t pad;
};
static_assert(sizeof(PVS_DIC_INFO) == 272);
static_assert(sizeof(PVS_DIC_INFO) <= 280, "fits its carved area");
static_assert(alignof(PVS_DIC_INFO) <= 4);

// Big-endian 16-bit read.
inline uint16_t pvs_be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// Big-endian 32-bit read.
inline uint32_t pvs_be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Image pointer kept in the information record (NULL before a parse).
const uint8_t* pvs_dic_image(const PVS_DIC_INFO* info);
// Keeps the image pointer in the information record.
void pvs_dic_set_image(PVS_DIC_INFO* info, const uint8_t* image);

// Number of features the extractor writes: sum of m*m over the used directions.
int pvs_dic_features_written(const PVS_DIC_HEADER* h);

// Template groups 24-31 hold small print as a string drawn larger shows it (enlarged, its blur
// with it): such a string reads group g + 24 in place of each group g below 8 of the mask when the
// dictionary holds templates in any of them; other masks are returned as they are.
constexpr int PVS_DIC_SMALL_PRINT = 24;
// The class mask with groups g < 8 replaced by g + 24 where the dictionary holds those.
uint32_t pvs_dic_small_print_mask(const PVS_DIC_HEADER* h, uint32_t mask);

// Checks the header invariants the classifier relies on; 0 or PVS_ERR_DICREAD_RANGE.
int32_t pvs_dic_check_header(const PVS_DIC_HEADER* h);

// Parses the image into info and layout. Parsed again only when the id or the
// image address differs from the cached one; a failed parse is never cached.
int32_t pvs_dicread(const uint8_t* image, PVS_DIC_INFO* info, PVS_TEMPLATE_LAYOUT* layout);

// Checks a whole image of the given length: header invariants, section bounds,
// rank table, every template group and first-stage order (each entry below D
// and the features written). 0 or an error code.
int32_t pvs_dic_validate(const uint8_t* image, size_t length);
