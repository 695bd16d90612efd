// AVX2 kernels: integer vector instructions only (built with -mavx2, chosen at run time only on
// a processor that has it). Each gives the scalar kernel's results exactly.
#include <immintrin.h>

#include "pvs_kernels.h"
#include "pvs_kernels_simd.h"

namespace {

__m128i load16(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
__m256i load32(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// _mm256_sad_epu8 leaves four 64-bit partial sums; the upper 128 bits are folded onto the lower,
// then the upper 64 onto the lower.
int64_t hsum_u64(__m256i v)
{
    const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_cvtsi128_si64(_mm_add_epi64(s, _mm_unpackhi_epi64(s, s)));
}

// The eight 32-bit lanes fold: upper half onto lower, then the two 64-bit halves, then neighbours,
// leaving the total in lane 0.
int32_t hsum_i32(__m256i v)
{
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(s);
}

__m128i absdiff_u8(__m128i a, __m128i b)
{
    // Unsigned saturating subtraction gives 0 one way and |a - b| the other, so OR yields the
    // absolute difference without widening: a = 10, b = 30 give 0 | 20 = 20.
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

int32_t sad(__m256i v)
{
    // Summing against zero adds each 8 bytes into a 64-bit lane; 32 bytes total at most 8,160.
    return static_cast<int32_t>(hsum_u64(_mm256_sad_epu8(v, _mm256_setzero_si256())));
}

// 0..15, then 16 bytes of 0x80: 16 bytes read at kShift + s move a block down by s bytes.
alignas(32) const uint8_t kShift[32] = {0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
                                        11,   12,   13,   14,   15,   0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// |x - mean| in 16-byte blocks, two to a register (one per lane), for D = 16 x Full + the
// tail's length. A last block shorter than 16 is read at D - 16 and moved down, so nothing past
// D is read.
template <int Full, bool Tail>
struct Diffs {
    // Block b of the differences sits in pair[b / 2], lane b % 2. Full = 2 with a tail gives 2
    // pairs; Full = 8 gives 4.
    static constexpr int kPairs = (Full + (Tail ? 1 : 0) + 1) / 2;
    __m256i pair[kPairs];

    __attribute__((always_inline)) Diffs(const uint8_t* x, const uint8_t* mean, int D)
    {
#pragma GCC unroll 4
        // Each whole pair comes from one 32-byte load: block 2p in the low lane, 2p + 1 in the
        // high.
        for (int p = 0; p < Full / 2; ++p) {
            const __m256i a = load32(x + 32 * p), b = load32(mean + 32 * p);
            pair[p] = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
        }
        if constexpr (Full % 2 == 1 || Tail) {
            __m128i tail = _mm_setzero_si128();
            if constexpr (Tail) {
                // Example D = 40, Full = 2: the block at 24..39 is read and moved down by 32 + 16
                // - 40 = 8 bytes, so features 32..39 fill bytes 0..7 and the rest become 0 through
                // kShift's 0x80 controls.
                tail = _mm_shuffle_epi8(absdiff_u8(load16(x + D - 16), load16(mean + D - 16)),
                                        load16(kShift + 16 * Full + 16 - D));
            }
            // An odd block count pairs the last full block (low lane) with the tail (high lane);
            // an even one gives the tail a pair of its own, its high lane zero.
            if constexpr (Full % 2 == 1) {
                const __m128i odd = absdiff_u8(load16(x + 16 * (Full - 1)), load16(mean + 16 * (Full - 1)));
                pair[kPairs - 1] = _mm256_set_m128i(tail, odd);
            } else {
                pair[kPairs - 1] = _mm256_set_m128i(_mm_setzero_si128(), tail);
            }
        }
    }

    // The differences at the 16 order entries of one half of idx (each below D), in that lane
    // (the other lane 0): each block answers, by byte shuffle, the entries that fall in it (the
    // others shuffle to 0).
    template <int Half>
    __attribute__((always_inline)) __m256i pick(__m256i idx) const
    {
        // Adding 0x70 with unsigned saturation maps k in 0..15 to 0x70..0x7F, which select byte k,
        // and every other k, negative ones included since they saturate, to a byte with bit 7 set,
        // which the shuffle turns into 0.
        const __m256i bias = _mm256_set1_epi8(0x70), step = _mm256_set1_epi8(32);
        const __m256i second = _mm256_set_m128i(_mm_set1_epi8(16), _mm_setzero_si128());
        // the half's entries in both lanes, the upper lane's counted from its block
        __m256i k = _mm256_sub_epi8(_mm256_permute2x128_si256(idx, idx, Half ? 0x11 : 0x00), second);
        __m256i r = _mm256_setzero_si256();
#pragma GCC unroll 4
        // Pass p tries the low lane against block 2p with k = idx - 32p and the high lane against
        // block 2p + 1 with k 16 smaller; each entry below D lands in one lane of one pass, so OR
        // gathers them.
        for (int p = 0; p < kPairs; ++p) {
            r = _mm256_or_si256(r, _mm256_shuffle_epi8(pair[p], _mm256_adds_epu8(k, bias)));
            k = _mm256_sub_epi8(k, step);
        }
        // The low lane holds hits from even blocks, the high lane from odd ones; the two permutes
        // move both into the chosen half's lane, zero the other, and OR merges them.
        return _mm256_or_si256(_mm256_permute2x128_si256(r, r, Half ? 0x08 : 0x80),
                               _mm256_permute2x128_si256(r, r, Half ? 0x18 : 0x81));
    }
};

template <int Full, bool Tail>
int32_t first_sums_blocks(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int D, int32_t q,
                          int32_t need, int32_t sums[3])
{
    const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    // below(v, n) marks bytes with v < n by signed compare, enough for term numbers up to 63.
    auto below = [](__m256i v, int n) { return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(n)), v); };
    // the first 32 terms (or all L) and the term number of each lane
    __m256i idx, term = lane, valid;
    if (L >= 32) {
        idx = load32(order);
        valid = _mm256_set1_epi8(-1);
    } else if (L >= 16) {
        // terms 0..15, then terms L - 16 .. L - 1 of which those below 16 are counted already
        idx = _mm256_set_m128i(load16(order + L - 16), load16(order));
        // The upper lane reads order[L - 16 .. L - 1], so its lane i holds term i + L - 32;
        // keeping terms above 15 drops the overlap. Example L = 20: the upper lane holds terms
        // 4..19 and keeps 16..19, with no byte past order[L - 1] loaded.
        term = _mm256_add_epi8(lane, _mm256_set_m128i(_mm_set1_epi8(static_cast<char>(L - 32)), _mm_setzero_si128()));
        valid = _mm256_or_si256(_mm256_set_m128i(_mm_setzero_si128(), _mm_set1_epi8(-1)),
                                _mm256_cmpgt_epi8(term, _mm256_set1_epi8(15)));
    } else {
        // Fewer than 16 entries are copied into a zeroed buffer so no byte past order[L - 1] is
        // loaded; the zero entries filling it are masked off by valid.
        alignas(32) uint8_t part[32] = {};
        for (int o = 0; o < L; ++o)
            part[o] = order[o];
        idx = _mm256_load_si256(reinterpret_cast<const __m256i*>(part));
        valid = below(lane, L);
    }
    const Diffs<Full, Tail> diffs(x, mean, D);
    // the first 16 terms alone often reach need already: the whole sum only grows
    const __m256i first = _mm256_and_si256(diffs.template pick<0>(idx), valid);
    int32_t s = sad(first);
    // This early return matches the scalar kernel, whose test after each term returns 1 exactly
    // when the whole nonnegative sum times q reaches need.
    if (s * q >= need) return 1;
    // pick<0> fills only the low lane and pick<1> only the high, so OR puts terms 0..31 side by
    // side.
    const __m256i g = _mm256_or_si256(first, _mm256_and_si256(diffs.template pick<1>(idx), valid));
    s = sad(g);
    if (L > 32) {
        // terms 32..L - 1: the last 32 entries, those before term 32 cleared
        const __m256i rest = load32(order + L - 32);
        const __m256i more = _mm256_or_si256(diffs.template pick<0>(rest), diffs.template pick<1>(rest));
        // The last 32 entries hold terms L - 32 .. L - 1, so lane i below 64 - L is a term before
        // 32, counted already. Example L = 40: lanes 0..23 (terms 8..31) are cleared and lanes
        // 24..31 (terms 32..39) added.
        s += sad(_mm256_andnot_si256(below(lane, 64 - L), more));
    }
    if (s * q >= need) return 1;
    // term gives each byte of g its term number, so masks below 10 and 20 yield the prefix sums;
    // with a shorter L the absent terms are already 0 in g, so both equal the whole sum, as in the
    // scalar kernel.
    sums[0] = sad(_mm256_and_si256(g, below(term, 10)));
    sums[1] = sad(_mm256_and_si256(g, below(term, 20)));
    sums[2] = s;
    return 0;
}

PVS_FIRST_SUMS first_sums_for_avx2(int D)
{
    // D >> 4 counts the full blocks, 2..8 for D 32..128; only D = 128 reaches the default case. D
    // = 40 takes Full = 2 with a tail.
    const bool tail = (D & 15) != 0;
    switch (D >> 4) {
    case 2:
        return tail ? first_sums_blocks<2, true> : first_sums_blocks<2, false>;
    case 3:
        return tail ? first_sums_blocks<3, true> : first_sums_blocks<3, false>;
    case 4:
        return tail ? first_sums_blocks<4, true> : first_sums_blocks<4, false>;
    case 5:
        return tail ? first_sums_blocks<5, true> : first_sums_blocks<5, false>;
    case 6:
        return tail ? first_sums_blocks<6, true> : first_sums_blocks<6, false>;
    case 7:
        return tail ? first_sums_blocks<7, true> : first_sums_blocks<7, false>;
    default:
        return first_sums_blocks<8, false>;
    }
}

// The x bytes at 32 order entries: each 16-byte block of x, in both lanes, answers by byte
// shuffle the entries that fall in it (the others, and 0xFF, shuffle to 0).
// The 16-byte blocks of x (D bytes, zero up to 16 x Blocks), each in both lanes, and the x bytes
// they give at 32 order entries: each block answers, by byte shuffle, the entries that fall in it.
template <int Blocks>
struct XBlocks {
    __m256i block[Blocks];

    __attribute__((always_inline)) explicit XBlocks(const uint8_t* x)
    {
        // Each block is copied to both lanes because the byte shuffle reaches only within a lane;
        // 16 x Blocks bytes of x are read, those past D zero.
        for (int b = 0; b < Blocks; ++b)
            block[b] = _mm256_broadcastsi128_si256(load16(x + 16 * b));
    }

    __attribute__((always_inline)) __m256i gather(__m256i idx) const
    {
        // entries of block b are those with k = idx - 16 b in 0..15; the bias sets bit 7 of every
        // other k (and of 0xFF), which the shuffle turns into 0
        const __m256i bias = _mm256_set1_epi8(0x70), step = _mm256_set1_epi8(16);
        // k = idx - 16b selects block b as in Diffs::pick; the 0xFF padding entries stay at 0x8F
        // or above for b up to 7, so they gather 0.
        __m256i r = _mm256_setzero_si256(), k = idx;
#pragma GCC unroll 8
        for (int b = 0; b < Blocks; ++b) {
            r = _mm256_or_si256(r, _mm256_shuffle_epi8(block[b], _mm256_adds_epu8(k, bias)));
            k = _mm256_sub_epi8(k, step);
        }
        return r;
    }
};

template <int Blocks>
int32_t first_packed_blocks(const uint8_t* x, const uint8_t* gmean, const uint8_t* order, int L, int32_t q,
                            int32_t need, int32_t sums[3])
{
    const XBlocks<Blocks> xb(x);
    auto diffs = [&](int at) {
        // diffs(at) gathers x at 32 order entries and takes the absolute difference from the 32
        // packed mean bytes there.
        const __m256i g = xb.gather(load32(order + at)), m = load32(gmean + at);
        return _mm256_or_si256(_mm256_subs_epu8(g, m), _mm256_subs_epu8(m, g));
    };
    // terms 0..31, then 32 at a time (the padding adds 0)
    const __m256i d = diffs(0);
    int32_t s = sad(d);
    if (s * q >= need) return 1;
    // Padding entries gather 0 against a mean of 0, so blocks past L add nothing; need is tested
    // after each 32, and since the sum only grows this returns 1 exactly when the scalar kernel
    // would.
    for (int at = 32; at < L; at += 32) {
        s += sad(diffs(at));
        if (s * q >= need) return 1;
    }
    const __m256i lane = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    // Terms 10 and 20 lie in the first block, so sums[0] and sums[1] come from d alone; with L
    // below 10 or 20 the padding lanes are 0 and the masks give the whole sum.
    sums[0] = sad(_mm256_and_si256(d, _mm256_cmpgt_epi8(_mm256_set1_epi8(10), lane)));
    sums[1] = sad(_mm256_and_si256(d, _mm256_cmpgt_epi8(_mm256_set1_epi8(20), lane)));
    sums[2] = s;
    return 0;
}

// The whole sums of a run of records, the x blocks kept in registers across the run.
template <int Blocks>
void first_run_blocks(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, uint16_t* d1)
{
    // x is moved into registers once and reused for all n records.
    const XBlocks<Blocks> xb(x);
    // Each record is P mean bytes followed by its P order bytes, as in the scalar run.
    const int P = (L + 31) & ~31;
    if (P == 32) {
        // one block of entries (L up to 32), its constants kept out of the loop
        for (int i = 0; i < n; ++i, gmean += stride)
            d1[i] = static_cast<uint16_t>(hsum_u64(_mm256_sad_epu8(xb.gather(load32(gmean + 32)), load32(gmean))));
        return;
    }
    // _mm256_sad_epu8 of gathered x against the mean bytes forms the absolute differences and
    // their 8-byte sums in one step; the 64-bit lanes are totalled after the last block, at most
    // 64 x 255, which d1 keeps whole.
    for (int i = 0; i < n; ++i, gmean += stride) {
        __m256i acc = _mm256_setzero_si256();
        for (int at = 0; at < P; at += 32)
            acc = _mm256_add_epi64(acc, _mm256_sad_epu8(xb.gather(load32(gmean + P + at)), load32(gmean + at)));
        d1[i] = static_cast<uint16_t>(hsum_u64(acc));
    }
}

using PVS_FIRST_RUN = void (*)(const uint8_t*, const uint8_t*, uint32_t, int, int, uint16_t*);
// Wrapping the templates as variable templates lets form_for pick the instantiation for a block
// count whichever kernel it serves.
struct PackedForm {
    template <int Blocks>
    static constexpr PVS_FIRST_PACKED of = first_packed_blocks<Blocks>;
};
struct RunForm {
    template <int Blocks>
    static constexpr PVS_FIRST_RUN of = first_run_blocks<Blocks>;
};

// The form of a kernel made for the x blocks that D covers.
template <typename Form>
auto form_for(int D)
{
    // (D + 15) >> 4 is the number of 16-byte x blocks covering D: D = 40 needs 3, D = 128 needs 8,
    // taken by the default case.
    switch ((D + 15) >> 4) {
    case 2:
        return Form::template of<2>;
    case 3:
        return Form::template of<3>;
    case 4:
        return Form::template of<4>;
    case 5:
        return Form::template of<5>;
    case 6:
        return Form::template of<6>;
    case 7:
        return Form::template of<7>;
    default:
        return Form::template of<8>;
    }
}

void first_packed_run_avx2(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, int D, uint16_t* d1)
{
    // The form is chosen on each call, once per run of records.
    form_for<RunForm>(D)(x, gmean, stride, n, L, d1);
}

PVS_FIRST_PACKED first_packed_for_avx2(int D)
{
    return form_for<PackedForm>(D);
}

int32_t first_sums_avx2(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int D, int32_t q,
                        int32_t need, int32_t sums[3])
{
    // The form is chosen on every call; first_sums_for lets a caller choose it once per D.
    return first_sums_for_avx2(D)(x, mean, order, L, D, q, need, sums);
}

int32_t square_dist_avx2(const uint8_t* x, const uint8_t* mean, int D)
{
    __m256i acc = _mm256_setzero_si256();
    // Absolute differences widen to 16 bits and multiply-add with themselves, so each 32-bit lane
    // gathers two squares, at most 130,050.
    auto add = [&](int at, __m128i keep) {
        const __m128i d = _mm_and_si128(absdiff_u8(load16(x + at), load16(mean + at)), keep);
        const __m256i w = _mm256_cvtepu8_epi16(d);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(w, w));
    };
    const __m128i all = _mm_set1_epi8(-1);
    int k = 0;
    for (; k + 16 <= D; k += 16)
        add(k, all);
    // A short remainder reuses the block at D - 16, kTailBytes clearing bytes counted already: D =
    // 40 adds the block at 24 keeping only features 32..39.
    if (k < D) add(D - 16, load16(pvs_kern::kTailBytes + (D & 15)));
    return hsum_i32(acc);
}

void project_avx2(const uint8_t* x, const uint8_t* mean, const int8_t* axes, int A, int D, int32_t* P)
{
    // x - mean as 16-bit lanes: full blocks, then the block at D - 16 with its covered lanes cleared
    __m256i diff[PVS_KERNEL_DIM_MAX / 16 + 1];
    // Differences are widened to signed 16 bits (-255..255) once and reused for every axis; diff
    // holds the 8 full blocks of D = 128 plus a tail.
    const int full = D / 16;
    const bool tail = (D & 15) != 0;
    for (int c = 0; c < full; ++c)
        diff[c] =
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(load16(x + 16 * c)), _mm256_cvtepu8_epi16(load16(mean + 16 * c)));
    if (tail) {
        // The 0/0xFF mask bytes widen by sign to 0/0xFFFF, so lanes of features already in the
        // last full block become 0 and their axis products vanish.
        const __m256i keep = _mm256_cvtepi8_epi16(load16(pvs_kern::kTailBytes + (D & 15)));
        diff[full] = _mm256_and_si256(
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(load16(x + D - 16)), _mm256_cvtepu8_epi16(load16(mean + D - 16))),
            keep);
    }
    for (int a = 0; a < A; ++a) {
        const int8_t* row = axes + a * D;
        __m256i acc = _mm256_setzero_si256();
        // Signed axis bytes widen to 16 bits; each madd pair is at most 2 x 128 x 255 = 65,280 in
        // size, inside int32.
        for (int c = 0; c < full; ++c)
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_cvtepi8_epi16(load16(row + 16 * c)), diff[c]));
        if (tail)
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_cvtepi8_epi16(load16(row + D - 16)), diff[full]));
        P[a] = hsum_i32(acc);
    }
}

