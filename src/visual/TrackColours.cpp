/*
 * Matches tokens exactly, case included; yellow and the fallback accent are read from the palette
 * at each call, so a stored result goes stale after an appearance change.
 */
#include "visual/TrackColours.h"

#include "visual/Appearance.h"

namespace tonekiln::visual
{
juce::Colour colourForTrackToken (const juce::String& token)
{
    if (token == "cyan")
        return juce::Colour (0xFF3FDBE6);
    if (token == "yellow")
        return currentPalette().yellow;
    if (token == "neutral")
        return juce::Colour (0xFFD3D6D5);
    if (token == "aqua")
        return juce::Colour (0xFF5CD0D8);
    return currentPalette().accent;
}
} // namespace tonekiln::visual
