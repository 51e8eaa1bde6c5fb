#pragma once

// The rounded panel the channel and effect views stand on: the palette's surface, outlined in its
// panel line.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** Filled with corner radius 10 and outlined 1 px, inset half a pixel. */
void drawSurfacePanel (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace tonekiln::lab
