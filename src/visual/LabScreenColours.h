#pragma once

// Colours of the LAB screen that stay the same in both appearances: the dark display card with its drop
// hint, clock and labels, the compact MASTER meter, the seek bar, the warning text of the status line and
// the clip inspector's wave glyph.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual::labscreen
{
inline juce::Colour displayCard()
{
    return juce::Colour (0xFF141617);
}
inline juce::Colour displayRule()
{
    return juce::Colour (0xFF2A2D2E);
}
inline juce::Colour displayCaption() // the drop hint and the SPEAKER label
{
    return juce::Colour (0xFFAEB2B1);
}
inline juce::Colour clockText()
{
    return juce::Colour (0xFFD1D3D2);
}

inline juce::Colour meterLabel()
{
    return juce::Colour (0xFF8E9392);
}
inline juce::Colour meterTrack()
{
    return juce::Colour (0xFF111314);
}
inline juce::Colour meterHot() // a level above 0 dB and the lit clip lamp
{
    return juce::Colour (0xFFE0705A);
}
inline juce::Colour meterPeakMark()
{
    return juce::Colour (0xFFF1F0EC);
}
inline juce::Colour clipLampOff()
{
    return juce::Colour (0xFF2A2D2E);
}

inline juce::Colour seekTrack()
{
    return juce::Colour (0xFF55595A);
}
inline juce::Colour seekPlayed() // the played part and the knob
{
    return juce::Colour (0xFFF6F5F1);
}

inline juce::Colour statusWarning()
{
    return juce::Colour (0xFFA33B25);
}

inline juce::Colour inspectorGlyph()
{
    return juce::Colour (0xFFFBFAF6);
}

inline juce::Colour addButtonHighlighted()
{
    return juce::Colour (0xFFF6F5F1);
}
inline juce::Colour addButtonText()
{
    return juce::Colour (0xFFC9CBCA);
}
} // namespace tonekiln::visual::labscreen
