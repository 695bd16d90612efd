// SSE2 kernels: integer vector instructions only (this file alone is built without
// -mgeneral-regs-only). Each gives the scalar kernel's results exactly.
#include <emmintrin.h>

#include "pvs_kernels.h"
#include "pvs_kernels_simd.h"

namespace {

__m128i load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store16(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__m128i absdiff_u8(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

int32_t hsum_i32(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

// Bytes of a 16-byte block loaded at D - 16 that the full blocks before it have not covered.
__m128i tail_mask(int D)
{
    return load16(pvs_kern::kTailBytes + (D & 15));
}

// |x[k] - mean[k]| for k below D (16..128) into out.
void absdiff(const uint8_t* x, const uint8_t* mean, int D, uint8_t* out)
{
    int k = 0;
    for (; k + 16 <= D; k += 16)
        store16(out + k, absdiff_u8(load16(x + k), load16(mean + k)));
    if (k < D) store16(out + D - 16, absdiff_u8(load16(x + D - 16), load16(mean + D - 16)));
}

int32_t first_sums_sse2(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int D, int32_t q,
                        int32_t need, int32_t sums[3])
{
    alignas(16) uint8_t diff[PVS_KERNEL_DIM_MAX];
    absdiff(x, mean, D, diff);
    const int e0 = L < 10 ? L : 10, e1 = L < 20 ? L : 20;
    int32_t s = 0;
    int o = 0;
    for (; o < e0; ++o)
        s += diff[order[o]];
    if (s * q >= need) return 1;
    sums[0] = s;
    for (; o < e1; ++o)
        s += diff[order[o]];
    if (s * q >= need) return 1;
    sums[1] = s;
    for (; o < L; ++o)
        s += diff[order[o]];
    if (s * q >= need) return 1;
    sums[2] = s;
    return 0;
}

int32_t square_dist_sse2(const uint8_t* x, const uint8_t* mean, int D)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    auto add = [&](__m128i d) {
        const __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
        acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
    };
    int k = 0;
    for (; k + 16 <= D; k += 16)
        add(absdiff_u8(load16(x + k), load16(mean + k)));
    if (k < D) add(_mm_and_si128(absdiff_u8(load16(x + D - 16), load16(mean + D - 16)), tail_mask(D)));
    return hsum_i32(acc);
}

void project_sse2(const uint8_t* x, const uint8_t* mean, const int8_t* axes, int A, int D, int32_t* P)
{
    const __m128i zero = _mm_setzero_si128();
    // x - mean as 16-bit lanes: full blocks, then the block at D - 16 with its covered lanes cleared
    __m128i dlo[PVS_KERNEL_DIM_MAX / 16 + 1], dhi[PVS_KERNEL_DIM_MAX / 16 + 1];
    const int full = D / 16;
    const bool tail = (D & 15) != 0;
    auto split = [&](int at, int c, __m128i keep) {
        const __m128i a = load16(x + at), b = load16(mean + at);
        dlo[c] = _mm_and_si128(_mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                               _mm_unpacklo_epi8(keep, keep));
        dhi[c] = _mm_and_si128(_mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                               _mm_unpackhi_epi8(keep, keep));
    };
    const __m128i all = _mm_set1_epi8(-1);
    for (int c = 0; c < full; ++c)
        split(16 * c, c, all);
    if (tail) split(D - 16, full, tail_mask(D));
    for (int a = 0; a < A; ++a) {
        const int8_t* row = axes + a * D;
        __m128i acc = zero;
        auto add = [&](int at, int c) {
            const __m128i v = load16(reinterpret_cast<const uint8_t*>(row + at));
            const __m128i lo = _mm_srai_epi16(_mm_unpacklo_epi8(v, v), 8),
                          hi = _mm_srai_epi16(_mm_unpackhi_epi8(v, v), 8);
            acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_madd_epi16(lo, dlo[c]), _mm_madd_epi16(hi, dhi[c])));
        };
        for (int c = 0; c < full; ++c)
            add(16 * c, c);
        if (tail) add(D - 16, full);
        P[a] = hsum_i32(acc);
    }
}

}  // namespace

