#pragma once

// A 64-bit FNV-1a hash of float samples' bits, for tests that pin an output sample for sample.

#include <cstdint>
#include <cstring>
#include <vector>

namespace tktest
{
inline constexpr uint64_t sampleHashSeed = 14695981039346656037ull;

/** Folds the samples' bytes into hash; start from sampleHashSeed. */
inline uint64_t hashSamples (uint64_t hash, const std::vector<float>& samples)
{
    for (const auto x : samples)
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}
} // namespace tktest
