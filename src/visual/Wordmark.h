#pragma once

// The program's wordmark: the letters and the accent bar inside them, as vector shapes.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
struct WordmarkPaths
{
    juce::Path letters;
    juce::Path accent;
};

/** The two shapes, parsed from their path data once per process. */
const WordmarkPaths& wordmarkPaths();

/** Fits the wordmark into the area, centred with its proportions kept; letters in the colour,
    the accent bar in the red-to-yellow gradient. */
void drawWordmark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
} // namespace tonekiln::visual
