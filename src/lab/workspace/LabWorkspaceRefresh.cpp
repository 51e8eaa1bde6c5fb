// Keeping the LAB in step after every change: the mix the engine plays, the controls and views, the
// status line, and the 30 Hz timer that frees retired snapshots, writes the recovery journal when due,
// keeps the floating windows in front and follows the transport. Also the selection and waiting
// operations of the self-check scenarios.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/workspace/LabSelection.h"

namespace tonekiln::lab
{
void LabWorkspace::pushMixSnapshot()
{
    engine.publish (tonekiln::lab::buildMixSnapshot (project, decodedMedia, &effectNodes, false));
    applyViewSettings();
}

void LabWorkspace::applyViewSettings()
{
    const auto range = project.renderRange.value_or (RenderRange{});
    engine.getClock().setLoop (range.startFrame, range.endFrame, project.loopEnabled());
}

void LabWorkspace::updateControls()
{
    timeline.setSelectedTrackId (getSelectedTrackId());
    syncEffectWindows();
    timeline.repaint();
    repaint();
}

void LabWorkspace::timerCallback()
{
    engine.getClock().collectRetired();

    if (journalDueMs > 0.0 && juce::Time::getMillisecondCounterHiRes() >= journalDueMs)
    {
        journalDueMs = 0.0;
        juce::String error;
        if (!writeJournal (error))
            setStatus (error, true);
    }

    keepFloatingWindowsOnTop();
    followTransport();
}

void LabWorkspace::keepFloatingWindowsOnTop()
{
    const auto inFront = juce::Process::isForegroundProcess();
    const auto keep = [inFront] (juce::DocumentWindow& window)
    {
        if (window.isAlwaysOnTop() != inFront)
            window.setAlwaysOnTop (inFront);
    };
    if (channelWindow != nullptr && channelWindow->isVisible())
        keep (*channelWindow);
    for (auto& entry : effectWindows)
        keep (*entry.second);
}

void LabWorkspace::followTransport()
{
    auto& clock = engine.getClock();
    const auto playing = clock.isPlaying();
    const auto playhead = clock.getPosition();
    if (playing == tickPlaying && playhead == tickPlayhead)
        return;
    if (playing)
        timeline.ensureFrameVisible (playhead);
    tickPlaying = playing;
    tickPlayhead = playhead;
    timeline.repaint();
}

void LabWorkspace::selectClip (const juce::String& clipId)
{
    project.uiState.selectedClipIds.clear();
    if (clipId.isNotEmpty())
        project.uiState.selectedClipIds.add (clipId);
    const Track* track = nullptr;
    if (project.findClip (clipId, &track) != nullptr && track != nullptr)
        lastSelectedTrackId = track->trackId;
    updateControls();
}

void LabWorkspace::selectTrack (const juce::String& trackId)
{
    if (project.findTrack (trackId) != nullptr)
        lastSelectedTrackId = trackId;
    updateControls();
}

juce::String LabWorkspace::getSelectedTrackId() const
{
    return selectedTrackIdOf (project, lastSelectedTrackId);
}

void LabWorkspace::waitForJobs (int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (jobPool.getNumJobs() > 0)
    {
        if ((int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
            return;
        juce::Thread::sleep (10);
    }
}
} // namespace tonekiln::lab
