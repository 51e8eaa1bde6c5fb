#pragma once

// The RAMPART editor's TRANSFER picture: the static curve of output level over input level
// (-60 to +6 dB on both axes) for the current settings, its threshold (or, in LIMIT, ceiling)
// marker and the live input level as a dot on the curve.

#include "lab/mixer/logic/EffectPlotArea.h"
#include "lab/mixer/logic/EffectPlotValues.h"

#include <optional>

namespace tonekiln::lab
{
/** The output level in dB of a steady input level: drive, then the ceiling in LIMIT or the
    threshold, knee, ratio and (without auto makeup) makeup otherwise, then output gain and the
    dry/wet mix. */
float rampartTransferDb (const EffectPlotValues& values, float inputDb) noexcept;

struct RampartTransferPicture
{
    std::vector<PlotGridLine> inputLines, outputLines; // vertical and horizontal, both labelled
    juce::Line<float> unity;                           // the diagonal
    std::vector<juce::Point<float>> curve;
    float markerX = 0.0f;                   // at the ceiling in LIMIT, else at the threshold
    std::optional<juce::Point<float>> live; // while the input is above -60 dB and the insert processes
};

RampartTransferPicture rampartTransferPicture (const EffectPlotArea& area, const EffectPlotValues& values,
                                               float inputLevelDb, bool bypassed);
} // namespace tonekiln::lab
