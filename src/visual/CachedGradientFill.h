#pragma once

// A gradient filling a component's bounds, rendered once into an image and copied on each repaint until
// the gradient or the size changes.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
class CachedGradientFill
{
public:
    /** Fills (0, 0, width, height) with the gradient as Graphics::fillAll with that gradient does. */
    void fill (juce::Graphics& g, const juce::ColourGradient& gradient, int width, int height);

private:
    juce::ColourGradient gradientDrawn;
    juce::Image image;
};
} // namespace tonekiln::visual
