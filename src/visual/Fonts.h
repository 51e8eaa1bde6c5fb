#pragma once

// The program's two fonts. Every view takes its fonts from here, never from a family name.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::visual
{
/** Ordinary text: Liberation Sans (Arial's metrics); style flag 1 is bold. */
juce::Font uiFont (float height, int styleFlags = juce::Font::plain);

/** Numeric read-outs, captions, status lines and shortcut texts: Liberation Mono. */
juce::Font monoFont (float height, int styleFlags = juce::Font::plain);
} // namespace tonekiln::visual
