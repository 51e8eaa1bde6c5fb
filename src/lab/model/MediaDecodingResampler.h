#pragma once

// The band-limited resampler of project media: a windowed-sinc interpolator over one shared,
// precomputed table of a Kaiser-windowed sinc (32 zero crossings, 512 steps each, beta 9).

#include <juce_core/juce_core.h>

#include <array>

namespace tonekiln::lab
{
constexpr int kaiserSincZeroCrossings = 32;
constexpr int kaiserSincStepsPerCrossing = 512;
constexpr int kaiserSincTableSize = kaiserSincZeroCrossings * kaiserSincStepsPerCrossing + 2;

/** The modified Bessel function of the first kind, order 0, by its 40-term power series. */
double besselI0 (double x);

/** Entry k is the Kaiser-windowed sinc at k / 512 zero crossings; the last two entries are 0.
    Built once, thread-safely, on first use; read-only afterwards. */
const std::array<float, kaiserSincTableSize>& kaiserSincTable();

/** Fills all destinationFrames of the destination from the source, converting from sourceRate
    to destinationRate; frames beyond the source's end are silence. */
void resampleChannel (const float* source, juce::int64 sourceFrames, int sourceRate, float* destination,
                      juce::int64 destinationFrames, int destinationRate);
} // namespace tonekiln::lab
