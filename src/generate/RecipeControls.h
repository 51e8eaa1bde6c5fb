#pragma once

// The recipe bar of the text operation: sound class, free length or loop tempo and musical length,
// root note, candidates, model and, in KILN, the optional prompt tags. It edits its own copy of the
// options and reports every change through onChange.

#include "engine/GenerationOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln
{
/** "n beats" for counts that are not whole bars, else "1 bar" or "n bars". */
juce::String musicalLengthLabel (int beats);

/** The decimal value of a length or tempo field: digits and at most one "." with a digit, else 0. */
double fieldDecimal (const juce::String& text);

class RecipeControls : public juce::Component
{
public:
    RecipeControls();

    std::function<void (GenerationOptions options, double durationSec, int variants)> onChange;

    /** Shows a recipe without calling onChange. */
    void setRecipe (GenerationOptions options, double durationSec, int variants);
    void notifyChanged();
    juce::String lengthError() const;
    void setDetailsVisible (bool shown);
    bool detailsVisible() const noexcept { return showDetails; }

    /** Enables the Music model item; disabling it while selected falls back to Sound and reports it. */
    void setMusicAvailable (bool available);

    const GenerationOptions& getOptions() const noexcept { return options; }
    double getDurationSec() const noexcept { return durationSec; }
    int getVariants() const noexcept { return variants; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox classBox, rootBox, candidatesBox, beatsBox, modelBox, trackTypeBox;
    juce::TextEditor lengthField, tempoField, genreField, instrumentsField, moodField;
    juce::Slider lengthSlider, tempoSlider;
    juce::ToggleButton loopToggle{"Loop"}, duoToggle{"Duo"};

private:
    void reshowAndNotify();
    void updateBeatItems();
    void showOrHide (juce::Component& control, bool shown);

    GenerationOptions options;
    double durationSec = 4.0;
    int variants = 4;
    bool suppressNotify = false;
    bool showDetails = true;
};
} // namespace tonekiln
