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

// Saturating subtraction zeroes one direction and leaves the true difference in the other, so OR
// gives |a - b| per byte: a = 10, b = 30 gives 0 | 20 = 20.
__m128i absdiff_u8(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// Swapping the 64-bit halves and adding, then swapping neighbouring 32-bit lanes and adding,
// leaves the wrapping total of all four lanes in lane 0.
int32_t hsum_i32(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

// Bytes of a 16-byte block loaded at D - 16 that the full blocks before it have not covered.
__m128i tail_mask(int D)
{
    // With r = D & 15, the mask keeps only the last r bytes of the block at D - 16. For D = 20 the
    // block covers 4..19, the full block covered 0..15, and only 16..19 are kept.
    return load16(pvs_kern::kTailBytes + (D & 15));
}

// |x[k] - mean[k]| for k below D (16..128) into out.
void absdiff(const uint8_t* x, const uint8_t* mean, int D, uint8_t* out)
{
    int k = 0;
    for (; k + 16 <= D; k += 16)
        store16(out + k, absdiff_u8(load16(x + k), load16(mean + k)));
    // The overlapping last block rewrites bytes already stored with identical values, so this
    // store needs no mask.
    if (k < D) store16(out + D - 16, absdiff_u8(load16(x + D - 16), load16(mean + D - 16)));
}

// Sums |x - mean| at the indices order[0 .. L) in three stages: the first 10, the first 20, then
// all L. After each stage a sum with s * q reaching need returns 1 at once, leaving that stage's
// and later sums unwritten. Otherwise all three prefixes are stored and 0 is returned. For L = 15
// the bounds are 10 and 15, so sums[1] and sums[2] are equal.
int32_t first_sums_sse2(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int D, int32_t q,
                        int32_t need, int32_t sums[3])
{
    // D must not exceed PVS_KERNEL_DIM_MAX, and only order entries below D read bytes that absdiff
    // has written.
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

// Squared distance over D bytes, where the tail load at D - 16 needs D of at least 16. Each |d| is
// widened to 16 bits and madd squares and pairs the lanes: two squares of up to 255 sum to at most
// 130,050, which fits a 32-bit lane.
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
    // Unlike absdiff, the overlap here would be summed twice, so the lanes already added are
    // masked to zero.
    if (k < D) add(_mm_and_si128(absdiff_u8(load16(x + D - 16), load16(mean + D - 16)), tail_mask(D)));
    return hsum_i32(acc);
}

// Computes P[a] as the dot product of signed byte axis row a (at axes + a * D) with x - mean. The
// difference is widened once into dlo and dhi and then reused for every one of the A axes.
void project_sse2(const uint8_t* x, const uint8_t* mean, const int8_t* axes, int A, int D, int32_t* P)
{
    const __m128i zero = _mm_setzero_si128();
    // x - mean as 16-bit lanes: full blocks, then the block at D - 16 with its covered lanes cleared
    __m128i dlo[PVS_KERNEL_DIM_MAX / 16 + 1], dhi[PVS_KERNEL_DIM_MAX / 16 + 1];
    const int full = D / 16;
    const bool tail = (D & 15) != 0;
    // Zero-extending both operands and subtracting gives signed 16-bit lanes of -255..255.
    // Unpacking keep with itself widens each mask byte to a 16-bit lane mask.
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
    // The tail block is zeroed where full blocks already reached, so those lanes add nothing to
    // any dot product.
    if (tail) split(D - 16, full, tail_mask(D));
    for (int a = 0; a < A; ++a) {
        const int8_t* row = axes + a * D;
        __m128i acc = zero;
        auto add = [&](int at, int c) {
            // The axis bytes at D - 16 are loaded unmasked, but the zeroed dlo and dhi lanes make
            // their products zero.
            const __m128i v = load16(reinterpret_cast<const uint8_t*>(row + at));
            // Unpacking v with itself puts each byte in both halves of a 16-bit lane, and the
            // arithmetic shift by 8 sign-extends it: byte 0xFE becomes 0xFEFE, then 0xFFFE = -2.
            const __m128i lo = _mm_srai_epi16(_mm_unpacklo_epi8(v, v), 8),
                          hi = _mm_srai_epi16(_mm_unpackhi_epi8(v, v), 8);
            // Each product is at most 128 x 255 = 32,640, and madd adds them in pairs into 32-bit
            // lanes.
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
    // All four pointers are col, so whichever of the four direction bits d selects,
    // gradient_rows_sse2 writes into col.
    int16_t* const cols[4] = {col, col, col, col};
    gradient_rows_sse2(u, v, w, M, 1u << d, cols);
}

// out[j] = (a[j] x (128 - f) + b[j] x f + 8192) >> 14, eight at a time. Rows shorter than 8 go to
// the scalar kernel because each chunk reads and writes 8 elements.
void blend_rows_sse2(const int16_t* a, const int16_t* b, int f, int n, uint8_t* out)
{
    if (n < 8) {
        pvs_kernels_scalar.blend_rows(a, b, f, n, out);
        return;
    }
    // (a, b) pairs times (128 - f, f), rounded and shifted; every result fits a byte
    const __m128i weights = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(f) << 16) | (128u - f)));
    // 8192 is half of 1 << 14, so the shift rounds to nearest.
    const __m128i round = _mm_set1_epi32(8192);
    auto chunk = [&](int j) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
        const __m128i lo = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(va, vb), weights), round), 14);
        const __m128i hi = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(va, vb), weights), round), 14);
        const __m128i words = _mm_packs_epi32(lo, hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(words, words));
    };
    int j = 0;
    for (; j + 8 <= n; j += 8)
        chunk(j);
    if (j < n) chunk(n - 8);  // the last 8 again: the same values
}

