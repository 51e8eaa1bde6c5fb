// The PLAY and KILN generation actions: the working recipe on screen, the commands it sends to the
// session, the KILN operation and source, GENERATE and the prompt undo.
#include "app/Workbench.h"

#include "app/SoundLookups.h"
#include "library/AudioPreview.h"
#include "session/SessionController.h"

namespace tonekiln
{
namespace
{
// Blanks the three fields that tie the options to a certain source and leaves the rest of the
// recipe as it is. Callers run it before sending options, so that the working recipe carries no
// source of its own.
void clearSourceIdentity (GenerationOptions& options)
{
    options.sourceArtifactId.clear();
    options.sourcePath.clear();
    options.sourceSha256.clear();
}
} // namespace

// Switches the working recipe to another operation and sends it to the session as a draft. It
// returns false only when there is no controller. Calling it with the current operation still
// refreshes the controls, but leaves auto-select, endSec and the source alone.
bool Workbench::setOperation (const juce::String& op)
{
    if (controller == nullptr)
        return false;

    const auto changed = liveOptions.operation != op;
    juce::String sourceId;
    if (changed)
    {
        autoSelectArmed = false;
        controller->setAutoSelectResult (false);
        // On a real change to an operation that needs a source, the selected sound is offered as
        // that source if its audio is ready; otherwise the ID stays empty.
        if (op != "text")
            if (const auto* sel = findSelectedSound (session); sel != nullptr && sel->audioReady)
                sourceId = sel->artifactId;
    }

    liveOptions.operation = op;
    pendingOperation = op;
    // Continue starts with 4 s of new sound, and the total is capped at 120 s: a 10 s source gives
    // 14, a 118 s source gives 120.
    if (changed && op == "continue" && session.source.valid)
        liveOptions.endSec = juce::jmin (session.source.durationSec + 4.0, 120.0);

    // Text has no source, so the preview lets go of it and the selected sound, if there is one, is
    // fetched again.
    if (op == "text")
    {
        previewingSource = false;
        previewKey.clear();
        if (session.selectedId.isNotEmpty())
            controller->retrieveSound (session.selectedId);
        lengthField.setText (juce::String (session.durationSec, 1), false);
    }

    clearSourceIdentity (liveOptions);
    syncKilnControls();
    controller->setDraftOptions (liveOptions, sourceId);
    updateControls();
    repaint();
    // The layout depends on the operation, so the parts are placed again after liveOptions has
    // changed.
    resized();
    return true;
}

// Makes sure the current operation can take a source: text becomes variation, and the other
// operations stay as they are. A false return means that there is no controller to send a source
// to.
bool Workbench::prepareSourceOperation()
{
    if (controller == nullptr)
        return false;
    if (liveOptions.operation == "text")
        return setOperation ("variation");
    return true;
}

void Workbench::chooseSourceWav()
{
    if (!prepareSourceOperation())
        return;
    fileChooserOpen = true;
    // The chooser is a member because it has to outlive this call: the dialog runs asynchronously
    // and the callback comes later.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose source WAV", juce::File(), "*.wav", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<Workbench> (this)] (const juce::FileChooser& chooser)
                              {
                                  if (safe == nullptr)
                                      return;
                                  safe->fileChooserOpen = false;
                                  const auto chosen = chooser.getResult();
                                  // A cancelled dialog gives an empty file. The operation is
                                  // prepared again because it may have gone back to text while the
                                  // dialog was open.
                                  if (chosen != juce::File() && safe->prepareSourceOperation())
                                      safe->controller->useSourceFile (chosen);
                              });
}

void Workbench::showSourceMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&style);
    const auto* sel = findSelectedSound (session);
    const auto hasSelection = sel != nullptr && sel->artifactId.isNotEmpty();
    menu.addItem (1, "Choose WAV...");
    menu.addItem (2, "Use selected sound", hasSelection);
    menu.addItem (3, "Remove source", session.source.valid);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&chooseWavButton),
                        [safe = juce::Component::SafePointer<Workbench> (this)] (int result)
                        {
                            // Result 0 means that the menu was dismissed without a choice.
                            if (safe == nullptr || result == 0)
                                return;
                            if (result == 1)
                                safe->chooseSourceWav();
                            else if (result == 2)
                            {
                                if (!safe->prepareSourceOperation())
                                    return;
                                // The selection is looked up afresh, since it may have changed
                                // while the menu was open and the earlier pointer belongs to that
                                // moment.
                                if (const auto* chosen = findSelectedSound (safe->session);
                                    chosen != nullptr && chosen->artifactId.isNotEmpty())
                                    safe->controller->useSourceSound (chosen->artifactId);
                            }
                            else if (result == 3)
                            {
                                safe->controller->clearSource();
                                // The preview's own record of the source is dropped along with the
                                // session's, and playback is stopped so that the removed source is
                                // not heard any longer.
                                safe->shownSourceSha256.clear();
                                safe->previewingSource = false;
                                safe->previewKey.clear();
                                safe->preview->stopAndRewind();
                            }
                        });
}

