#pragma once

// A fixed number of peak magnitudes of a WAV file, for small waveform drawings.

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln
{
/** `bins` values in 0 ... 1; all zeros when the file cannot be read as a WAV. */
std::vector<float> wavPeaks (const juce::File& wav, int bins);
} // namespace tonekiln
