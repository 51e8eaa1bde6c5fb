#pragma once

// The program's line icons and small shared drawings, built as vector paths on every draw so
// that they follow the palette.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tonekiln::visual
{
/** The exact, lower-case names drawNamedIcon knows. */
const juce::StringArray& namedIconNames();

/** Draws the named icon in a 20 x 20 box centred in the area (icons never scale). Unknown names draw nothing. */
void drawNamedIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);

/** Strokes a down chevron of half width w around the centre. */
void drawChevronDown (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float halfWidth);

/** Peak values (0 to 1) as vertically centred bars; barCount below 1 means one bar per peak.
    Absent or empty peaks draw nothing. */
void drawPeakBars (juce::Graphics& g, const std::vector<float>* peaks, juce::Rectangle<float> area, juce::Colour colour,
                   int barCount);

/** A nine-bar waveform placeholder for sounds without peaks. */
void drawWaveGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
} // namespace tonekiln::visual
