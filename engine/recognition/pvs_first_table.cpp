/*
 * Builds a flat first-stage table from a loaded dictionary image, and later checks such a table.
 * plan_of checks the image header through pvs_dicread and works out the record count, stride and
 * total length; pvs_first_table_size and pvs_first_table_build both use it, so a caller sizes the
 * buffer with the first before calling the second. The build writes every record before the head.
 * pvs_first_table_match ties a table to its image by the stored image address, dictionary id,
 * dimensions and group counts.
 */
#include "pvs_first_table.h"

#include <cstring>

#include "pvs_kernels.h"

namespace {

constexpr uint8_t kTag[4] = {'F', 'S', 'T', '1'};

// Header and section starts of the image, with the record size and the table's figures.
struct Plan {
    PVS_DIC_INFO info;
    PVS_TEMPLATE_LAYOUT layout;
    uint32_t records;
    uint32_t stride;
    uint64_t length;
};

// Example: first_len 40 pads to 64, so the stride is 16 + 2*64 = 144. Groups of 3 and 5 templates
// give 8 records and a length of 256 + 8*144 = 1408.
int32_t plan_of(const uint8_t* image, Plan* plan)
{
    if (image == nullptr) return PVS_ERR_DICREAD_MISSING;
    std::memset(plan, 0, sizeof *plan);
    const int32_t rc = pvs_dicread(image, &plan->info, &plan->layout);
    if (rc != 0) return rc;
    const PVS_DIC_HEADER& h = plan->info.header;
    if (h.dim > PVS_KERNEL_DIM_MAX || h.first_len > PVS_KERNEL_ORDER_MAX) return PVS_ERR_DICREAD_RANGE;
    for (int g = 0; g < PVS_DIC_GROUPS; ++g)
        plan->records += h.count[g];
    plan->stride = PVS_FIRST_REC_MEAN + 2 * pvs_first_padded_len(h.first_len);
    // The product is taken in 64 bits so that the next check catches tables too long for the
    // head's uint32_t length field.
    plan->length = PVS_FIRST_TABLE_HEAD_BYTES + static_cast<uint64_t>(plan->records) * plan->stride;
    if (plan->length > UINT32_MAX) return PVS_ERR_DICREAD_RANGE;
    return 0;
}

}  // namespace

int32_t pvs_first_table_size(const uint8_t* image, uint32_t* size)
{
    if (size == nullptr) return PVS_ERR_DICREAD_MISSING;
    Plan plan;
    const int32_t rc = plan_of(image, &plan);
    if (rc != 0) return rc;
    *size = static_cast<uint32_t>(plan.length);
    return 0;
}

int32_t pvs_first_table_build(const uint8_t* image, uint8_t* table, uint32_t length)
{
    if (table == nullptr) return PVS_ERR_DICREAD_MISSING;
    Plan plan;
    int32_t rc = plan_of(image, &plan);
    if (rc != 0) return rc;
    // The buffer must hold the whole table; any bytes past plan.length are left untouched.
    if (length < plan.length) return PVS_ERR_DICREAD_RANGE;
    const PVS_DIC_HEADER& h = plan.info.header;
    const uint32_t L = h.first_len, P = pvs_first_padded_len(L);
    const uint32_t o_shape = plan.layout.off[PVS_TL_SHAPE], o_mean = plan.layout.off[PVS_TL_MEAN];
    const uint32_t o_order = plan.layout.off[PVS_TL_ORDER], size = plan.layout.off[PVS_TL_SIZE];

    PVS_FIRST_TABLE_HEAD head{};
    std::memcpy(head.tag, kTag, 4);
    std::memcpy(head.id, h.id, 4);
    // The address of the image itself is kept, so match accepts only this same image in memory.
    std::memcpy(head.image_holder, &image, sizeof image);
    head.length = static_cast<uint32_t>(plan.length);
    head.stride = plan.stride;
    head.records = plan.records;
    head.dim = h.dim;
    head.first_len = h.first_len;
    uint8_t* rec = table + PVS_FIRST_TABLE_HEAD_BYTES;
    uint32_t at = 0;
    // at counts records across all groups, so group_at[g] is the index of group g's first record.
    for (int g = 0; g < PVS_DIC_GROUPS; ++g) {
        head.count[g] = h.count[g];
        head.group_at[g] = at;
        const uint8_t* group = image + plan.info.start[4 + g];
        for (int t = h.count[g] - 1; t >= 0; --t, rec += plan.stride, ++at) {
            const uint8_t* tp = group + static_cast<uint32_t>(t) * size;
            // Zeroing the whole record also gives the mean its zero padding from L up to P, while
            // the order's padding is set to 0xFF just below.
            std::memset(rec, 0, plan.stride);
            const uint16_t lang = pvs_be16(tp);
            std::memcpy(rec + PVS_FIRST_REC_LANG, &lang, 2);
            std::memcpy(rec + PVS_FIRST_REC_SHAPE, tp + o_shape, 8);
            uint8_t* mean = rec + PVS_FIRST_REC_MEAN;
            uint8_t* order = mean + P;
            std::memset(order, PVS_FIRST_ORDER_PAD, P);
            for (uint32_t o = 0; o < L; ++o) {
                const uint8_t f = tp[o_order + o];
                // An entry that is not below dim sets the error but the loop goes on, storing the
                // entry with a zero mean byte, so the error is returned only after every record is
                // written.
                if (f >= h.dim) rc = PVS_ERR_DICREAD_RANGE;
                order[o] = f;
                mean[o] = f < h.dim ? tp[o_mean + f] : 0;
            }
        }
    }
    // a refused image leaves no head that would match it
    if (rc != 0) {
        std::memset(table, 0, PVS_FIRST_TABLE_HEAD_BYTES);
        return rc;
    }
    // The full 256-byte head area is zeroed first, so the bytes past the 224-byte struct are
    // cleared.
    std::memset(table, 0, PVS_FIRST_TABLE_HEAD_BYTES);
    std::memcpy(table, &head, sizeof head);
    return 0;
}

bool pvs_first_table_sound(const uint8_t* table)
{
    if (table == nullptr) return false;
    PVS_FIRST_TABLE_HEAD head;
    std::memcpy(&head, table, sizeof head);
    // Only the head is read: the tag, first_len and dim within the kernel limits, and a stride
    // that agrees with first_len; length and records are not compared.
    return std::memcmp(head.tag, kTag, 4) == 0 && head.first_len >= 1 && head.first_len <= PVS_KERNEL_ORDER_MAX &&
           head.dim >= 1 && head.dim <= PVS_KERNEL_DIM_MAX &&
           head.stride == PVS_FIRST_REC_MEAN + 2 * pvs_first_padded_len(head.first_len);
}

const uint8_t* pvs_first_table_match(const uint8_t* table, const PVS_DIC_INFO* dic)
{
    if (table == nullptr || dic == nullptr) return nullptr;
    PVS_FIRST_TABLE_HEAD head;
    std::memcpy(&head, table, sizeof head);
    const uint8_t* image = nullptr;
    std::memcpy(&image, head.image_holder, sizeof image);
    const PVS_DIC_HEADER& h = dic->header;
    // The tag is checked last, so a head zeroed after a refused build already fails here on its
    // null image address.
    if (image == nullptr || image != pvs_dic_image(dic) || std::memcmp(head.id, h.id, 4) != 0) return nullptr;
    if (head.dim != h.dim || head.first_len != h.first_len || std::memcmp(head.count, h.count, sizeof h.count) != 0)
        return nullptr;
    return std::memcmp(head.tag, kTag, 4) == 0 ? table : nullptr;
}
