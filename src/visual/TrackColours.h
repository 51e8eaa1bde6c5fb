#pragma once

// The colours of the LAB track colour tokens.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
/** "cyan", "yellow" (the current yellow), "neutral", "aqua"; "orange" and any other text give the current accent. */
juce::Colour colourForTrackToken (const juce::String& token);
} // namespace tonekiln::visual
