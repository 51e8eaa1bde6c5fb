#pragma once

// A drop shadow drawn from an image that is blurred once and kept until the shape or the shadow changes,
// so a repaint costs a copy instead of a blur.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
class CachedShadow
{
public:
    /** Draws the shadow of the path as juce::DropShadow::drawForPath does, with the whole shadow blurred
        whatever the clip. */
    void draw (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path);

private:
    juce::DropShadow shadowDrawn;
    juce::Path pathDrawn;
    juce::Image image;
    juce::Point<int> origin;
};
} // namespace tonekiln::visual
