#pragma once

// The controller of the PLAY and KILN screens: the working recipe of each (prompt, length, candidates
// and options), restored from the session's first snapshot and sent back to the session with every
// change; the KILN operation and its source; the prompt with its undo; GENERATE, CANCEL and the
// advanced panel.

#include "app/WorkbenchGeometry.h"
#include "app/generation/KilnSourceRow.h"
#include "app/generation/PromptUndo.h"
#include "engine/LabGenerationRequest.h"
#include "generate/AdvancedPanel.h"
#include "generate/PromptEditor.h"
#include "generate/RecipeControls.h"
#include "visual/Palette.h"

#include <array>

namespace tonekiln
{
class ScreenHost;

class GenerationScreens
{
public:
    explicit GenerationScreens (ScreenHost& owner);

    /** Sets the widgets up and adds them to the screen; keys also hears the prompt's keys. */
    void addTo (juce::Component& screen, juce::KeyListener& keys);
    /** Before the screen goes: the prompt reports no more focus changes, and keys no longer hears it. */
    void detach (juce::KeyListener& keys);
    /** The panels built before the stored appearance was applied take its colours. */
    void recolour (const visual::Palette& before, const visual::Palette& after);

    //==============================================================================
    // The working recipe
    bool setOperation (const juce::String& operation);
    bool prepareSourceOperation();
    void chooseSourceWav();
    void showSourceMenu();
    void confirmGeneration();
    void startGeneration();
    LabGenerationRequest currentPlayRequest() const;
    void pushRecipe();
    void pushPrompt();
    void applyRecipe (const LabGenerationRequest& recipe);
    void syncKilnControls();
    void undoPromptEdit();

    /** Puts the options on screen as the working ones, without sending them to the session. */
    void showOptions (const GenerationOptions& options);

    /** Leaving PLAY or KILN keeps that screen's recipe; entering one shows its recipe (both once the
        session's drafts were restored). */
    void keepRecipeOf (int leavingMode);
    void showRecipeOf (int enteredMode);

    /** This part of a session snapshot: the drafts from the first restored one, the options of an
        operation the session has taken up, and a new source. */
    void applySnapshot (const SessionView& session);
    bool hasRestoredDrafts() const noexcept { return draftsRestored; }

    // What the source row edits.
    void setAmount (double amount) { liveOptions.amount = amount; }
    void setRegionStart (double startSec) { liveOptions.startSec = startSec; }
    void setRegionEnd (double endSec) { liveOptions.endSec = endSec; }
    double sourceDurationSec() const;

    //==============================================================================
    void refresh();
    /** Gives the source operations' buttons their face as modes of KILN. */
    void titleSourceOperations();
    void place (const WorkbenchGeometry& geometry, juce::Rectangle<int> screen);
    void paintOperationBar (juce::Graphics& g, const WorkbenchGeometry& geometry) const;
    void paintRecipeFrame (juce::Graphics& g, const WorkbenchGeometry& geometry) const;

    //==============================================================================
    // Keys
    bool isAdvancedPanelShown() const noexcept { return advancedPanel.isVisible(); }
    void closeAdvancedPanel();
    /** GENERATE, as a click on it, when it is enabled. */
    void generateByKey();
    /** The prompt, the length field or the candidates box has the keyboard focus. */
    bool hasTypingFocus() const;
    void focusPrompt() { promptEditor.grabKeyboardFocus(); }

    //==============================================================================
    const GenerationOptions& getLiveOptions() const noexcept { return liveOptions; }
    const juce::String& getPendingOperation() const noexcept { return pendingOperation; }
    bool isPromptFocused() const noexcept { return promptFocused; }
    bool canUndoPrompt() const noexcept { return promptUndo.canUndo(); }
    bool isRegionEditorShown() const noexcept { return sourceRow.isRegionEditorShown(); }
    juce::String getPromptText() const { return promptEditor.getText(); }
    const PromptEditor& getPromptEditor() const noexcept { return promptEditor; }
    AdvancedPanel& getAdvancedPanel() noexcept { return advancedPanel; }
    KilnSourceRow& getSourceRow() noexcept { return sourceRow; }

private:
    void promptEdited();
    void promptFocusChanged (bool focused);
    void recipeChanged (GenerationOptions options, double durationSec, int variants);
    void cancelClicked();
    void toggleAdvancedPanel();
    void advancedApplied (GenerationOptions options);
    double durationOf (int mode) const;

    ScreenHost& owner;

    LabGenerationRequest playRecipe, kilnRecipe;
    double playDurationSec = 4.0, kilnDurationSec = 4.0;
    GenerationOptions liveOptions;
    PromptUndo promptUndo;
    juce::String pendingOperation;
    juce::String shownSourceSha256;
    bool draftsRestored = false, initialSourcePreviewDone = false;
    bool promptFocused = false;

    std::array<juce::TextButton, 4> operationButtons;
    juce::TextButton generateButton{"GENERATE"}, cancelButton{"CANCEL"};
    juce::TextButton advancedButton{"ADVANCED +"};
    PromptEditor promptEditor;
    juce::TextEditor lengthField;
    juce::ComboBox candidatesBox;
    RecipeControls recipeControls;
    AdvancedPanel advancedPanel;
    KilnSourceRow sourceRow{*this};
};
} // namespace tonekiln
