#pragma once

// A generation prompt that carries a tempo: ", 90 BPM" is appended unless the prompt already names one.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** With bpm above 0 and no "bpm" in the prompt (any case): the prompt + ", " + the tempo + " BPM", a whole tempo
    without decimals and any other with one; otherwise the prompt unchanged. */
juce::String promptWithTempo (const juce::String& prompt, double bpm);

/** A tempo as the clip AI panel shows it: no decimals when whole, else one. */
juce::String clipAiTempoText (double bpm);
} // namespace tonekiln::lab
