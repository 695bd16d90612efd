// Line fit of the distortion correction: line votes over the component
// centres, angle votes over the line table, the extreme lines and the apex points.
#include "mt_distortion.h"

namespace {

int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint64_t add_sat(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool kept(const MT_COMPONENT &c)
{
    return c.state == 1;
}

int32_t component_count(const MT_WORK *rec)
{
    int32_t n = rec->comp_count;
    if (n < 0) return 0;
    return n > MT_MAX_ID ? MT_MAX_ID : n;
}

}  // namespace

int16_t mt_correct_alloc(MT_WORK **rec, uint8_t *work, int32_t W, int32_t H, int32_t s)
{
    if (rec == nullptr || *rec != nullptr || work == nullptr || !mt_scale_ok(s) || W < 32 || W > 1920 || H < 32 ||
        H > 1920)
        return MT_ERR_CORRECT_ALLOC;
    // The detector's carving already gives every plane room for the whole page;
    // the vote tables follow its areas.
    MT_RESULT scratch_result;
    int16_t rc = mt_alloc(rec, work, W, H, s, &scratch_result);
    if (rc == MT_ERR_ALLOC_SIZE) return MT_ERR_CORRECT_ALLOC_SIZE;
    if (rc != 0) return MT_ERR_CORRECT_ALLOC;
    return 0;
}

int16_t mt_correct_tables(uint8_t *work, int32_t W, int32_t H, int32_t s, int32_t **lines, int32_t **angles)
{
    if (work == nullptr || lines == nullptr || angles == nullptr) return MT_ERR_CORRECT_ALLOC;
    int32_t C = 0, rs = 0;
    if (mt_calculate_size(W, H, &C, &rs, s) != 0 || C <= 0) return MT_ERR_CORRECT_ALLOC_SIZE;
    *lines = reinterpret_cast<int32_t *>(work + C);
    *angles = *lines + MT_LINE_ROWS * MT_LINE_SLOPES;
    return 0;
}

int16_t mt_correct_HoughAB(MT_WORK *rec, int32_t *lines)
{
    if (rec == nullptr || lines == nullptr || rec->plane_w <= 0 || rec->plane_h <= 0) return MT_ERR_CORRECT_HOUGH_AB;
    for (int32_t i = 0; i < MT_LINE_ROWS * MT_LINE_SLOPES; ++i)
        lines[i] = 0;
    const int32_t sw = rec->plane_w, sh = rec->plane_h;
    const MT_COMPONENT *comps = mt_comps(rec);
    const int32_t n = component_count(rec);
    for (int32_t id = 1; id <= n; ++id) {
        if (!kept(comps[id])) continue;
        const int64_t up = static_cast<int64_t>(sh / 2 - comps[id].cy) * 1000;
        const int64_t dx = comps[id].cx - sw / 2;
        for (int32_t i = 0; i < MT_LINE_SLOPES; ++i) {
            const int64_t k = (500 * i - 50000) / 100;
            const int64_t r = 300 - (up - dx * k) / 1000;
            if (r >= 0 && r < MT_LINE_ROWS) ++lines[r * MT_LINE_SLOPES + i];
        }
    }
    // Enough strong cells: more than 15 cells of at least 6 votes.
    int32_t hist[20] = {};
    for (int32_t i = 0; i < MT_LINE_ROWS * MT_LINE_SLOPES; ++i)
        ++hist[lines[i] > 19 ? 19 : lines[i]];
    int32_t counted = 0;
    for (int32_t v = 19; v >= 0; --v) {
        counted += hist[v];
        if (counted > 15) return v > 5 ? 0 : MT_ERR_CORRECT_NO_PEAK;
    }
    return MT_ERR_CORRECT_NO_PEAK;
}

int16_t mt_correct_HoughRT(const int32_t *lines, int32_t *angles, int32_t *angle, int32_t *distance)
{
    if (lines == nullptr || angles == nullptr || angle == nullptr || distance == nullptr)
        return MT_ERR_CORRECT_HOUGH_RT;
    for (int32_t i = 0; i < MT_ANGLE_DISTANCES * MT_ANGLE_COLUMNS; ++i)
        angles[i] = 0;
    int32_t cosv[MT_ANGLE_COLUMNS], sinv[MT_ANGLE_COLUMNS];
    for (int32_t k = 0; k < MT_ANGLE_COLUMNS; ++k) {
        cosv[k] = mt_costable(k - 9);
        sinv[k] = mt_sintable(k - 9);
    }
    for (int32_t n = 300; n >= -300; --n) {
        const int32_t *row = lines + (300 - n) * MT_LINE_SLOPES;
        for (int32_t j = 50; j <= 151; ++j) {
            const int64_t v = row[j];
            if (v <= 2) continue;
            const int64_t v2 = v * v;
            for (int32_t k = 0; k < MT_ANGLE_COLUMNS; ++k) {
                const int64_t num =
                    250LL * 65536 - static_cast<int64_t>(j - 100) * cosv[k] - static_cast<int64_t>(n) * sinv[k];
                const int64_t d = floor_div(num, 65536);
                if (d < 0 || d >= MT_ANGLE_DISTANCES) continue;
                int32_t &cell = angles[d * MT_ANGLE_COLUMNS + k];
                const int64_t sum = cell + v2;
                cell = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
            }
        }
    }
    uint64_t sums[MT_ANGLE_COLUMNS] = {};
    for (int32_t k = 0; k < MT_ANGLE_COLUMNS; ++k)
        for (int32_t d = 0; d < MT_ANGLE_DISTANCES; ++d) {
            const uint64_t c = static_cast<uint64_t>(angles[d * MT_ANGLE_COLUMNS + k]);
            sums[k] = add_sat(sums[k], c * c);
        }
    int32_t best = 0;
    bool all_equal = true;
    for (int32_t k = 1; k < MT_ANGLE_COLUMNS; ++k) {
        if (sums[k] != sums[0]) all_equal = false;
        if (sums[k] > sums[best]) best = k;
    }
    if (sums[best] == 0 || all_equal) return MT_ERR_CORRECT_NO_PEAK;
    // A tilted column must be clearly ahead of the level one (by more than 8 %),
    // else text of uneven lengths on a straight page reads as a keystone.
    const int32_t level = 9;
    if (best != level && sums[best] / 108 <= sums[level] / 100) best = level;
    int32_t peak = 0;
    for (int32_t d = 1; d < MT_ANGLE_DISTANCES; ++d)
        if (angles[d * MT_ANGLE_COLUMNS + best] > angles[peak * MT_ANGLE_COLUMNS + best]) peak = d;
    *angle = best + 171;
    *distance = peak - 250;
    return 0;
}

int16_t mt_correct_ABpeak(const int32_t *lines, int32_t angle, int32_t distance, int32_t sw, int32_t sh, MT_WORK *rec)
{
    if (lines == nullptr || rec == nullptr || angle < 171 || angle > 188 || distance < -250 || distance > 250 ||
        sw <= 0 || sh <= 0)
        return MT_ERR_CORRECT_AB_PEAK;
    const int32_t g = angle + 90;
    const int64_t cg = mt_costable(g);
    int64_t q, P;
    if (cg != 0) {
        const int64_t sa = mt_sintable(angle);
        if (sa == 0) return MT_ERR_CORRECT_NO_LINE;
        q = -1000 * static_cast<int64_t>(mt_sintable(g)) / cg;
        P = (static_cast<int64_t>(distance) * 65536 / sa) * 1000;
    } else {
        // Parallel lines within one slope step of level need no correction.
        if (distance >= -1 && distance <= 1) return MT_ERR_CORRECT_NO_LINE;
        q = 0;
        P = -1000 * static_cast<int64_t>(distance);
    }
    auto slope_at = [&](int32_t o) -> int64_t {
        return q != 0 ? (P - (37500 - 125 * static_cast<int64_t>(o)) * 8) / q : P / 1000;
    };
    auto voted = [&](int32_t o, int64_t x) {
        return x >= -100 && x <= 100 && lines[o * MT_LINE_SLOPES + static_cast<int32_t>(x) + 100] >= 1;
    };
    int32_t o1 = -1, o2 = -1;
    int64_t x1 = 0, x2 = 0;
    for (int32_t o = 0; o < MT_LINE_ROWS && o1 < 0; ++o)
        if (voted(o, slope_at(o))) o1 = o, x1 = slope_at(o);
    for (int32_t o = MT_LINE_ROWS - 1; o >= 0 && o2 < 0; --o)
        if (voted(o, slope_at(o))) o2 = o, x2 = slope_at(o);
    if (o1 < 0 || o2 < 0) return MT_ERR_CORRECT_NO_LINE;
    // The line with the larger intercept (smaller row) is the top line.
    if (o2 < o1) {
        int32_t to = o1;
        o1 = o2, o2 = to;
        int64_t tx = x1;
        x1 = x2, x2 = tx;
    }
    rec->affine[0] = static_cast<int32_t>(500 * x1);
    rec->affine[1] = 1000 * (300 - o1);
    rec->affine[2] = static_cast<int32_t>(500 * x2);
    rec->affine[3] = 1000 * (300 - o2);
    return 0;
}

int16_t mt_correct_avgheight(MT_WORK *rec, int32_t *height)
{
    if (rec == nullptr || height == nullptr) return MT_ERR_CORRECT_AVGHEIGHT;
    const MT_COMPONENT *comps = mt_comps(rec);
    const int32_t n = component_count(rec);
    int64_t sum = 0, count = 0;
    for (int32_t id = 1; id <= n; ++id)
        if (kept(comps[id])) sum += comps[id].height, ++count;
    if (count == 0) return MT_ERR_CORRECT_AVGHEIGHT_NONE;
    *height = static_cast<int32_t>((sum + count / 2) / count);
    return 0;
}

int16_t mt_correct_apex4(int32_t sw, int32_t sh, int32_t height, MT_WORK *rec)
{
    if (rec == nullptr || sw <= 0 || sh <= 0 || height < 0 || !mt_scale_ok(rec->scale) || rec->page_w < 32)
        return MT_ERR_CORRECT_APEX4;
    const int64_t hw = sw / 2, hh = sh / 2, s = rec->scale, m = height;
    const int64_t a0 = rec->affine[0], b0 = rec->affine[1], a1 = rec->affine[2], b1 = rec->affine[3];
    const int32_t right = rec->page_w - 1;
    const int64_t y[4] = {
        s * (hh - (b0 + a0 * (-hw) / 100 + 500) / 1000 - m),
        s * (hh - (b0 + a0 * (hw - 1) / 100 + 500) / 1000 - m),
        s * (hh + m - (b1 + hw * a1 / 100 + 500) / 1000),
        s * (hh + m - (b1 + a1 * (-hw - 1) / 100 + 500) / 1000),
    };
    const int32_t x[4] = {0, right, right, 0};
    for (int32_t i = 0; i < 4; ++i) {
        rec->apex[2 * i] = x[i];
        rec->apex[2 * i + 1] = static_cast<int32_t>(y[i]);
    }
    return 0;
}
