#pragma once

// The channel EQ plot: the frequency and gain grid, the EQ's response curve and one handle per
// band. The large form serves the EQ editor (labels, thick curve, outlined handles), the small form
// the channel inspector.

#include "lab/model/Project.h"

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** selectedBand -1 highlights no handle. */
void drawEqResponse (juce::Graphics& g, juce::Rectangle<float> plot, const ChannelEq& eq, double sampleRate,
                     double rangeDb, bool large, int selectedBand);
} // namespace tonekiln::lab
