#pragma once

// The source row of KILN's source operations: the source button with its menu, the variation amount,
// the region's start and end (for continue: the added length) with their sliders, and the region
// editor over the source's waveform. It shows the working options and hands every edit to the
// generation screens, which keep them.

#include "app/WorkbenchGeometry.h"
#include "engine/GenerationOptions.h"
#include "generate/KilnWaveEditor.h"
#include "session/SessionView.h"

namespace tonekiln
{
class GenerationScreens;

class KilnSourceRow
{
public:
    explicit KilnSourceRow (GenerationScreens& screens);

    /** Sets the widgets up and adds them to the screen: the buttons and fields visible, the region editor and
        the sliders hidden. */
    void addTo (juce::Component& screen);

    /** Shows the options' amount, start and end; for continue the end field shows the added length. */
    void showOptions (const GenerationOptions& options, double sourceDurationSec);

    /** Shows the sample class in the hidden class box ("AUTO" when empty). */
    void showSampleClass (const juce::String& sampleClass);

    struct Screen
    {
        int mode = 0;
        GenerationOptions options;
        GenerationSource source;
        bool operationPending = false;
        bool ownSourceOnCard = false; // the card shows the draft's source, not a job's
    };
    /** What shows and what can be edited for the screen's state. */
    void refresh (const Screen& screen);

    void place (const WorkbenchGeometry& geometry);

    juce::Component& menuTarget() noexcept { return chooseWavButton; }
    bool isRegionEditorShown() const noexcept { return regionEditor.isVisible(); }

private:
    void amountTyped();
    void startTyped();
    void endTyped();
    void regionDragged (double startSec, double endSec);

    GenerationScreens& screens;

    juce::TextButton chooseWavButton{"CHOOSE WAV..."}, soundButton{"SOUND"};
    juce::ComboBox classBox;
    juce::TextEditor amountField, startField, endField;
    juce::Slider amountSlider, continuationSlider;
    KilnWaveEditor regionEditor;
};
} // namespace tonekiln
