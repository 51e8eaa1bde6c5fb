#pragma once

// Whether a cached file is the intact engine sound its name claims: its SHA-256 equals the artifact id
// and it is a mono or stereo WAV. Reads the whole file on every call; keep it off the message thread.

#include <juce_core/juce_core.h>

namespace tonekiln
{
bool verifyCachedWav (const juce::File& wav, const juce::String& expectedSha256, juce::String& error);
} // namespace tonekiln
