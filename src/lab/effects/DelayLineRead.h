#pragma once

// Reading a circular delay line a fractional number of samples behind its write index, with
// linear interpolation; shared by the chorus and the delay kernels.

#include <algorithm>

namespace tonekiln::lab
{
/** The delay is held to 1 .. length - 2 samples (a NaN reads at 1, never outside the line). */
inline double heldDelay (int length, double delaySamples) noexcept
{
    return delaySamples >= 1.0 ? std::min (delaySamples, (double) length - 2.0) : 1.0;
}

inline float readDelayLine (const float* line, int length, int writeIndex, double delaySamples) noexcept
{
    auto position = (double) writeIndex - heldDelay (length, delaySamples);
    if (position < 0.0)
        position += (double) length;
    const auto i = (int) position;
    const auto f = (float) (position - (double) i);
    const auto next = i + 1 < length ? i + 1 : 0;
    return line[i] + (line[next] - line[i]) * f;
}

struct DelayLinePairTap
{
    float left;
    float right;
};

/** Where a read at an already held delay falls: slot i, the slot after it and the fraction between. */
struct DelayLinePosition
{
    int i;
    int next;
    float f;
};

inline DelayLinePosition delayLinePosition (int length, int writeIndex, double heldDelaySamples) noexcept
{
    auto position = (double) writeIndex - heldDelaySamples;
    if (position < 0.0)
        position += (double) length;
    const auto i = (int) position;
    return {i, i + 1 < length ? i + 1 : 0, (float) (position - (double) i)};
}

/** readDelayLine on two lines of the same length at the same delay, already held by heldDelay. */
inline DelayLinePairTap readDelayLinePair (const float* left, const float* right, int length, int writeIndex,
                                           double heldDelaySamples) noexcept
{
    const auto [i, next, f] = delayLinePosition (length, writeIndex, heldDelaySamples);
    return {left[i] + (left[next] - left[i]) * f, right[i] + (right[next] - right[i]) * f};
}
} // namespace tonekiln::lab
