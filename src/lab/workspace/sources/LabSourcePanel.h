#pragma once

// The ADD SOUND panel: a movable, resizable card over the LAB with four tabs. CREATE describes a new sound and
// asks the engine for candidates, LIBRARY searches and filters the kept sounds, FILES opens the WAV chooser and
// RENDERS lists this project's renders. It knows the engine only through the last status it was given.

#include "engine/LabGenerationRequest.h"
#include "lab/workspace/LabEngineStatus.h"
#include "lab/workspace/sources/LabSourceList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabSourcePanel : public juce::Component
{
public:
    /** The resize grip in the panel's bottom-right corner. */
    class Corner : public juce::ResizableCornerComponent, public juce::SettableTooltipClient
    {
    public:
        Corner (juce::Component& panel, juce::ComponentBoundsConstrainer& constrainer);

        std::function<void()> onResized;

        void paint (juce::Graphics&) override;
        void mouseDrag (const juce::MouseEvent&) override;
    };

    enum Tab
    {
        createTab = 0,
        libraryTab = 1,
        filesTab = 2,
        rendersTab = 3
    };

    LabSourcePanel();

    std::function<void()> onClose, onChooseFiles, onCancel, onOpenSetup;
    std::function<void (const LabGenerationRequest&)> onGenerate;

    LabSourceList libraryList, rendersList;

    void setEngineStatus (const LabEngineStatus& status);
    void setProjectTempo (double bpm, bool hasTempo);
    void setLibraryItems (std::vector<SourceItem> items);
    void applyFilter();
    void showTab (int newTab);
    void updateGenerateState();
    void generateClicked();
    LabGenerationRequest requestFromForm() const;

    int getTab() const noexcept { return tab; }
    bool isSetupMode() const noexcept { return setupMode; }
    bool isPlacedByUser() const noexcept { return placedByUser; }
    void clearPlacedByUser() noexcept { placedByUser = false; }
    /** Keeps the panel's present bounds at every layout, as a move or resize by the user does. */
    void markPlacedByUser() noexcept { placedByUser = true; }
    const juce::String& getBlockingText() const noexcept { return blockingText; }
    /** The CREATE tab's status line as painted. */
    juce::String statusLineText() const;
    juce::TextEditor& getPromptEditor() noexcept { return prompt; }
    juce::TextEditor& getTempoEditor() noexcept { return tempo; }
    juce::ComboBox& getModelBox() noexcept { return model; }
    juce::TextEditor& getSearchEditor() noexcept { return search; }
    juce::ComboBox& getClassFilterBox() noexcept { return classFilter; }
    juce::Slider& getStrengthSlider() noexcept { return strength; }
    juce::TextButton& getGenerateButton() noexcept { return generateButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    bool inTitleStrip (juce::Point<int> p) const;
    void loopClicked();

    bool setupMode = false;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ComponentDragger dragger;
    bool placedByUser = false, dragging = false;

    juce::TextButton createButton{"CREATE"}, libraryButton{"LIBRARY"}, filesButton{"FILES"}, rendersButton{"RENDERS"},
        closeButton{"X"}, generateButton{"GENERATE"}, cancelButton{"CANCEL"}, settingsButton{"SETTINGS +"},
        chooseFilesButton{"CHOOSE WAV FILES..."};
    double projectTempo = 0.0;
    bool projectHasTempo = false;
    juce::TextEditor prompt, duration, tempo, seed, search;
    juce::ComboBox type, model, sampleClass, candidates, rootNote, loopLength, classFilter;
    juce::ToggleButton loop{"Loop"};
    juce::Slider strength;

    std::vector<SourceItem> libraryItems;
    juce::StringArray classNames;
    LabEngineStatus status;
    juce::String blockingText;
    int tab = createTab;
    bool settingsExpanded = false;

    Corner corner{*this, constrainer};
};
} // namespace tonekiln::lab