// For every interior cell of an M x M frame (rows and columns 1 .. M - 2), stores the 3 x 3
// neighbourhood sum; the border of out is not written. Each chunk sums three column sums at c - 1,
// c and c + 1, so it touches columns c - 1 .. c + 16, and M below 18 cannot hold one chunk.
void box_sums_sse2(const uint8_t* frame, uint8_t* out, int M)
{
    if (M < 18) {
        pvs_kernels_scalar.box_sums(frame, out, M);
        return;
    }
    // byte sums wrap modulo 256 as the results are kept
    for (int r = 1; r < M - 1; ++r) {
        const uint8_t* u = frame + (r - 1) * M;
        const uint8_t* v = frame + r * M;
        const uint8_t* w = frame + (r + 1) * M;
        auto col = [&](int c) {
            return _mm_add_epi8(_mm_add_epi8(load16(u + c), load16(v + c)), load16(w + c));
        };
        auto chunk = [&](int c) {
            store16(out + r * M + c, _mm_add_epi8(_mm_add_epi8(col(c - 1), col(c)), col(c + 1)));
        };
        int c = 1;
        for (; c + 16 <= M - 1; c += 16)
            chunk(c);
        // The last chunk at M - 17 covers columns M - 17 .. M - 2 and rewrites overlapped cells
        // with the same sums.
        if (c < M - 1) chunk(M - 17);
    }
}