namespace pvs_kern {

void gradient_row_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col)
{
    if (M < 10) {
        pvs_kernels_scalar.gradient_row(u, v, w, M, d, col);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    auto at = [&](const uint8_t* r, int x) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + x)), zero);
    };
    // columns x .. x + 7, lanes outside keep cleared
    auto chunk = [&](int x, __m128i keep) {
        const __m128i ul = at(u, x - 1), uc = at(u, x), ur = at(u, x + 1);
        const __m128i vl = at(v, x - 1), vr = at(v, x + 1);
        const __m128i wl = at(w, x - 1), wc = at(w, x), wr = at(w, x + 1);
        __m128i g;
        switch (d) {
        case 0:
            g = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(ur, wr), _mm_add_epi16(vr, vr)),
                              _mm_add_epi16(_mm_add_epi16(ul, wl), _mm_add_epi16(vl, vl)));
            break;
        case 1:
            g = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(uc, vr), _mm_add_epi16(ur, ur)),
                              _mm_add_epi16(_mm_add_epi16(wc, vl), _mm_add_epi16(wl, wl)));
            break;
        case 2:
            g = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(ul, ur), _mm_add_epi16(uc, uc)),
                              _mm_add_epi16(_mm_add_epi16(wl, wr), _mm_add_epi16(wc, wc)));
            break;
        default:
            g = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(uc, vl), _mm_add_epi16(ul, ul)),
                              _mm_add_epi16(_mm_add_epi16(wc, vr), _mm_add_epi16(wr, wr)));
            break;
        }
        const __m128i mag = _mm_and_si128(_mm_max_epi16(g, _mm_sub_epi16(zero, g)), keep);
        __m128i* c = reinterpret_cast<__m128i*>(col + x);
        _mm_storeu_si128(c, _mm_add_epi16(_mm_loadu_si128(c), mag));
    };
    const __m128i all = _mm_set1_epi16(-1);
    int x = 1;
    for (; x + 8 <= M - 1; x += 8)
        chunk(x, all);
    if (x < M - 1) {
        // the last 8 columns, the lanes already added cleared
        const int back = x - (M - 9);
        chunk(M - 9, _mm_unpacklo_epi8(load16(kTailBytes + 16 - back), load16(kTailBytes + 16 - back)));
    }
}

}  // namespace pvs_kern

namespace {

PVS_FIRST_SUMS first_sums_for_sse2(int)
{
    return first_sums_sse2;
}

// The x bytes at the order entries gathered one by one, then |x - gmean| 16 at a time.
int32_t first_packed_sse2(const uint8_t* x, const uint8_t* gmean, const uint8_t* order, int L, int32_t q, int32_t need,
                          int32_t sums[3])
{
    alignas(16) uint8_t diff[PVS_KERNEL_ORDER_MAX] = {};
    for (int o = 0; o < L; ++o)
        diff[o] = x[order[o]];
    __m128i acc = _mm_setzero_si128();
    for (int o = 0; o < L; o += 16) {
        const __m128i d = absdiff_u8(_mm_load_si128(reinterpret_cast<const __m128i*>(diff + o)), load16(gmean + o));
        _mm_store_si128(reinterpret_cast<__m128i*>(diff + o), d);
        acc = _mm_add_epi64(acc, _mm_sad_epu8(d, _mm_setzero_si128()));
    }
    const int32_t s = _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(acc, acc));
    if (s * q >= need) return 1;
    int32_t part = 0;
    for (int o = 0; o < 20; ++o) {
        part += diff[o];
        if (o == 9) sums[0] = part;
    }
    sums[1] = part;
    sums[2] = s;
    return 0;
}

PVS_FIRST_PACKED first_packed_for_sse2(int)
{
    return first_packed_sse2;
}

void first_packed_run_sse2(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, int, uint16_t* d1)
{
    const int P = (L + 31) & ~31;
    for (int i = 0; i < n; ++i, gmean += stride) {
        alignas(16) uint8_t g[PVS_KERNEL_ORDER_MAX] = {};
        for (int o = 0; o < L; ++o)
            g[o] = x[gmean[P + o]];
        __m128i acc = _mm_setzero_si128();
        for (int o = 0; o < L; o += 16)
            acc = _mm_add_epi64(
                acc, _mm_sad_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(g + o)), load16(gmean + o)));
        d1[i] = static_cast<uint16_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(acc, acc)));
    }
}

}  // namespace

const PVS_KERNELS pvs_kernels_sse2 = {PVS_KERNEL_SSE2,       first_sums_sse2,      first_sums_for_sse2,
                                      square_dist_sse2,      project_sse2,         pvs_kern::gradient_row_sse2,
                                      first_packed_for_sse2, first_packed_run_sse2};
