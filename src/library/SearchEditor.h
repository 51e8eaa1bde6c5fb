#pragma once

// The Library's search field: a text editor with a magnifier at its left.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class SearchEditor : public juce::TextEditor
{
public:
    void paintOverChildren (juce::Graphics&) override;
};
} // namespace tonekiln