// Row c needs two readable rows above and below. For columns 2 .. W - 3 it forms two
// second-difference responses: X from columns x ± 2 of rows c, b and d, and Y from rows a and e
// with columns x ± 1. A pixel is bright when one response exceeds 80, the other exceeds -80 and C
// exceeds 50. It is dark when one is below -80, the other below 80 and C is below 200. Counts and
// sums of C add into nb/sb and nd/sd. W below 12 leaves fewer than 8 interior columns.
void laplace_row_sse2(const uint8_t* c, int W, uint16_t* nb, uint16_t* sb, uint16_t* nd, uint16_t* sd)
{
    if (W < 12) {
        pvs_kernels_scalar.laplace_row(c, W, nb, sb, nd, sd);
        return;
    }
    const uint8_t* a = c - 2 * W;
    const uint8_t* b = c - W;
    const uint8_t* d = c + W;
    const uint8_t* e = c + 2 * W;
    const __m128i zero = _mm_setzero_si128();
    const __m128i p80 = _mm_set1_epi16(80), m80 = _mm_set1_epi16(-80);
    const __m128i c50 = _mm_set1_epi16(50), c200 = _mm_set1_epi16(200);
    auto at = [&](const uint8_t* r, int x) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + x)), zero);
    };
    auto twice = [](__m128i v) { return _mm_add_epi16(v, v); };
    // columns x .. x + 7, lanes outside keep left alone
    auto chunk = [&](int x, __m128i keep) {
        const __m128i C = at(c, x);
        const __m128i C4 = twice(twice(C));
        const __m128i X = _mm_add_epi16(
            _mm_sub_epi16(C4, twice(_mm_add_epi16(at(c, x - 2), at(c, x + 2)))),
            _mm_sub_epi16(twice(_mm_add_epi16(at(b, x), at(d, x))),
                          _mm_add_epi16(_mm_add_epi16(at(b, x - 2), at(b, x + 2)),
                                        _mm_add_epi16(at(d, x - 2), at(d, x + 2)))));
        const __m128i Y = _mm_add_epi16(
            _mm_sub_epi16(C4, twice(_mm_add_epi16(at(a, x), at(e, x)))),
            _mm_sub_epi16(twice(_mm_add_epi16(at(c, x - 1), at(c, x + 1))),
                          _mm_add_epi16(_mm_add_epi16(at(a, x - 1), at(e, x - 1)),
                                        _mm_add_epi16(at(a, x + 1), at(e, x + 1)))));
        const __m128i bright =
            _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(X, p80), _mm_cmpgt_epi16(Y, m80)),
                         _mm_and_si128(_mm_cmpgt_epi16(Y, p80), _mm_cmpgt_epi16(X, m80)));
        const __m128i dark = _mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(X, m80), _mm_cmplt_epi16(Y, p80)),
                                          _mm_and_si128(_mm_cmplt_epi16(Y, m80), _mm_cmplt_epi16(X, p80)));
        const __m128i is_b = _mm_and_si128(_mm_and_si128(bright, _mm_cmpgt_epi16(C, c50)), keep);
        // Lanes already marked bright are excluded from dark.
        const __m128i is_d =
            _mm_andnot_si128(is_b, _mm_and_si128(_mm_and_si128(dark, _mm_cmplt_epi16(C, c200)), keep));
        auto bump = [&](uint16_t* p, __m128i by) {
            __m128i* q = reinterpret_cast<__m128i*>(p + x);
            // Read-modify-write: the four arrays accumulate across calls, so the caller sets their
            // starting values.
            _mm_storeu_si128(q, _mm_add_epi16(_mm_loadu_si128(q), by));
        };
        // Subtracting an all-ones mask from zero adds 1 per marked column; the AND adds C only
        // where marked.
        bump(nb, _mm_sub_epi16(zero, is_b));
        bump(sb, _mm_and_si128(C, is_b));
        bump(nd, _mm_sub_epi16(zero, is_d));
        bump(sd, _mm_and_si128(C, is_d));
    };
    const __m128i all = _mm_set1_epi16(-1);
    int x = 2;
    for (; x + 8 <= W - 2; x += 8)
        chunk(x, all);
    if (x < W - 2) {
        // the last 8 columns, the lanes already counted cleared
        const int back = x - (W - 10);
        const __m128i m = load16(kTailBytes + 16 - back);
        chunk(W - 10, _mm_unpacklo_epi8(m, m));
    }
}

