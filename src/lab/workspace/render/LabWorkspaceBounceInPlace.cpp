// Bounce in place: the selected clips or a track rendered through their tracks' processing into a new WAV in
// the project's "renders" folder, staged on the job pool and placed back on the timeline at the clips' start.
#include "lab/workspace/LabWorkspace.h"

#include "base/Sha256OfFile.h"
#include "lab/engine/BounceInPlace.h"
#include "lab/engine/StageFolder.h"
#include "lab/workspace/LinkOrCopyMedia.h"

namespace tonekiln::lab
{
namespace
{
/** Renders a bounce into a fresh stage folder beside the project and posts the outcome. */
class BounceInPlaceJob : public juce::ThreadPoolJob
{
public:
    using Completion =
        std::function<void (const BounceInPlaceRequest&, const BounceResult&, std::shared_ptr<AuthoringStage>)>;

    // The request and folder are taken by value and moved in, so the job owns what it reads on the
    // pool thread and doesn't look at the live project.
    BounceInPlaceJob (BounceInPlaceRequest r, juce::File folder, Completion c)
        : juce::ThreadPoolJob ("bounce in place"), request (std::move (r)), projectFolder (std::move (folder)),
          completion (std::move (c))
    {
    }

    // Runs on a pool thread. Success, failure and a missing stage all reach the one callAsync
    // below, because the completion is also what gives the render slot back.
    JobStatus runJob() override
    {
        auto stage = AuthoringStage::create (projectFolder);
        BounceResult result;
        if (stage->path() == juce::File())
            result.message = "Could not stage the bounce.";
        else
        {
            // Only this copy points into the stage: a target of renders/a.wav is rendered as a.wav
            // in the stage folder. The member request keeps the real target, which the completion
            // needs to put the file in its place.
            auto staged = request;
            staged.target = stage->path().getChildFile (request.target.getFileName());
            BounceControl control;
            // shouldExit turns true once the pool asks the job to stop, so the render can end
            // early instead of holding up the pool.
            control.shouldStop = [this] { return shouldExit(); };
            result = runBounceInPlace (staged, control);
        }
        // The lambda captures copies and not this, since the pool may delete the job as soon as
        // runJob returns, before the message is handled. The shared stage pointer travels along so
        // the staged files last until the completion has read them.
        juce::MessageManager::callAsync ([completion = completion, request = request, result = std::move (result),
                                          stage = std::move (stage)] { completion (request, result, stage); });
        return jobHasFinished;
    }

private:
    BounceInPlaceRequest request;
    juce::File projectFolder;
    Completion completion;
};

/** The label of a bounce of these clips: the track's name and " bounce" for one track, else "Selection bounce". */
juce::String bounceLabel (const Project& live, const Project& renderProject)
{
    // The render copy tells how many tracks take part, while the name comes from the live project.
    // If the live project no longer has that track, the general label is used.
    if (renderProject.tracks.size() == 1)
        if (const auto* track = live.findTrack (renderProject.tracks.front().trackId))
            return track->name + " bounce";
    return "Selection bounce";
}
} // namespace

// Selected clips come first; the selected track is bounced only when no clip is selected. The
// tracks to mute are those of the render copy, so clips on two tracks mute both when
// muteSourceTracks is set.
void LabWorkspace::bounceInPlace (bool muteSourceTracks, bool runNow)
{
    const auto& selection = project.uiState.selectedClipIds;
    if (selection.isEmpty())
    {
        if (const auto trackId = getSelectedTrackId(); trackId.isNotEmpty())
            bounceTrackInPlace (trackId, muteSourceTracks, runNow);
        else
            setStatus ("Select clips (or a track) to bounce in place.", true);
        return;
    }
    const auto renderProject = copyProjectForRender (project, selection, false);
    juce::StringArray involved;
    for (const auto& track : renderProject.tracks)
        involved.add (track.trackId);
    startBounceInPlace (renderProject, bounceLabel (project, renderProject),
                        muteSourceTracks ? involved : juce::StringArray(), runNow);
}

// Hands over all clips of the track as if they were selected, without touching the user's own
// selection.
void LabWorkspace::bounceTrackInPlace (const juce::String& trackId, bool muteSourceTracks, bool runNow)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr || track->clips.empty())
    {
        setStatus ("That track has no clips to bounce.", true);
        return;
    }
    juce::StringArray clipIds;
    for (const auto& clip : track->clips)
        clipIds.add (clip.clipId);
    startBounceInPlace (copyProjectForRender (project, clipIds, false), track->name + " bounce",
                        muteSourceTracks ? juce::StringArray (trackId) : juce::StringArray(), runNow);
}

