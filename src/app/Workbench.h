#pragma once

// The main window's content: the four modes of the program.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class Workbench : public juce::Component
{
public:
    Workbench();
    ~Workbench() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workbench)
};
} // namespace tonekiln
