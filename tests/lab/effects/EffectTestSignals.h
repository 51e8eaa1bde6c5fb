#pragma once

// Signals and measurements for the effect kernel tests: sines, block-wise processing and the level
// of one frequency read from rendered audio.

#include <cmath>
#include <complex>
#include <vector>

#include "lab/effects/EffectDsp.h"

namespace tonekiln::lab::testing
{
constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, double amplitude = 0.5)
{
    std::vector<float> x ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequencyHz * i / sampleRate));
    return x;
}

/** Runs a kernel over both channels in blocks of at most 256 samples. */
inline void processInBlocks (EffectDsp& dsp, std::vector<float>& left, std::vector<float>& right, int blockSize = 256)
{
    const auto n = (int) left.size();
    for (int start = 0; start < n; start += blockSize)
    {
        const auto count = std::min (blockSize, n - start);
        dsp.process (left.data() + start, right.data() + start, count);
    }
}

/** Amplitude of one frequency over [start, start + count), Hann-windowed. */
inline double amplitudeAt (const std::vector<float>& x, int start, int count, double frequencyHz, double sampleRate)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto w = 0.5 - 0.5 * std::cos (2.0 * pi * i / (count - 1));
        const auto phase = 2.0 * pi * frequencyHz * (start + i) / sampleRate;
        sum += w * (double) x[(size_t) (start + i)] * std::complex<double> (std::cos (phase), -std::sin (phase));
        windowSum += w;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

/** Largest step between neighbouring samples. */
inline float largestStep (const std::vector<float>& x)
{
    float step = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}
} // namespace tonekiln::lab::testing
