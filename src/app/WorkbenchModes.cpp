// The Workbench between construction and teardown: switching modes, applying every session snapshot,
// refreshing every control from the snapshot and the mode, and the 20 Hz timer.
#include "app/Workbench.h"

#include "app/SoundLookups.h"
#include "engine/GenerationRequest.h"
#include "generate/GenerateReadiness.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"
#include "session/SessionController.h"

namespace tonekiln
{
namespace
{
bool isRegionOperation (const juce::String& op)
{
    return op == "inpaint" || op == "continue";
}

/** An icon button's tooltip is also its accessible title. */
void describe (juce::Button& button, const juce::String& text)
{
    button.setTooltip (text);
    button.setTitle (text);
}
} // namespace

bool Workbench::previewHoldsAudio() const
{
    return previewView.durationSec > 0.0;
}

void Workbench::setMode (int newMode)
{
    if (newMode == mode)
        return;

    if (newMode == mode::lab)
        preview->stop();
    if (mode == mode::lab)
        labWorkspace->getEngine().getClock().pause();
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();

    const auto* sel = findSelectedSound (session);
    const auto selReady = sel != nullptr && sel->audioReady;

    if (mode == mode::lab && previewKey.startsWith ("lab:"))
    {
        preview->stopAndRewind();
        previewKey.clear();
        previewView = {};
        if (selReady)
        {
            previewKey = sel->artifactId;
            preview->load (sel->file, false);
        }
    }

    if (draftsRestored)
    {
        if (mode == mode::play)
            playRecipe = {promptEditor.getText(), playDurationSec, candidatesBox.getSelectedId(), liveOptions};
        else if (mode == mode::kiln)
            kilnRecipe = {promptEditor.getText(), kilnDurationSec, candidatesBox.getSelectedId(), liveOptions};
    }

    autoSelectArmed = false;
    controller->setAutoSelectResult (false);

    if (newMode != mode::kiln && previewingSource)
    {
        if (selReady)
            showInPreview (false);
        else
        {
            pendingSeekSec = -1.0;
            previewingSource = false;
            preview->stopAndRewind();
            previewView = {};
            previewKey.clear();
        }
    }

    mode = newMode;
    if (draftsRestored && (mode == mode::play || mode == mode::kiln))
        applyRecipe (mode == mode::play ? playRecipe : kilnRecipe);

    volumeSlider.setVisible (false);
    updateControls();
    resized();
    repaint();
}

void Workbench::applySessionView (SessionView view)
{
    const auto pendingMatches = pendingSelectionId.isEmpty() || pendingSelectionId == view.selectedId;
    session = std::move (view);

    if (session.jobId.isNotEmpty() && session.jobSource.valid)
        sourcesByJob[session.jobId] = session.jobSource;
    if (!pendingMatches)
        session.selectedId = pendingSelectionId;

    // The worker publishes its blank view before it has read the session file; only a restored view
    // may fill the screen's drafts.
    const auto& src = session.source;
    if (!draftsRestored && session.restored)
    {
        firstViewApplied = true;
        freshStart = session.starterSeeded;
        playRecipe = session.playRecipe;
        kilnRecipe = {session.prompt, session.durationSec, session.variants, session.draftOptions};
        draftsRestored = true;
        applyRecipe (mode == mode::play ? playRecipe : kilnRecipe);
        shownSourceSha256 = src.sha256;
    }

    auto skipNewSource = false;
    if (pendingOperation.isNotEmpty() && pendingOperation == session.draftOptions.operation)
    {
        auto& target = mode == mode::kiln ? liveOptions : kilnRecipe.options;
        target.amount = session.draftOptions.amount;
        target.startSec = session.draftOptions.startSec;
        target.endSec = session.draftOptions.endSec;
        pendingOperation.clear();
        if (mode == mode::kiln)
        {
            syncKilnControls();
            if (liveOptions.operation != "text")
            {
                if (src.valid)
                    previewSource();
                else
                    skipNewSource = true;
            }
        }
    }

    if (!skipNewSource && src.valid && shownSourceSha256 != src.sha256)
    {
        if (session.jobActive)
            autoSelectArmed = false;
        shownSourceSha256 = src.sha256;
        auto& target = mode == mode::kiln ? liveOptions : kilnRecipe.options;
        target.startSec = session.draftOptions.startSec;
        target.endSec = session.draftOptions.endSec;
        if (mode == mode::kiln)
        {
            syncKilnControls();
            if (liveOptions.operation != "text")
                previewSource();
            resized();
        }
    }

    if (draftsRestored && !initialSourcePreviewDone)
    {
        initialSourcePreviewDone = true;
        const auto op = liveOptions.operation;
        if (mode == mode::kiln && src.valid &&
            (isRegionOperation (op) || (session.selectedId.isEmpty() && op != "text")))
            previewSource();
    }

    const auto* sel = findSelectedSound (session);
    const auto selReady = sel != nullptr && sel->audioReady;
    auto loaded = false;
    if (mode != mode::lab && selReady && pendingMatches && sel->artifactId != previewKey)
    {
        const auto newToJob = !knownResultIds.contains (sel->artifactId);
        const auto wanted = (autoSelectArmed && newToJob) || pendingSelectionId.isNotEmpty();
        if (!previewingSource || wanted)
        {
            const auto play =
                pendingSelectionId == sel->artifactId || (autoSelectArmed && session.jobId.isNotEmpty() && newToJob);
            thumbnails->allowRetry (sel->artifactId);
            pendingSeekSec = -1.0;
            resumeAfterSeek = false;
            previewingSource = false;
            previewKey = sel->artifactId;
            previewView = {};
            preview->load (sel->file, play);
            pendingSelectionId.clear();
            if (play)
                autoSelectArmed = false;
            loaded = true;
        }
    }
    if (!loaded && pendingMatches && session.selectedId == pendingSelectionId)
        pendingSelectionId.clear();

    lab::LabEngineStatus status;
    status.connected = session.connected;
    status.ready = session.ready;
    status.busy = session.jobActive;
    status.busyWithLabJob = session.jobSurface == "lab";
    status.smallMusicAvailable = session.musicAvailable;
    status.customProfilesInstalled = !session.profiles.isEmpty();
    status.busyJobLabel = session.status;
    status.jobMessage = session.notice;
    status.jobState = session.jobState;
    status.jobId = session.jobId;
    labWorkspace->setEngineStatus (status);
    const auto& bounce = session.bounceOutcome;
    labWorkspace->onLibraryBounceResult (bounce.requestId, bounce.succeeded, bounce.name, bounce.message);
    labWorkspace->setSources (lab::makeSourceItems (session.library, lab::SourceItem::librarySound),
                              lab::makeSourceItems (session.labResults, lab::SourceItem::generationResult));

    rebuildLibraryList();
    updateControls();
    repaint();
}

void Workbench::updateControls()
{
    const auto library = mode == mode::library;
    const auto lab = mode == mode::lab;
    const auto kiln = mode == mode::kiln;
    const auto& op = liveOptions.operation;
    const auto text = op == "text";
    const auto region = isRegionOperation (op);
    const auto& src = session.source;
    const auto* sel = findSelectedSound (session);
    const auto selReady = sel != nullptr && sel->audioReady;
    const auto jobSourceKnown = sel != nullptr && sourcesByJob.count (sel->jobId) > 0;
    const auto pending = pendingOperation.isNotEmpty();

    const char* operations[] = {"text", "variation", "inpaint", "continue"};
    for (int i = 0; i < 3; ++i)
        modeTabs[(size_t) i].setToggleState (mode == i, juce::dontSendNotification);
    for (int i = 0; i < 4; ++i)
    {
        operationButtons[(size_t) i].setVisible (kiln);
        operationButtons[(size_t) i].setToggleState (op == operations[i], juce::dontSendNotification);
    }

    for (auto& tile : resultTiles)
        tile.setVisible (!library);
    promptEditor.setVisible (!library);
    generateButton.setVisible (!library);
    soundButton.setVisible (false);
    classBox.setVisible (false);
    recipeControls.setVisible (!library && text);
    recipeControls.setMusicAvailable (session.musicAvailable);

    chooseWavButton.setVisible (!library && !text);
    if (src.valid)
    {
        auto effective = liveOptions;
        effective.sourceModelId = src.modelId;
        chooseWavButton.setButtonText (src.title + juce::String::fromUTF8 ("  \xc2\xb7  ") +
                                       (effectiveModelId (effective) == "small-music" ? "Music" : "Sound"));
    }
    else
        chooseWavButton.setButtonText ("CHOOSE WAV...");

    amountField.setVisible (!library && op == "variation");
    startField.setVisible (!library && region);
    startField.setEnabled (op == "inpaint" && !pending);
    if (op == "continue")
        startField.setText (juce::String (src.durationSec, 2), false);
    endField.setVisible (!library && region);

    sourceButton.setVisible (kiln && !text);
    resultButton.setVisible (kiln && !text);
    sourceButton.setEnabled (src.valid || jobSourceKnown);
    resultButton.setEnabled (selReady);
    sourceButton.setButtonText (jobSourceKnown ? "SOURCE" : "DRAFT SOURCE");
    sourceButton.setToggleState (previewingSource && (previewingJobSource || !(kiln && region)),
                                 juce::dontSendNotification);
    resultButton.setToggleState (!previewingSource, juce::dontSendNotification);

    lengthField.setVisible (op == "variation" && !library);
    lengthField.setReadOnly (true);
    if (!text && src.valid)
        lengthField.setText (juce::String (src.durationSec, 2), false);
    candidatesBox.setVisible (!library && !text);
    advancedButton.setVisible (!library);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &allSoundsButton, &recentFacetButton, &favoritesButton, &collectionsButton, &filtersButton, &sortButton,
             &galleryButton, &listButton, &previousPageButton, &nextPageButton, &currentPageButton, &openInKilnButton,
             &volumeButton, &searchField})
        c->setVisible (library);
    listBox.setVisible (library && listView);
    emptyLabel.setVisible (library && shownSounds.empty());
    emptyLabel.setText (searchField.getText().isNotEmpty() || classFilter.isNotEmpty()
                            ? "No matching sounds. Clear search or filters to show everything."
                            : "Keep a sound to begin your collection.",
                        juce::dontSendNotification);
    for (int i = 0; i < 18; ++i)
        pageTiles[(size_t) i].setVisible (library && !listView && (size_t) (i + libraryPage * 18) < shownSounds.size());

    GenerateInputs generate;
    generate.libraryShown = library;
    generate.kilnShown = kiln;
    generate.engineReady = session.ready;
    generate.jobActive = session.jobActive;
    generate.operationPending = pending;
    generate.prompt = promptEditor.getText();
    generate.options = liveOptions;
    generate.lengthError = text ? recipeControls.lengthError() : juce::String();
    generate.sourceValid = src.valid;
    generate.sourceDurationSec = src.durationSec;
    const auto readiness = generateReadiness (generate);
    generateButton.setEnabled (readiness.enabled);
    generateButton.setTooltip (readiness.reason);

    for (auto* field : {&amountField, &endField})
        field->setEnabled (!pending);
    chooseWavButton.setEnabled (!pending);
    classBox.setEnabled (!pending);
    generateButton.setButtonText (session.submissionUnknown || session.jobState == "lost" ? "NEW JOB" : "GENERATE");
    cancelButton.setVisible (!library && session.jobActive);
    cancelButton.setEnabled (session.jobActive);

    editSourceButton.setVisible (kiln && region);
    editSourceButton.setToggleState (previewingSource && !previewingJobSource, juce::dontSendNotification);
    const auto showRegion = kiln && region && previewingSource && !previewingJobSource && src.valid;
    regionEditor.setVisible (showRegion);
    if (showRegion)
        regionEditor.setSource (op, src.durationSec, liveOptions.startSec, liveOptions.endSec, src.peaks);

    const auto audible = (previewingSource || (selReady && previewKey == session.selectedId)) &&
                         previewView.durationSec > 0.0 && previewView.error.isEmpty();
    for (juce::Component* c : std::initializer_list<juce::Component*>{&transportButton, &stopButton, &seekBar})
        c->setEnabled (audible);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&transportButton, &exportButton, &seekBar})
        c->setVisible (!lab);
    transportButton.setComponentID (library ? "transport-circle" : "transport");
    stopButton.setVisible (!library);
    keepButton.setVisible (!library);
    moreButton.setVisible (!library);
    keepButton.setEnabled (!previewingSource && selReady && !sel->kept && !session.keeping && session.ready);
    keepButton.setToggleState (sel != nullptr && sel->kept, juce::dontSendNotification);
    const auto exportable = !previewingSource && selReady && !session.exporting;
    exportButton.setEnabled (exportable);
    exportButton.setComponentID (library ? "icon:export" : "dark:export");
    saveButton.setEnabled (exportable);
    openInKilnButton.setEnabled (selReady);
    moreButton.setEnabled (selReady && !previewingSource);

    engineChip.setEnabled (!session.jobActive);
    engineChip.setButtonText (session.ready ? "ENGINE READY" : session.connected ? "LOADING" : "ENGINE OFFLINE");
    undoButton.setEnabled (!library && !promptUndo.isEmpty());
    redoButton.setVisible (false);

    allSoundsButton.setToggleState (!recentOnly, juce::dontSendNotification);
    recentFacetButton.setToggleState (recentOnly, juce::dontSendNotification);
    galleryButton.setToggleState (!listView, juce::dontSendNotification);
    listButton.setToggleState (listView, juce::dontSendNotification);
    const auto pages = juce::jmax (1, pageCount());
    previousPageButton.setEnabled (libraryPage > 0);
    nextPageButton.setEnabled (libraryPage + 1 < pages);
    currentPageButton.setButtonText (juce::String (libraryPage + 1));
    currentPageButton.setToggleState (true, juce::dontSendNotification);
    pageCountButton.setButtonText (juce::String (pages));
    pageCountButton.setVisible (library && pageCount() > 2 && libraryPage + 1 < pageCount());

    advancedButton.setButtonText (advancedPanel.isVisible() ? "ADVANCED -" : "ADVANCED +");
    reviewButton.setVisible (session.reviewPending && !session.results.empty());
    reviewButton.setButtonText ("REVIEW " + juce::String ((int) session.results.size()) + " NEW SOUNDS");

    amountSlider.setVisible (kiln && op == "variation");
    amountSlider.setValue (juce::jlimit (0.01, 1.0, liveOptions.amount), juce::dontSendNotification);
    continuationSlider.setVisible (kiln && op == "continue");
    continuationSlider.setRange (0.01, juce::jmax (120.0 - src.durationSec, 0.011), 0.01);
    continuationSlider.setValue (juce::jmax (liveOptions.endSec - src.durationSec, 0.01), juce::dontSendNotification);
    continuationSlider.setEnabled (src.valid && src.durationSec < 120.0);

    seekBar.position =
        previewView.durationSec > 0.0 ? juce::jlimit (0.0, 1.0, preview->positionSec() / previewView.durationSec) : 0.0;
    seekBar.onDarkPanel = !library;
    seekBar.repaint();

    modeTabs[3].setToggleState (lab, juce::dontSendNotification);
    labWorkspace->setVisible (lab);
    if (lab && labWorkspace->getParentComponent() == nullptr)
        addChildComponent (*labWorkspace);
    else if (!lab && labWorkspace->getParentComponent() != nullptr)
        removeChildComponent (labWorkspace.get());
    if (lab)
        updateLabControls();
    else
    {
        describe (openButton, "Open source WAV");
        describe (saveButton, "Export selected WAV");
        describe (undoButton, "Undo prompt edit");
        redoButton.setVisible (false);
    }

    refreshQuickStart();
}

