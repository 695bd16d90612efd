// Integer trigonometry, square root and point mapping of the detector.
#include "mt_work.h"

namespace {
// clang-format off
static const int32_t k_half_sin[180] = {
    0, 8, 17, 26, 35, 44, 53, 62, 71, 80, 89, 98,
    107, 115, 124, 133, 142, 151, 160, 169, 177, 186, 195, 204,
    212, 221, 230, 239, 247, 256, 265, 273, 282, 290, 299, 307,
    316, 324, 333, 341, 350, 358, 366, 375, 383, 391, 400, 408,
    416, 424, 432, 440, 448, 456, 464, 472, 480, 488, 496, 504,
    511, 519, 527, 535, 542, 550, 557, 565, 572, 579, 587, 594,
    601, 609, 616, 623, 630, 637, 644, 651, 658, 665, 671, 678,
    685, 691, 698, 704, 711, 717, 724, 730, 736, 742, 748, 754,
    760, 766, 772, 778, 784, 790, 795, 801, 806, 812, 817, 823,
    828, 833, 838, 843, 848, 853, 858, 863, 868, 873, 877, 882,
    886, 891, 895, 899, 904, 908, 912, 916, 920, 924, 928, 931,
    935, 939, 942, 946, 949, 952, 955, 959, 962, 965, 968, 971,
    973, 976, 979, 981, 984, 986, 989, 991, 993, 995, 997, 999,
    1001, 1003, 1005, 1006, 1008, 1009, 1011, 1012, 1014, 1015, 1016, 1017,
    1018, 1019, 1020, 1020, 1021, 1022, 1022, 1023, 1023, 1023, 1023, 1023,
};
static const int32_t k_half_cos[180] = {
    1024, 1023, 1023, 1023, 1023, 1023, 1022, 1022, 1021, 1020, 1020, 1019,
    1018, 1017, 1016, 1015, 1014, 1012, 1011, 1009, 1008, 1006, 1005, 1003,
    1001, 999, 997, 995, 993, 991, 989, 986, 984, 981, 979, 976,
    973, 971, 968, 965, 962, 959, 955, 952, 949, 946, 942, 939,
    935, 931, 928, 924, 920, 916, 912, 908, 904, 899, 895, 891,
    886, 882, 877, 873, 868, 863, 858, 853, 848, 843, 838, 833,
    828, 823, 817, 812, 806, 801, 795, 790, 784, 778, 772, 766,
    760, 754, 748, 742, 736, 730, 724, 717, 711, 704, 698, 691,
    685, 678, 671, 665, 658, 651, 644, 637, 630, 623, 616, 609,
    601, 594, 587, 579, 572, 565, 557, 550, 542, 535, 527, 519,
    512, 504, 496, 488, 480, 472, 464, 456, 448, 440, 432, 424,
    416, 408, 400, 391, 383, 375, 366, 358, 350, 341, 333, 324,
    316, 307, 299, 290, 282, 273, 265, 256, 247, 239, 230, 221,
    212, 204, 195, 186, 177, 169, 160, 151, 142, 133, 124, 115,
    107, 98, 89, 80, 71, 62, 53, 44, 35, 26, 17, 8,
};
static const int32_t sin_table[91] = {
    0, 1143, 2287, 3429, 4571, 5711, 6850, 7986, 9120, 10252, 11380, 12504,
    13625, 14742, 15854, 16961, 18064, 19160, 20251, 21336, 22414, 23486, 24550, 25606,
    26655, 27696, 28729, 29752, 30767, 31772, 32767, 33753, 34728, 35693, 36647, 37589,
    38521, 39440, 40347, 41243, 42125, 42995, 43852, 44695, 45525, 46340, 47142, 47929,
    48702, 49460, 50203, 50931, 51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175,
    56755, 57319, 57864, 58393, 58903, 59395, 59870, 60326, 60763, 61183, 61583, 61965,
    62328, 62672, 62997, 63302, 63589, 63856, 64103, 64331, 64540, 64729, 64898, 65047,
    65176, 65286, 65376, 65446, 65496, 65526, 65536,
};
static const int32_t cos_table[91] = {
    65536, 65526, 65496, 65446, 65376, 65286, 65176, 65047, 64898, 64729, 64540, 64331,
    64103, 63856, 63589, 63302, 62997, 62672, 62328, 61965, 61583, 61183, 60763, 60326,
    59870, 59395, 58903, 58393, 57864, 57319, 56755, 56175, 55577, 54963, 54331, 53683,
    53019, 52339, 51643, 50931, 50203, 49460, 48702, 47929, 47142, 46340, 45525, 44695,
    43852, 42995, 42125, 41243, 40347, 39440, 38521, 37589, 36647, 35693, 34728, 33753,
    32768, 31772, 30767, 29752, 28729, 27696, 26655, 25606, 24550, 23486, 22414, 21336,
    20251, 19160, 18064, 16961, 15854, 14742, 13625, 12504, 11380, 10252, 9120, 7986,
    6850, 5711, 4571, 3429, 2287, 1143, 0,
};
// clang-format on

int32_t iabs(int32_t v)
{
    return v < 0 ? -v : v;
}

}  // namespace

