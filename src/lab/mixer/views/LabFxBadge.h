#pragma once

// The insert-count pill of the mixer strips and the timeline's track headers.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** "FX n" in the accent while the channel has inserts, "+ FX" otherwise, with a dot while its
    channel EQ is on; a lighter fill while hovered. */
void drawFxBadge (juce::Graphics& g, juce::Rectangle<float> area, int insertCount, bool eqOn, bool hovered);
} // namespace tonekiln::lab