void Workbench::updateLabControls()
{
    const juce::Component* kept[] = {&engineChip,  &openButton,     &saveButton,       &undoButton,
                                     &redoButton,  &settingsButton, &modeTabs[0],      &modeTabs[1],
                                     &modeTabs[2], &modeTabs[3],    labWorkspace.get()};
    for (auto* child : getChildren())
        if (std::find (std::begin (kept), std::end (kept), child) == std::end (kept))
            child->setVisible (false);

    openButton.setEnabled (true);
    saveButton.setEnabled (true);
    describe (openButton, "Open LAB project");
    describe (saveButton, "Save LAB project (Ctrl+S)");
    const auto index = labWorkspace->getUndoIndex();
    undoButton.setEnabled (index > 0);
    describe (undoButton, "Undo LAB edit (Ctrl+Z)");
    redoButton.setVisible (true);
    redoButton.setEnabled (index >= 0 && (size_t) index + 1 < labWorkspace->getUndoHistory().size());
    describe (redoButton, "Redo LAB edit (Ctrl+Shift+Z)");
}

void Workbench::timerCallback()
{
    if (addOn != nullptr)
        addOn->beforeTick();
    transportButton.setButtonText (preview->isPlaying() ? "Pause" : "Play");
    endOutgoingDragAfterRelease();
    updateControls();
    repaint();
    if (addOn != nullptr)
        addOn->afterTick();
}
} // namespace tonekiln
