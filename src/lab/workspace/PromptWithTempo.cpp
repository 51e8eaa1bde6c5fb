/*
 * Adds a tempo to a prompt as text: "dark pad" at 92.5 becomes "dark pad, 92.5 BPM", while 0 or
 * less means no tempo.
 */
#include "lab/workspace/PromptWithTempo.h"

#include <cmath>

namespace tonekiln::lab
{
juce::String clipAiTempoText (double bpm)
{
    return bpm == std::floor (bpm) ? juce::String ((juce::int64) bpm) : juce::String (bpm, 1);
}

juce::String promptWithTempo (const juce::String& prompt, double bpm)
{
    if (bpm <= 0.0 || prompt.containsIgnoreCase ("bpm"))
        return prompt;
    return prompt + ", " + clipAiTempoText (bpm) + " BPM";
}
} // namespace tonekiln::lab
