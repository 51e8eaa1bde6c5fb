#pragma once

// The clip AI panel: sends one LAB clip back to the sound engine as a VARIATION of the whole clip, an INPAINT
// of a region inside it or a CONTINUE after its end. Regions and continuations are in beats and bars with a
// tempo and in seconds without; GENERATE hands the settings to the owner and closes the enclosing call-out box.

#include "lab/workspace/generation/LabClipAi.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabClipAiPanel : public juce::Component
{
public:
    /** name: shown in the header (the clip's track); beatsPerBar below 2 counts as 1. */
    LabClipAiPanel (const juce::String& name, double clipSeconds, const LabClipAi& start, int beatsPerBar);

    /** GENERATE with a prompt; the returned value is not used by the panel. */
    std::function<bool (const LabClipAi&)> onGenerate;

    LabClipAi getSettings() const;
    void updateModeControls();
    void updateRegionRanges();
    void generateClicked();

    const juce::String& getHeaderText() const noexcept { return headerText; }
    /** "SENT AS "..." BPM"" or "NO TEMPO SENT". */
    juce::String tempoNote() const;

    juce::TextButton& modeButton (int index) noexcept { return *modeButtons[(size_t) index]; }
    juce::Slider& getAmountSlider() noexcept { return amount; }
    juce::Slider& getRegionFromSlider() noexcept { return regionFrom; }
    juce::Slider& getRegionToSlider() noexcept { return regionTo; }
    juce::Slider& getContinueSlider() noexcept { return continueLength; }
    juce::TextEditor& getPromptEditor() noexcept { return prompt; }
    juce::TextEditor& getTempoEditor() noexcept { return tempo; }
    juce::ComboBox& getResultsBox() noexcept { return results; }
    juce::ToggleButton& getReplaceToggle() noexcept { return replace; }
    juce::TextButton& getGenerateButton() noexcept { return generate; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    /** Seconds per slider unit: a beat with a tempo, else a second. */
    double unitSeconds() const noexcept;
    double regionTop() const;
    void tempoTyped();

    double clipSeconds;
    LabClipAi settings;
    int beatsPerBar;
    juce::String headerText;
    juce::TextButton variationButton{"VARIATION"}, inpaintButton{"INPAINT"}, continueButton{"CONTINUE"};
    std::array<juce::TextButton*, 3> modeButtons{&variationButton, &inpaintButton, &continueButton};
    juce::Slider amount, regionFrom, regionTo, continueLength;
    juce::TextEditor prompt, tempo;
    juce::ComboBox results;
    juce::ToggleButton replace{"Replace the clip with the first result"};
    juce::TextButton generate{"GENERATE"};
};
} // namespace tonekiln::lab
