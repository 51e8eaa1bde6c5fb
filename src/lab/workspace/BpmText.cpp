/*
 * Writes a tempo as short text, dropping decimals that say nothing.
 */
#include "lab/workspace/BpmText.h"

#include <cmath>

namespace tonekiln::lab
{
juce::String formatBpm (double bpm)
{
    if (bpm == std::floor (bpm) && std::abs (bpm) < 1.0e15)
        return juce::String ((juce::int64) bpm);
    auto text = juce::String (bpm, 3);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    // A value such as 120.0001 is "120." by now, so the point goes too.
    return text.trimCharactersAtEnd (".");
}
} // namespace tonekiln::lab
