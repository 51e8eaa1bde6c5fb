/*
 * Copies clips with their positions relative to the selection's top lane and earliest start, and
 * pastes them at another lane and frame. Pasting adds the clips one by one, then derives
 * crossfades and validates the result once, going back to a saved project if that fails.
 * Duplicating is a copy followed by a paste in the same project, after which the new clips become
 * the selection.
 */
#include "lab/model/ClipboardClip.h"

#include "lab/model/ClipPlacement.h"

#include <map>

namespace tonekiln::lab
{
void copyClipProcessor (Clip& clip, bool newProcessorId)
{
    auto* entries = clip.processors.getArray();
    if (entries == nullptr || entries->isEmpty())
        return;

    // Copying a var that holds an object shares that object, so the entry is cloned; otherwise
    // changing the id below would change the source clip too.
    auto entry = entries->getReference (0).clone();
    if (auto* object = entry.getDynamicObject(); object != nullptr && newProcessorId)
        object->setProperty ("processorId", newUuidString());
    clip.processors = juce::Array<juce::var>{entry};
}

std::vector<ClipboardClip> copyClips (const Project& project, const juce::StringArray& clipIds)
{
    const auto topLane = project.topLaneOf (clipIds);
    // Clips on tracks 2 and 4 starting at 500 and 800 get lane offsets 0 and 2 and frame offsets 0
    // and 300.
    juce::int64 earliest = std::numeric_limits<juce::int64>::max();
    for (const auto& id : clipIds)
        if (auto* clip = project.findClip (id))
            earliest = std::min (earliest, clip->timelineStartFrame);

    std::vector<ClipboardClip> entries;
    for (const auto& id : clipIds)
    {
        const Track* owner = nullptr;
        if (auto* clip = project.findClip (id, &owner))
        {
            ClipboardClip entry;
            entry.clip = *clip;
            copyClipProcessor (entry.clip, false);
            entry.laneOffset = project.trackIndex (owner->trackId) - topLane;
            entry.frameOffset = clip->timelineStartFrame - earliest;
            entry.trackName = owner->name;
            entries.push_back (std::move (entry));
        }
    }
    return entries;
}

juce::StringArray pasteClips (Project& project, const std::vector<ClipboardClip>& entries, int targetLane,
                              juce::int64 atFrame, juce::String* error)
{
    const auto reference = project;
    std::map<int, juce::String> madeTracks; // lane offset -> track made by this paste
    juce::StringArray pasted;

    for (const auto& entry : entries)
    {
        auto clip = entry.clip;
        clip.clipId = newUuidString();
        // A fresh processor id per paste keeps two pastes of one entry apart.
        copyClipProcessor (clip, true);
        // Any start past the largest fails validation alike; capping it keeps crossfade sums in range.
        clip.timelineStartFrame =
            juce::jlimit ((juce::int64) 0, maxProjectFrames + 1, spanEnd (atFrame, entry.frameOffset));

        if (project.findAsset (clip.assetSha256) == nullptr)
            continue;

        // A track already made for this lane offset comes before the track at that index, so clips
        // copied from one lane stay together once it had no room.
        Track* lane = nullptr;
        if (auto made = madeTracks.find (entry.laneOffset); made != madeTracks.end())
            lane = project.findTrack (made->second);
        else if (const auto index = (juce::int64) targetLane + entry.laneOffset;
                 index >= 0 && index < (juce::int64) project.tracks.size())
            lane = &project.tracks[(size_t) index];

        // Clips pasted earlier in this loop are already on their lanes and count here. A partial
        // overlap is accepted and becomes a crossfade below.
        if (lane == nullptr ||
            lane->checkPlacement ({}, clip.timelineStartFrame,
                                  spanEnd (clip.timelineStartFrame, clip.timelineDurationFrames)) == 2)
        {
            lane = &project.addTrack (entry.trackName);
            // If a made track has no room either, the newer one replaces it for later entries.
            madeTracks[entry.laneOffset] = lane->trackId;
        }

        pasted.add (clip.clipId);
        lane->clips.push_back (std::move (clip));
    }

    reference.syncCrossfades (project);

    juce::String validationError;
    if (!project.validate (validationError))
    {
        project = reference;
        if (error != nullptr)
            *error = validationError;
        return {};
    }
    return pasted;
}

// The copies keep their spacing: with the earliest clip at 500 and a delta of 1000, a clip 300
// frames later is pasted at 1800. If selectionStartFrame finds no start, the result is empty and
// error is left alone.
juce::StringArray Project::duplicateClips (const juce::StringArray& clipIds, int laneDelta, juce::int64 frameDelta,
                                           juce::String& error)
{
    const auto earliest = selectionStartFrame (clipIds);
    if (!earliest)
        return {};
    const auto copies = copyClips (*this, clipIds);
    const auto pasted = pasteClips (*this, copies, topLaneOf (clipIds) + laneDelta, *earliest + frameDelta, &error);
    if (!pasted.isEmpty())
        setSelectedClips (pasted);
    return pasted;
}
} // namespace tonekiln::lab
