/*
 * Runs the generation controls around one live set of options, which PLAY and KILN share and which
 * is swapped for the stored recipe when the screen changes. An edit updates the live options or a
 * duration, is pushed to the session controller and ends in a control update. The session answers
 * with snapshots, from which applySnapshot restores the drafts once and later takes over source
 * values. Nothing is pushed before that restore, so the start-up defaults cannot overwrite saved
 * drafts. Widgets are filled without notification, so that showing a value does not push it back.
 */
#include "app/generation/GenerationScreens.h"

#include "app/FileChooserSlot.h"
#include "app/ScreenHost.h"
#include "app/ScreenWidgets.h"
#include "app/SoundLookups.h"
#include "app/audition/AuditionCard.h"
#include "app/audition/PendingSelection.h"
#include "generate/GenerateReadiness.h"
#include "library/AudioPreview.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/RecolourTree.h"
#include "visual/Style.h"

namespace tonekiln
{
namespace
{
// The order is that of the operation buttons and their captions: addTo and refresh pair the
// entries by index, so a change here must be made in all three.
const char* const operations[] = {"text", "variation", "inpaint", "continue"};

// Takes away what identifies the source but leaves amount, start and end alone. It runs before
// options are sent, because the source is named to the controller by separate calls or arguments.
void clearSourceIdentity (GenerationOptions& options)
{
    options.sourceArtifactId.clear();
    options.sourcePath.clear();
    options.sourceSha256.clear();
}

// False for "text" and equally for an operation name that is not listed, so paintRecipeFrame draws
// no source labels for either.
bool isSourceOperation (const juce::String& op)
{
    return op == "variation" || op == "inpaint" || op == "continue";
}
} // namespace

GenerationScreens::GenerationScreens (ScreenHost& w) : owner (w) {}

void GenerationScreens::addTo (juce::Component& screen, juce::KeyListener& keys)
{
    const auto& p = visual::currentPalette();

    const char* operationNames[] = {"TEXT TO AUDIO", "AUDIO TO AUDIO", "INPAINT", "CONTINUE"};
    for (size_t i = 0; i < operationButtons.size(); ++i)
        operationButtons[i].setButtonText (operationNames[i]);
    operationButtons[0].setToggleState (true, juce::dontSendNotification);
    generateButton.setComponentID ("primary");
    advancedButton.setComponentID ("text");
    addScreenButtons (screen, {&operationButtons[0], &operationButtons[1], &operationButtons[2], &operationButtons[3],
                               &generateButton, &cancelButton, &advancedButton});

    promptEditor.setReturnKeyStartsNewLine (true);
    promptEditor.setTitle ("Sound description");
    promptEditor.setTextToShowWhenEmpty (PromptEditor::placeholder, p.muted);
    promptEditor.setColour (juce::TextEditor::textColourId, p.ink);
    promptEditor.setFont (visual::monoFont (12.0f));
    promptEditor.setIndents (18, 12);
    screen.addAndMakeVisible (promptEditor);

    setUpNumberField (lengthField, "4.0", 6, "Duration in seconds");
    screen.addAndMakeVisible (lengthField);
    // The item id is the number of candidates itself, so getSelectedId can be passed on as the
    // count. Ids start at 1 because a ComboBox uses 0 for no selection.
    for (int n = 1; n <= 4; ++n)
        candidatesBox.addItem (juce::String (n), n);
    candidatesBox.setSelectedId (4, juce::dontSendNotification);
    candidatesBox.setTitle ("Number of candidates");
    screen.addAndMakeVisible (candidatesBox);

    // Both panels are added hidden; refresh shows the recipe bar for text operations, and the
    // advanced panel waits for its button.
    screen.addChildComponent (recipeControls);
    screen.addChildComponent (advancedPanel);
    sourceRow.addTo (screen);
    promptEditor.addKeyListener (&keys);

    // The operation name is copied into the callback, which outlives this loop.
    for (size_t i = 0; i < operationButtons.size(); ++i)
        operationButtons[i].onClick = [this, op = juce::String (operations[i])] { setOperation (op); };
    generateButton.onClick = [this] { confirmGeneration(); };
    cancelButton.onClick = [this] { cancelClicked(); };
    promptEditor.onTextChange = [this] { promptEdited(); };
    promptEditor.onFocusChange = [this] (bool focused) { promptFocusChanged (focused); };
    recipeControls.onChange = [this] (GenerationOptions options, double durationSec, int variants)
    { recipeChanged (std::move (options), durationSec, variants); };
    // The text of the field is not parsed here: pushPrompt sends the stored duration of the
    // current screen, and the field merely displays a length.
    lengthField.onTextChange = [this] { pushPrompt(); };
    candidatesBox.onChange = [this] { pushPrompt(); };
    advancedButton.onClick = [this] { toggleAdvancedPanel(); };
    advancedPanel.onApply = [this] (GenerationOptions options) { advancedApplied (std::move (options)); };
    advancedPanel.onClose = [this] { closeAdvancedPanel(); };
}

void GenerationScreens::detach (juce::KeyListener& keys)
{
    // The callback reaches the screen through the owner, so it is dropped before a focus loss
    // during teardown could trigger a layout. The listener is removed because the editor keeps a
    // plain pointer to it.
    promptEditor.onFocusChange = nullptr;
    promptEditor.removeKeyListener (&keys);
}

void GenerationScreens::recolour (const visual::Palette& before, const visual::Palette& after)
{
    for (juce::Component* composite : std::initializer_list<juce::Component*>{&recipeControls, &advancedPanel})
        visual::recolourTree (*composite, before, after);
}

//==============================================================================
// The prompt, the recipe bar and the advanced panel.

void GenerationScreens::promptEdited()
{
    // Text set before the drafts arrive is no edit of the user's draft and gets no undo step;
    // applyRecipe resets the undo when the draft is shown.
    if (draftsRestored)
        promptUndo.edited (promptEditor.getText());
    pushPrompt();
}

void GenerationScreens::promptFocusChanged (bool focused)
{
    // Stored before the layout and repaint, so that code asking isPromptFocused during either sees
    // the new state.
    promptFocused = focused;
    owner.screen().resized();
    owner.screen().repaint();
}

void GenerationScreens::recipeChanged (GenerationOptions options, double durationSec, int variants)
{
    // While a source operation is on screen the hidden bar can only report the Music item falling
    // back to Sound; its copy of the text recipe must not replace the source operation's options.
    if (liveOptions.operation != "text")
    {
        // The model is the one value taken over. With inpaint on screen, for example, the
        // operation and the region in liveOptions survive a report from the hidden bar.
        liveOptions.modelId = options.modelId;
        pushRecipe();
        return;
    }
    // The options and the duration are stored before the pushes below, which build their requests
    // from these members and not from the arguments.
    liveOptions = std::move (options);
    (owner.getMode() == mode::kiln ? kilnDurationSec : playDurationSec) = durationSec;
    lengthField.setText (juce::String (durationSec, 2), false);
    candidatesBox.setSelectedId (variants, juce::dontSendNotification);
    // In KILN the two pushes complement each other: the first sends the options, the second the
    // prompt, length and count. The first also clears the source identity, so the second stores
    // cleaned options in kilnRecipe.
    pushRecipe();
    pushPrompt();
}

void GenerationScreens::toggleAdvancedPanel()
{
    if (advancedPanel.isVisible())
        advancedPanel.setVisible (false);
    else
        advancedPanel.setOptions (liveOptions, !owner.getSession().profiles.isEmpty());
    owner.updateControls();
}

void GenerationScreens::advancedApplied (GenerationOptions options)
{
    const auto& profiles = owner.getSession().profiles;
    // The first profile is used when the strength is above zero: strength 0.5 with two profiles
    // gives profiles[0], while strength 0 or an empty list gives an empty adapter id. The list is
    // checked before it is indexed.
    options.adapterId = options.strength > 0.0 && !profiles.isEmpty() ? profiles[0] : juce::String();
    liveOptions = std::move (options);
    pushRecipe();
    syncKilnControls();
    advancedPanel.setVisible (false);
    owner.updateControls();
}

void GenerationScreens::closeAdvancedPanel()
{
    advancedPanel.setVisible (false);
    owner.updateControls();
}

void GenerationScreens::generateByKey()
{
    // The key obeys the same readiness as the mouse, as refresh last set it. The click is posted,
    // so confirmGeneration runs after this method has returned.
    if (generateButton.isEnabled())
        generateButton.triggerClick();
}

bool GenerationScreens::hasTypingFocus() const
{
    // Passing true also counts a focused child, such as the label inside the combo box.
    return promptEditor.hasKeyboardFocus (true) || lengthField.hasKeyboardFocus (true) ||
           candidatesBox.hasKeyboardFocus (true);
}

//==============================================================================
// The operation and its source.

bool GenerationScreens::setOperation (const juce::String& op)
{
    auto* controller = owner.getController();
    // Without a controller nothing has been changed yet, and false tells prepareSourceOperation's
    // callers to stop.
    if (controller == nullptr)
        return false;
    const auto& session = owner.getSession();

    // Compared before the operation is overwritten below. Choosing the current operation again
    // neither disarms auto-selection nor offers the selected sound as source.
    const auto changed = liveOptions.operation != op;
    juce::String sourceId;
    if (changed)
    {
        owner.disarmAutoSelect();
        // A switch to a source operation proposes the selected sound, provided its audio is ready;
        // otherwise the id stays empty.
        if (op != "text")
            if (const auto* sel = findSelectedSound (session); sel != nullptr && sel->audioReady)
                sourceId = sel->artifactId;
    }

    liveOptions.operation = op;
    // Marks the switch as unanswered until a snapshot carries the same operation. Until then
    // refresh reports it as pending to the readiness check and the source row.
    pendingOperation = op;
    // Starts with four seconds added, within a total of 120: a source of 30 s gives an end of 34
    // s, and one of 118 s gives 120 s rather than 122 s.
    if (changed && op == "continue" && session.source.valid)
        liveOptions.endSec = juce::jmin (session.source.durationSec + 4.0, 120.0);

    if (op == "text")
    {
        // Text has no source, so the card lets go of it and the selected sound, if there is one,
        // is fetched again.
        owner.getAudition().forgetSource();
        if (session.selectedId.isNotEmpty())
            controller->retrieveSound (session.selectedId);
        lengthField.setText (juce::String (session.durationSec, 1), false);
    }

    // The options go out without a source identity; the separate sourceId argument carries the
    // proposed sound.
    clearSourceIdentity (liveOptions);
    syncKilnControls();
    controller->setDraftOptions (liveOptions, sourceId);
    owner.updateControls();
    owner.screen().repaint();
    owner.screen().resized();
    return true;
}

bool GenerationScreens::prepareSourceOperation()
{
    if (owner.getController() == nullptr)
        return false;
    // Choosing a source makes no sense for text, so text becomes variation. Inpaint, continue and
    // variation stay as they are, and true means that a controller exists.
    if (liveOptions.operation == "text")
        return setOperation ("variation");
    return true;
}

void GenerationScreens::chooseSourceWav()
{
    if (!prepareSourceOperation())
        return;
    // The dialog returns at once and its callback runs later. The callback holds a plain this, so
    // the screen's SafePointer has to be tested before any member is touched.
    owner.getChooser().launch (
        "Choose source WAV", juce::File(), "*.wav",
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this] (const juce::File& chosen)
        {
            if (safe == nullptr)
                return;
            // An empty file means the dialog was cancelled. The operation is prepared a second
            // time because it may have gone back to text while the dialog was open.
            if (chosen != juce::File() && prepareSourceOperation())
                owner.getController()->useSourceFile (chosen);
        });
}

