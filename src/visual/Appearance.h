#pragma once

// The process-wide appearance and palette in force. Message thread only: views read them at paint time.

#include "visual/Palette.h"

namespace tonekiln::visual
{
/** Appearance codes: 1 is dark; any other value is light (0 is the one written for light). */
constexpr int lightAppearance = 0;
constexpr int darkAppearance = 1;

int currentAppearance();
bool isDarkAppearance();
const Palette& currentPalette();

/** Shortcuts to the first eight entries of the current palette; always equal to them. */
extern const juce::Colour& paper;
extern const juce::Colour& ink;
extern const juce::Colour& muted;
extern const juce::Colour& hair;
extern const juce::Colour& accent;
extern const juce::Colour& yellow;
extern const juce::Colour& cyan;
extern const juce::Colour& stone;

/** Makes an appearance current: the dark palette for 1, the light one for anything else.
    It touches no component; the live switch is applyAppearance. */
void setAppearance (int appearance);
} // namespace tonekiln::visual
