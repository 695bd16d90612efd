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
    int32_t d1 = 0;
    for (int o = 0; o < L; ++o) {
        d1 += term(o);
        if (d1 * q >= need) return 1;
        if (o == 9) sums[0] = d1;
        if (o == 19) sums[1] = d1;
    }
    if (L < 10) sums[0] = d1;
    if (L < 20) sums[1] = d1;
    sums[2] = d1;
    return 0;
}

int32_t first_sums_scalar(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int, int32_t q,
                          int32_t need, int32_t sums[3])
{
    return ordered_sums([&](int o) { return abs_i(x[order[o]] - mean[order[o]]); }, L, q, need, sums);
}

int32_t first_packed_scalar(const uint8_t* x, const uint8_t* gmean, const uint8_t* order, int L, int32_t q,
                            int32_t need, int32_t sums[3])
{
    return ordered_sums([&](int o) { return abs_i(x[order[o]] - gmean[o]); }, L, q, need, sums);
}

PVS_FIRST_PACKED first_packed_for_scalar(int)
{
    return first_packed_scalar;
}

void first_packed_run_scalar(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, int, uint16_t* d1)
{
    const uint32_t P = (static_cast<uint32_t>(L) + 31) & ~31u;
    for (int i = 0; i < n; ++i, gmean += stride) {
        int32_t s = 0;
        for (int o = 0; o < L; ++o)
            s += abs_i(x[gmean[P + o]] - gmean[o]);
        d1[i] = static_cast<uint16_t>(s);
    }
}

int32_t square_dist_scalar(const uint8_t* x, const uint8_t* mean, int D)
{
    int32_t w = 0;
    for (int k = 0; k < D; ++k) {
        const int32_t d = x[k] - mean[k];
        w += d * d;
    }
    return w;
}

void project_scalar(const uint8_t* x, const uint8_t* mean, const int8_t* axes, int A, int D, int32_t* P)
{
    int32_t diff[PVS_KERNEL_DIM_MAX];
    for (int k = 0; k < D; ++k)
        diff[k] = x[k] - mean[k];
    for (int a = 0; a < A; ++a) {
        const int8_t* ax = axes + a * D;
        int32_t s = 0;
        for (int k = 0; k < D; ++k)
            s += ax[k] * diff[k];
        P[a] = s;
    }
}

void gradient_row_scalar(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col)
{
    auto add = [&](int x, int32_t g) { col[x] = static_cast<int16_t>(col[x] + abs_i(g)); };
    switch (d) {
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

PVS_FIRST_SUMS first_sums_for_scalar(int)
{
    return first_sums_scalar;
}

}  // namespace

const uint8_t pvs_kern::kTailBytes[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                          0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const PVS_KERNELS pvs_kernels_scalar = {PVS_KERNEL_SCALAR,       first_sums_scalar,      first_sums_for_scalar,
                                        square_dist_scalar,      project_scalar,         gradient_row_scalar,
                                        first_packed_for_scalar, first_packed_run_scalar};

bool pvs_kernel_supported(int32_t level)
{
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
    if (pvs_kernel_supported(PVS_KERNEL_AVX2)) return PVS_KERNEL_AVX2;
    if (pvs_kernel_supported(PVS_KERNEL_SSE2)) return PVS_KERNEL_SSE2;
    return PVS_KERNEL_SCALAR;
}

const PVS_KERNELS* pvs_kernels_for(int32_t level)
{
    if (!pvs_kernel_supported(level)) return &pvs_kernels_scalar;
    if (level == PVS_KERNEL_AVX2) return &pvs_kernels_avx2;
    if (level == PVS_KERNEL_SSE2) return &pvs_kernels_sse2;
    return &pvs_kernels_scalar;
}
