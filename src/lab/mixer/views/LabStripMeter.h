#pragma once

// A mixer strip's stereo meter bars and peak holds, as an opaque component of its own over the strip, so that
// a meter tick repaints the bars alone and nothing of the strip or the mixer behind them. It draws in the
// strip's coordinates from the strip's layout and meter state; clicks go through to the strip.

#include "lab/mixer/logic/MeterState.h"
#include "lab/mixer/logic/MixerStripLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabStripMeter : public juce::Component
{
public:
    /** The strip's meter state and layout, which outlive the meter; a MASTER meter takes the palette's accent. */
    LabStripMeter (const MeterState& meter, const MixerStripLayout& layout, bool isMaster);

    /** The area it covers in the strip: the bars' column. */
    static juce::Rectangle<int> boundsIn (const MixerStripLayout& layout);

    /** A track meter's bar colour; repaints on a change. */
    void setBarColour (juce::Colour colour);

    void paint (juce::Graphics&) override;

private:
    const MeterState& meter;
    const MixerStripLayout& layout;
    const bool isMaster;
    juce::Colour barColour;
};
} // namespace tonekiln::lab
