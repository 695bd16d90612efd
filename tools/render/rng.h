// Deterministic random numbers for degradations and invented card content.
#pragma once

#include <cstdint>

namespace vantrel::render {

// SplitMix64: the same seed gives the same sequence on every platform.
struct Rng {
    uint64_t state;

    explicit Rng(uint64_t seed) : state(seed) {}

    uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

    // Uniform integer in [0, n); n > 0.
    uint32_t below(uint32_t n) { return uint32_t((next() >> 32) % n); }

    // Approximately standard normal: the sum of four 16-bit uniforms from one draw, scaled to
    // unit variance (tails end at 3.46). Integer sums, so no libm differences.
    double normal()
    {
        const uint64_t r = next();
        const uint64_t sum = (r & 0xFFFF) + ((r >> 16) & 0xFFFF) + ((r >> 32) & 0xFFFF) + (r >> 48);
        return (double(sum) + 2.0 - 131072.0) * (1.7320508075688772 / 65536.0);
    }

    template <typename T, std::size_t N>
    const T& pick(const T (&table)[N])
    {
        return table[below(uint32_t(N))];
    }
};

}  // namespace vantrel::render
