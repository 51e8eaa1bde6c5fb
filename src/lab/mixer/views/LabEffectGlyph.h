#pragma once

// The small figure of an effect kind (an 18 x 16 stroke drawing) that the process shelf, the
// effect browser and the effect editor draw beside an effect's name.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** The figure of the kind centred in the area; a zigzag for kinds without a figure of their own. */
juce::Path effectGlyphPath (const juce::String& kind, juce::Rectangle<float> area);

/** Strokes the figure 1.5 px wide with curved joints and rounded ends. */
void drawEffectGlyph (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> area, juce::Colour colour);
} // namespace tonekiln::lab
