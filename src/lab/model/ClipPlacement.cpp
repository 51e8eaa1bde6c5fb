/*
 * Places, moves, replaces and removes clips on tracks while keeping to partial overlaps.
 * Track::checkPlacement judges a span against one track, and the callers turn its answer into a
 * refusal, a crossfade or a plain placement. Edits that can fail late work on a copy of the
 * project, or keep one to restore, so a failure does not leave a half-made change. Removal and
 * gain act on the project directly.
 */
#include "lab/model/ClipPlacement.h"
#include "lab/model/ProjectLimits.h"

#include "lab/model/TrackEdits.h"

namespace tonekiln::lab
{
namespace
{
// A span this far out can never validate. Such a candidate goes to the validator without crossfade
// derivation, whose sums of start and duration would overflow.
bool spanInRange (const Clip& clip)
{
    // A span that passes ends at most 17 times maxProjectFrames from zero.
    return clip.timelineStartFrame >= 0 && clip.timelineStartFrame <= maxProjectFrames &&
           clip.timelineDurationFrames >= 0 && clip.timelineDurationFrames <= 16 * maxProjectFrames;
}

// The candidate is moved from just at a commit call, so it is still whole when validate reads it.
// An out-of-range candidate that fails leaves the project untouched and reports the validator's
// sentence.
bool commitOrRefuse (Project& project, Project&& candidate, const Clip& changed, juce::String& error)
{
    if (spanInRange (changed))
        return project.commitCandidate (std::move (candidate), {}, error);

    juce::String validationError;
    if (candidate.validate (validationError))
        return project.commitCandidate (std::move (candidate), {}, error);
    error = validationError;
    return false;
}
} // namespace

// Gives 0 for a free span, 1 when partial overlaps are the worst found, and 2 for a refusal, with
// the reason in error if given. Against a clip at 100-200, a span of 200-300 gives 0, 150-250
// gives 1, and both 100-250 (covers it) and 120-200 (inside it) give 2.
int Track::checkPlacement (const juce::String& ignoredClipId, juce::int64 start, juce::int64 end,
                           juce::String* error) const
{
    auto refuse = [error] (const char* sentence)
    {
        if (error != nullptr)
            *error = sentence;
        return 2;
    };

    bool partial = false;
    for (const auto& clip : clips)
    {
        // Ends are exclusive, so clips that merely touch do not overlap.
        if (clip.clipId == ignoredClipId || !(start < clip.endFrame() && clip.timelineStartFrame < end))
            continue;

        if (start <= clip.timelineStartFrame && end >= clip.endFrame())
            return refuse ("That would cover a whole clip on this track. Only partial overlaps crossfade.");
        if (start >= clip.timelineStartFrame && end <= clip.endFrame())
            return refuse ("That would lie completely inside a clip on this track. Only partial overlaps crossfade.");

        // A third clip matters just where it meets the shared stretch. With clips at 0-100 and
        // 80-200, a new span of 60-150 shares 60-100 with the first, and the second starts at 80
        // inside that, so it is refused.
        const auto overlapStart = std::max (start, clip.timelineStartFrame);
        const auto overlapEnd = std::min (end, clip.endFrame());
        for (const auto& third : clips)
            if (third.clipId != ignoredClipId && &third != &clip && overlapStart < third.endFrame() &&
                third.timelineStartFrame < overlapEnd)
                return refuse ("Three clips would overlap at once on this track.");

        partial = true;
    }
    return partial ? 1 : 0;
}

// Stricter than checkPlacement: a single shared frame counts, even where a crossfade would be
// possible.
bool Track::overlapsOtherClip (const juce::String& ignoredClipId, juce::int64 start, juce::int64 end) const
{
    for (const auto& clip : clips)
        if (clip.clipId != ignoredClipId && start < clip.endFrame() && clip.timelineStartFrame < end)
            return true;
    return false;
}

// The source range counts frames at the asset's own rate and the duration counts frames at the
// project's: 44100 frames at 44.1 kHz in a 48 kHz project keep a source end of 44100 and last
// 48000.
Clip makeWholeAssetClip (const Project& project, const Asset& asset, juce::int64 start)
{
    Clip clip;
    clip.clipId = newUuidString();
    clip.assetSha256 = asset.sha256;
    clip.timelineStartFrame = start;
    clip.sourceInFrame = 0;
    clip.sourceOutFrame = asset.frames;
    clip.timelineDurationFrames = convertFrameCount (asset.frames, asset.sampleRate, project.projectSampleRate);
    return clip;
}

// Refuses partial overlaps as well, so a caller that wants a crossfade has to insert the clip
// itself. The clip is built from the project's own asset record, found by hash, and the id is
// written out just on success.
bool Project::addClip (const Asset& asset, const juce::String& trackId, juce::int64 start, juce::String* clipId)
{
    auto* track = findTrack (trackId);
    auto* stored = findAsset (asset.sha256);
    if (track == nullptr || stored == nullptr || stored->frames < 1 || start < 0 || start > maxProjectFrames)
        return false;

    auto clip = makeWholeAssetClip (*this, *stored, start);
    if (track->overlapsOtherClip ({}, start, spanEnd (start, clip.timelineDurationFrames)))
        return false;

    if (clipId != nullptr)
        *clipId = clip.clipId;
    track->clips.push_back (std::move (clip));
    return true;
}

juce::String placeAssetAsClip (Project& project, const Asset& asset, const juce::String& trackId, juce::int64 start,
                               const juce::String& newTrackName)
{
    if (project.findAsset (asset.sha256) == nullptr)
        project.assets.push_back (asset);

    // This refers into the project's asset list, so that list must not change while it is in use.
    const auto& stored = *project.findAsset (asset.sha256);
    start = std::max ((juce::int64) 0, start);
    const auto duration = convertFrameCount (stored.frames, stored.sampleRate, project.projectSampleRate);

    // Starting from "no room" sends an empty or stale track id to the new-track branch.
    int outcome = 2;
    if (trackId.isNotEmpty())
        if (auto* track = project.findTrack (trackId))
            outcome = track->checkPlacement ({}, start, spanEnd (start, duration));

    juce::String clipId;
    if (outcome == 2)
    {
        // The new track goes again when its clip cannot be added, so a failure adds no empty track.
        const auto newTrackId = project.addTrack (newTrackName).trackId;
        if (!project.addClip (stored, newTrackId, start, &clipId))
            project.removeTrack (newTrackId);
        return clipId;
    }

    if (outcome == 1)
    {
        // The copy serves twice: as the state before the edit for syncCrossfades, and as the way
        // back when validation fails. It is taken after the asset was added, so going back keeps
        // the asset record.
        const auto reference = project;
        auto clip = makeWholeAssetClip (project, stored, start);
        clipId = clip.clipId;
        project.findTrack (trackId)->clips.push_back (std::move (clip));
        reference.syncCrossfades (project);

        juce::String error;
        if (project.validate (error))
            return clipId;

        project = reference;
        return {};
    }

    // The span is free here, so addClip's overlap test passes too. It can still refuse a start
    // beyond maxProjectFrames or an asset without frames, and then the id stays empty.
    project.addClip (stored, trackId, start, &clipId);
    return clipId;
}

juce::String replaceClipWithAsset (Project& project, const juce::String& clipId, const Asset& asset,
                                   juce::String& error)
{
    const Track* owner = nullptr;
    const auto* clip = project.findClip (clipId, &owner);
    if (clip == nullptr || owner == nullptr)
    {
        error = "That clip no longer exists.";
        return {};
    }

    // The track id, name and start are copied out because removing the clip invalidates the
    // pointer to it. The old clip has to go first, or the new one would collide with it. The saved
    // project also brings back the selection and asset list on failure.
    const auto saved = project;
    const auto trackId = owner->trackId;
    const auto trackName = owner->name;
    const auto start = clip->timelineStartFrame;

    if (!project.removeClip (clipId))
    {
        error = "The clip could not be replaced.";
        return {};
    }

    const auto placed = placeAssetAsClip (project, asset, trackId, start, trackName + " AI");
    if (placed.isEmpty())
    {
        project = saved;
        error = "The result could not be placed.";
    }
    return placed;
}

bool Project::moveClip (const juce::String& clipId, const juce::String& targetTrackId, juce::int64 start,
                        juce::String& error)
{
    Track* owner = nullptr;
    auto* clip = findClip (clipId, &owner);
    auto* target = findTrack (targetTrackId);
    if (clip == nullptr || target == nullptr)
    {
        error = "Clip or track no longer exists.";
        return false;
    }
    if (start < 0)
    {
        error = "A clip cannot start before zero.";
        return false;
    }
    // The clip's own id is ignored, so it may move to a place that overlaps where it now lies.
    if (target->checkPlacement (clipId, start, spanEnd (start, clip->timelineDurationFrames), &error) == 2)
        return false;

    auto candidate = *this;
    Track* candidateOwner = nullptr;
    auto* moved = candidate.findClip (clipId, &candidateOwner);
    moved->timelineStartFrame = start;
    // Copied before the erase below, which shifts the clips that follow and leaves the pointer no
    // longer showing the moved clip.
    const auto movedClip = *moved;

    if (candidateOwner->trackId != targetTrackId)
    {
        auto& from = candidateOwner->clips;
        // The pointer's distance from the start of the vector is the index to erase; this relies
        // on findClip pointing into that same vector.
        from.erase (from.begin() + (moved - from.data()));
        candidate.findTrack (targetTrackId)->clips.push_back (movedClip);
    }
    return commitOrRefuse (*this, std::move (candidate), movedClip, error);
}

// Collects the moved copies first and refuses if one clip is missing or would leave the timeline
// or the tracks. Overlaps are judged once, on the finished candidate, because clips of the
// selection may pass through each other's old places.
bool Project::moveClips (const juce::StringArray& clipIds, juce::int64 frameDelta, int laneDelta, juce::String& error)
{
    struct Move
    {
        Clip clip;
        size_t lane;
    };
    std::vector<Move> moves;

    // Beyond this a delta puts every clip before zero or past the largest start, as the full value would.
    frameDelta = juce::jlimit (-2 * maxProjectFrames, 2 * maxProjectFrames, frameDelta);

    for (const auto& id : clipIds)
    {
        const Track* owner = nullptr;
        const auto* clip = findClip (id, &owner);
        if (clip == nullptr)
        {
            error = "A selected clip no longer exists.";
            return false;
        }
        if (clip->timelineStartFrame + frameDelta < 0)
        {
            error = "Clips cannot start before zero.";
            return false;
        }
        // Widened before adding, so that a large lane delta cannot wrap round.
        const auto lane = (juce::int64) trackIndex (owner->trackId) + laneDelta;
        if (lane < 0 || lane >= (juce::int64) tracks.size())
        {
            error = "Not enough tracks for that move.";
            return false;
        }
        auto moved = *clip;
        moved.timelineStartFrame += frameDelta;
        moves.push_back ({std::move (moved), (size_t) lane});
    }

    // The selected clips leave before the first one is put back: with neighbours at 0-100 and
    // 100-200 moved by 100, the first lands where the second was.
    auto candidate = *this;
    for (const auto& id : clipIds)
        candidate.removeClip (id);
    for (auto& move : moves)
        candidate.tracks[move.lane].clips.push_back (std::move (move.clip));
    // removeClip took the ids out of the selection, so it is set again.
    candidate.uiState.selectedClipIds = clipIds;

    return commitCandidate (std::move (candidate),
                            "That position would put a clip over another, or three clips at once, on a track. "
                            "Only partial overlaps crossfade.",
                            error);
}

// Returns right after the erase, since the iterators are no longer valid then. Fades of
// neighbouring clips stay as they are.
bool Project::removeClip (const juce::String& clipId)
{
    for (auto& track : tracks)
        for (auto it = track.clips.begin(); it != track.clips.end(); ++it)
            if (it->clipId == clipId)
            {
                track.clips.erase (it);
                uiState.selectedClipIds.removeString (clipId);
                return true;
            }
    return false;
}

// Overwrites the whole stored clip, so callers pass a full copy with their changes in it. The
// track stays the same, and the new span is tested there without the old clip.
bool Project::replaceClip (const Clip& changed, juce::String& error)
{
    Track* owner = nullptr;
    if (findClip (changed.clipId, &owner) == nullptr)
    {
        error = "Clip no longer exists.";
        return false;
    }
    if (owner->checkPlacement (changed.clipId, changed.timelineStartFrame,
                               spanEnd (changed.timelineStartFrame, changed.timelineDurationFrames), &error) == 2)
        return false;

    auto candidate = *this;
    *candidate.findClip (changed.clipId) = changed;
    return commitOrRefuse (*this, std::move (candidate), changed, error);
}

bool Project::setClipGain (const juce::String& clipId, double gainDb, juce::String& error)
{
    auto* clip = findClip (clipId);
    if (clip == nullptr)
    {
        error = "Clip no longer exists.";
        return false;
    }
    // Written as a negated range so that a NaN is refused too.
    if (!(gainDb >= silenceGainDb && gainDb <= maxClipGainDb))
    {
        error = "Clip gain is out of range.";
        return false;
    }
    clip->gainDb = gainDb;
    return true;
}

// The new track and the move are both made on a copy, so a refused move leaves no empty track
// behind. The owner pointer refers to this project, not the copy, and stays valid while the copy
// gains a track. The new track id is written just on success.
bool Project::moveClipToNewTrack (const juce::String& clipId, juce::int64 start, juce::String& newTrackId,
                                  juce::String& error)
{
    const Track* owner = nullptr;
    if (findClip (clipId, &owner) == nullptr)
    {
        error = "Clip or track no longer exists.";
        return false;
    }
    auto candidate = *this;
    const auto madeId = candidate.addTrack (owner->name).trackId;
    if (!candidate.moveClip (clipId, madeId, start, error))
        return false;
    *this = std::move (candidate);
    newTrackId = madeId;
    return true;
}
} // namespace tonekiln::lab
