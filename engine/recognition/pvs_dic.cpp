#include "pvs_dic.h"

#include <cstring>

const uint8_t* pvs_dic_image(const PVS_DIC_INFO* info)
{
    const uint8_t* p = nullptr;
    std::memcpy(&p, info->image_holder, sizeof p);
    return p;
}

void pvs_dic_set_image(PVS_DIC_INFO* info, const uint8_t* image)
{
    std::memcpy(info->image_holder, &image, sizeof image);
}

int pvs_dic_features_written(const PVS_DIC_HEADER* h)
{
    int n = 0;
    for (int d = 0; d < 4; ++d) {
        if (h->dir[d] == 1) n += h->mesh[d] * h->mesh[d];
    }
    return n;
}

uint32_t pvs_dic_small_print_mask(const PVS_DIC_HEADER* h, uint32_t mask)
{
    bool held = false;
    for (int g = PVS_DIC_SMALL_PRINT; g < PVS_DIC_GROUPS; ++g)
        held = held || h->count[g] > 0;
    if (!held || (mask >> PVS_DIC_SMALL_PRINT) != 0) return mask;
    return (mask & ~0xFFu) | ((mask & 0xFFu) << PVS_DIC_SMALL_PRINT);
}

int32_t pvs_dic_check_header(const PVS_DIC_HEADER* h)
{
    const int D = h->dim;
    if (D != 58 && D != 64 && D != 75 && D != 90) return PVS_ERR_DICREAD_RANGE;
    if (h->axes < 1 || h->axes > 255) return PVS_ERR_DICREAD_RANGE;
    if (h->frame < 36 || h->frame > 64 || h->inner + 4 != h->frame) return PVS_ERR_DICREAD_RANGE;
    if (h->first_cap < 1 || h->first_cap > PVS_FIRST_MAX) return PVS_ERR_DICREAD_RANGE;
    if (h->first_len != 30 && h->first_len != 32 && h->first_len != 45) return PVS_ERR_DICREAD_RANGE;
    int used = 0, written = 0, acc = 0;
    for (int d = 0; d < 4; ++d) {
        if (h->dir[d] != 1) continue;
        const int m = h->mesh[d], c = h->cell[d];
        if (m < 1 || m > 14 || c < 1 || c > PVS_CELL_MAX) return PVS_ERR_DICREAD_RANGE;
        if ((h->frame - 2 + c - 1) / c > 2 * m + 1) return PVS_ERR_DICREAD_RANGE;
        ++used;
        written += m * m;
        acc += (2 * m + 3) * (2 * m + 3);
    }
    if (used == 0 || written > PVS_FEATURE_MAX || acc > PVS_ACC_MAX) return PVS_ERR_DICREAD_RANGE;
    if (h->first_len > written) return PVS_ERR_DICREAD_RANGE;
    return 0;
}

namespace {

void parse_header(const uint8_t* image, PVS_DIC_HEADER* h)
{
    h->word4 = pvs_be32(image + 4);
    h->dim = pvs_be16(image + 8);
    h->axes = pvs_be16(image + 10);
    for (int d = 0; d < 4; ++d) {
        h->dir[d] = pvs_be16(image + 12 + 2 * d);
        h->mesh[d] = pvs_be16(image + 20 + 2 * d);
        h->cell[d] = pvs_be16(image + 28 + 2 * d);
    }
    h->frame = pvs_be16(image + 36);
    h->inner = pvs_be16(image + 38);
    h->first_cap = pvs_be16(image + 40);
    h->first_len = pvs_be16(image + 42);
    h->unused[0] = pvs_be16(image + 44);
    h->unused[1] = pvs_be16(image + 46);
    for (int j = 0; j < PVS_DIC_GROUPS; ++j)
        h->count[j] = pvs_be16(image + 48 + 2 * j);
}

void fill_layout(int D, int A, PVS_TEMPLATE_LAYOUT* layout)
{
    static const uint32_t fixed[12] = {2, 4, 12, 20, 22, 24, 26, 28, 38, 48, 58, 60};
    for (int i = 0; i < 12; ++i)
        layout->off[i] = fixed[i];
    layout->off[12] = static_cast<uint32_t>(D + 60);
    layout->off[13] = static_cast<uint32_t>(D + A + 60);
    layout->off[14] = static_cast<uint32_t>(D + A + 60 + A * D);
    layout->off[15] = static_cast<uint32_t>(60 + 2 * D + A + A * D);
}

}  // namespace