void LabWorkspace::startBounceInPlace (const Project& renderProject, const juce::String& label,
                                       const juce::StringArray& tracksToMute, bool runNow)
{
    // Returns without a message. The folder test stands last because it may create the project
    // folder, which a bounce refused for the other reasons should not cause.
    if (renders.isBusy() || !renderProject.renderRange || !ensureProjectFolder())
        return;
    auto plan = prepareBounceInPlace (project, renderProject, label, tracksToMute, projectFolder, decodedMedia);
    if (!plan.ready)
    {
        if (plan.warning.isNotEmpty())
            setStatus (plan.warning, true);
        return;
    }
    auto& request = plan.request;

    // This path renders on the calling thread straight to the request's target, with no stage and
    // no claim on the render slot. The mutes are recorded before the file is added, because
    // placing the clip is what looks them up by the file's path.
    if (runNow)
    {
        const auto result = runBounceInPlace (request, nullptr);
        if (!result.ok)
        {
            setStatus (result.message, true);
            return;
        }
        if (!request.tracksToMute.isEmpty())
            intake.muteWhenPlaced (result.file, request.tracksToMute);
        juce::String error;
        if (!addFileAsClip (result.file, request.label, request.startFrame, error, {}))
            setStatus (error, true);
        return;
    }

    // The slot is taken before the job is queued, so another render that checks isBusy is held off
    // while this one waits in the pool. onBounceInPlaceFinished releases it.
    renders.claim();
    setStatus (bounceInPlaceStatus (request.label), false);
    updateControls();
    // The final true makes the pool own and delete the job. The generation and epoch are captured
    // as they are now, for comparison when the result arrives, and the SafePointer turns null if
    // the workspace is destroyed before then.
    jobPool.addJob (new BounceInPlaceJob (
                        std::move (request), projectFolder,
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), generation = jobGeneration,
                         epoch = projectEpoch] (const BounceInPlaceRequest& done, const BounceResult& result,
                                                std::shared_ptr<AuthoringStage> stage)
                        {
                            if (safe != nullptr)
                                safe->onBounceInPlaceFinished (done, result, std::move (stage), generation, epoch);
                        }),
                    true);
}

void LabWorkspace::onBounceInPlaceFinished (const BounceInPlaceRequest& request, const BounceResult& result,
                                            std::shared_ptr<AuthoringStage> stage, juce::int64 generation, int epoch)
{
    // The release comes before the early returns; otherwise a stale or failed bounce would leave
    // the slot taken and block later renders.
    renders.release();
    updateControls();
    // A result for a project that has moved on is dropped without a message: a bounce prepared at
    // revision 12 is not placed once the project stands at 13.
    if (generation != jobGeneration || epoch != projectEpoch || request.liveRevision != project.revision)
        return;
    if (!result.ok)
    {
        setStatus (result.message, true);
        return;
    }

    const auto target = request.target;
    const auto record = target.getSiblingFile (target.getFileName() + ".provenance.json");
    // The audio is checked against the hash from the render, the provenance record against one
    // taken here. The record is tried only after the WAV is in place.
    if (!linkOrCopyMedia (result.file, target, result.sha256) ||
        !linkOrCopyMedia (result.provenance, record, sha256OfFile (result.provenance)))
    {
        setStatus ("Bounce could not be committed safely.", true);
        return;
    }
    // This hold on the stage is given up only once both files are at their final paths; the steps
    // below use target and no longer result.file.
    stage.reset();

    // Must come before addSource and use the same path as item.file, since the intake finds the
    // mutes by that path when it places the clip.
    if (!request.tracksToMute.isEmpty())
        intake.muteWhenPlaced (target, request.tracksToMute);
    // The label does more than name the clip: the intake reports a projectRender with a label as a
    // bounce in place, and one without as a plain render.
    SourceItem item;
    item.kind = SourceItem::projectRender;
    item.file = target;
    item.label = request.label;
    addSource (item, {}, request.startFrame);
}
} // namespace tonekiln::lab
