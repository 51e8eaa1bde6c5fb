#pragma once

// The card of advanced generation settings over the whole main screen: custom-profile strength, a
// locked seed, seam repair and pitch correction. It edits a copy; APPLY hands it back.

#include "engine/GenerationOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln
{
class AdvancedPanel : public juce::Component
{
public:
    AdvancedPanel();

    std::function<void (GenerationOptions)> onApply;
    std::function<void()> onClose;

    void setOptions (const GenerationOptions& options, bool hasProfiles);
    GenerationOptions currentOptions() const;
    void validate();
    const juce::String& validationError() const noexcept { return error; }

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider strengthSlider;
    juce::TextEditor seedField;
    juce::ToggleButton lockToggle{"Lock"}, seamRepairToggle{"Seam repair"}, pitchCorrectionToggle{"Pitch correction"};
    juce::TextButton applyButton{"APPLY"}, cancelButton{"CANCEL"}, closeButton{"x"};

private:
    GenerationOptions options;
    bool hasProfiles = false;
    juce::Rectangle<int> card;
    juce::String error;
};
} // namespace tonekiln
