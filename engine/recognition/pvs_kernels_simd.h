// Pieces the vector kernel files share.
#pragma once

#include <cstdint>

namespace pvs_kern {

// 16 zero bytes, then 16 bytes of 0xFF: 16 bytes read at kTailBytes + r clear the first 16 - r.
extern const uint8_t kTailBytes[32];

// The SSE2 gradient row (PVS_KERNELS::gradient_row).
void gradient_row_sse2(const uint8_t* u, const uint8_t* v, const uint8_t* w, int M, int d, int16_t* col);

}  // namespace pvs_kern
