// The LAB's keys: what the key map makes of a key at this moment, and the command it runs. Keys reach here
// from the workspace's focused children, from the Workbench while LAB shows, and from the floating windows.
#include "lab/workspace/LabWorkspace.h"

#include "lab/workspace/LabSelection.h"

namespace tonekiln::lab
{
// Turns a key press into at most one command. handleKey gathers the current state with keyContext,
// lets labKeyCommand choose from the key and that state, and passes the choice to runKeyCommand.
// The returned bool travels back unchanged: true tells JUCE the key was used, false lets it offer
// the key to the parent component.
bool LabWorkspace::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key);
}

bool LabWorkspace::handleKey (const juce::KeyPress& key)
{
    return runKeyCommand (labKeyCommand (key, keyContext()));
}

// Built afresh for each key, so the same key can mean different things as panels open, clips are
// selected or a stem render starts. The choice rests on these values alone, so a new condition for
// a key needs a field filled in here.
LabKeyContext LabWorkspace::keyContext() const
{
    LabKeyContext context;
    context.effectBrowserVisible = fxBrowser.isVisible();
    context.addSoundVisible = generation.isAddSoundVisible();
    context.exportEnabled = exportButton.isEnabled();
    context.clipSelected = !project.uiState.selectedClipIds.isEmpty();
    context.channelSettingsVisible = channelSettings.isVisible();
    context.selectedTrackExists = getSelectedTrackId().isNotEmpty();
    context.mixerVisible = mixerVisible;
    context.stemRenderRunning = stems.isRunning();
    return context;
}

// Runs the chosen command and reports whether the key was used. Most cases return true even when
// the action finds nothing to do: undo at the oldest entry only sets a status, yet the key goes no
// further.
bool LabWorkspace::runKeyCommand (LabKeyCommand command)
{
    auto& clock = engine.getClock();
    switch (command)
    {
        // Swallows the key without acting, unlike none, which lets it travel on.
        case LabKeyCommand::usedOnly:
            return true;
        case LabKeyCommand::closeEffectBrowser:
            closeFxBrowser();
            return true;
        case LabKeyCommand::hideAddSound:
            hideAddSound();
            return true;
        case LabKeyCommand::cancelTimelineDrag:
            // Here the timeline decides: the key counts as used only if cancelDrag returns true.
            return timeline.cancelDrag();
        case LabKeyCommand::saveProject:
            saveProject();
            return true;
        case LabKeyCommand::openProject:
            chooseProjectToOpen();
            return true;
        case LabKeyCommand::undo:
            // No updateControls is needed here, because restoreHistoryEntry already refreshes the
            // controls after a step.
            undo();
            return true;
        case LabKeyCommand::redo:
            redo();
            return true;
        case LabKeyCommand::selectAll:
            // Selecting is not recorded as an edit: without commitEdit it adds no undo entry and
            // no revision, so the controls are refreshed directly.
            project.setSelectedClips (allClipIds (project));
            updateControls();
            return true;
        case LabKeyCommand::togglePlay:
            togglePlay();
            updateControls();
            return true;
        case LabKeyCommand::seekToStart:
        case LabKeyCommand::seekToEnd:
        {
            // Both seek commands share this body, and the same frame goes to the clock and to the
            // timeline, so the view follows the playhead to its new place.
            const auto frame = command == LabKeyCommand::seekToStart ? (juce::int64) 0 : project.endFrame();
            clock.seek (frame);
            timeline.ensureFrameVisible (frame);
            updateControls();
            return true;
        }
        case LabKeyCommand::copyClips:
            copySelectedClips();
            return true;
        case LabKeyCommand::cutClips:
            cutSelectedClips();
            return true;
        case LabKeyCommand::pasteClips:
        {
            const auto trackId = getSelectedTrackId();
            // The selected track wins; without one, the paste starts from the top lane of the
            // selected clips. A negative lane from either lookup becomes 0, the first lane.
            const auto lane = trackId.isNotEmpty() ? project.trackIndex (trackId)
                                                   : project.topLaneOf (project.uiState.selectedClipIds);
            pasteClips (std::max (0, lane), playheadFrame());
            return true;
        }
        case LabKeyCommand::duplicateClips:
            duplicateSelectedClips();
            return true;
        case LabKeyCommand::splitAtPlayhead:
            splitSelectedAtPlayhead();
            return true;
        case LabKeyCommand::removeSelectedClips:
            removeClips ("Removed");
            return true;
        case LabKeyCommand::toggleLoop:
            toggleLoop();
            return true;
        case LabKeyCommand::setLoopToSelection:
            setLoopToSelection();
            return true;
        case LabKeyCommand::toggleMixer:
            setMixerVisible (!mixerVisible);
            return true;
        case LabKeyCommand::toggleInspector:
            setInspectorVisible (!inspectorVisible);
            return true;
        case LabKeyCommand::closeChannelSettings:
            closeChannelSettings();
            return true;
        case LabKeyCommand::openSelectedTrackChannel:
            channelCallbacks.openChannelSettings (getSelectedTrackId(), {});
            return true;
        case LabKeyCommand::openMasterChannel:
            channelCallbacks.openChannelSettings (masterChannelId, {});
            return true;
        // A separate command for a channel key pressed with no track to open: the user gets a
        // warning and the key is still used.
        case LabKeyCommand::warnNoTrackForChannel:
            setStatus (channelKeyWarning, true);
            return true;
        case LabKeyCommand::cancelStemRender:
            stems.cancelRunning();
            setStatus (stemRenderCancelledText, false);
            return true;
        case LabKeyCommand::exportMix:
            exportBounce();
            return true;
        case LabKeyCommand::bounceInPlace:
            bounceInPlace (false, false);
            return true;
        case LabKeyCommand::zoomIn:
        case LabKeyCommand::zoomOut:
            // The factor multiplies the current zoom, so repeated presses compound, and the
            // playhead frame is handed over with the new value.
            timeline.setZoom (timeline.view.pixelsPerSecond *
                                  (command == LabKeyCommand::zoomIn ? zoomInFactor : zoomOutFactor),
                              playheadFrame());
            return true;

        // There is no default label, so a compiler that checks enum switches can point out a new
        // command that lacks a case.
        case LabKeyCommand::none:
            break;
    }
    return false;
}
} // namespace tonekiln::lab
