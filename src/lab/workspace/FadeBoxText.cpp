#include "lab/workspace/FadeBoxText.h"

#include "lab/model/Project.h"

#include <cmath>

namespace tonekiln::lab
{
juce::int64 fadeBoxFrames (const juce::String& text, int sampleRate)
{
    const auto ms = text.retainCharacters ("0123456789.").getDoubleValue();
    // Limited before rounding: a number of thirty digits is no frame count llround can give.
    const auto frames = std::min ((double) sampleRate * std::max (0.0, ms) / 1000.0, (double) maxProjectFrames);
    return (juce::int64) std::llround (frames);
}
} // namespace tonekiln::lab
