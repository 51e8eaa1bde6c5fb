#pragma once

// The program's own text button. With a component id ("mode", "tool", ...) the look-and-feel draws the
// face that id names, toggled state included; without one the button draws its own pill: the accent
// for a primary button or one toggled on, else the plain button colour.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class P0Button : public juce::TextButton
{
public:
    P0Button (const juce::String& text, bool primary);

    void paintButton (juce::Graphics&, bool isHovered, bool isDown) override;

private:
    bool primary = false;
};
} // namespace tonekiln
