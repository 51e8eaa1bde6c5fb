#pragma once

// What an EQ plot draws besides its colours: the response curve's points, computed from the
// channel EQ's own response, and the gain grid with its labels.

#include "lab/mixer/logic/EqPlotMapping.h"
#include "lab/mixer/logic/FrequencyAxis.h"

#include <vector>

namespace tonekiln::lab
{
/** The curve from the response area's left edge to its right edge in 2 px steps: at each x the
    EQ's level at that x's frequency and the sample rate, on the plot's clamped gain scale. */
std::vector<juce::Point<float>> eqResponseCurve (const EqPlotMapping& mapping, const ChannelEq& eq, double sampleRate);

/** -12, -6, 0, +6, +12 dB (the 0 dB line is drawn brighter); the frequencies are frequencyGrid(). */
const std::vector<GridValue>& eqGainGrid();
} // namespace tonekiln::lab
