/*
 * Fills whole palettes by value for the light and dark appearances, and picks one of four swatch
 * colours from either. The dark palette starts as a copy of the light one and overwrites what
 * differs, so a field set only in the light one carries over.
 */
#include "visual/Palette.h"

namespace tonekiln::visual
{
Palette lightPalette()
{
    Palette p;
    p.paper = juce::Colour (0xFFF5F3EF);
    p.ink = juce::Colour (0xFF151514);
    p.muted = juce::Colour (0xFF706D68);
    p.hair = juce::Colour (0xFFD6D2CB);
    p.accent = juce::Colour (0xFFF75624);
    p.yellow = juce::Colour (0xFFFFD325);
    p.cyan = juce::Colour (0xFFA7E1E4);
    p.stone = juce::Colour (0xFFE3E1DD);
    p.surface = juce::Colour (0xFFFCFBF8);
    p.band = juce::Colour (0xFFF8F7F3);
    p.panelLine = juce::Colour (0xFFDCD8D2);
    p.card = juce::Colour (0xFFFBFAF7);
    p.inset = juce::Colour (0xFFFFFFFF);
    // Copies the value as it is now, so paper has to be set above, and a later change to paper
    // does not reach popup.
    p.popup = p.paper;
    // Alpha 0xA6 is 166 of 255, about 65 percent, so what lies behind the button shows through.
    p.button = p.stone.withAlpha ((juce::uint8) 0xA6);
    p.switchTrack = p.stone;
    p.switchKnob = p.paper;
    p.selection = juce::Colour (0xFFFCE4DB);
    p.rowTint = juce::Colour (0xFFFFF4EF);
    p.rule = juce::Colour (0xFFBCB7B0);
    p.label = juce::Colour (0xFF68635F);
    p.divider = juce::Colour (0xFFE6E2DD);
    p.error = juce::Colour (0xFFA33B25);
    p.backdropCentre = juce::Colour (0xFFFBFAF7);
    p.backdropEdge = juce::Colour (0xFFF0EEEA);
    p.accentInk = p.ink;
    p.wordmark = p.ink;
    return p;
}

Palette darkPalette()
{
    auto p = lightPalette(); // yellow and cyan are shared
    p.paper = juce::Colour (0xFF101214);
    p.ink = juce::Colour (0xFFF0EEE9);
    p.muted = juce::Colour (0xFF909795);
    p.hair = juce::Colour (0xFF333639);
    p.accent = juce::Colour (0xFFFF5925);
    p.stone = juce::Colour (0xFFB9BBB9);
    p.surface = juce::Colour (0xFF181B1D);
    p.band = juce::Colour (0xFF1C1F21);
    p.panelLine = juce::Colour (0xFF333639);
    p.card = juce::Colour (0xFF1A1D1F);
    p.inset = juce::Colour (0xFF1D2023);
    p.popup = juce::Colour (0xFF1C1F21);
    p.button = juce::Colour (0xFF262A2C);
    p.switchTrack = juce::Colour (0xFF3A3E40);
    p.switchKnob = juce::Colour (0xFFE9E7E2);
    p.selection = juce::Colour (0xFF3A2219);
    p.rowTint = juce::Colour (0xFF2B1D18);
    p.rule = juce::Colour (0xFF3A3D3F);
    p.label = juce::Colour (0xFFB7BAB8);
    p.divider = juce::Colour (0xFF26292B);
    p.error = juce::Colour (0xFFFF7A5C);
    p.backdropCentre = p.paper;
    p.backdropEdge = p.paper;
    // Stays dark although ink is light here, because it is drawn on the accent colour.
    p.accentInk = juce::Colour (0xFF151514);
    p.wordmark = juce::Colour (0xFFF6F7F8);
    return p;
}

juce::Colour swatchColour (const Palette& palette, int index)
{
    // C++ keeps the sign of a remainder, so 4 is added before the second one: -1 gives 3 (cyan)
    // and 5 gives 1 (stone).
    switch (((index % 4) + 4) % 4)
    {
        case 0:
            return palette.accent;
        case 1:
            return palette.stone;
        case 2:
            return palette.yellow;
        default:
            return palette.cyan;
    }
}
} // namespace tonekiln::visual