int16_t mt_get_sin(int32_t angle, int32_t *value)
{
    if (value == nullptr || angle < -179 || angle > 179) return MT_ERR_GET_SIN;
    *value = angle < 0 ? -k_half_sin[-angle] : k_half_sin[angle];
    return 0;
}

int16_t mt_get_cos(int32_t angle, int32_t *value)
{
    if (value == nullptr || angle < -179 || angle > 179) return MT_ERR_GET_COS;
    *value = k_half_cos[iabs(angle)];
    return 0;
}

// 65536 x sine of a whole-degree angle, folded by quadrant.
int32_t mt_sintable(int32_t degrees)
{
    int32_t a = degrees < 0 ? -(degrees % 360) : degrees % 360;
    if (degrees != 0 && a == 0) a = 360;
    int32_t v;
    if (a <= 90)
        v = sin_table[a];
    else if (a <= 180)
        v = sin_table[180 - a];
    else if (a <= 270)
        v = -sin_table[a - 180];
    else
        v = -sin_table[360 - a];
    return degrees < 0 ? -v : v;
}

int32_t mt_costable(int32_t degrees)
{
    int32_t a = degrees < 0 ? -(degrees % 360) : degrees % 360;
    if (degrees != 0 && a == 0) a = 360;
    if (a <= 90) return cos_table[a];
    if (a <= 180) return -cos_table[180 - a];
    if (a <= 270) return -cos_table[a - 180];
    return cos_table[360 - a];
}

bool mt_plane_size_ok(int32_t w, int32_t h, int32_t s, int32_t skew)
{
    if (!mt_scale_ok(s)) return false;
    int32_t lo = (skew ? 45 : 32) / s, hi = (skew ? 2715 : 1920) / s;
    return w >= lo && w <= hi && h >= lo && h <= hi;
}

bool mt_plane_ok(const MT_WORK *rec)
{
    return rec != nullptr && mt_plane_size_ok(rec->plane_w, rec->plane_h, rec->scale, rec->skew);
}

// Kind 3: rotated region frame -> region; kind 4: region -> rotated frame.
int16_t mt_rotate_point(MT_WORK *rec, int32_t x, int32_t y, int32_t angle, int32_t *xo, int32_t *yo, int32_t kind)
{
    if (rec == nullptr || xo == nullptr || yo == nullptr) return MT_ERR_ROTATE_POINT;
    int32_t S, C;
    if (mt_get_sin(angle, &S) != 0 || mt_get_cos(angle, &C) != 0) return MT_ERR_ROTATE_POINT;
    int64_t w = rec->region_w, h = rec->region_h;
    if (w < 32 || h < 32 || w > 1920 || h > 1920) return MT_ERR_ROTATE_POINT;
    // The rotated frame is measured with the region's own turn, whatever the sign.
    int32_t S0 = iabs(S), C0 = iabs(C);
    int64_t U = (h * S0 + w * C0) / 1024, V = (h * C0 + w * S0) / 1024;
    int64_t in_w, in_h, in_cx, in_cy, out_cx, out_cy;
    if (kind == 3) {
        in_w = U;
        in_h = V;
        in_cx = U / 2;
        in_cy = V / 2;
        out_cx = w / 2;
        out_cy = h / 2;
    } else if (kind == 4) {
        in_w = w;
        in_h = h;
        in_cx = w / 2;
        in_cy = h / 2;
        out_cx = U / 2;
        out_cy = V / 2;
    } else {
        return MT_ERR_ROTATE_POINT;
    }
    if (x < 0 || y < 0 || x >= in_w || y >= in_h) return MT_ERR_ROTATE_POINT;
    int64_t dx = x - in_cx, dy = y - in_cy;
    *xo = static_cast<int32_t>((C * dx - S * dy) / 1024 + out_cx);
    *yo = static_cast<int32_t>((S * dx + C * dy) / 1024 + out_cy);
    return 0;
}
