#pragma once

// The stereo filter editor's RESPONSE picture: the filter's magnitude response on a log frequency
// axis (20 Hz to 20 kHz) and a level axis from -36 to +30 dB, the cutoff marker, and the handle
// whose height shows the resonance as the filter's Q (0.5 + 24.5 x resonance, in dB) and which a
// drag moves.

#include "lab/mixer/logic/EffectPlotArea.h"
#include "lab/mixer/logic/EffectPlotValues.h"

#include <optional>

namespace tonekiln::lab
{
struct FilterResponsePicture
{
    std::vector<PlotGridLine> frequencyLines, levelLines;
    std::vector<juce::Point<float>> curve;
    float cutoffX = 0.0f;
    juce::Point<float> handle; // drawn only while the plot is editable and the insert processes
};

FilterResponsePicture filterResponsePicture (const EffectPlotArea& area, const EffectPlotValues& values,
                                             double sampleRate);

/** The cutoff and resonance a drag to point sets: the point's frequency (20 .. 20000 Hz) and the Q
    of its level (0.5 .. 25) as resonance 0 .. 1. Empty when the area is narrower than 20 px. */
struct FilterDrag
{
    float cutoffHz;
    float resonance;
};

std::optional<FilterDrag> filterDragAt (const EffectPlotArea& area, juce::Point<float> point);
} // namespace tonekiln::lab
