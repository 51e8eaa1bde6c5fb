/*
 * Cuts a project down to chosen clips and renders them to a new WAV. The cut copy carries the
 * clips' span as its render range; preparation turns that copy into a project, a snapshot and a
 * target file, packed into a request that needs nothing more from the live project. The render
 * hands the request to bounceProject. A copy without a range or with missing media stops at
 * preparation with null pointers in its request, so a request may be run only when its plan is
 * ready.
 */
#include "lab/engine/BounceInPlace.h"

#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/RenderJob.h"

namespace tonekiln::lab
{
Project copyProjectForRender (const Project& project, const juce::StringArray& clipIds, bool keepMaster)
{
    Project copy = project;
    copy.tracks.clear();

    std::optional<RenderRange> span;
    for (const auto& track : project.tracks)
    {
        Track kept = track;
        kept.mute = false;
        kept.solo = false;
        kept.clips.clear();
        for (const auto& clip : track.clips)
        {
            if (!clipIds.contains (clip.clipId))
                continue;
            kept.clips.push_back (clip);
            // The first kept clip seeds the span and later ones widen it: clips at 1000 to 5000
            // and 3000 to 9000 give 1000 to 9000.
            if (!span)
                span = RenderRange{clip.timelineStartFrame, clip.endFrame()};
            span->startFrame = std::min (span->startFrame, clip.timelineStartFrame);
            span->endFrame = std::max (span->endFrame, clip.endFrame());
        }
        if (!kept.clips.empty())
            copy.tracks.push_back (std::move (kept));
    }

    // A bounce placed back on the timeline passes through the live master again, so master
    // processing left in here would be applied twice.
    if (!keepMaster)
    {
        copy.masterGainDb = 0.0;
        copy.masterInserts.clear();
        copy.masterEq = ChannelEq{};
    }
    copy.renderRange = span;
    return copy;
}

juce::File bounceInPlaceTarget (const juce::File& projectFolder, const juce::String& label, juce::int64 revision,
                                juce::Time now)
{
    const auto rest = "_r" + juce::String (revision) + "_" + now.formatted ("%Y%m%d-%H%M%S");
    return freeRenderFile (projectFolder.getChildFile ("renders"), label, rest);
}

BounceInPlacePlan prepareBounceInPlace (const Project& liveProject, const Project& renderProject,
                                        const juce::String& label, const juce::StringArray& tracksToMute,
                                        const juce::File& projectFolder, const MediaMap& media, juce::Time now)
{
    BounceInPlacePlan plan;
    if (!renderProject.renderRange)
        return plan;

    const auto liveRevision = liveProject.revision;
    auto project = std::make_shared<const Project> (renderProject);
    auto snapshot = buildCutMixSnapshot (*project, liveProject, media);
    // bounceProject renders no tail after a project with a render range unless this is set, and
    // the cut copy has a range, so echoes would stop dead at the last clip's end.
    snapshot->includeTail = true;
    if (!snapshot->missingClipIds.isEmpty())
    {
        plan.warning = "Some selected clips have missing media. Locate or remove them first.";
        return plan;
    }

    plan.ready = true;
    plan.request.project = std::move (project);
    plan.request.snapshot = std::move (snapshot);
    plan.request.target = bounceInPlaceTarget (projectFolder, label, liveRevision, now);
    plan.request.label = label;
    plan.request.tracksToMute = tracksToMute;
    plan.request.startFrame = renderProject.renderRange->startFrame;
    plan.request.liveRevision = liveRevision;
    return plan;
}

juce::String bounceInPlaceStatus (const juce::String& label)
{
    return "Bouncing " + label.toLowerCase() + " in place...";
}

BounceResult runBounceInPlace (const BounceInPlaceRequest& request, const std::atomic<bool>* cancel)
{
    return bounceProject (*request.project, *request.snapshot, request.target, cancel);
}

BounceResult runBounceInPlace (const BounceInPlaceRequest& request, const BounceControl& control)
{
    return bounceProject (*request.project, *request.snapshot, request.target, control);
}
} // namespace tonekiln::lab
