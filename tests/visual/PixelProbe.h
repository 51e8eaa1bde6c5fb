#pragma once

// Rendering helpers for the style tests: a widget drawn on a paper backdrop, and colour checks
// at chosen pixels.

#include "visual/Appearance.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tktest
{
/** Holds one widget over the current paper, so translucent faces are judged as they show on screen. */
class PaperBackdrop : public juce::Component
{
public:
    explicit PaperBackdrop (juce::Component& widget)
    {
        addAndMakeVisible (widget);
        setSize (widget.getRight(), widget.getBottom());
    }

    void paint (juce::Graphics& g) override { g.fillAll (tonekiln::visual::currentPalette().paper); }
};

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

/** The smallest channel distance to the colour over an area: 0 means some pixel shows it exactly. */
inline int closestInArea (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int best = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmin (best, channelDistance (image.getPixelAt (x, y), colour));
    return best;
}

inline juce::String hex (juce::Colour c)
{
    return c.toDisplayString (true);
}
} // namespace tktest
