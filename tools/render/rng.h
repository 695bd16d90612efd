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

    // Approximately standard normal (sum of twelve uniforms): exact arithmetic, no libm.
    double normal()
    {
        double s = 0.0;
        for (int i = 0; i < 12; ++i) {
            s += uniform();
        }
        return s - 6.0;
    }

    template <typename T, std::size_t N>
    const T& pick(const T (&table)[N]) { return table[below(uint32_t(N))]; }
};

} // namespace vantrel::render