void GenerationScreens::showSourceMenu()
{
    const auto& session = owner.getSession();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&owner.getStyle());
    const auto* sel = findSelectedSound (session);
    // This decides whether the entry is enabled at the moment the menu opens; the callback looks
    // the selection up again, since a snapshot may have changed it by then.
    const auto hasSelection = sel != nullptr && sel->artifactId.isNotEmpty();
    menu.addItem (1, "Choose WAV...");
    menu.addItem (2, "Use selected sound", hasSelection);
    menu.addItem (3, "Remove source", session.source.valid);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sourceRow.menuTarget()),
                        [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this] (int result)
                        {
                            // Result 0 is a menu dismissed without a choice.
                            if (safe == nullptr || result == 0)
                                return;
                            if (result == 1)
                                chooseSourceWav();
                            else if (result == 2)
                            {
                                if (!prepareSourceOperation())
                                    return;
                                if (const auto* chosen = findSelectedSound (owner.getSession());
                                    chosen != nullptr && chosen->artifactId.isNotEmpty())
                                    owner.getController()->useSourceSound (chosen->artifactId);
                            }
                            else if (result == 3)
                            {
                                owner.getController()->clearSource();
                                // Forgetting the hash lets the same file count as new when it is
                                // chosen again; otherwise applySnapshot would find it unchanged
                                // and not preview it.
                                shownSourceSha256.clear();
                                owner.getAudition().forgetSource();
                                owner.getPreview().stopAndRewind();
                            }
                        });
}

