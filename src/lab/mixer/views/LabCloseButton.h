#pragma once

// The small square close cross of the LAB panels, in a plain form (palette colours) and a dark one
// for the dark channel panels. It never takes the keyboard focus; its owner handles the click.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabCloseButton : public juce::Button
{
public:
    explicit LabCloseButton (bool dark);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    const bool dark;
};
} // namespace tonekiln::lab
