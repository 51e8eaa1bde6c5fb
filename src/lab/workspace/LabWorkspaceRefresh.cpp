// Keeping the LAB in step after every change: the mix the engine plays, the controls and views, the
// status line, and the 30 Hz timer that frees retired snapshots, writes the recovery journal when due,
// keeps the floating windows in front and follows the transport. Also the selection and waiting
// operations of the self-check scenarios.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/workspace/BpmText.h"
#include "lab/workspace/LabSelection.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/WiredControls.h"

#include <cmath>

namespace tonekiln::lab
{
// Reads the current project, the decoded media and the effect nodes on each call, so call it again
// after changing one of them. liveStaging follows the snapshot before publish because the move
// hands the pointer away and it must not be dereferenced afterwards.
void LabWorkspace::pushMixSnapshot()
{
    auto snapshot = buildLiveMixSnapshot (project, decodedMedia, effectNodes);
    liveStaging.follow (*snapshot);
    engine.publish (std::move (snapshot));
    applyViewSettings();
}

// Writes the project's state into the widgets one way. Values are set with dontSendNotification so
// that a refresh does not come back as a user's edit.
void LabWorkspace::updateControls()
{
    const auto& selection = project.uiState.selectedClipIds;
    const Track* clipTrack = nullptr;
    // Only the first selected clip drives the controls. findClip also fills clipTrack, so the pan
    // slider follows that clip's track, which need not be the track from getSelectedTrackId. An id
    // that is no longer in the project gives null and greys the clip controls.
    const auto* clip = selection.isEmpty() ? nullptr : project.findClip (selection[0], &clipTrack);
    const auto rate = (double) timelineSampleRate (&project);

    mixerView.rebuild (project, getSelectedTrackId());
    timeline.setSelectedTrackId (getSelectedTrackId());

    // The tempo boxes keep what the user is typing or choosing.
    const auto settled = [] (const juce::ComboBox& box)
    { return !box.hasKeyboardFocus (true) && !box.isPopupActive(); };
    if (settled (tempoBox))
        tempoBox.setText (project.tempoBpm ? formatBpm (*project.tempoBpm) + " BPM" : juce::String ("Not set"),
                          juce::dontSendNotification);
    if (settled (timeSignatureBox))
        timeSignatureBox.setText (project.hasTimeSignature
                                      ? juce::String (project.numerator) + "/" + juce::String (project.denominator)
                                      : juce::String ("4/4"),
                                  juce::dontSendNotification);
    enableWhenWired (tempoBox, true);
    enableWhenWired (timeSignatureBox, true);

    // Without a clip the greyed sliders rest at their neutral values, not at the last clip's.
    enableWhenWired (clipGainSlider, clip != nullptr);
    // While the mouse holds the slider its own value stands, so a refresh in mid-drag does not
    // pull the thumb back.
    if (!clipGainSlider.isMouseButtonDown())
        clipGainSlider.setValue (clip != nullptr ? clip->gainDb : 0.0, juce::dontSendNotification);
    enableWhenWired (trackPanSlider, clipTrack != nullptr);
    if (!trackPanSlider.isMouseButtonDown())
        trackPanSlider.setValue (clipTrack != nullptr ? clipTrack->pan : 0.0, juce::dontSendNotification);

    // Fades are stored in frames and shown in milliseconds of the timeline rate: 2205 frames at
    // 44100 Hz give 2205 * 1000 / 44100 = 50 ms. Without a clip the box is emptied even if it has
    // the keyboard focus.
    for (auto [box, frames] : {std::pair (&fadeInBox, clip != nullptr ? clip->fadeInFrames : 0),
                               std::pair (&fadeOutBox, clip != nullptr ? clip->fadeOutFrames : 0)})
    {
        enableWhenWired (*box, clip != nullptr);
        if (clip == nullptr)
            box->setText ({}, juce::dontSendNotification);
        else if (settled (*box))
            box->setText (juce::String ((juce::int64) std::llround ((double) frames * 1000.0 / rate)) + " ms",
                          juce::dontSendNotification);
    }

    // The first two flags differ when the selection holds an id that findClip cannot resolve.
    toolbar.update (clip != nullptr, !selection.isEmpty(), canUndo());
    for (auto* button : std::initializer_list<juce::Button*>{&loopButton, &addSoundButton})
        enableWhenWired (*button, true);

    // The pitch/time panel works on the selected clip.
    syncPitchTimePanel (false);
    updatePitchTimeControls();

    playButton.setButtonText (engine.getClock().isPlaying() ? "Pause" : "Play");
    updateSeekBar();

    // This dry snapshot is never published. It only tells whether there is a clip to render and
    // whether media is missing.
    const auto dry = buildDryMixSnapshot (project, decodedMedia);
    const auto mediaMissing = !dry->missingClipIds.isEmpty();
    enableWhenWired (renderNewButton, !dry->clips.empty() && !mediaMissing);
    // Copies the state just given to the render button, so it has to come after that line.
    enableWhenWired (exportButton, renderNewButton.isEnabled());
    renderNewButton.setTooltip (
        mediaMissing ? "Some audible clips have missing media; locate or remove them first"
                     : "Render the project offline to a new WAV inside the project (renders/), with provenance");

    const auto hasAudio = project.endFrame() > 0;
    enableWhenWired (playButton, hasAudio);
    enableWhenWired (stopButton, hasAudio);
    seekBar.setEnabled (hasAudio && seekBar.onSeek != nullptr);

    syncEffectWindows();
    generation.syncTempo();
    refreshChannelViews();
    timeline.repaint();
    repaint();
}

// The bar holds a fraction from 0 to 1, and 0 for an empty project. With an end of 480000 frames,
// a playhead at 120000 gives 0.25, and moves of up to about 48 frames are not redrawn. The
// difference is taken from the last drawn position, so small steps add up until they show.
void LabWorkspace::updateSeekBar()
{
    const auto end = project.endFrame();
    const auto position = end > 0 ? juce::jlimit (0.0, 1.0, (double) playheadFrame() / (double) end) : 0.0;
    if (std::abs (position - seekBar.position) <= 0.0001)
        return;
    seekBar.position = position;
    seekBar.repaint();
}

void LabWorkspace::timerCallback()
{
    engine.getClock().collectRetired();

    writeDueJournal();

    keepFloatingWindowsOnTop();
    updateMixerMeters();
    followTransport();
    generation.refreshAuditionMark();
    refreshAbLabel();
    endOutgoingDragAfterRelease();
}

void LabWorkspace::followTransport()
{
    auto& clock = engine.getClock();
    const auto playing = clock.isPlaying();
    const auto playhead = clock.getPosition();
    // Compared with the previous tick, so a seek while stopped still passes and an idle transport
    // costs no repaint.
    if (playing == tickPlaying && playhead == tickPlayhead)
        return;
    playButton.setButtonText (playing ? "Pause" : "Play");
    updateSeekBar();
    // While playing, the timeline repaints only around the playhead unless its view moves.
    if (playing)
        timeline.followPlayhead (playhead);
    else
        timeline.repaint();
    tickPlaying = playing;
    tickPlayhead = playhead;
    repaint (layout.clock);
}

// An empty id clears the clip selection but leaves the remembered track as it was.
void LabWorkspace::selectClip (const juce::String& clipId)
{
    project.setSelectedClips (clipId.isNotEmpty() ? juce::StringArray (clipId) : juce::StringArray());
    const Track* track = nullptr;
    if (project.findClip (clipId, &track) != nullptr && track != nullptr)
        lastSelectedTrackId = track->trackId;
    updateControls();
}

// An unknown id keeps the earlier track. The clip selection is not touched here.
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

// Blocks the calling thread and returns without a sign when the time runs out. Called on the
// message thread, it also holds back the results that jobs post with callAsync, so those arrive
// only after it returns.
void LabWorkspace::waitForJobs (int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (jobPool.getNumJobs() > 0)
    {
        // The unsigned difference stays right when the millisecond counter wraps: from 4294967290
        // to 10 is 16 ms.
        if ((int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
            return;
        juce::Thread::sleep (10);
    }
}
} // namespace tonekiln::lab
