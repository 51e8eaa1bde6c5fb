#pragma once

// The chorus editor's MODULATION picture: the delay times of the left and right lines over two
// LFO cycles, the right line shifted by width x pi, on an axis of the delay +-10 ms (never below 0).

#include "lab/mixer/logic/EffectPlotArea.h"
#include "lab/mixer/logic/EffectPlotValues.h"

namespace tonekiln::lab
{
struct ChorusPicture
{
    double axisLowMs = 0.0, axisHighMs = 0.0;
    std::vector<PlotGridLine> timeLines; // at the axis bottom, the delay (zero colour) and the top
    std::vector<juce::Point<float>> left, right;
};

/** Times outside the axis (a short delay deeply modulated) are drawn at its edge. */
ChorusPicture chorusPicture (const EffectPlotArea& area, const EffectPlotValues& values);
} // namespace tonekiln::lab
