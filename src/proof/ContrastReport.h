#pragma once

// The contrast of an appearance's main colour pairs, as the appearance proof reports it.

#include "visual/Palette.h"

namespace tonekiln
{
/** The WCAG 2 relative luminance of the colour (alpha ignored), in single precision. */
float relativeLuminance (juce::Colour colour);

/** (lighter + 0.05) / (darker + 0.05). */
float contrastRatio (juce::Colour foreground, juce::Colour background);

/** One pair's object: "pair", "fg", "bg" (RRGGBB), "ratio" (two decimals), "target", "meets" (unrounded). */
juce::var contrastPair (const juce::String& name, juce::Colour foreground, juce::Colour background, float target);

/** "appearance", the ten pairs of the palette in their order, and "below": how many miss their target. */
juce::var contrastReport (const juce::String& appearance, const visual::Palette& palette);
} // namespace tonekiln
