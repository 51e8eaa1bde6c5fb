#pragma once

// An opaque image drawn untransformed: where the graphics paint into an image with the software renderer at a
// whole-pixel offset, within a clip of rectangles, its rows are copied into the target; elsewhere it is drawn as
// Graphics::drawImageAt draws it. The framework blends every pixel of an image it draws, which costs a frame's
// worth of fills several times over for a window-sized image.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
/** Draws the part source of the image, every pixel of which is opaque, with its top-left at the point, at full
    opacity. */
void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, juce::Point<int> at);
} // namespace tonekiln::visual
