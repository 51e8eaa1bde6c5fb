#pragma once

// The mixer's rotary pan control: a drag reports each step that changes the pan as not final and
// its release (when the pan changed) as final; the arrow keys and a double-click report final values; a right-click
// asks the owner for the typed pan. It draws no text: its owner prints the pan text beside it.

#include "lab/mixer/views/LabGestureControl.h"

#include <functional>

namespace tonekiln::lab
{
/** onChange reports (pan from -1 left to +1 right, final). */
class LabPanKnob : public LabGestureControl
{
public:
    LabPanKnob();

    /** A right-button press; it starts no drag. */
    std::function<void()> onRightClick;

    /** Sets the shown pan without reporting it. */
    void setValue (double pan);
    double getValue() const noexcept { return value; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
};
} // namespace tonekiln::lab