double GenerationScreens::sourceDurationSec() const
{
    return owner.getSession().source.durationSec;
}

//==============================================================================
// GENERATE.

void GenerationScreens::confirmGeneration()
{
    const auto& session = owner.getSession();
    // Asks first when the fate of the previous request is unknown or its job is lost, the same
    // condition under which refresh labels the button NEW JOB. In other cases the generation
    // starts directly.
    if (!session.submissionUnknown && session.jobState != "lost")
    {
        startGeneration();
        return;
    }
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Start another generation?")
                             .withMessage ("The previous request may still be running. Starting a new job can create "
                                           "another set of sounds.")
                             .withButton ("Start new job")
                             .withButton ("Cancel")
                             .withAssociatedComponent (&owner.screen());
    juce::AlertWindow::showAsync (
        options,
        [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this] (int result)
        {
            // The answer comes later, so the screen may be gone. Any result but 1, the first
            // button, starts nothing.
            if (safe != nullptr && result == 1)
                startGeneration();
        });
}

void GenerationScreens::cancelClicked()
{
    if (auto* controller = owner.getController())
        controller->cancelJob();
}

void GenerationScreens::startGeneration()
{
    auto* controller = owner.getController();
    if (controller == nullptr)
        return;
    // The results present now are recorded before the request goes out, so that a sound already
    // listed is not mistaken for the first result of the new job.
    owner.getSelection().arm (owner.getSession().results);
    controller->setAutoSelectResult (true);
    clearSourceIdentity (liveOptions);

    const auto mode = owner.getMode();
    // KILN passes its values one by one, PLAY as a single request; each uses the duration kept for
    // its own screen.
    if (mode == mode::kiln)
        controller->generate (promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId(), liveOptions);
    else if (mode == mode::play)
        controller->generateForPlay (currentPlayRequest());
    owner.updateControls();
}

