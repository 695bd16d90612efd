// Pieces the vector kernel files share.
#pragma once

#include <cstdint>

namespace pvs_kern {

// 16 zero bytes, then 16 bytes of 0xFF: 16 bytes read at kTailBytes + r clear the first 16 - r.
extern const uint8_t kTailBytes[32];

// The SSE2 gradient row (PVS_KERNELS::gradient_row).
void gradient_row_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col);
// The SSE2 pixel kernels (PVS_KERNELS members of the same names).
void blend_rows_sse2(const int16_t* a, const int16_t* b, int f, int n, uint8_t* out);
void box_sums_sse2(const uint8_t* frame, uint8_t* out, int M);
void laplace_row_sse2(const uint8_t* c, int W, uint16_t* nb, uint16_t* sb, uint16_t* nd, uint16_t* sd);
int lone_find_sse2(const uint8_t* r, int W, int from, int to, int most, int centre);
void sharpen_row_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int W, int k, uint8_t* out);
void threshold_row_sse2(const uint8_t* g, int W, const int16_t* U, const int16_t* V, uint8_t* out);
// 5 x 5 sums are at most 6,375: (s x 20,972) >> 19 is s / 25 for all of them.
constexpr int kFifth25 = 20972;
void edge_counts_sse2(const uint8_t* r, int W, int32_t counts[8]);
void gradient_rows_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, unsigned dirs,
                        int16_t* const* col);

}  // namespace pvs_kern