int32_t pvs_dicread(const uint8_t* image, PVS_DIC_INFO* info, PVS_TEMPLATE_LAYOUT* layout)
{
    if (image == nullptr || info == nullptr || layout == nullptr) return PVS_ERR_DICREAD_MISSING;
    PVS_DIC_HEADER* h = &info->header;
    // Parsed before from this image: the layout is filled again, since the caller's may be new.
    if (std::memcmp(h->id, image, 4) == 0 && pvs_dic_image(info) == image) {
        fill_layout(h->dim, h->axes, layout);
        return 0;
    }
    std::memcpy(h->id, image, 4);
    parse_header(image, h);
    int32_t rc = 0;
    if (h->dim == 0 || h->axes == 0 || h->frame == 0 || h->inner == 0 || h->first_cap == 0 || h->first_len == 0) {
        rc = PVS_ERR_DICREAD_RANGE;
    } else {
        rc = pvs_dic_check_header(h);
    }
    if (rc != 0) {
        std::memset(h->id, 0, 4);
        pvs_dic_set_image(info, nullptr);
        return rc;
    }
    uint32_t s = 0;
    info->start[0] = 0;
    for (int i = 0; i < 35; ++i) {
        s += pvs_be32(image + 112 + 4 * i);
        info->start[i + 1] = s;
    }
    fill_layout(h->dim, h->axes, layout);
    pvs_dic_set_image(info, image);
    return 0;
}

int32_t pvs_dic_validate(const uint8_t* image, size_t length)
{
    if (image == nullptr) return PVS_ERR_DICVALID_MISSING;
    if (length < PVS_DIC_HEADER_BYTES) return PVS_ERR_DICVALID_BAD;
    if (image[0] == 0 && image[1] == 0 && image[2] == 0 && image[3] == 0) return PVS_ERR_DICVALID_BAD;
    PVS_DIC_HEADER h{};
    parse_header(image, &h);
    if (pvs_dic_check_header(&h) != 0) return PVS_ERR_DICVALID_BAD;

    uint64_t start[PVS_DIC_SECTIONS];
    start[0] = 0;
    for (int i = 0; i < 35; ++i) {
        start[i + 1] = start[i] + pvs_be32(image + 112 + 4 * i);
        if (start[i + 1] > length) return PVS_ERR_DICVALID_BAD;
    }
    if (start[1] < PVS_DIC_HEADER_BYTES) return PVS_ERR_DICVALID_BAD;
    if (start[2] - start[1] < 4u * PVS_RANK_COUNT) return PVS_ERR_DICVALID_BAD;

    // Rank thresholds: signed comparisons, so each stays within int32 and never falls.
    const uint8_t* rank = image + start[1];
    uint32_t prev = pvs_be32(rank);
    for (int i = 0; i < PVS_RANK_COUNT; ++i) {
        const uint32_t t = pvs_be32(rank + 4 * i);
        if (t > 0x7FFFFFFFu || t < prev) return PVS_ERR_DICVALID_BAD;
        prev = t;
    }

    const int D = h.dim, A = h.axes;
    const uint64_t R = 60u + 2u * D + A + static_cast<uint64_t>(A) * D;
    // The first stage reads x[o] and mean[o]: o stays inside the features written and the mean.
    const int written = pvs_dic_features_written(&h);
    const int order_limit = written < D ? written : D;
    for (int j = 0; j < PVS_DIC_GROUPS; ++j) {
        const uint64_t begin = start[4 + j];
        const uint64_t end = begin + R * h.count[j];
        if (end > length) return PVS_ERR_DICVALID_BAD;
        if (j < 31 && end > start[5 + j]) return PVS_ERR_DICVALID_BAD;
        for (uint32_t t = 0; t < h.count[j]; ++t) {
            const uint8_t* order = image + begin + t * R + 60 + D + A + static_cast<uint64_t>(A) * D;
            for (int i = 0; i < D; ++i) {
                if (order[i] >= order_limit) return PVS_ERR_DICVALID_BAD;
            }
        }
    }
    return 0;
}
