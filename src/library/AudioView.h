#pragma once

// What the audition player reports about the file it was last given.

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln
{
struct AudioView
{
    juce::String name;
    juce::String error; // empty, or the sentence why nothing was installed
    juce::File file;
    double durationSec = 0.0;
    std::vector<float> peaks; // 256 values once decoded
};
} // namespace tonekiln
