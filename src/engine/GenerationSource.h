#pragma once

// A sound or local WAV chosen as the source of a variation, inpaint or continue.

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln
{
struct GenerationSource
{
    juce::String artifactId; // empty for a local WAV
    juce::String title;
    juce::String sha256;
    juce::String sampleClass;
    juce::String modelId;
    juce::File path; // the WAV that was inspected
    double durationSec = 0.0;
    std::vector<float> peaks; // 256 peak magnitudes over the whole source
    bool valid = false;
};
} // namespace tonekiln
