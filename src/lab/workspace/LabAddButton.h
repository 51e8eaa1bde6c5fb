#pragma once

// The ADD SOUND button of the LAB's display card: a "+" and the words ADD SOUND in light text on the dark
// card, without a background of its own.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabAddButton : public juce::Button
{
public:
    LabAddButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace tonekiln::lab
