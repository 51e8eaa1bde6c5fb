#pragma once

// The tempo a file name states, such as "kick_120bpm.wav" or "Loop 95 BPM.wav".

#include <optional>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The number written before "bpm" (any case, with spaces, "_" or "-" between), standing on its own and
    within 40..300; the first such occurrence from the left. */
std::optional<double> parseBpmFromName (const juce::String& fileName);
} // namespace tonekiln::lab
