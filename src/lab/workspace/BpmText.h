#pragma once

// How the LAB writes a tempo: the tempo boxes, the status lines and the prompts.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** A whole value as an integer ("120"), otherwise three decimals without trailing zeros ("92.5", "128.125"). */
juce::String formatBpm (double bpm);
} // namespace tonekiln::lab
