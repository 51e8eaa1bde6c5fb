#pragma once

// Deterministic random numbers for the synthesis (splitmix64): the same seed gives the same
// sound on every run and every machine.

#include <cstdint>

namespace tonekiln::refengine
{
class SynthRandom
{
public:
    explicit SynthRandom (uint64_t seed) noexcept : state (seed ^ 0x6a09e667f3bcc909ull) {}

    uint64_t next() noexcept
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double uniform() noexcept { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }
    double range (double low, double high) noexcept { return low + (high - low) * uniform(); }
    float bipolar() noexcept { return (float) (uniform() * 2.0 - 1.0); }
    int index (int count) noexcept { return (int) (next() % (uint64_t) count); }
    bool chance (double probability) noexcept { return uniform() < probability; }

private:
    uint64_t state;
};
} // namespace tonekiln::refengine