// Starts at once in the normal case. It asks first when the fate of the last request is unknown or
// its job is lost, because that job may still deliver sounds.
void Workbench::confirmGeneration()
{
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
                             .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options,
                                  [safe = juce::Component::SafePointer<Workbench> (this)] (int result)
                                  {
                                      // Only the first button, result 1, starts a job; the window
                                      // may have gone by the time the answer comes.
                                      if (safe != nullptr && result == 1)
                                          safe->startGeneration();
                                  });
}

void Workbench::startGeneration()
{
    if (controller == nullptr)
        return;
    // The results already present are noted before the request goes out, so that later ones can be
    // told from them.
    knownResultIds.clear();
    for (const auto& result : session.results)
        knownResultIds.add (result.artifactId);
    autoSelectArmed = true;
    controller->setAutoSelectResult (true);
    clearSourceIdentity (liveOptions);

    if (mode == mode::kiln)
        controller->generate (promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId(), liveOptions);
    else if (mode == mode::play)
        controller->generateForPlay (currentPlayRequest());
    updateControls();
}

// Gathers the on-screen values into one request. Outside PLAY it takes the KILN duration, so the
// mode has to be right before the call.
LabGenerationRequest Workbench::currentPlayRequest() const
{
    return {promptEditor.getText(), mode == mode::play ? playDurationSec : kilnDurationSec,
            candidatesBox.getSelectedId(), liveOptions};
}

void Workbench::pushRecipe()
{
    clearSourceIdentity (liveOptions);
    // Before draftsRestored is set, nothing is sent, so values on screen at that time do not reach
    // the session as a draft.
    if (controller != nullptr && draftsRestored)
    {
        if (mode == mode::play)
        {
            playRecipe = currentPlayRequest();
            controller->setPlayRecipe (playRecipe);
        }
        else
            controller->setDraftOptions (liveOptions, {});
    }
    updateControls();
    repaint();
}

// Sends an edit of the text, duration or variant count. Unlike pushRecipe, it sends KILN's three
// values without the options, and sends nothing in the other two modes.
void Workbench::pushPrompt()
{
    if (controller != nullptr && draftsRestored)
    {
        if (mode == mode::play)
        {
            playRecipe = currentPlayRequest();
            controller->setPlayRecipe (playRecipe);
        }
        else if (mode == mode::kiln)
        {
            kilnRecipe = {promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId(), liveOptions};
            controller->setPrompt (promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId());
        }
    }
    updateControls();
}

// Puts a whole recipe on screen without sending it. The fields are set without notification, so
// this does not come back as a user's edit, and the undo steps are cleared because they belong to
// the previous prompt.
void Workbench::applyRecipe (const LabGenerationRequest& recipe)
{
    liveOptions = recipe.options;
    promptEditor.setText (recipe.prompt, false);
    lastPrompt = recipe.prompt;
    promptUndo.clear();
    lengthField.setText (juce::String (recipe.durationSec, 2), false);
    candidatesBox.setSelectedId (recipe.variants, juce::dontSendNotification);
    if (mode == mode::play)
    {
        // PLAY generates from text only, whatever operation the recipe was saved with.
        liveOptions.operation = "text";
        playDurationSec = recipe.durationSec;
    }
    else
        kilnDurationSec = recipe.durationSec;
    // This comes last because it reads the duration and the variant count set above.
    syncKilnControls();
}

void Workbench::syncKilnControls()
{
    if (liveOptions.operation == "text")
        recipeControls.setRecipe (liveOptions, mode == mode::play ? playDurationSec : kilnDurationSec,
                                  candidatesBox.getSelectedId());
    amountField.setText (juce::String (liveOptions.amount, 2), false);
    startField.setText (juce::String (liveOptions.startSec, 2), false);
    // For continue, the end field shows only the added time: endSec 14 with a 10 s source reads
    // 4.00.
    const auto added = liveOptions.operation == "continue" ? session.source.durationSec : 0.0;
    endField.setText (juce::String (liveOptions.endSec - added, 2), false);
}

void Workbench::undoPromptEdit()
{
    if (promptUndo.isEmpty())
        return;
    lastPrompt = promptUndo[promptUndo.size() - 1];
    promptUndo.remove (promptUndo.size() - 1);
    promptEditor.setText (lastPrompt, false);
    // The text was set without notification, so the restored prompt has to be sent explicitly.
    pushPrompt();
}
} // namespace tonekiln
