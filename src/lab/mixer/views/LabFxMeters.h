#pragma once

// The effect editor's meter strip: bar meters for the input and output levels and, for RAMPART,
// the gain reduction, in the fixed dark scheme of the effect views.

#include "lab/mixer/logic/EffectMeterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabFxMeters : public juce::Component
{
public:
    void setShowGainReduction (bool show);
    bool showsGainReduction() const noexcept { return showGainReduction; }

    /** Takes the levels to show; repaints only when they changed. */
    void setLevels (const EffectMeterState& levels);
    const EffectMeterState& getLevels() const noexcept { return shown; }

    void paint (juce::Graphics&) override;

private:
    bool showGainReduction = true;
    EffectMeterState shown;
};
} // namespace tonekiln::lab