// Returns the first column in from .. to - 1 whose 3 x 3 block holds 1 .. most ink pixels (bytes
// equal to 0) with no ink on the 16-pixel 5 x 5 ring around it. When centre is nonzero, the pixel
// itself must also be ink. Returns to when no column passes.
int lone_find_sse2(const uint8_t* r, int W, int from, int to, int most, int centre)
{
    // The tail chunk's leftmost loads start at column to - 18, which needs to of at least 18.
    if (to < 18) return pvs_kernels_scalar.lone_find(r, W, from, to, most, centre);
    const __m128i zero = _mm_setzero_si128();
    // A count above -most - 1 means at most most ink pixels.
    const __m128i floor = _mm_set1_epi8(static_cast<char>(-most - 1));
    const __m128i need_centre = centre ? _mm_set1_epi8(-1) : zero;
    // a bit for each of the 16 pixels from x that passes
    auto chunk = [&](int x) {
        auto ink = [&](const uint8_t* p) { return _mm_cmpeq_epi8(load16(p + x), zero); };
        const uint8_t* t = r - 2 * W;
        const uint8_t* u = r - W;
        const uint8_t* v = r + W;
        const uint8_t* bo = r + 2 * W;
        const __m128i ring = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_or_si128(ink(t - 2), ink(t - 1)), _mm_or_si128(ink(t), ink(t + 1))),
                         _mm_or_si128(_mm_or_si128(ink(t + 2), ink(bo - 2)), _mm_or_si128(ink(bo - 1), ink(bo)))),
            _mm_or_si128(_mm_or_si128(_mm_or_si128(ink(bo + 1), ink(bo + 2)), _mm_or_si128(ink(u - 2), ink(r - 2))),
                         _mm_or_si128(_mm_or_si128(ink(v - 2), ink(u + 2)), _mm_or_si128(ink(r + 2), ink(v + 2)))));
        const __m128i mid = ink(r);
        // ink counts as negative bytes: -9 .. 0
        const __m128i count = _mm_add_epi8(
            _mm_add_epi8(_mm_add_epi8(ink(u - 1), ink(u)), _mm_add_epi8(ink(u + 1), ink(r - 1))),
            _mm_add_epi8(_mm_add_epi8(mid, ink(r + 1)), _mm_add_epi8(_mm_add_epi8(ink(v - 1), ink(v)), ink(v + 1))));
        // Passing lanes have a count in range and are not excluded by ink on the ring or, when a
        // centre is needed, by a blank centre.
        const __m128i pass = _mm_andnot_si128(
            _mm_or_si128(ring, _mm_andnot_si128(mid, need_centre)),
            _mm_and_si128(_mm_cmplt_epi8(count, zero), _mm_cmpgt_epi8(count, floor)));
        // Bit i of the movemask is column x + i, so the lowest set bit is the leftmost passing
        // column.
        return static_cast<unsigned>(_mm_movemask_epi8(pass));
    };
    int x = from;
    for (; x + 16 <= to; x += 16) {
        const unsigned bits = chunk(x);
        if (bits) return x + __builtin_ctz(bits);
    }
    if (x < to) {
        // the last 16 columns, those already tested dropped
        const int start = to - 16;
        // Shifting by x - start drops the columns already tested, so bit i is column x + i. For
        // from = 2 and to = 40, the loop tests 2 .. 33, start = 24, and the shift of 10 leaves 34
        // .. 39.
        const unsigned bits = chunk(start) >> (x - start);
        if (bits) return x + __builtin_ctz(bits);
    }
    return to;
}

