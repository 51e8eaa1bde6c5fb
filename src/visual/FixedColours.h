/*
 * Supplies opaque colours through small inline functions that build each value from a literal, so
 * they read no palette and share no state. Being inline, they can be included from many source
 * files without clashing at link time.
 */
#pragma once

// Colours that stay the same in both appearances: effect plots and meters, the dark LAB
// inspector and insert-list panels, and the FX badge.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual::fixed
{
inline juce::Colour plotBackground()
{
    return juce::Colour (0xFF141617);
}
inline juce::Colour plotGrid()
{
    return juce::Colour (0xFF262A2B);
}
inline juce::Colour plotLabel()
{
    return juce::Colour (0xFF8E9392);
}
inline juce::Colour plotZero()
{
    return juce::Colour (0xFF3A3E3F);
}
inline juce::Colour plotBypassed()
{
    return juce::Colour (0xFF6C7171);
}
inline juce::Colour meterTrack()
{
    return juce::Colour (0xFF222527);
}
inline juce::Colour white()
{
    return juce::Colour (0xFFFFFFFF);
}
// Fully opaque black, so a caller that wants a translucent shadow has to lower the alpha itself.
inline juce::Colour shadow()
{
    return juce::Colour (0xFF000000);
}

inline juce::Colour inspectorFill()
{
    return juce::Colour (0xFF1D2021);
}
inline juce::Colour inspectorLine()
{
    return juce::Colour (0xFF2A2D2E);
}
inline juce::Colour inspectorText()
{
    return juce::Colour (0xFFF1F0EC);
}
inline juce::Colour inspectorMuted()
{
    // Equal to plotLabel today but kept apart: changing one leaves the other as it is.
    return juce::Colour (0xFF8E9392);
}
inline juce::Colour inspectorHover()
{
    return juce::Colour (0xFF25282A);
}
inline juce::Colour inspectorDim()
{
    return juce::Colour (0xFF6C7171);
}

inline juce::Colour badgeFill()
{
    return juce::Colour (0xFF17191A);
}
inline juce::Colour badgeText()
{
    return juce::Colour (0xFFD1D3D2);
}
} // namespace tonekiln::visual::fixed
