#pragma once

// The mixer's vertical gain fader on the fixed dB law: a drag reports every step as not final and
// its release (when the gain changed) as final; keys and a double-click report final values.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln::lab
{
class LabFader : public juce::Component, public juce::SettableTooltipClient
{
public:
    LabFader();

    /** Every change: (gain in dB, final). */
    std::function<void (double dB, bool final)> onChange;

    /** Sets the shown gain without reporting it. */
    void setValue (double dB);
    double getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }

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
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void report (double dB, bool final);

    double value = 0.0; // dB; -120 is silence
    double dragStartValue = 0.0;
    float dragStartY = 0.0f;
    bool dragging = false;
};
} // namespace tonekiln::lab
