#pragma once

// The 27 colours of one appearance, and the light and dark sets the program draws with.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
struct Palette
{
    juce::Colour paper, ink, muted, hair, accent, yellow, cyan, stone, surface, band, panelLine, card, inset, popup,
        button, switchTrack, switchKnob, selection, rowTint, rule, label, divider, error, backdropCentre, backdropEdge,
        accentInk, wordmark;
};

Palette lightPalette();
Palette darkPalette();

/** The swatch colours that views index with a small number derived from a sound (taken modulo 4). */
juce::Colour swatchColour (const Palette& palette, int index);
} // namespace tonekiln::visual
