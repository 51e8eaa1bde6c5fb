#pragma once

// The effect editor's meter strip: columns "IN", ("GR" for RAMPART,) "OUT", each with its label,
// a 10 px track, the fill (levels on the fader law from the bottom, the gain reduction from the
// top over 24 dB) and the value text.

#include "lab/mixer/logic/EffectMeterState.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tonekiln::lab
{
struct FxMeterColumn
{
    juce::String label;
    juce::Rectangle<float> labelBox, track, fill, valueBox;
    juce::String value; // one decimal; "-∞" for silent levels
};

std::vector<FxMeterColumn> fxMeterColumns (juce::Rectangle<float> bounds, const EffectMeterState& meters,
                                           bool showGainReduction);
} // namespace tonekiln::lab