// Bytes x .. x + 15 of a row as 16-bit lanes.
__m256i words_at(const uint8_t* r, int x)
{
    // 16-bit lanes leave room for the signed filter sums built from them.
    return _mm256_cvtepu8_epi16(load16(r + x));
}

// Lanes below back cleared, the others all ones (back 0..15).
__m256i keep_from(int back)
{
    // Reading the mask at 16 - back puts back zero bytes first; sign widening makes them 16-bit
    // lanes of 0, the rest 0xFFFF. back = 0 keeps every lane.
    return _mm256_cvtepi8_epi16(load16(pvs_kern::kTailBytes + 16 - back));
}

void laplace_row_avx2(const uint8_t* c, int W, uint16_t* nb, uint16_t* sb, uint16_t* nd, uint16_t* sd)
{
    // Fewer than 16 output columns (2..W - 3) cannot fill a chunk, so narrow rows go to the SSE2
    // kernel.
    if (W < 20) {
        pvs_kern::laplace_row_sse2(c, W, nb, sb, nd, sd);
        return;
    }
    const uint8_t* a = c - 2 * W;
    const uint8_t* b = c - W;
    const uint8_t* d = c + W;
    const uint8_t* e = c + 2 * W;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i p80 = _mm256_set1_epi16(80), m80 = _mm256_set1_epi16(-80);
    const __m256i c50 = _mm256_set1_epi16(50), c200 = _mm256_set1_epi16(200);
    auto twice = [](__m256i v) { return _mm256_add_epi16(v, v); };
    auto less = [](__m256i x, __m256i y) { return _mm256_cmpgt_epi16(y, x); };
    // columns x .. x + 15, lanes outside keep left alone
    auto chunk = [&](int x, __m256i keep) {
        const __m256i C = words_at(c, x);
        const __m256i C4 = twice(twice(C));
        const __m256i X = _mm256_add_epi16(
            _mm256_sub_epi16(C4, twice(_mm256_add_epi16(words_at(c, x - 2), words_at(c, x + 2)))),
            _mm256_sub_epi16(twice(_mm256_add_epi16(words_at(b, x), words_at(d, x))),
                             _mm256_add_epi16(_mm256_add_epi16(words_at(b, x - 2), words_at(b, x + 2)),
                                              _mm256_add_epi16(words_at(d, x - 2), words_at(d, x + 2)))));
        const __m256i Y = _mm256_add_epi16(
            _mm256_sub_epi16(C4, twice(_mm256_add_epi16(words_at(a, x), words_at(e, x)))),
            _mm256_sub_epi16(twice(_mm256_add_epi16(words_at(c, x - 1), words_at(c, x + 1))),
                             _mm256_add_epi16(_mm256_add_epi16(words_at(a, x - 1), words_at(e, x - 1)),
                                              _mm256_add_epi16(words_at(a, x + 1), words_at(e, x + 1)))));
        const __m256i bright =
            _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi16(X, p80), _mm256_cmpgt_epi16(Y, m80)),
                            _mm256_and_si256(_mm256_cmpgt_epi16(Y, p80), _mm256_cmpgt_epi16(X, m80)));
        const __m256i dark = _mm256_or_si256(_mm256_and_si256(less(X, m80), less(Y, p80)),
                                             _mm256_and_si256(less(Y, m80), less(X, p80)));
        // The scalar's C >= 51 becomes C > 50; is_d is cleared where is_b holds, as the scalar's
        // else-if does.
        const __m256i is_b = _mm256_and_si256(_mm256_and_si256(bright, _mm256_cmpgt_epi16(C, c50)), keep);
        const __m256i is_d =
            _mm256_andnot_si256(is_b, _mm256_and_si256(_mm256_and_si256(dark, less(C, c200)), keep));
        auto bump = [&](uint16_t* p, __m256i by) {
            __m256i* q = reinterpret_cast<__m256i*>(p + x);
            _mm256_storeu_si256(q, _mm256_add_epi16(_mm256_loadu_si256(q), by));
        };
        // Masks are -1 where set, so subtracting them from zero adds 1 per counted sample; sums
        // wrap in 16 bits like the scalar casts.
        bump(nb, _mm256_sub_epi16(zero, is_b));
        bump(sb, _mm256_and_si256(C, is_b));
        bump(nd, _mm256_sub_epi16(zero, is_d));
        bump(sd, _mm256_and_si256(C, is_d));
    };
    const __m256i all = _mm256_set1_epi16(-1);
    // Counters accumulate, so the overlapping last chunk at W - 18 clears lanes counted already: W
    // = 40 runs chunks at 2 and 18, then at 22 with columns 22..33 cleared and 34..37 counted.
    int x = 2;
    for (; x + 16 <= W - 2; x += 16)
        chunk(x, all);
    if (x < W - 2) chunk(W - 18, keep_from(x - (W - 18)));  // the last 16, those counted cleared
}

