#pragma once

// The LAB timeline's own dark scheme: the same in both appearances. The few palette roles it also uses
// (accent, yellow, ink, accentInk) come from the current palette.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual::timeline
{
/** The LAB display card's fill, which the timeline lies on and paints itself. */
inline juce::Colour ground()
{
    return juce::Colour (0xFF141617);
}

// Title row and ruler
inline juce::Colour titleText()
{
    return juce::Colour (0xFFB9BCBB);
}
inline juce::Colour titleLine()
{
    return juce::Colour (0xFF2C2F30);
}
inline juce::Colour majorTick()
{
    return juce::Colour (0xFF5C6162);
}
inline juce::Colour minorTick()
{
    return juce::Colour (0xFF3A3E3F);
}
inline juce::Colour rulerLabel()
{
    return juce::Colour (0xFFC4C6C5);
}
/** Time grid lines and the line under each lane. */
inline juce::Colour gridLine()
{
    return juce::Colour (0xFF222526);
}
inline juce::Colour barLine()
{
    return juce::Colour (0xFF26292A);
}
inline juce::Colour beatLine()
{
    return juce::Colour (0xFF1E2122);
}
/** The TIME or BARS pill in force. */
inline juce::Colour modeActive()
{
    return juce::Colour (0xFF3A3D3E);
}
inline juce::Colour modeActiveText()
{
    return juce::Colour (0xFFF1F0EC);
}
inline juce::Colour modeInactive()
{
    return juce::Colour (0xFF1D2021);
}
inline juce::Colour modeInactiveText()
{
    return juce::Colour (0xFFA9ADAC);
}
/** BARS without a project tempo. */
inline juce::Colour modeUnavailableText()
{
    return juce::Colour (0xFF5A5F5E);
}
inline juce::Colour tempoText()
{
    return juce::Colour (0xFF9AA09F);
}

// Loop strip
inline juce::Colour loopStrip()
{
    return juce::Colour (0xFF1B1D1E);
}
inline juce::Colour loopHint()
{
    return juce::Colour (0xFF5A5F5E);
}
inline juce::Colour loopOff()
{
    return juce::Colour (0xFF7A7F7E);
}
inline juce::Colour loopOffText()
{
    return juce::Colour (0xFF151718);
}

// Lanes and track headers
inline juce::Colour emptyText()
{
    return juce::Colour (0xFF8E9392);
}
inline juce::Colour selectedHeader()
{
    return juce::Colour (0xFF1D2021);
}
inline juce::Colour meterBackground()
{
    return juce::Colour (0xFF111314);
}
/** A meter's clip mark and a move ghost that overlaps. */
inline juce::Colour warning()
{
    return juce::Colour (0xFFE0705A);
}
inline juce::Colour gripGlyph()
{
    return juce::Colour (0xFF1B1C1C);
}
inline juce::Colour trackName()
{
    return juce::Colour (0xFFF1F0EC);
}
inline juce::Colour buttonOff()
{
    return juce::Colour (0xFF3A3D3E);
}
inline juce::Colour buttonOffText()
{
    return juce::Colour (0xFFC9CBCA);
}
inline juce::Colour muteOn()
{
    return juce::Colour (0xFFE9E7E2);
}
inline juce::Colour gainTrack()
{
    return juce::Colour (0xFF4A4E4F);
}
inline juce::Colour chevron()
{
    return juce::Colour (0xFFA9ADAC);
}
inline juce::Colour badgeFill()
{
    return juce::Colour (0xFF17191A);
}
inline juce::Colour badgeHighlight()
{
    return juce::Colour (0xFF25282A);
}
/** Outline of a badge without inserts. */
inline juce::Colour badgeIdle()
{
    return juce::Colour (0xFF6C7171);
}
inline juce::Colour badgeIdleText()
{
    return juce::Colour (0xFFD1D3D2);
}

// Clips and crossfades
/** Handles, knobs, the crossfade's fade-out and diamond, ghosts and clip captions. */
inline juce::Colour light()
{
    return juce::Colour (0xFFF6F5F1);
}
inline juce::Colour clipShade()
{
    return juce::Colour (0xFF151718);
}
/** Fade triangles and crossfade areas. */
inline juce::Colour fadeShade()
{
    return juce::Colour (0xFF0D0E0F);
}
inline juce::Colour waveform()
{
    return juce::Colour (0xFFF4F3EE);
}
inline juce::Colour loadingText()
{
    return juce::Colour (0xFF9AA09F);
}
inline juce::Colour renderingText()
{
    return juce::Colour (0xFFC9CBCA);
}
inline juce::Colour mediaErrorHatch()
{
    return juce::Colour (0xFF6B4A3F);
}
inline juce::Colour mediaErrorText()
{
    return juce::Colour (0xFFF1D6CC);
}

// Overlays
inline juce::Colour scrollTrack()
{
    return juce::Colour (0xFF2B2E2F);
}
inline juce::Colour scrollThumb()
{
    return juce::Colour (0xFF6C7171);
}
inline juce::Colour dragBubble()
{
    return juce::Colour (0xF0F6F5F1);
}
} // namespace tonekiln::visual::timeline
