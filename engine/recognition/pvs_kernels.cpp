// The scalar kernels (the reference) and the choice of a level.
#include "pvs_kernels.h"
#include "pvs_kernels_simd.h"

namespace {

int32_t abs_i(int32_t v)
{
    return v < 0 ? -v : v;
}

// The first-stage sum over L terms, term(o) giving |x - mean| of order entry o.
template <typename Term>
int32_t ordered_sums(Term term, int L, int32_t q, int32_t need, int32_t sums[3])
{
    // d1 grows by one nonnegative term at a time and is tested after every term, the last one
    // included, so a sum whose q multiple reaches need returns 1 with sums unset or only partly
    // set. Example: q = 4, need = 100: the first prefix of at least 25 ends the loop.
    int32_t d1 = 0;
    for (int o = 0; o < L; ++o) {
        d1 += term(o);
        if (d1 * q >= need) return 1;
        // o == 9 is the tenth term and o == 19 the twentieth; sums[0] and sums[1] take the running
        // sum there.
        if (o == 9) sums[0] = d1;
        if (o == 19) sums[1] = d1;
    }
    // Shorter orders never reach those terms, so they take the whole sum: L = 15 sets sums[0]
    // after ten terms and sums[1] = sums[2] = the sum of all 15.
    if (L < 10) sums[0] = d1;
    if (L < 20) sums[1] = d1;
    sums[2] = d1;
    return 0;
}

int32_t first_sums_scalar(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int, int32_t q,
                          int32_t need, int32_t sums[3])
{
    // x and mean are both read at feature order[o]; D is unused because the order entries alone
    // bound the reads.
    return ordered_sums([&](int o) { return abs_i(x[order[o]] - mean[order[o]]); }, L, q, need, sums);
}

int32_t first_packed_scalar(const uint8_t* x, const uint8_t* gmean, const uint8_t* order, int L, int32_t q,
                            int32_t need, int32_t sums[3])
{
    // The packed mean is stored in order sequence, so it is read at o while x is still read at
    // order[o].
    return ordered_sums([&](int o) { return abs_i(x[order[o]] - gmean[o]); }, L, q, need, sums);
}

PVS_FIRST_PACKED first_packed_for_scalar(int)
{
    // One form serves every D at this level.
    return first_packed_scalar;
}

void first_packed_run_scalar(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, int, uint16_t* d1)
{
    // P is L rounded up to a multiple of 32 (L = 20 gives 32, L = 33 gives 64); a record holds P
    // mean bytes and then P order bytes, so its order starts at gmean + P.
    const uint32_t P = (static_cast<uint32_t>(L) + 31) & ~31u;
    for (int i = 0; i < n; ++i, gmean += stride) {
        int32_t s = 0;
        // Only the L real terms are summed, never the padding; the total is at most 64 x 255 =
        // 16,320, so the 16-bit store keeps it whole.
        for (int o = 0; o < L; ++o)
            s += abs_i(x[gmean[P + o]] - gmean[o]);
        d1[i] = static_cast<uint16_t>(s);
    }
}

int32_t square_dist_scalar(const uint8_t* x, const uint8_t* mean, int D)
{
    // At most 128 x 255 x 255 = 8,323,200, inside int32.
    int32_t w = 0;
    for (int k = 0; k < D; ++k) {
        const int32_t d = x[k] - mean[k];
        w += d * d;
    }
    return w;
}

void project_scalar(const uint8_t* x, const uint8_t* mean, const int8_t* axes, int A, int D, int32_t* P)
{
    // The differences are taken once and reused for every axis; the array bounds D at
    // PVS_KERNEL_DIM_MAX.
    int32_t diff[PVS_KERNEL_DIM_MAX];
    for (int k = 0; k < D; ++k)
        diff[k] = x[k] - mean[k];
    for (int a = 0; a < A; ++a) {
        // Axes are stored one after another, D signed bytes each.
        const int8_t* ax = axes + a * D;
        int32_t s = 0;
        for (int k = 0; k < D; ++k)
            s += ax[k] * diff[k];
        P[a] = s;
    }
}

void gradient_row_scalar(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col)
{
    // Columns 0 and M - 1 are never touched; |g| is at most 4 x 255 = 1,020, and the 16-bit cast
    // lets col wrap.
    auto add = [&](int x, int32_t g) { col[x] = static_cast<int16_t>(col[x] + abs_i(g)); };
    switch (d) {
    // Direction 0 weighs the right column 1, 2, 1 against the left and direction 2 the top row
    // against the bottom; direction 1 weighs the upper-right corner against the lower-left, the
    // default case the upper-left against the lower-right.
    case 0:
        for (int x = 1; x < M - 1; ++x)
            add(x, (u[x + 1] + 2 * v[x + 1] + w[x + 1]) - (u[x - 1] + 2 * v[x - 1] + w[x - 1]));
        break;
    case 1:
        for (int x = 1; x < M - 1; ++x)
            add(x, (u[x] + 2 * u[x + 1] + v[x + 1]) - (w[x] + 2 * w[x - 1] + v[x - 1]));
        break;
    case 2:
        for (int x = 1; x < M - 1; ++x)
            add(x, (u[x - 1] + 2 * u[x] + u[x + 1]) - (w[x - 1] + 2 * w[x] + w[x + 1]));
        break;
    default:
        for (int x = 1; x < M - 1; ++x)
            add(x, (u[x] + 2 * u[x - 1] + v[x - 1]) - (w[x] + 2 * w[x + 1] + v[x + 1]));
        break;
    }
}

void blend_rows_scalar(const int16_t* a, const int16_t* b, int f, int n, uint8_t* out)
{
    // The weights sum to 128 and inputs reach at most 32,640, so the blend is at most 255 x 16,384
    // plus the 8,192 that rounds to nearest: a = b = 32,640, f = 0 gives 4,186,112 >> 14 = 255,
    // inside the byte.
    for (int j = 0; j < n; ++j)
        out[j] = static_cast<uint8_t>(((128 - f) * a[j] + f * b[j] + 8192) >> 14);
}

void box_sums_scalar(const uint8_t* frame, uint8_t* out, int M)
{
    // column sums of three rows, then three neighbouring columns
    uint16_t col[PVS_KERNEL_ROW_MAX];
    // Rows and columns 0 and M - 1 of out are not written; col holds up to 765 and M is bounded by
    // its 64 entries, while the three-column total (up to 2,295) is cut to its low byte by the
    // cast.
    for (int r = 1; r < M - 1; ++r) {
        const uint8_t* u = frame + (r - 1) * M;
        const uint8_t* v = frame + r * M;
        const uint8_t* w = frame + (r + 1) * M;
        for (int c = 0; c < M; ++c)
            col[c] = static_cast<uint16_t>(u[c] + v[c] + w[c]);
        uint8_t* o = out + r * M;
        for (int c = 1; c < M - 1; ++c)
            o[c] = static_cast<uint8_t>(col[c - 1] + col[c] + col[c + 1]);
    }
}

void laplace_row_scalar(const uint8_t* c, int W, uint16_t* nb, uint16_t* sb, uint16_t* nd, uint16_t* sd)
{
    const uint8_t* a = c - 2 * W;
    const uint8_t* b = c - W;
    const uint8_t* d = c + W;
    const uint8_t* e = c + 2 * W;
    // X compares the centre with pixels two columns away in this row and the rows beside it, Y
    // with pixels two rows away in this column and the columns beside it; x stops at W - 3 so the
    // reach of two stays in the row.
    for (int x = 2; x <= W - 3; ++x) {
        const int C = c[x];
        const int X =
            4 * C - 2 * c[x - 2] - 2 * c[x + 2] + (2 * b[x] - b[x - 2] - b[x + 2]) + (2 * d[x] - d[x - 2] - d[x + 2]);
        const int Y =
            4 * C - 2 * a[x] - 2 * e[x] + (2 * c[x - 1] - a[x - 1] - e[x - 1]) + (2 * c[x + 1] - a[x + 1] - e[x + 1]);
        // Bright needs one response above 80 with the other above -80, dark the mirrored case; the
        // two never hold together. Bright also needs C of at least 51, dark C below 200.
        const bool bright = (X > 80 && Y > -80) || (Y > 80 && X > -80);
        const bool dark = (X < -80 && Y < 80) || (Y < -80 && X < 80);
        if (bright && C >= 51) {
            ++nb[x];
            sb[x] = static_cast<uint16_t>(sb[x] + C);
        } else if (dark && C < 200) {
            ++nd[x];
            sd[x] = static_cast<uint16_t>(sd[x] + C);
        }
    }
}

// Ink pixels of the 3 x 3 block at r when the ring of 16 pixels round it is clear, else 0.
int lone_ink(const uint8_t* r, int W)
{
    // ! turns each ink byte (0) into 1 and every other byte into 0, so ink is the block's ink
    // count, 0..9; an empty block returns before the ring is read.
    const int ink = !r[-W - 1] + !r[-W] + !r[-W + 1] + !r[-1] + !r[0] + !r[1] + !r[W - 1] + !r[W] + !r[W + 1];
    if (ink == 0) return 0;
    const uint8_t* t = r - 2 * W;
    const uint8_t* b = r + 2 * W;
    // The ring is the five pixels two rows up, the five two rows down, and three each two columns
    // left and right; all must be nonzero.
    const bool ring_clear = t[-2] && t[-1] && t[0] && t[1] && t[2] && b[-2] && b[-1] && b[0] && b[1] && b[2] &&
                            r[-W - 2] && r[-2] && r[W - 2] && r[-W + 2] && r[2] && r[W + 2];
    return ring_clear ? ink : 0;
}

int lone_find_scalar(const uint8_t* r, int W, int from, int to, int most, int centre)
{
    for (int x = from; x < to; ++x) {
        // With centre set, columns whose own pixel is not ink are skipped before counting. most =
        // 0 never passes, since a passing block needs at least one ink pixel.
        if (centre && r[x] != 0) continue;
        const int ink = lone_ink(r + x, W);
        if (ink != 0 && ink <= most) return x;
    }
    return to;
}

void sharpen_row_scalar(const uint8_t* u, const uint8_t* v, const uint8_t* w, int W, int k, uint8_t* out)
{
    for (int x = 1; x < W - 1; ++x) {
        const int C = v[x];
        // Corners count twice against the four edge neighbours and four times the centre; columns
        // 0 and W - 1 of out are not written.
        const int L = 2 * (u[x - 1] + u[x + 1] + w[x - 1] + w[x + 1]) - (u[x] + w[x] + v[x - 1] + v[x + 1]) - 4 * C;
        int lo = 255, hi = 0;
        for (int d = -1; d <= 1; ++d) {
            const int vals[3] = {u[x + d], v[x + d], w[x + d]};
            for (int p : vals) {
                if (p < lo) lo = p;
                if (p > hi) hi = p;
            }
        }
        // The division truncates toward zero: k = 3, L = -5 give -15 / 4 = -3, so s = C + 3.
        // Clamping to the block's darkest and brightest pixel keeps s in 0..255 and creates no new
        // extreme.
        int s = C - k * L / 4;
        s = s < lo ? lo : (s > hi ? hi : s);
        out[x] = static_cast<uint8_t>(s);
    }
}

void threshold_row_scalar(const uint8_t* g, int W, const int16_t* U, const int16_t* V, uint8_t* out)
{
    for (int x = 2; x <= W - 3; ++x) {
        const int p = g[x];
        // Values above U or below V are settled without the 5 x 5 mean; only those between pay for
        // its 25 reads.
        if (p > U[x]) {
            out[x] = 1;
        } else if (p < V[x]) {
            out[x] = 0;
        } else {
            int s = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                const uint8_t* r = g + dy * W + x;
                s += r[-2] + r[-1] + r[0] + r[1] + r[2];
            }
            // K is the truncated mean of 25 pixels, c a quarter of the band between the thresholds
            // cut to its low byte. Example: U = 120, V = 80, p = 100, K = 90 give c = 10; p is
            // neither below 80 nor above 100, so out = 4.
            const int K = s / 25, c = ((U[x] - V[x]) / 4) & 255;
            out[x] = static_cast<uint8_t>(p < K - c ? 2 : (p > K + c ? 3 : 4));
        }
    }
}

