#include "lab/workspace/FadeBoxText.h"

#include "lab/model/Project.h"

#include <cmath>

namespace tonekiln::lab
{
juce::int64 fadeBoxFrames (const juce::String& text, int sampleRate)
{
    const auto ms = text.retainCharacters ("0123456789.").getDoubleValue();
    const auto frames = std::llround ((double) sampleRate * std::max (0.0, ms) / 1000.0);
    return juce::jlimit ((juce::int64) 0, maxProjectFrames, (juce::int64) frames);
}
} // namespace tonekiln::lab
