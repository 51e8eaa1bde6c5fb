#pragma once

// Measurements of test signals for the pitch/time tests: sines, frequency from interpolated zero
// crossings and RMS level, both over the middle of a buffer (away from edge effects).

#include <cmath>
#include <vector>

#include <juce_core/juce_core.h>

namespace tktest
{
inline std::vector<float> sine (juce::int64 frames, double hz, double rate, float level = 0.5f)
{
    std::vector<float> samples ((size_t) frames);
    for (juce::int64 i = 0; i < frames; ++i)
        samples[(size_t) i] = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
    return samples;
}

/** Frequency in Hz over [from, to) by rising zero crossings with linear interpolation. */
inline double measuredFrequency (const std::vector<float>& x, double rate, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = (double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

inline double rmsDb (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * (double) x[i];
    return 10.0 * std::log10 (sum / (double) (to - from) + 1.0e-30);
}
} // namespace tktest