void edge_counts_scalar(const uint8_t* r, int W, int32_t counts[8])
{
    const uint8_t* below = r + 2 * W;
    // below is two rows down; x stops at W - 3 so x + 2 stays in the row.
    for (int x = 0; x <= W - 3; ++x) {
        const int d1 = abs_i(r[x] - below[x]), d2 = abs_i(r[x] - r[x + 2]);
        // diff_bright falls from 50 to 20, so a difference counted at level j is counted again at
        // every later j: each call's additions never shrink as j grows.
        for (int j = 0; j < 8; ++j)
            counts[j] += (d1 > diff_bright[j]) + (d2 > diff_bright[j]);
    }
}

void gradient_rows_scalar(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, unsigned dirs,
                          int16_t* const* col)
{
    for (int d = 0; d < 4; ++d) {
        // Only bits 0..3 of dirs are looked at, and col[d] is read only for a set bit.
        if (dirs & (1u << d)) gradient_row_scalar(u, v, w, M, d, col[d]);
    }
}

PVS_FIRST_SUMS first_sums_for_scalar(int)
{
    return first_sums_scalar;
}

}  // namespace

// Sixteen 0 bytes then sixteen 0xFF: 16 bytes read at kTailBytes + n clear their first 16 - n
// lanes and keep the last n. A short last block read at D - 16 is masked this way so bytes already
// counted drop out (D = 40: the mask at 8 keeps features 32..39 of the block at 24).
const uint8_t pvs_kern::kTailBytes[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                          0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The initializer is positional: its entries follow the member order of PVS_KERNELS.
const PVS_KERNELS pvs_kernels_scalar = {PVS_KERNEL_SCALAR,
                                        first_sums_scalar,
                                        first_sums_for_scalar,
                                        square_dist_scalar,
                                        project_scalar,
                                        gradient_row_scalar,
                                        first_packed_for_scalar,
                                        first_packed_run_scalar,
                                        blend_rows_scalar,
                                        box_sums_scalar,
                                        laplace_row_scalar,
                                        lone_find_scalar,
                                        sharpen_row_scalar,
                                        threshold_row_scalar,
                                        edge_counts_scalar,
                                        gradient_rows_scalar};

bool pvs_kernel_supported(int32_t level)
{
    // __builtin_cpu_supports asks the running processor, not the build; level 0 and any unknown
    // level give false.
    switch (level) {
    case PVS_KERNEL_SCALAR:
        return true;
    case PVS_KERNEL_SSE2:
        return __builtin_cpu_supports("sse2");
    case PVS_KERNEL_AVX2:
        return __builtin_cpu_supports("avx2");
    default:
        return false;
    }
}

int32_t pvs_kernel_best()
{
    // Widest level first.
    if (pvs_kernel_supported(PVS_KERNEL_AVX2)) return PVS_KERNEL_AVX2;
    if (pvs_kernel_supported(PVS_KERNEL_SSE2)) return PVS_KERNEL_SSE2;
    return PVS_KERNEL_SCALAR;
}

const PVS_KERNELS* pvs_kernels_for(int32_t level)
{
    // An unsupported or unknown level, 0 included, falls back to the scalar table.
    if (!pvs_kernel_supported(level)) return &pvs_kernels_scalar;
    if (level == PVS_KERNEL_AVX2) return &pvs_kernels_avx2;
    if (level == PVS_KERNEL_SSE2) return &pvs_kernels_sse2;
    return &pvs_kernels_scalar;
}
