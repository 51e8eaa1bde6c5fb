#pragma once

// The LAB transport's thin seek bar: a track with a knob at how far the playhead is through the project. A
// click, a drag or the arrow keys ask the owner to seek; the bar keeps no transport state of its own.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln::lab
{
class LabSeek : public juce::Component
{
public:
    LabSeek();

    /** Called with the asked-for fraction (0 to 1) of the project; the owner seeks and sets position. */
    std::function<void (double fraction)> onSeek;

    /** Where the knob stands, 0 to 1; written by the owner. */
    double position = 0.0;

    /** Asks for the fraction under x: the track runs from 11 px to 11 px before the right edge. */
    void seekToX (float x);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
};
} // namespace tonekiln::lab
