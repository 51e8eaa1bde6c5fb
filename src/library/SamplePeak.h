#pragma once

// The largest magnitude in a run of samples, for waveform peaks: infinities and NaN are left out
// and reported, so damaged audio is noticed without a slow scan of every good block.

#include <cstddef>

namespace tonekiln
{
struct SamplePeak
{
    float peak = 0.0f;      // the largest magnitude among the finite samples
    bool nonFinite = false; // an infinity or NaN was among them
};

SamplePeak samplePeak (const float* samples, size_t count);
} // namespace tonekiln
