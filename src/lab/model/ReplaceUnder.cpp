/*
 * Moves a clip to a given track and start and clears the space beneath it by removing, trimming or
 * splitting the clips there. The edits are made on a copy of the project, which goes to
 * commitCandidate at the end, so an earlier failure leaves this project untouched. The moved clip
 * is taken out first and added back last, so it is not counted among the clips underneath.
 */
#include "lab/model/ClipPlacement.h"

namespace tonekiln::lab
{
bool Project::replaceUnder (const juce::String& clipId, const juce::String& targetTrackId, juce::int64 start,
                            juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr || findTrack (targetTrackId) == nullptr)
    {
        error = "Clip or track no longer exists.";
        return false;
    }

    // Any start past the largest fails the final validation alike; capping it keeps the sums in range.
    auto moved = *clip;
    moved.timelineStartFrame = std::min (start, maxProjectFrames + 1);
    const auto end = spanEnd (moved.timelineStartFrame, moved.timelineDurationFrames);

    auto working = *this;
    const bool wasSelected = working.uiState.selectedClipIds.contains (clipId);
    working.removeClip (clipId);

    // The IDs are gathered before any edit, because removing and splitting change the list being
    // walked.
    juce::StringArray underneath;
    for (const auto& other : working.findTrack (targetTrackId)->clips)
        if (other.timelineStartFrame < end && start < other.endFrame())
            underneath.add (other.clipId);

    for (const auto& id : underneath)
    {
        const auto* other = working.findClip (id);
        if (other == nullptr)
            continue;

        // Both ends are copied out before the edits below, which can invalidate the pointer.
        const auto otherStart = other->timelineStartFrame;
        const auto otherEnd = other->endFrame();
        juce::String innerError;
        bool done = true;

        // With a span of 100 to 200, a clip at 120 to 180 is removed and one at 150 to 300 is
        // trimmed to start at 200.
        if (otherStart >= start)
        {
            if (otherEnd <= end)
                working.removeClip (id);
            else
                done = working.trimClipStart (id, end, innerError);
        }
        else if (otherEnd > end)
        {
            // A clip at 50 to 300 is split at 100 and its tail again at 200. tailId then names the
            // piece from 100 to 200, which is removed.
            juce::String tailId, middleEndId;
            done = working.splitClip (id, start, tailId, innerError) &&
                   working.splitClip (tailId, end, middleEndId, innerError);
            if (done)
                working.removeClip (tailId);
        }
        else
        {
            // A clip at 50 to 150 keeps only 50 to 100.
            done = working.trimClipEnd (id, start, innerError);
        }

        if (!done)
        {
            error = "Replace under failed: " + innerError;
            return false;
        }
    }

    working.findTrack (targetTrackId)->clips.push_back (std::move (moved));
    if (wasSelected)
        working.uiState.selectedClipIds.add (clipId);

    return commitCandidate (std::move (working), "Replace under could not make room exactly there.", error);
}
} // namespace tonekiln::lab