// For columns 1 .. W - 2 of row v, L = 2 x (corners) - (sides) - 4 x centre. The output is the
// centre minus k x L / 4, truncated, and clamped to the 3 x 3 minimum and maximum. W below 10
// cannot hold one 8-column chunk.
void sharpen_row_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int W, int k, uint8_t* out)
{
    if (W < 10) {
        pvs_kernels_scalar.sharpen_row(u, v, w, W, k, out);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i kk = _mm_set1_epi16(static_cast<int16_t>(k)), three = _mm_set1_epi16(3);
    auto at = [&](const uint8_t* r, int x) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + x)), zero);
    };
    auto chunk = [&](int x) {
        const __m128i ul = at(u, x - 1), uc = at(u, x), ur = at(u, x + 1);
        const __m128i vl = at(v, x - 1), vc = at(v, x), vr = at(v, x + 1);
        const __m128i wl = at(w, x - 1), wc = at(w, x), wr = at(w, x + 1);
        const __m128i corners = _mm_add_epi16(_mm_add_epi16(ul, ur), _mm_add_epi16(wl, wr));
        const __m128i sides = _mm_add_epi16(_mm_add_epi16(uc, wc), _mm_add_epi16(vl, vr));
        const __m128i L = _mm_sub_epi16(_mm_sub_epi16(_mm_add_epi16(corners, corners), sides), _mm_slli_epi16(vc, 2));
        // mullo keeps the low 16 bits of k x L.
        const __m128i kL = _mm_mullo_epi16(L, kk);
        // quotient by 4 truncated towards zero
        const __m128i q = _mm_srai_epi16(_mm_add_epi16(kL, _mm_and_si128(_mm_srai_epi16(kL, 15), three)), 2);
        const __m128i lo = _mm_min_epi16(
            _mm_min_epi16(_mm_min_epi16(ul, uc), _mm_min_epi16(ur, vl)),
            _mm_min_epi16(_mm_min_epi16(vc, vr), _mm_min_epi16(_mm_min_epi16(wl, wc), wr)));
        const __m128i hi = _mm_max_epi16(
            _mm_max_epi16(_mm_max_epi16(ul, uc), _mm_max_epi16(ur, vl)),
            _mm_max_epi16(_mm_max_epi16(vc, vr), _mm_max_epi16(_mm_max_epi16(wl, wc), wr)));
        // Clamping to the neighbourhood range keeps s within 0..255, so packus stores it
        // unchanged.
        const __m128i s = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(vc, q), lo), hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(s, s));
    };
    int x = 1;
    for (; x + 8 <= W - 1; x += 8)
        chunk(x);
    if (x < W - 1) chunk(W - 9);  // the last 8 again: the same values
}

// For columns 2 .. W - 3 of row g, which needs two rows above and below, classifies each pixel.
// Column sums over five rows are built first, then 5 x 5 box sums give the mean K. Later picks
// override earlier ones, so the order of precedence is 1 (above U), 0 (below V), 2 (below K - c),
// 3 (above K + c), and 4 otherwise.
void threshold_row_sse2(const uint8_t* g, int W, const int16_t* U, const int16_t* V, uint8_t* out)
{
    if (W < 12) {
        pvs_kernels_scalar.threshold_row(g, W, U, V, out);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    // sums of the five rows of each column
    uint16_t cols[2048];
    for (int x = 0; x < W; x += 8) {
        // The last group is loaded at W - 8 and overlaps, storing identical sums.
        const int at = x + 8 <= W ? x : W - 8;
        __m128i s = zero;
        for (int dy = -2; dy <= 2; ++dy)
            s = _mm_add_epi16(s, _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g + dy * W + at)), zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cols + at), s);
    }
    const __m128i fifth = _mm_set1_epi16(static_cast<int16_t>(kFifth25)), three = _mm_set1_epi16(3);
    const __m128i low_byte = _mm_set1_epi16(255);
    auto words = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    auto pick = [](__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); };
    auto chunk = [&](int x) {
        const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g + x)), zero);
        const __m128i u = words(U + x), v = words(V + x);
        const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(words(cols + x - 2), words(cols + x - 1)),
                                                      _mm_add_epi16(words(cols + x), words(cols + x + 1))),
                                        words(cols + x + 2));
        // mulhi gives (s x 20,972) >> 16, and the further >> 3 makes >> 19. For s = 6,375, that is
        // 133,696,500 >> 19 = 255 = 6,375 / 25.
        const __m128i K = _mm_srli_epi16(_mm_mulhi_epu16(s, fifth), 3);
        const __m128i d = _mm_sub_epi16(u, v);
        // c is (U - V) / 4 truncated towards zero, then kept to its low byte: d = 10 gives 2.
        const __m128i c = _mm_and_si128(_mm_srai_epi16(_mm_add_epi16(d, _mm_and_si128(_mm_srai_epi16(d, 15), three)), 2), low_byte);
        __m128i r = _mm_set1_epi16(4);
        r = pick(_mm_cmpgt_epi16(p, _mm_add_epi16(K, c)), _mm_set1_epi16(3), r);
        r = pick(_mm_cmplt_epi16(p, _mm_sub_epi16(K, c)), _mm_set1_epi16(2), r);
        r = pick(_mm_cmplt_epi16(p, v), zero, r);
        r = pick(_mm_cmpgt_epi16(p, u), _mm_set1_epi16(1), r);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(r, r));
    };
    int x = 2;
    for (; x + 8 <= W - 2; x += 8)
        chunk(x);
    // The chunk at W - 10 reads cols up to W - 1, all of which were filled above.
    if (x < W - 2) chunk(W - 10);  // the last 8 again: the same values
}

