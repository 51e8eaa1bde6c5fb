// The workspace as the PITCH / TIME panel's host: the project, its folder, the job pool with the staleness rule,
// the decoded media, the commit step and the audition player; and the panel's tempo controls wired to the tempo
// commands.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/PitchTimeEntry.h"

namespace tonekiln::lab
{
// Connects the pitch/time panel to the workspace: tempo commands raised by the panel are resolved
// against the clip selected at that moment, and the panel's jobs get the project folder, the job
// pool and the audition player through here. A job's outcome is tied to the project it was queued
// for. It is dropped once another project is open, and delivered with a changed flag if the same
// project was edited meanwhile. Decoded media is stored by content hash, after which the mix and
// the controls are refreshed.
void LabWorkspace::wirePitchTimeControls()
{
    pitchTime.onSourceTempoChanged = [this] { onSourceTempoChanged(); };
    pitchTime.onFitToBars = [this] (juce::Rectangle<int> buttonScreenArea)
    {
        if (const auto* clip = selectedClip())
            showFitToBarsMenu (clip->clipId, buttonScreenArea);
    };
    pitchTime.onFollowTempo = [this] (bool follow)
    {
        if (const auto* clip = selectedClip())
            setFollowTempo (clip->clipId, follow);
    };
    tempoBox.onChange = [this] { applyTempoFromBoxes(); };
    timeSignatureBox.onChange = [this] { applyTempoFromBoxes(); };
    timeline.onStretchClip = [this] (const juce::String& clipId, juce::int64 length) { stretchClip (clipId, length); };
}

bool LabWorkspace::isPitchTimeApplied()
{
    // isApplied() reads the APPLY button's enabled state, which would be out of date without this
    // refresh.
    updateControls();
    return pitchTime.isApplied();
}

juce::File LabWorkspace::pitchTimeFolder()
{
    // An empty File tells the caller that the project folder could not be ensured.
    return ensureProjectFolder() ? projectFolder : juce::File();
}

void LabWorkspace::queuePitchTimeJob (PitchTimeJobInput input,
                                      std::function<void (const PitchTimeJobOutcome&, bool projectChanged)> completion)
{
    // Epoch, generation and revision are captured now, at queue time, and compared when the
    // outcome arrives. The final `true` lets the pool delete the job.
    jobPool.addJob (new PitchTimeJob (std::move (input),
                                      [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch,
                                       generation = jobGeneration, revision = project.revision,
                                       completion = std::move (completion)] (const PitchTimeJobOutcome& outcome)
                                      {
                                          // The completion is not called at all in this case, so
                                          // it cannot be relied on for cleanup.
                                          if (safe == nullptr || safe->projectEpoch != epoch)
                                              return;
                                          completion (outcome, generation != safe->jobGeneration ||
                                                                   revision != safe->project.revision);
                                      }),
                    true);
}

void LabWorkspace::takeDecodedMedia (const juce::String& sha256, std::shared_ptr<const DecodedAsset> asset)
{
    mediaStatus[sha256] = DecodeResult::success;
    decodedMedia[sha256] = std::move (asset);
}

void LabWorkspace::refreshAfterPitchTimeMedia (bool dirty)
{
    // The flag is raised but not lowered here: passing false keeps earlier unsaved changes marked.
    if (dirty)
        projectDirty = true;
    pushMixSnapshot();
    updateControls();
}

bool LabWorkspace::auditionPitchTimeFile (const juce::File& file)
{
    // Checked before the clock is paused, so playback goes on when there is no player to take
    // over.
    if (!host.auditionFile)
        return false;
    engine.getClock().pause();
    host.auditionFile (file);
    return true;
}

bool LabWorkspace::isClipMediaLoaded (const Clip& clip) const
{
    return decodedMedia.count (clipAudioSha256 (clip)) > 0;
}
} // namespace tonekiln::lab
