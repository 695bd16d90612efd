// Work-area sizes of the string detector and its integer square root.
#include "mo_handle.h"

namespace {

constexpr MO_INT32 kFixedAreas = 385200;       // MT_WORK, histogram, component, flag and scratch areas
constexpr MO_INT32 kCorrectionVotes = 519276;  // vote tables of the distortion correction
constexpr MO_INT32 kRewriteTables = 30772;     // tables of the rewrite steps beside the page copy
constexpr MO_INT32 kLargestFloor = 3717172;
constexpr MO_INT32 kLargestBase = 904476;
constexpr MO_INT32 kMaxTurnedSide = 2715;
constexpr MO_INT32 kSqrtRounds = 999;

MO_INT64 align4(MO_INT64 x)
{
    return (x + 3) & ~static_cast<MO_INT64>(3);
}

}  // namespace

MO_INT32 mt_sqrt(MO_INT32 value)
{
    if (value <= 0) return MT_ERR_SQRT;
    MO_INT64 d = 1;
    MO_INT64 before = -1;
    for (MO_INT32 round = 0; round < kSqrtRounds; ++round) {
        MO_INT64 c = (d + value / d) / 2;
        if (c == 0) return MT_ERR_SQRT;
        if (c == d || c == before) return static_cast<MO_INT32>(c);
        before = d;
        d = c;
    }
    return MT_ERR_SQRT;
}

MO_INT16 mt_calculate_size(MO_INT32 width, MO_INT32 height, MO_INT32 *size, MO_INT32 *result_size, MO_INT32 scale)
{
    if (size == nullptr || result_size == nullptr || !mo_valid_scale(scale) || width < 32 || width > 1920 ||
        height < 32 || height > 1920)
        return MT_ERR_CALCULATE_SIZE;
    const MO_INT64 sw = width / scale;
    const MO_INT64 sh = height / scale;
    const MO_INT32 d = mt_sqrt(static_cast<MO_INT32>(sw * sw + sh * sh));
    if (d <= 0) return MT_ERR_ALLOC;
    const MO_INT64 a = align4(2 * sw * sh);
    const MO_INT64 l = align4(2 * static_cast<MO_INT64>(d) * d);
    *size = static_cast<MO_INT32>(2 * (a + l) + kFixedAreas);
    *result_size = MT_RESULT_SIZE;
    return 0;
}

MO_INT16 mt_get_size(MO_INT32 width, MO_INT32 height, MO_INT32 *work_size, MO_INT32 *result_size, MO_INT32 scale)
{
    if (work_size == nullptr || result_size == nullptr || !mo_valid_scale(scale)) return MT_BAD_ARGUMENT;
    MO_INT32 c = 0;
    MO_INT32 rs = 0;
    const MO_INT16 rc = mt_calculate_size(width, height, &c, &rs, scale);
    if (rc != 0) return rc;
    const MO_INT64 page = align4(static_cast<MO_INT64>(width) * height) + kRewriteTables;
    const MO_INT64 need = c + kCorrectionVotes > page ? c + kCorrectionVotes : page;

    const MO_INT64 small = 45 / scale - 1;
    const MO_INT64 minimum = 4 * small * small + 2 * (32 / scale) * (32 / scale) + kFixedAreas;
    const MO_INT64 side = 1920 / scale;
    const MO_INT64 turned = kMaxTurnedSide / scale;
    MO_INT64 m = 4 * (side * side + turned * turned) + kLargestBase;
    if (m > kLargestFloor && (turned * turned) % 2 == 1) m += 4;
    const MO_INT64 largest = m > kLargestFloor ? m : kLargestFloor;
    if (need < minimum || need > largest || rs > MT_RESULT_SIZE) return MT_BAD_ARGUMENT;
    *work_size = static_cast<MO_INT32>(need);
    *result_size = rs;
    return 0;
}
