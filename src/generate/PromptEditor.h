#pragma once

// The field in which the user describes a sound: several lines while it has the keyboard focus, a
// one-line preview (or the placeholder) when it has not.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln
{
class PromptEditor : public juce::TextEditor
{
public:
    PromptEditor();

    /** Called with true when the focus is gained, false when it is lost. */
    std::function<void (bool)> onFocusChange;

    static constexpr const char* placeholder = "Describe the sound you want to create...";

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paintOverChildren (juce::Graphics&) override;
};
} // namespace tonekiln
