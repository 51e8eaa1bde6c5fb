#pragma once

// The fixed dark scheme of the mixer view, its strips, faders and pan knobs: the same in both
// appearances. Only the accent, the yellow and the ink come from the current palette.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab::mixerColours
{
inline juce::Colour text() // names, gains, the active density label, a peak hold under 0 dB
{
    return juce::Colour (0xFFF1F0EC);
}
inline juce::Colour label() // header texts, scale labels, "L" and "R", the MASTER note
{
    return juce::Colour (0xFF8E9392);
}
inline juce::Colour bright() // arrows, the "0" of the scale, the badge text without inserts
{
    return juce::Colour (0xFFD1D3D2);
}
inline juce::Colour panText()
{
    return juce::Colour (0xFF9AA09F);
}
inline juce::Colour chevron()
{
    return juce::Colour (0xFFA9ADAC);
}
inline juce::Colour line() // strip borders, dividers, the fader track, the scroll track
{
    return juce::Colour (0xFF2A2D2E);
}
inline juce::Colour thumb() // the scroll thumb, the knob's hot outline, the badge outline without inserts
{
    return juce::Colour (0xFF6C7171);
}
inline juce::Colour densityFill()
{
    return juce::Colour (0xFF3A3D3E);
}
inline juce::Colour trackStrip()
{
    return juce::Colour (0xFF17191A);
}
inline juce::Colour masterStrip()
{
    return juce::Colour (0xFF1A1C1D);
}
inline juce::Colour badgeHover()
{
    return juce::Colour (0xFF25282A);
}
inline juce::Colour glyph() // the wave glyph inside the track circle
{
    return juce::Colour (0xFF1B1C1C);
}
inline juce::Colour over() // meter segments above 0 dB, holds above 0 dB, the lit clip light
{
    return juce::Colour (0xFFE0705A);
}
inline juce::Colour unlit() // meter segments and the clip light when dark
{
    return juce::Colour (0xFF222527);
}
inline juce::Colour capShadow()
{
    return juce::Colour (0xFF0B0C0D);
}
inline juce::Colour cap()
{
    return juce::Colour (0xFFECEAE5);
}
inline juce::Colour capHot()
{
    return juce::Colour (0xFFFFFFFF);
}
inline juce::Colour knobFill()
{
    return juce::Colour (0xFF121415);
}
inline juce::Colour knobOutline()
{
    return juce::Colour (0xFF4A4E4F);
}
} // namespace tonekiln::lab::mixerColours