//==============================================================================
// The recipes of PLAY and KILN.

double GenerationScreens::durationOf (int mode) const
{
    // Every mode except PLAY reads the KILN duration, the library included.
    return mode == mode::play ? playDurationSec : kilnDurationSec;
}

LabGenerationRequest GenerationScreens::currentPlayRequest() const
{
    // The duration follows the owner's current mode, so this is a PLAY request only while PLAY is
    // shown; the callers here test that first.
    return {promptEditor.getText(), durationOf (owner.getMode()), candidatesBox.getSelectedId(), liveOptions};
}

void GenerationScreens::pushRecipe()
{
    clearSourceIdentity (liveOptions);
    auto* controller = owner.getController();
    // Before the restore the controls hold start-up defaults, so nothing is sent, though the
    // screen is still updated below.
    if (controller != nullptr && draftsRestored)
    {
        if (owner.getMode() == mode::play)
        {
            // The kept copy and the sent one are the same request, so returning to PLAY shows what
            // the session was last given.
            playRecipe = currentPlayRequest();
            controller->setPlayRecipe (playRecipe);
        }
        else
            controller->setDraftOptions (liveOptions, {});
    }
    owner.updateControls();
    owner.screen().repaint();
}

void GenerationScreens::pushPrompt()
{
    auto* controller = owner.getController();
    if (controller != nullptr && draftsRestored)
    {
        // Unlike pushRecipe this names both modes, so nothing is stored or sent while the library
        // is shown.
        if (owner.getMode() == mode::play)
        {
            playRecipe = currentPlayRequest();
            controller->setPlayRecipe (playRecipe);
        }
        else if (owner.getMode() == mode::kiln)
        {
            // The local recipe includes the options, but the call below sends just the text,
            // length and count; KILN options travel through setDraftOptions.
            kilnRecipe = {promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId(), liveOptions};
            controller->setPrompt (promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId());
        }
    }
    owner.updateControls();
}

