#pragma once

// The distortion editor's TRANSFER picture: the shaped output of one input sample from -1.2 to
// +1.2 in steps of 0.005, blended with the dry input by the mix, on axes of +-1.2.

#include "lab/mixer/logic/EffectPlotArea.h"
#include "lab/mixer/logic/EffectPlotValues.h"

namespace tonekiln::lab
{
struct DistortionCurvePicture
{
    std::vector<PlotGridLine> verticalLines, horizontalLines; // at -1, -0.5, 0, 0.5 and 1, unlabelled
    std::vector<juce::Point<float>> curve;
};

DistortionCurvePicture distortionCurvePicture (const EffectPlotArea& area, const EffectPlotValues& values);
} // namespace tonekiln::lab
