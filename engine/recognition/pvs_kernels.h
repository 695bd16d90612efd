// Inner loops of the classifier and the feature extraction, one table per instruction level.
// Every level gives the scalar level's results bit for bit; the scalar level is the reference.
#pragma once

#include <cstdint>

// Kernel levels, as kept in the recognition handle (0 there means not chosen: scalar).
constexpr int32_t PVS_KERNEL_SCALAR = 1;
constexpr int32_t PVS_KERNEL_SSE2 = 2;
constexpr int32_t PVS_KERNEL_AVX2 = 3;

// Longest feature vector and first-stage order the kernels take.
constexpr int PVS_KERNEL_DIM_MIN = 32;
constexpr int PVS_KERNEL_DIM_MAX = 128;
constexpr int PVS_KERNEL_ORDER_MAX = 64;
// Widest frame row of the gradient kernel.
constexpr int PVS_KERNEL_ROW_MAX = 64;
// Edge levels that choose the sharpening strength, strongest first (PVS_KERNELS::edge_counts).
constexpr int diff_bright[8] = {50, 45, 40, 35, 31, 27, 23, 20};

// First-stage distance (PVS_KERNELS::first_sums).
using PVS_FIRST_SUMS = int32_t (*)(const uint8_t* x, const uint8_t* mean, const uint8_t* order, int L, int D, int32_t q,
                                   int32_t need, int32_t sums[3]);
// First-stage distance of a packed record (PVS_KERNELS::first_packed_for).
using PVS_FIRST_PACKED = int32_t (*)(const uint8_t* x, const uint8_t* gmean, const uint8_t* order, int L, int32_t q,
                                     int32_t need, int32_t sums[3]);

struct PVS_KERNELS {
    int32_t level;
    // First-stage distance: the sum of |x[o] - mean[o]| over order[0 .. L - 1] (L 1..64, every
    // order entry below D, D 32..128). Returns 1 when the whole sum times q (1..15) reaches
    // need (sums then unset); else 0 with sums = the sum after min(10, L) terms, after
    // min(20, L), after L.
    PVS_FIRST_SUMS first_sums;
    // first_sums, or a form of it made for this D alone (taken once per character).
    PVS_FIRST_SUMS (*first_sums_for)(int D);
    // Second-stage distance: the sum of (x[i] - mean[i]) squared over D (32..128) features.
    int32_t (*square_dist)(const uint8_t* x, const uint8_t* mean, int D);
    // Projections P[a] = sum of axes[a * D + i] x (x[i] - mean[i]) for the A axes (D 32..128).
    void (*project)(const uint8_t* x, const uint8_t* mean, const int8_t* axes, int A, int D, int32_t* P);
    // One frame row of a gradient direction (0..3) added to per-column sums: col[c] += |g(c)|
    // for c = 1..M - 2 (M 3..64, 16-bit wrapping), u, v, w the rows above, at and below.
    void (*gradient_row)(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col);
    // first_sums over a packed first-stage record, made for this D (32..128): the sum of
    // |x[order[o]] - gmean[o]| over o below L (1..64), with x PVS_KERNEL_DIM_MAX bytes (zero past
    // D), order entries below D then 0xFF and gmean 0 up to P, L rounded up to 32, and the order
    // at gmean + P. Same returns as first_sums. The scalar level's is the reference; the
    // classifier reads packed records only at the vector levels.
    PVS_FIRST_PACKED (*first_packed_for)(int D);
    // The whole sums of n (0..) packed records, stride bytes apart from the first one's gmean,
    // into d1[0 .. n - 1]; x, D, L, P, gmean and order as for first_packed_for.
    void (*first_packed_run)(const uint8_t* x, const uint8_t* gmean, uint32_t stride, int n, int L, int D,
                             uint16_t* d1);
    // Two rows of horizontal interpolations (each 0..32,640) blended by f (0..127):
    // out[j] = ((128 - f) x a[j] + f x b[j] + 8192) / 16384 for j below n (1..64).
    void (*blend_rows)(const int16_t* a, const int16_t* b, int f, int n, uint8_t* out);
    // 3 x 3 sums of an M x M frame (M 3..64), each kept modulo 256, into rows and columns
    // 1..M - 2 of out; the border of out is left alone.
    void (*box_sums)(const uint8_t* frame, uint8_t* out, int M);
    // Second-derivative samples of the row at c (two rows above and below it readable, row stride
    // W 5..2048), columns 2..W - 3: for each bright sample nb[x] += 1, sb[x] += C; for each dark
    // one nd[x] += 1, sd[x] += C (16-bit wrapping).
    void (*laplace_row)(const uint8_t* c, int W, uint16_t* nb, uint16_t* sb, uint16_t* nd, uint16_t* sd);
    // First column x in from..to - 1 (2 <= from, to <= W - 2) of the row at r (two rows above and
    // below it readable, stride W) whose 3 x 3 block holds 1..most ink pixels (0 bytes) while the
    // ring of 16 pixels round it holds none, and, when centre is 1, which is itself ink; to if none.
    int (*lone_find)(const uint8_t* r, int W, int from, int to, int most, int centre);
    // One sharpened row: for x = 1..W - 2 (W 3..2048), L = 2 (NW + NE + SW + SE) - (N + S + E + W)
    // - 4 C from rows u, v, w; out[x] = C - k x L / 4 (truncated) clamped to the 3 x 3 range.
    void (*sharpen_row)(const uint8_t* u, const uint8_t* v, const uint8_t* w, int W, int k, uint8_t* out);
    // Two-threshold classification of the row at g (two rows above and below it readable, stride W
    // 5..2048), columns 2..W - 3, by the bent thresholds U[x] and V[x] (-255..510): 1 above U, else
    // 0 below V, else by the 5 x 5 mean K and c = ((U - V) / 4) mod 256: 2 below K - c, 3 above
    // K + c, otherwise 4.
    void (*threshold_row)(const uint8_t* g, int W, const int16_t* U, const int16_t* V, uint8_t* out);
    // Grey differences of the row at r (W 5..2048; the row two below readable, stride W) at x =
    // 0..W - 3, to the pixel two below and the one two to the right: counts[j] += the number of
    // those above diff_bright[j].
    void (*edge_counts)(const uint8_t* r, int W, int32_t counts[8]);
    // gradient_row for every direction d whose bit (1 << d) is set in dirs, into col[d]: the
    // neighbours read once for all of them.
    void (*gradient_rows)(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, unsigned dirs,
                          int16_t* const* col);
};

// Table of a level; an unknown level, or one this processor lacks, gives the scalar table.
const PVS_KERNELS* pvs_kernels_for(int32_t level);
// The widest level this processor runs.
int32_t pvs_kernel_best();
// Whether this processor runs the level.
bool pvs_kernel_supported(int32_t level);

// The tables of each level (the vector ones are built in their own files).
extern const PVS_KERNELS pvs_kernels_scalar;
extern const PVS_KERNELS pvs_kernels_sse2;
extern const PVS_KERNELS pvs_kernels_avx2;