void GenerationScreens::applyRecipe (const LabGenerationRequest& recipe)
{
    liveOptions = recipe.options;
    // Set without notification, since promptEdited would record the restored text as an edit and
    // push it back.
    promptEditor.setText (recipe.prompt, false);
    promptUndo.reset (recipe.prompt);
    lengthField.setText (juce::String (recipe.durationSec, 2), false);
    candidatesBox.setSelectedId (recipe.variants, juce::dontSendNotification);
    // Reads the owner's mode, so the host must have switched modes before it calls showRecipeOf;
    // otherwise the duration would land in the other screen's member.
    if (owner.getMode() == mode::play)
    {
        // PLAY offers no operation buttons, so a recipe stored with another operation is shown as
        // text.
        liveOptions.operation = "text";
        playDurationSec = recipe.durationSec;
    }
    else
        kilnDurationSec = recipe.durationSec;
    // Comes last because it reads the duration and the candidate count set above.
    syncKilnControls();
}

void GenerationScreens::syncKilnControls()
{
    // The recipe bar describes text recipes and is left untouched during a source operation, while
    // the source row is given the options in either case.
    if (liveOptions.operation == "text")
        recipeControls.setRecipe (liveOptions, durationOf (owner.getMode()), candidatesBox.getSelectedId());
    sourceRow.showOptions (liveOptions, sourceDurationSec());
}

void GenerationScreens::undoPromptEdit()
{
    if (!promptUndo.canUndo())
        return;
    // Changing the text silently keeps the undo from being recorded as a new edit, which is why
    // the push has to be made by hand.
    promptEditor.setText (promptUndo.undo(), false);
    pushPrompt();
}

void GenerationScreens::showOptions (const GenerationOptions& options)
{
    liveOptions = options;
    // Fills the bar even for a source operation, which syncKilnControls alone would skip.
    recipeControls.setRecipe (options, durationOf (owner.getMode()), candidatesBox.getSelectedId());
    syncKilnControls();
}

void GenerationScreens::keepRecipeOf (int leavingMode)
{
    if (!draftsRestored)
        return;
    // The durations are chosen by the argument and not by the owner's mode, so this works before
    // and after the host switches. It must run before showRecipeOf, which overwrites the shared
    // widgets and liveOptions.
    if (leavingMode == mode::play)
        playRecipe = {promptEditor.getText(), playDurationSec, candidatesBox.getSelectedId(), liveOptions};
    else if (leavingMode == mode::kiln)
        kilnRecipe = {promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId(), liveOptions};
}

void GenerationScreens::showRecipeOf (int enteredMode)
{
    // For any other mode the widgets keep their contents.
    if (draftsRestored && (enteredMode == mode::play || enteredMode == mode::kiln))
        applyRecipe (enteredMode == mode::play ? playRecipe : kilnRecipe);
}

void GenerationScreens::applySnapshot (const SessionView& session)
{
    const auto mode = owner.getMode();
    const auto& src = session.source;

    // The worker publishes its blank view before it has read the session file; only a restored view
    // may fill the screen's drafts.
    if (!draftsRestored && session.restored)
    {
        playRecipe = session.playRecipe;
        kilnRecipe = {session.prompt, session.durationSec, session.variants, session.draftOptions};
        draftsRestored = true;
        applyRecipe (mode == mode::play ? playRecipe : kilnRecipe);
        // A source that comes with the restored drafts is marked as already shown, so the check
        // for a new source below does not fire for it.
        shownSourceSha256 = src.sha256;
    }

    auto skipNewSource = false;
    // A snapshot taken before the switch still names the old operation and is passed over: with
    // "inpaint" pending, one that says "text" changes nothing here.
    if (pendingOperation.isNotEmpty() && pendingOperation == session.draftOptions.operation)
    {
        // Outside KILN liveOptions belongs to another screen, so the values go into the stored
        // KILN recipe. Amount, start and end alone are copied, which keeps other options edited
        // since the request.
        auto& target = mode == mode::kiln ? liveOptions : kilnRecipe.options;
        target.amount = session.draftOptions.amount;
        target.startSec = session.draftOptions.startSec;
        target.endSec = session.draftOptions.endSec;
        // Cleared once the answer has been used, so later snapshots cannot overwrite values the
        // user goes on to edit in the source row.
        pendingOperation.clear();
        if (mode == mode::kiln)
        {
            syncKilnControls();
            if (liveOptions.operation != "text")
            {
                if (src.valid)
                    owner.getAudition().previewSource();
                else
                    skipNewSource = true;
            }
        }
    }

    if (!skipNewSource && src.valid && shownSourceSha256 != src.sha256)
    {
        // A source that changes during a job ends auto-selection, so that the job's result does
        // not take the player away from it.
        if (session.jobActive)
            owner.getSelection().disarm();
        shownSourceSha256 = src.sha256;
        auto& target = mode == mode::kiln ? liveOptions : kilnRecipe.options;
        // The region belongs to the source and is replaced with it; the amount does not depend on
        // the source and stays.
        target.startSec = session.draftOptions.startSec;
        target.endSec = session.draftOptions.endSec;
        if (mode == mode::kiln)
        {
            syncKilnControls();
            if (liveOptions.operation != "text")
                owner.getAudition().previewSource();
            owner.screen().resized();
        }
    }

    if (draftsRestored && !initialSourcePreviewDone)
    {
        // Set whether or not a preview follows, so entering KILN later does not trigger the
        // start-up preview.
        initialSourcePreviewDone = true;
        const auto op = liveOptions.operation;
        // Inpaint and continue preview a valid source at once. Variation does so when no sound is
        // selected; with one selected, the card is left to that sound.
        if (mode == mode::kiln && src.valid &&
            (op == "inpaint" || op == "continue" || (session.selectedId.isEmpty() && op != "text")))
            owner.getAudition().previewSource();
    }
}

