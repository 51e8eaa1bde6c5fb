#pragma once

// Colours that stay the same in both appearances: effect plots and meters, and the dark LAB
// inspector and insert-list panels.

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
    return juce::Colour (0xFF8E9392);
}
} // namespace tonekiln::visual::fixed