int lone_find_avx2(const uint8_t* r, int W, int from, int to, int most, int centre)
{
    // With from at least 2, a 32-column chunk needs to of at least 34; shorter spans go to the
    // SSE2 kernel.
    if (to < 34) return pvs_kern::lone_find_sse2(r, W, from, to, most, centre);
    const __m256i zero = _mm256_setzero_si256();
    // Ink bytes count -1 each, so a block's count is -9..0; it passes when below 0 and above -most
    // - 1, i.e. 1..most ink. Example most = 3: floor -4, so -3 passes and -4 fails; most = 0 never
    // passes, as in the scalar kernel.
    const __m256i floor = _mm256_set1_epi8(static_cast<char>(-most - 1));
    // need_centre is all ones only when the centre must be ink; ANDed with a non-ink centre it
    // marks columns to reject.
    const __m256i need_centre = centre ? _mm256_set1_epi8(-1) : zero;
    const uint8_t* t = r - 2 * W;
    const uint8_t* u = r - W;
    const uint8_t* v = r + W;
    const uint8_t* bo = r + 2 * W;
    // a bit for each of the 32 pixels from x that passes
    auto chunk = [&](int x) {
        auto ink = [&](const uint8_t* p) { return _mm256_cmpeq_epi8(load32(p + x), zero); };
        auto any = [](__m256i p, __m256i q) { return _mm256_or_si256(p, q); };
        const __m256i ring = any(any(any(any(ink(t - 2), ink(t - 1)), any(ink(t), ink(t + 1))),
                                     any(any(ink(t + 2), ink(bo - 2)), any(ink(bo - 1), ink(bo)))),
                                 any(any(any(ink(bo + 1), ink(bo + 2)), any(ink(u - 2), ink(r - 2))),
                                     any(any(ink(v - 2), ink(u + 2)), any(ink(r + 2), ink(v + 2)))));
        const __m256i mid = ink(r);
        // ink counts as negative bytes: -9 .. 0
        const __m256i count = _mm256_add_epi8(
            _mm256_add_epi8(_mm256_add_epi8(ink(u - 1), ink(u)), _mm256_add_epi8(ink(u + 1), ink(r - 1))),
            _mm256_add_epi8(_mm256_add_epi8(mid, ink(r + 1)),
                            _mm256_add_epi8(_mm256_add_epi8(ink(v - 1), ink(v)), ink(v + 1))));
        // A column passes with no ring ink, no unmet centre demand and a count in range; movemask
        // then gives one bit per column, lowest column lowest bit.
        const __m256i pass =
            _mm256_andnot_si256(_mm256_or_si256(ring, _mm256_andnot_si256(mid, need_centre)),
                                _mm256_and_si256(_mm256_cmpgt_epi8(zero, count), _mm256_cmpgt_epi8(count, floor)));
        return static_cast<uint32_t>(_mm256_movemask_epi8(pass));
    };
    int x = from;
    for (; x + 32 <= to; x += 32) {
        const uint32_t bits = chunk(x);
        // __builtin_ctz finds the lowest set bit, the first passing column.
        if (bits) return x + __builtin_ctz(bits);
    }
    if (x < to) {
        // the last 32 columns, those already tested dropped
        const int start = to - 32;
        const uint32_t bits = chunk(start) >> (x - start);
        if (bits) return x + __builtin_ctz(bits);
    }
    return to;
}

