/*
 * Finds tracks, clips, assets and effects in a Project by ID and works out lengths and positions
 * from them. The searches are linear, and the first match wins. For most lookups the const version
 * does the work and the other one calls it and casts the result. The pointers lead into the
 * project's own vectors, so adding or removing elements can leave them dangling; look the item up
 * again after such a change.
 */
#include "lab/model/PitchTimeTarget.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
Track* Project::findTrack (const juce::String& trackId)
{
    // std::as_const picks the const overload; without it this function would call itself forever.
    // Casting const away is allowed because this project is not const.
    return const_cast<Track*> (std::as_const (*this).findTrack (trackId));
}

const Track* Project::findTrack (const juce::String& trackId) const
{
    for (const auto& track : tracks)
        if (track.trackId == trackId)
            return &track;
    return nullptr;
}

// Gives -1 if there is no such track, so test the result before using it as an index.
int Project::trackIndex (const juce::String& trackId) const
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].trackId == trackId)
            return (int) i;
    return -1;
}

Clip* Project::findClip (const juce::String& clipId, Track** owner)
{
    const Track* constOwner = nullptr;
    auto* clip = std::as_const (*this).findClip (clipId, &constOwner);
    if (owner != nullptr)
        *owner = const_cast<Track*> (constOwner);
    return const_cast<Clip*> (clip);
}

const Clip* Project::findClip (const juce::String& clipId, const Track** owner) const
{
    for (const auto& track : tracks)
        for (const auto& clip : track.clips)
            if (clip.clipId == clipId)
            {
                if (owner != nullptr)
                    *owner = &track;
                return &clip;
            }

    // The owner is cleared on a miss, so a caller does not keep a track from an earlier search.
    if (owner != nullptr)
        *owner = nullptr;
    return nullptr;
}

const Asset* Project::findAsset (const juce::String& sha256) const
{
    for (const auto& asset : assets)
        if (asset.sha256 == sha256)
            return &asset;
    return nullptr;
}

ChannelEq* Project::channelEqOf (const juce::String& channelId)
{
    return const_cast<ChannelEq*> (std::as_const (*this).channelEqOf (channelId));
}

const ChannelEq* Project::channelEqOf (const juce::String& channelId) const
{
    // The master ID is tested before the tracks, so a track with that same ID would not be
    // reached. insertsOf uses the same order.
    if (channelId == masterChannelId)
        return &masterEq;
    if (auto* track = findTrack (channelId))
        return &track->channelEq;
    return nullptr;
}

std::vector<EffectInstance>* Project::insertsOf (const juce::String& channelId)
{
    return const_cast<std::vector<EffectInstance>*> (std::as_const (*this).insertsOf (channelId));
}

const std::vector<EffectInstance>* Project::insertsOf (const juce::String& channelId) const
{
    if (channelId == masterChannelId)
        return &masterInserts;
    if (auto* track = findTrack (channelId))
        return &track->inserts;
    return nullptr;
}

// Searches the master chain first, then the tracks in order. Channel and index are optional and
// are written only on a match; on a miss they keep what they held.
const EffectInstance* Project::locateEffect (const juce::String& instanceId, juce::String* channelId, int* index) const
{
    auto search = [&] (const std::vector<EffectInstance>& chain, const juce::String& channel) -> const EffectInstance*
    {
        for (size_t i = 0; i < chain.size(); ++i)
            if (chain[i].instanceId == instanceId)
            {
                if (channelId != nullptr)
                    *channelId = channel;
                if (index != nullptr)
                    *index = (int) i;
                return &chain[i];
            }
        return nullptr;
    };

    if (auto* found = search (masterInserts, masterChannelId))
        return found;
    for (const auto& track : tracks)
        if (auto* found = search (track.inserts, track.trackId))
            return found;
    return nullptr;
}

// Locates the effect, then fetches its chain again through the non-const insertsOf to get a
// pointer that can be edited. On a miss it returns null and leaves the chain argument as it was.
EffectInstance* Project::findEffect (const juce::String& instanceId, std::vector<EffectInstance>** chain)
{
    juce::String channelId;
    int index = -1;
    if (locateEffect (instanceId, &channelId, &index) == nullptr)
        return nullptr;

    auto* owner = insertsOf (channelId);
    if (chain != nullptr)
        *chain = owner;
    return &(*owner)[(size_t) index];
}

// The latest end of any clip, or 0 for a project without clips.
juce::int64 Project::endFrame() const
{
    juce::int64 end = 0;
    for (const auto& track : tracks)
        for (const auto& clip : track.clips)
            end = std::max (end, clip.endFrame());
    return end;
}

// IDs that match no clip are skipped; if none match, the result is 0.
juce::int64 Project::selectionEndFrame (const juce::StringArray& clipIds) const
{
    juce::int64 end = 0;
    for (const auto& id : clipIds)
        if (auto* clip = findClip (id))
            end = std::max (end, clip->endFrame());
    return end;
}

// Empty if no ID matches, because 0 is itself a possible start frame. The first match supplies the
// value that later ones are compared with.
std::optional<juce::int64> Project::selectionStartFrame (const juce::StringArray& clipIds) const
{
    std::optional<juce::int64> start;
    for (const auto& id : clipIds)
        if (auto* clip = findClip (id))
            start = std::min (start.value_or (clip->timelineStartFrame), clip->timelineStartFrame);
    return start;
}

// Goes through the tracks rather than the IDs, so the first hit is the topmost track whatever the
// order of the selection. Gives -1 if nothing matches.
int Project::topLaneOf (const juce::StringArray& clipIds) const
{
    for (size_t i = 0; i < tracks.size(); ++i)
        for (const auto& clip : tracks[i].clips)
            if (clipIds.contains (clip.clipId))
                return (int) i;
    return -1;
}

// Length of the clip's source span at the project's rate, without any stretching: 44100 frames of
// a 44100 Hz asset give 48000 in a 48000 Hz project. Without the asset its rate is unknown and the
// result is 0.
juce::int64 Project::naturalLengthOf (const Clip& clip) const
{
    auto* asset = findAsset (clip.assetSha256);
    if (asset == nullptr)
        return 0;
    return convertFrameCount (clip.sourceOutFrame - clip.sourceInFrame, asset->sampleRate, projectSampleRate);
}

// Takes the settings as an argument, so a length can be worked out for settings the clip does not
// hold. The span is passed in source frames together with the asset's rate, and the project's rate
// is given as the output rate.
juce::int64 Project::processedLength (const Clip& clip, const PitchTimeSettings& settings) const
{
    auto* asset = findAsset (clip.assetSha256);
    if (asset == nullptr)
        return 0;

    PitchTimeParams params;
    params.semitones = settings.pitchSemitones;
    params.cents = settings.pitchCents;
    params.timeRatio = settings.timeRatio;
    params.targetFrames = settings.targetFrames;
    params.outputRate = projectSampleRate;
    return pitchTimeTargetFrames (clip.sourceOutFrame - clip.sourceInFrame, asset->sampleRate, params);
}

double Project::stretchRatioOf (const Clip& clip) const
{
    const auto natural = naturalLengthOf (clip);
    // A natural length below 2 counts as 1, which also avoids dividing by the 0 of a missing
    // asset. A clip lasting 96000 frames with a natural length of 48000 gives 2.0.
    return (double) clip.timelineDurationFrames / (double) (natural < 2 ? 1 : natural);
}
} // namespace tonekiln::lab