// Over columns 0 .. W - 3, compares each pixel with the one two rows below and the one two columns
// right. counts[j] grows by how many of these differences exceed diff_bright[j]. counts is added
// to, not overwritten. W below 18 cannot hold the tail chunk at W - 18.
void edge_counts_sse2(const uint8_t* r, int W, int32_t counts[8])
{
    if (W < 18) {
        pvs_kernels_scalar.edge_counts(r, W, counts);
        return;
    }
    const uint8_t* below = r + 2 * W;
    const __m128i zero = _mm_setzero_si128();
    __m128i step[8], tally[8], total[8];
    for (int j = 0; j < 8; ++j) {
        step[j] = _mm_set1_epi8(static_cast<char>(diff_bright[j] + 1));
        tally[j] = total[j] = zero;
    }
    // per-byte tallies (two a chunk) go into the totals every 64 chunks, before a byte could wrap
    auto flush = [&] {
        for (int j = 0; j < 8; ++j) {
            // sad against zero adds the 16 byte tallies into two 64-bit halves.
            total[j] = _mm_add_epi64(total[j], _mm_sad_epu8(tally[j], zero));
            tally[j] = zero;
        }
    };
    // columns x .. x + 15, lanes outside keep not counted
    auto chunk = [&](int x, __m128i keep) {
        const __m128i c = load16(r + x);
        const __m128i d1 = _mm_and_si128(absdiff_u8(c, load16(below + x)), keep);
        const __m128i d2 = _mm_and_si128(absdiff_u8(c, load16(r + x + 2)), keep);
        for (int j = 0; j < 8; ++j) {
            // d above diff_bright[j]: d at least step[j]
            const __m128i a = _mm_cmpeq_epi8(_mm_max_epu8(d1, step[j]), d1);
            const __m128i b = _mm_cmpeq_epi8(_mm_max_epu8(d2, step[j]), d2);
            // Each comparison mask is -1 where true, so subtracting it adds 1.
            tally[j] = _mm_sub_epi8(_mm_sub_epi8(tally[j], a), b);
        }
    };
    const __m128i all = _mm_set1_epi8(-1);
    int x = 0, chunks = 0;
    for (; x + 16 <= W - 2; x += 16) {
        chunk(x, all);
        if (++chunks == 64) {
            flush();
            chunks = 0;
        }
    }
    // After the loop at most 63 chunks are pending, so the tail brings a byte to at most 64 x 2 =
    // 128 before the final flush.
    if (x < W - 2) chunk(W - 18, load16(kTailBytes + 16 - (x - (W - 18))));  // the last 16, those counted cleared
    flush();
    for (int j = 0; j < 8; ++j)
        counts[j] += static_cast<int32_t>(_mm_cvtsi128_si32(total[j]) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total[j], total[j])));
}

// For columns 1 .. M - 2 of row v, between rows u and w, adds a 1-2-1 gradient magnitude into
// col[d] for each direction bit d set in dirs. Direction 0 is right minus left, 2 is top minus
// bottom, and 1 and 3 are the two diagonals. M below 10 cannot hold one chunk.
void gradient_rows_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, unsigned dirs,
                        int16_t* const* col)
{
    if (M < 10) {
        pvs_kernels_scalar.gradient_rows(u, v, w, M, dirs, col);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    auto at = [&](const uint8_t* r, int x) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + x)), zero);
    };
    // columns x .. x + 7 of the directions asked for, lanes outside keep cleared
    auto chunk = [&](int x, __m128i keep) {
        const __m128i ul = at(u, x - 1), uc = at(u, x), ur = at(u, x + 1);
        const __m128i vl = at(v, x - 1), vr = at(v, x + 1);
        const __m128i wl = at(w, x - 1), wc = at(w, x), wr = at(w, x + 1);
        for (int d = 0; d < 4; ++d) {
            if (!(dirs & (1u << d))) continue;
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
            // max(g, -g) is |g|, at most 1,020, so it fits an int16 lane.
            const __m128i mag = _mm_and_si128(_mm_max_epi16(g, _mm_sub_epi16(zero, g)), keep);
            __m128i* c = reinterpret_cast<__m128i*>(col[d] + x);
            _mm_storeu_si128(c, _mm_add_epi16(_mm_loadu_si128(c), mag));
        }
    };
    const __m128i all = _mm_set1_epi16(-1);
    int x = 1;
    for (; x + 8 <= M - 1; x += 8)
        chunk(x, all);
    if (x < M - 1) {
        // the last 8 columns, the lanes already added cleared
        const __m128i m = load16(kTailBytes + 16 - (x - (M - 9)));
        chunk(M - 9, _mm_unpacklo_epi8(m, m));
    }
}

}  // namespace pvs_kern