void sharpen_row_avx2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int W, int k, uint8_t* out)
{
    // Fewer than 16 output columns (1..W - 2) cannot fill a chunk, so narrow rows go to the SSE2
    // kernel.
    if (W < 18) {
        pvs_kern::sharpen_row_sse2(u, v, w, W, k, out);
        return;
    }
    const __m256i kk = _mm256_set1_epi16(static_cast<int16_t>(k)), three = _mm256_set1_epi16(3);
    auto chunk = [&](int x) {
        const __m256i ul = words_at(u, x - 1), uc = words_at(u, x), ur = words_at(u, x + 1);
        const __m256i vl = words_at(v, x - 1), vc = words_at(v, x), vr = words_at(v, x + 1);
        const __m256i wl = words_at(w, x - 1), wc = words_at(w, x), wr = words_at(w, x + 1);
        const __m256i corners = _mm256_add_epi16(_mm256_add_epi16(ul, ur), _mm256_add_epi16(wl, wr));
        const __m256i sides = _mm256_add_epi16(_mm256_add_epi16(uc, wc), _mm256_add_epi16(vl, vr));
        const __m256i L =
            _mm256_sub_epi16(_mm256_sub_epi16(_mm256_add_epi16(corners, corners), sides), _mm256_slli_epi16(vc, 2));
        const __m256i kL = _mm256_mullo_epi16(L, kk);
        // quotient by 4 truncated towards zero
        const __m256i q =
            _mm256_srai_epi16(_mm256_add_epi16(kL, _mm256_and_si256(_mm256_srai_epi16(kL, 15), three)), 2);
        const __m256i lo = _mm256_min_epi16(
            _mm256_min_epi16(_mm256_min_epi16(ul, uc), _mm256_min_epi16(ur, vl)),
            _mm256_min_epi16(_mm256_min_epi16(vc, vr), _mm256_min_epi16(_mm256_min_epi16(wl, wc), wr)));
        const __m256i hi = _mm256_max_epi16(
            _mm256_max_epi16(_mm256_max_epi16(ul, uc), _mm256_max_epi16(ur, vl)),
            _mm256_max_epi16(_mm256_max_epi16(vc, vr), _mm256_max_epi16(_mm256_max_epi16(wl, wc), wr)));
        // lo and hi are the 3 x 3 minimum and maximum, so s stays in 0..255 and packus leaves it
        // unchanged.
        const __m256i s = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(vc, q), lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
    };
    // Output is written, not added, so the overlapping last chunk at W - 17 needs no mask.
    int x = 1;
    for (; x + 16 <= W - 1; x += 16)
        chunk(x);
    if (x < W - 1) chunk(W - 17);  // the last 16 again: the same values
}

