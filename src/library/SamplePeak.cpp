#include "library/SamplePeak.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tonekiln
{
namespace
{
constexpr uint32_t magnitudeBits = 0x7fffffffu;
constexpr uint32_t exponentBits = 0x7f800000u;
} // namespace

SamplePeak samplePeak (const float* samples, size_t count)
{
    // The magnitude bits of finite floats order as the values do, and every infinity and NaN lies
    // above them, so one integer maximum (which vectorises) answers both questions for a clean run.
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        bits &= magnitudeBits;
        largest = bits > largest ? bits : largest;
    }

    SamplePeak result;
    if (largest < exponentBits)
    {
        std::memcpy (&result.peak, &largest, sizeof largest);
        return result;
    }

    result.nonFinite = true;
    for (size_t i = 0; i < count; ++i)
        if (std::isfinite (samples[i]) && std::abs (samples[i]) > result.peak)
            result.peak = std::abs (samples[i]);
    return result;
}
} // namespace tonekiln
