#pragma once

// The program's own text button: a plain or primary (accent) pill that draws itself without the look-and-feel.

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
