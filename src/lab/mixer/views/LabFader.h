#pragma once

// The mixer's vertical gain fader on the fixed dB law: a drag reports each step that changes the
// gain as not final and its release (when the gain changed) as final; keys and a double-click
// report final values.

#include "lab/mixer/views/LabGestureControl.h"

namespace tonekiln::lab
{
/** onChange reports (gain in dB, final); -120 dB is silence. */
class LabFader : public LabGestureControl
{
public:
    LabFader();

    /** Sets the shown gain without reporting it. */
    void setValue (double dB) { showValue (dB); }
    double getValue() const noexcept { return value; }

    /** The 4 px track, centred, from 10 px below the top to 10 px above the bottom. */
    juce::Rectangle<float> trackBounds() const noexcept;

    /** The cap, centred on the track at the gain's position. */
    juce::Rectangle<float> capBounds() const noexcept;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
};
} // namespace tonekiln::lab
