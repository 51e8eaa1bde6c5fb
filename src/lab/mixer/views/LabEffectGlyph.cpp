/*
 * Builds the figure of an effect kind from offsets inside a fixed box around the area's centre,
 * then strokes it in one colour. The area's size is not used, so a small area is overdrawn and a
 * large one leaves a margin. A kind that matches no branch falls through to the zigzag.
 */
#include "lab/mixer/views/LabEffectGlyph.h"

#include <cmath>

namespace tonekiln::lab
{
juce::Path effectGlyphPath (const juce::String& kind, juce::Rectangle<float> area)
{
    // Half the box's width and height come off the centre: an area centred at (50, 50) gives a box
    // from (41, 42) to (59, 58).
    const auto x0 = area.getCentreX() - 9.0f;
    const auto y0 = area.getCentreY() - 8.0f;
    const auto bottom = y0 + 16.0f;
    juce::Path path;

    if (kind == "rampart")
    {
        path.addTriangle (x0 + 9.0f, y0, x0 + 18.0f, bottom, x0, bottom);
    }
    else if (kind == "stereo-filter")
    {
        path.startNewSubPath (x0, y0 + 5.0f);
        path.lineTo (x0 + 9.0f, y0 + 5.0f);
        path.quadraticTo (x0 + 13.0f, y0 + 2.0f, x0 + 18.0f, bottom);
    }
    else if (kind == "chorus")
    {
        for (const auto& [centre, phase] : {std::pair{6.0f, 0.0f}, std::pair{9.5f, 3.5f}})
        {
            for (int x = 0; x <= 18; ++x)
            {
                // The 18 steps cover one and a half sine periods, and the phase of 3.5 radians
                // sets the second wave nearly opposite the first.
                const auto angle = (float) x / 18.0f * 1.5f * juce::MathConstants<float>::twoPi + phase;
                const juce::Point<float> p{x0 + (float) x, y0 + centre + 4.0f * std::sin (angle)};
                if (x == 0)
                    path.startNewSubPath (p);
                else
                    path.lineTo (p);
            }
        }
    }
    else if (kind == "reverb")
    {
        path.startNewSubPath (x0 + 2.0f, bottom);
        path.lineTo (x0 + 2.0f, y0);
        path.startNewSubPath (x0 + 5.0f, bottom);
        path.quadraticTo (x0 + 6.0f, y0 + 3.0f, x0 + 18.0f, bottom);
    }
    else if (kind == "delay")
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto x = x0 + 2.0f + 4.6f * (float) k;
            path.startNewSubPath (x, bottom);
            // The bars shrink by 22 % of the full height per step: 16, 12.48, 8.96 and 5.44 px.
            path.lineTo (x, bottom - 16.0f * (1.0f - 0.22f * (float) k));
        }
    }
    else
    {
        path.startNewSubPath (x0, y0 + 8.0f);
        for (int j = 1; j <= 6; ++j)
            path.lineTo (x0 + 3.0f * (float) j, y0 + (j % 2 == 1 ? 2.0f : 14.0f));
    }
    return path;
}

void drawEffectGlyph (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (effectGlyphPath (kind, area),
                  juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace tonekiln::lab