void threshold_row_avx2(const uint8_t* g, int W, const int16_t* U, const int16_t* V, uint8_t* out)
{
    // Fewer than 16 output columns (2..W - 3) go to the SSE2 kernel.
    if (W < 20) {
        pvs_kern::threshold_row_sse2(g, W, U, V, out);
        return;
    }
    // sums of the five rows of each column
    uint16_t cols[2048];
    // Each five-row column sum is at most 1,275; the last block is moved back to W - 16 so no read
    // passes the row end, rewriting sums already stored. cols bounds W at 2,048.
    for (int x = 0; x < W; x += 16) {
        const int at = x + 16 <= W ? x : W - 16;
        __m256i s = _mm256_setzero_si256();
        for (int dy = -2; dy <= 2; ++dy)
            s = _mm256_add_epi16(s, words_at(g + dy * W, at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cols + at), s);
    }
    // The multiply-high by pvs_kern::kFifth25 and shift by 3 take the place of the scalar's s /
    // 25, for 25-pixel sums up to 6,375.
    const __m256i fifth = _mm256_set1_epi16(static_cast<int16_t>(pvs_kern::kFifth25)), three = _mm256_set1_epi16(3);
    const __m256i low_byte = _mm256_set1_epi16(255);
    auto pick = [](__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); };
    auto less = [](__m256i x, __m256i y) { return _mm256_cmpgt_epi16(y, x); };
    auto chunk = [&](int x) {
        const __m256i p = words_at(g, x);
        const __m256i u = load32(U + x), v = load32(V + x);
        const __m256i s = _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(load32(cols + x - 2), load32(cols + x - 1)),
                                                            _mm256_add_epi16(load32(cols + x), load32(cols + x + 1))),
                                           load32(cols + x + 2));
        const __m256i K = _mm256_srli_epi16(_mm256_mulhi_epu16(s, fifth), 3);
        const __m256i d = _mm256_sub_epi16(u, v);
        // The same truncating divide by 4 as in sharpen_row, then the low byte, as the scalar's &
        // 255.
        const __m256i c = _mm256_and_si256(
            _mm256_srai_epi16(_mm256_add_epi16(d, _mm256_and_si256(_mm256_srai_epi16(d, 15), three)), 2), low_byte);
        // Outcomes are set from lowest priority to highest, so later picks override: 1 above U
        // beats 0 below V, which beats the K bands, as in the scalar's chain of tests.
        __m256i r = _mm256_set1_epi16(4);
        r = pick(_mm256_cmpgt_epi16(p, _mm256_add_epi16(K, c)), _mm256_set1_epi16(3), r);
        r = pick(less(p, _mm256_sub_epi16(K, c)), _mm256_set1_epi16(2), r);
        r = pick(less(p, v), _mm256_setzero_si256(), r);
        r = pick(_mm256_cmpgt_epi16(p, u), _mm256_set1_epi16(1), r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1)));
    };
    int x = 2;
    for (; x + 16 <= W - 2; x += 16)
        chunk(x);
    // Output is written, not added, so the last chunk at W - 18 may recompute columns already
    // done.
    if (x < W - 2) chunk(W - 18);  // the last 16 again: the same values
}