//==============================================================================
// On screen.

void GenerationScreens::refresh()
{
    const auto& session = owner.getSession();
    const auto mode = owner.getMode();
    const auto library = mode == mode::library;
    const auto kiln = mode == mode::kiln;
    const auto& op = liveOptions.operation;
    const auto text = op == "text";
    const auto& src = session.source;
    const auto pending = pendingOperation.isNotEmpty();

    for (size_t i = 0; i < operationButtons.size(); ++i)
    {
        operationButtons[i].setVisible (kiln);
        operationButtons[i].setToggleState (op == operations[i], juce::dontSendNotification);
    }

    promptEditor.setVisible (!library);
    generateButton.setVisible (!library);
    // Text shows the recipe bar, with its own length and count, and source operations show the
    // separate candidates box instead.
    recipeControls.setVisible (!library && text);
    recipeControls.setMusicAvailable (session.musicAvailable);

    lengthField.setVisible (op == "variation" && !library);
    lengthField.setReadOnly (true);
    // A source operation displays the source's length, so 7.5 s reads "7.50"; liveOptions and the
    // stored durations are not changed by it.
    if (!text && src.valid)
        lengthField.setText (juce::String (src.durationSec, 2), false);
    candidatesBox.setVisible (!library && !text);
    advancedButton.setVisible (!library);

    GenerateInputs generate;
    generate.libraryShown = library;
    generate.kilnShown = kiln;
    generate.engineReady = session.ready;
    generate.jobActive = session.jobActive;
    generate.operationPending = pending;
    generate.prompt = promptEditor.getText();
    generate.options = liveOptions;
    // The bar is hidden during a source operation, and an error left in it must not block GENERATE
    // then.
    generate.lengthError = text ? recipeControls.lengthError() : juce::String();
    generate.sourceValid = src.valid;
    generate.sourceDurationSec = src.durationSec;
    const auto readiness = generateReadiness (generate);
    generateButton.setEnabled (readiness.enabled);
    generateButton.setTooltip (readiness.reason);
    generateButton.setButtonText (session.submissionUnknown || session.jobState == "lost" ? "NEW JOB" : "GENERATE");
    cancelButton.setVisible (!library && session.jobActive);
    cancelButton.setEnabled (session.jobActive);
    advancedButton.setButtonText (advancedPanel.isVisible() ? "ADVANCED -" : "ADVANCED +");

    KilnSourceRow::Screen row;
    row.mode = mode;
    row.options = liveOptions;
    row.source = src;
    row.operationPending = pending;
    row.ownSourceOnCard = owner.getAudition().showsDraftSource();
    sourceRow.refresh (row);
}

void GenerationScreens::titleSourceOperations()
{
    // Starts at 1 to leave out the text button. The titles, which screen readers announce, are
    // copied from the captions, so addTo must have set those first.
    for (size_t i = 1; i < operationButtons.size(); ++i)
    {
        operationButtons[i].setComponentID ("mode");
        operationButtons[i].setTitle (operationButtons[i].getButtonText());
    }
}

