#pragma once

// Which parameter controls of an effect editor are dimmed, and the note they carry, for the
// current values: RAMPART's band controls in LIMIT, the distortion's crush controls, the delay's
// division and synced time, the filter's drive in CLEAN. A dimmed control still works.

#include "lab/mixer/logic/EffectPlotValues.h"

#include <optional>

namespace tonekiln::lab
{
struct ControlNote
{
    bool dimmed = false;
    juce::String note;
};

/** The note of the control of the parameter key; empty when the control keeps what it has. */
std::optional<ControlNote> effectControlNote (const EffectPlotValues& values, const juce::String& key, double tempoBpm);

/** "120" for a whole tempo, else one decimal ("90.5"). */
juce::String tempoText (double tempoBpm);
} // namespace tonekiln::lab