void gradient_rows_avx2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, unsigned dirs,
                        int16_t* const* col)
{
    // Fewer than 16 output columns (1..M - 2) go to the SSE2 kernel.
    if (M < 18) {
        pvs_kern::gradient_rows_sse2(u, v, w, M, dirs, col);
        return;
    }
    // columns x .. x + 15 of the directions asked for, lanes outside keep cleared
    auto chunk = [&](int x, __m256i keep) {
        // The eight neighbours are widened once and shared by every direction asked for; the
        // centre pixel is never used.
        const __m256i ul = words_at(u, x - 1), uc = words_at(u, x), ur = words_at(u, x + 1);
        const __m256i vl = words_at(v, x - 1), vr = words_at(v, x + 1);
        const __m256i wl = words_at(w, x - 1), wc = words_at(w, x), wr = words_at(w, x + 1);
        for (int d = 0; d < 4; ++d) {
            if (!(dirs & (1u << d))) continue;
            __m256i g;
            switch (d) {
            case 0:
                g = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(ur, wr), _mm256_add_epi16(vr, vr)),
                                     _mm256_add_epi16(_mm256_add_epi16(ul, wl), _mm256_add_epi16(vl, vl)));
                break;
            case 1:
                g = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(uc, vr), _mm256_add_epi16(ur, ur)),
                                     _mm256_add_epi16(_mm256_add_epi16(wc, vl), _mm256_add_epi16(wl, wl)));
                break;
            case 2:
                g = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(ul, ur), _mm256_add_epi16(uc, uc)),
                                     _mm256_add_epi16(_mm256_add_epi16(wl, wr), _mm256_add_epi16(wc, wc)));
                break;
            default:
                g = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(uc, vl), _mm256_add_epi16(ul, ul)),
                                     _mm256_add_epi16(_mm256_add_epi16(wc, vr), _mm256_add_epi16(wr, wr)));
                break;
            }
            // |g| is masked before adding, so lanes outside keep add 0 and rewrite their column
            // unchanged; sums wrap in 16 bits.
            __m256i* c = reinterpret_cast<__m256i*>(col[d] + x);
            _mm256_storeu_si256(c,
                                _mm256_add_epi16(_mm256_loadu_si256(c), _mm256_and_si256(_mm256_abs_epi16(g), keep)));
        }
    };
    const __m256i all = _mm256_set1_epi16(-1);
    // col accumulates, so the overlapping chunk at M - 17 clears columns added already: M = 40
    // runs chunks at 1 and 17, then at 23 with columns 23..32 cleared and 33..38 added.
    int x = 1;
    for (; x + 16 <= M - 1; x += 16)
        chunk(x, all);
    if (x < M - 1) chunk(M - 17, keep_from(x - (M - 17)));  // the last 16, those added cleared
}

void gradient_row_avx2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col)
{
    // All four entries point at col, so whichever bit d sets, the single pass adds into it.
    int16_t* const cols[4] = {col, col, col, col};
    gradient_rows_avx2(u, v, w, M, 1u << d, cols);
}

}  // namespace

// Blend, box sums and edge counts use the SSE2 kernels at this level; the entries follow
// PVS_KERNELS' member order.
const PVS_KERNELS pvs_kernels_avx2 = {PVS_KERNEL_AVX2,
                                      first_sums_avx2,
                                      first_sums_for_avx2,
                                      square_dist_avx2,
                                      project_avx2,
                                      gradient_row_avx2,
                                      first_packed_for_avx2,
                                      first_packed_run_avx2,
                                      pvs_kern::blend_rows_sse2,
                                      pvs_kern::box_sums_sse2,
                                      laplace_row_avx2,
                                      lone_find_avx2,
                                      sharpen_row_avx2,
                                      threshold_row_avx2,
                                      pvs_kern::edge_counts_sse2,
                                      gradient_rows_avx2};
