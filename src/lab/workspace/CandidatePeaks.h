#pragma once

// The waveform summary of a generated candidate: 32 consecutive parts of its frames, each the largest absolute
// sample of any channel, capped at 1.

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln::lab
{
inline constexpr int candidatePeakCount = 32;

/** No values for a file that is not on disk; 32 zeros for one that is not a readable WAV or has no frames. Reads
    the file in the calling thread. */
std::vector<float> candidatePeakValues (const juce::File& wav);
} // namespace tonekiln::lab