namespace {

// The int argument is ignored.
PVS_FIRST_SUMS first_sums_for_sse2(int)
{
    return first_sums_sse2;
}

// The x bytes at the order entries gathered one by one, then |x - gmean| 16 at a time.
int32_t first_packed_sse2(const uint8_t* x, const uint8_t* gmean, const uint8_t* order, int L, int32_t q, int32_t need,
                          int32_t sums[3])
{
    // Zero-filled, so positions from L up to the next multiple of 16 give |0 - gmean[o]|, which is
    // the gmean byte itself, and that enters s. gmean is read by position o, not through order.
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
    // Only the full sum is tested for the early return of 1, and sums stays unwritten then.
    if (s * q >= need) return 1;
    int32_t part = 0;
    // Always reads 20 positions: sums[0] is the first 10 and sums[1] the first 20.
    for (int o = 0; o < 20; ++o) {
        part += diff[o];
        if (o == 9) sums[0] = part;
    }
    sums[1] = part;
    sums[2] = s;
    return 0;
}

// The int argument is ignored, as in first_sums_for_sse2.
PVS_FIRST_PACKED first_packed_for_sse2(int)
{
    return first_packed_sse2;
}

// Reads n records stride bytes apart. Each holds L gmean bytes padded to P, L rounded up to 32,
// followed by L order bytes at offset P. For L = 40, P = 64, so order bytes sit at 64 .. 103.
// d1[i] is the sum of |x[order] - gmean| over the record.
void first_packed_run_sse2(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, int, uint16_t* d1)
{
    const int P = (L + 31) & ~31;
    for (int i = 0; i < n; ++i, gmean += stride) {
        // The zeroed padding makes sad add the gmean bytes between L and the next multiple of 16.
        alignas(16) uint8_t g[PVS_KERNEL_ORDER_MAX] = {};
        for (int o = 0; o < L; ++o)
            g[o] = x[gmean[P + o]];
        __m128i acc = _mm_setzero_si128();
        for (int o = 0; o < L; o += 16)
            acc = _mm_add_epi64(
                acc, _mm_sad_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(g + o)), load16(gmean + o)));
        // The sum is truncated to 16 bits.
        d1[i] = static_cast<uint16_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(acc, acc)));
    }
}

}  // namespace

// Positional initialisation, so the entries must follow the member order of PVS_KERNELS.
const PVS_KERNELS pvs_kernels_sse2 = {PVS_KERNEL_SSE2,
                                      first_sums_sse2,
                                      first_sums_for_sse2,
                                      square_dist_sse2,
                                      project_sse2,
                                      pvs_kern::gradient_row_sse2,
                                      first_packed_for_sse2,
                                      first_packed_run_sse2,
                                      pvs_kern::blend_rows_sse2,
                                      pvs_kern::box_sums_sse2,
                                      pvs_kern::laplace_row_sse2,
                                      pvs_kern::lone_find_sse2,
                                      pvs_kern::sharpen_row_sse2,
                                      pvs_kern::threshold_row_sse2,
                                      pvs_kern::edge_counts_sse2,
                                      pvs_kern::gradient_rows_sse2};
