#pragma once

// The mixer's rotary pan control: a drag reports every step as not final and its release (when
// the pan changed) as final; the arrow keys and a double-click report final values; a right-click
// asks the owner for the typed pan. It draws no text: its owner prints the pan text beside it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln::lab
{
class LabPanKnob : public juce::Component, public juce::SettableTooltipClient
{
public:
    LabPanKnob();

    /** Every change: (pan from -1 left to +1 right, final). */
    std::function<void (double pan, bool final)> onChange;

    /** A right-button press; it starts no drag. */
    std::function<void()> onRightClick;

    /** Sets the shown pan without reporting it. */
    void setValue (double pan);
    double getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void report (double pan, bool final);

    double value = 0.0;
    double dragStartValue = 0.0;
    juce::Point<float> dragStartPosition;
    bool dragging = false;
};
} // namespace tonekiln::lab