void GenerationScreens::place (const WorkbenchGeometry& g, juce::Rectangle<int> screen)
{
    for (size_t k = 0; k < operationButtons.size(); ++k)
        operationButtons[k].setBounds (g.operationButtons[k]);
    cancelButton.setBounds (g.cancel);

    // Switched when the value differs, and before the bounds are set, so the bar is sized with its
    // details already in the right state.
    if (g.details != recipeControls.detailsVisible())
        recipeControls.setDetailsVisible (g.details);
    recipeControls.setBounds (g.recipeControls);
    lengthField.setBounds (g.lengthField);
    candidatesBox.setBounds (g.candidatesBox);
    sourceRow.place (g);
    promptEditor.setBounds (g.promptEditor);
    generateButton.setBounds (g.generate);
    advancedButton.setBounds (g.advanced);

    // The panel covers the whole screen area and is raised above the widgets while open; false
    // keeps it from taking the keyboard focus.
    advancedPanel.setBounds (screen);
    if (advancedPanel.isVisible())
        advancedPanel.toFront (false);
}

void GenerationScreens::paintOperationBar (juce::Graphics& g, const WorkbenchGeometry& geometry) const
{
    if (owner.getMode() != mode::kiln)
        return;
    const auto& p = visual::currentPalette();
    const auto bar = geometry.operationBar;
    g.setColour (p.hair);
    g.drawHorizontalLine ((int) bar.getY(), bar.getX(), bar.getRight());
    g.drawHorizontalLine ((int) bar.getBottom(), bar.getX(), bar.getRight());
    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.5f, juce::Font::bold));
    g.drawText ("OPERATION", juce::Rectangle<float> (bar.getX(), bar.getY(), 76.0f, bar.getHeight()),
                juce::Justification::centredLeft, true);
}

void GenerationScreens::paintRecipeFrame (juce::Graphics& g, const WorkbenchGeometry& geometry) const
{
    const auto& p = visual::currentPalette();
    const auto& op = liveOptions.operation;
    const auto frame = geometry.recipeFrame;
    g.setColour (p.hair);
    g.drawHorizontalLine ((int) frame.getY(), frame.getX(), frame.getRight());
    g.drawHorizontalLine ((int) frame.getBottom(), frame.getX(), frame.getRight());
    // The two rules above frame the recipe for text as well; the heading and column labels belong
    // to source operations.
    if (!isSourceOperation (op))
        return;

    g.setColour (p.label);
    g.setFont (visual::monoFont (10.5f, juce::Font::bold));
    g.drawText ("01 / GENERATION RECIPE", juce::Rectangle<float> (frame.getX(), frame.getY() + 5.0f, 300.0f, 24.0f),
                juce::Justification::centredLeft, true);

    const char* variationLabels[] = {"SOURCE WAV", "VARIATION AMOUNT", "DURATION / SECONDS", "VARIANTS"};
    const char* inpaintLabels[] = {"SOURCE WAV", "START / SECONDS", "END / SECONDS", "VARIANTS"};
    const char* continueLabels[] = {"SOURCE WAV", "SOURCE END / SECONDS", "ADD / SECONDS", "VARIANTS"};
    // The last choice can only be "continue", because the return above has ruled out other names.
    const auto* labels = op == "variation" ? variationLabels : op == "inpaint" ? inpaintLabels : continueLabels;
    // Four equal columns: in a frame 800 wide d is 200, so the second label starts 212 from the
    // left edge and is 182 wide, and the line before it stands at 188, clear of the first label's
    // end at 182.
    const auto d = frame.getWidth() * 0.25f;
    g.setColour (p.muted);
    g.setFont (visual::monoFont (9.5f));
    for (int i = 0; i < 4; ++i)
        g.drawText (labels[i],
                    juce::Rectangle<float> (i * d + frame.getX() + (i > 0 ? 12.0f : 0.0f), frame.getY() + 29.0f,
                                            d - 18.0f, 18.0f),
                    juce::Justification::centredLeft, true);
    g.setColour (p.hair);
    for (int i = 1; i < 4; ++i)
        g.drawVerticalLine ((int) (i * d + frame.getX() - 12.0f), frame.getY() + 37.0f, frame.getBottom() - 12.0f);
}
} // namespace tonekiln
