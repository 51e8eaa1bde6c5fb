#pragma once

// The title an effect plot writes above its picture, from the kind and the current values.

#include "lab/mixer/logic/EffectPlotValues.h"

namespace tonekiln::lab
{
/** "TRANSFER · PUNCH", "RESPONSE · LOW PASS", "MODULATION · 0.50 Hz", "DECAY · FAR SHORE",
    "ECHOES · 1/8D · 375 ms · PING-PONG", "TRANSFER · TAPE". */
juce::String effectPlotTitle (const EffectPlotValues& values, double tempoBpm);
} // namespace tonekiln::lab
