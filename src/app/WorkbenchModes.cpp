// The Workbench between construction and teardown: switching modes, handing every session snapshot to
// the parts, picking sounds, refreshing every part from the snapshot and the mode, and the 20 Hz timer.
#include "app/Workbench.h"

#include "app/SoundLookups.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"
#include "session/SessionController.h"

namespace tonekiln
{
// Moves the window between modes and feeds session snapshots to its parts. Snapshots come in
// through applySessionView, picks through pickSound, and both end in updateControls, which derives
// visibility from mode and session and is also run by the timer. A pick the engine has not
// confirmed overrides the selection in incoming snapshots. In setMode, leaving steps run while
// mode still names the old screen, and layout follows once the new one is set.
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
    if (mode == mode::lab)
        audition.leaveLab (sel);
    generation.keepRecipeOf (mode);
    disarmAutoSelect();
    if (newMode != mode::kiln)
        audition.leaveSource (sel);

    mode = newMode;
    generation.showRecipeOf (mode);

    audition.hideVolume();
    updateControls();
    resized();
    repaint();
}

bool Workbench::showKilnSourceOperation()
{
    setMode (mode::kiln);
    // True when KILN ends up on an operation other than "text"; if it is on "text", the answer is
    // whether the switch to "variation" worked.
    return generation.getLiveOptions().operation != "text" || generation.setOperation ("variation");
}

void Workbench::disarmAutoSelect()
{
    // The controller may not exist yet, but the local selection is disarmed regardless.
    selection.disarm();
    if (controller != nullptr)
        controller->setAutoSelectResult (false);
}

void Workbench::applySessionView (SessionView view)
{
    // Must be asked before the move below empties view.
    const auto pendingMatches = selection.agreesWith (view);
    session = std::move (view);

    audition.recordJobSource (session);
    // A snapshot made before the latest pick would jump the selection back, so the pending id is
    // put in its place.
    if (!pendingMatches)
        session.selectedId = selection.getPendingId();

    // Tested before applySnapshot, so it sees the draft state as it was before this view.
    if (!generation.hasRestoredDrafts() && session.restored)
        quickStart.firstViewArrived (session.starterSeeded);
    generation.applySnapshot (session);

    const auto* sel = findSelectedSound (session);
    const auto selReady = sel != nullptr && sel->audioReady;
    auto loaded = false;
    // Loads only a sound that is ready, agrees with the pick and is not already in the preview, so
    // repeated snapshots do not restart playback.
    if (mode != mode::lab && selReady && pendingMatches && sel->artifactId != audition.getPreviewKey())
    {
        const auto load = selection.decide (sel->artifactId, session.jobId, audition.isPreviewingSource());
        if (load.load)
        {
            thumbnails->allowRetry (sel->artifactId);
            audition.take (*sel, load.play);
            selection.taken (load.play);
            loaded = true;
        }
    }
    // The snapshot has confirmed the pick and nothing was loaded, so later snapshots may set the
    // selection again.
    if (!loaded && pendingMatches && session.selectedId == selection.getPendingId())
        selection.clearPending();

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
    // LAB gets its status and sources in all modes, so it is current when opened.
    labWorkspace->setEngineStatus (status);
    const auto& bounce = session.bounceOutcome;
    labWorkspace->onLibraryBounceResult (bounce.requestId, bounce.succeeded, bounce.name, bounce.message);
    labWorkspace->setSources (lab::makeSourceItems (session.library, lab::SourceItem::librarySound),
                              lab::makeSourceItems (session.labResults, lab::SourceItem::generationResult));

    libraryScreen.rebuildLibraryList();
    updateControls();
    repaint();
}

void Workbench::pickSound (const juce::String& artifactId)
{
    // Comes before the pick, so a finishing job cannot take the selection from it.
    disarmAutoSelect();
    selection.pick (artifactId);
    session.selectedId = artifactId;
    audition.pick (artifactId);
    controller->retrieveSound (artifactId);
    refreshSoundTiles();
    updateControls();
    repaint();
}

void Workbench::refreshSoundTiles()
{
    resultRow.showSounds();
    libraryScreen.showSounds();
}

void Workbench::ensureThumbnail (const LibrarySound& sound)
{
    thumbnailRequests.ensure (sound);
}

void Workbench::updateControls()
{
    const auto lab = mode == mode::lab;

    header.refresh();
    // In LAB every other part is hidden; refreshing it would show and hide its widgets on every tick.
    if (!lab)
    {
        generation.refresh();
        resultRow.setVisible (mode != mode::library);
        audition.refresh();
        soundActions.refresh();
        libraryScreen.refresh();
    }

    // The workspace is a child only in LAB. Removing it does not delete it, since the Workbench
    // owns it separately.
    labWorkspace->setVisible (lab);
    if (lab && labWorkspace->getParentComponent() == nullptr)
        addChildComponent (*labWorkspace);
    else if (!lab && labWorkspace->getParentComponent() != nullptr)
        removeChildComponent (labWorkspace.get());
    if (lab)
        updateLabControls();
    else
        header.showScreenCommands();

    if (mode == mode::kiln)
        generation.titleSourceOperations();
    // Audio held, playback or the advanced panel counts as using the card, which the quick start
    // takes into account.
    const auto cardInUse = audition.holdsAudio() || preview->isPlaying() || generation.isAdvancedPanelShown();
    quickStart.refresh (quickStart.shows (mode == mode::play, session, cardInUse), session);
}

void Workbench::updateLabControls()
{
    // Hides whatever the other modes left visible; their own refreshes do not run in LAB.
    for (auto* child : getChildren())
        if (child != labWorkspace.get() && !header.staysInLab (child))
            child->setVisible (false);
    header.showLabCommands (labWorkspace->getUndoIndex(), labWorkspace->getUndoHistory().size());
}

void Workbench::timerCallback()
{
    if (addOn != nullptr)
        addOn->beforeTick();
    audition.tick();
    // Polled here because the mouse release may happen outside the window.
    libraryScreen.endOutgoingDragAfterRelease();
    updateControls();
    // The LAB workspace repaints what changes in it; around it the Workbench paints only the header.
    if (mode == mode::lab)
        repaint (getLocalBounds().withBottom (labWorkspace->getY()));
    else
        repaint();
    if (addOn != nullptr)
        addOn->afterTick();
}
} // namespace tonekiln
