/*
 * Works out where a dragged clip edge or fade handle would land, without changing the project.
 * Each preview derives its limits from the source, the other clips on the track or the opposite
 * fade, then holds the requested frame within them. The two trims share one helper for the source
 * limit, while a stretch is bounded by the clip's natural length instead.
 */
#include "lab/workspace/timeline/ClipHandleDrag.h"

#include "lab/model/PitchTimeEntry.h"

namespace tonekiln::lab
{
namespace
{
/** Source frames beyond the clip's start or end, at the project rate; none without the asset. A reversed clip plays
    its source backwards, so its start reaches past the out point and its end before the in point. */
std::optional<juce::int64> sourceHeadroom (const Project& project, const Clip& clip, bool atStart)
{
    const auto* asset = project.findAsset (clip.assetSha256);
    if (asset == nullptr)
        return std::nullopt;

    const auto reversed = clipIsReversed (clip);
    // The start's figure counts the frames before the clip's start, but the end's figure counts
    // the whole run from that start. With 1000 source frames and an in point of 200, a forward
    // clip gets 200 and 800.
    juce::int64 available = 0;
    if (atStart)
        available = reversed ? asset->frames - clip.sourceOutFrame : clip.sourceInFrame;
    else
        available = reversed ? clip.sourceOutFrame : asset->frames - clip.sourceInFrame;
    return convertFrameCount (available, asset->sampleRate, project.projectSampleRate);
}
} // namespace

juce::int64 trimStartPreview (const Project& project, const Track& track, const Clip& clip, juce::int64 requestedStart)
{
    const auto start = clip.timelineStartFrame;
    // A missing asset counts as no headroom, so the start can then only move right.
    auto lower = std::max ((juce::int64) 0, start - sourceHeadroom (project, clip, true).value_or (0));
    for (const auto& other : track.clips)
        if (other.clipId != clip.clipId && other.timelineStartFrame < start)
            lower = std::max (lower, other.timelineStartFrame + 1);

    if (requestedStart < lower)
        return lower;
    return std::min (requestedStart, clip.endFrame() - minimumTrimmedFrames);
}

juce::int64 trimEndPreview (const Project& project, const Track& track, const Clip& clip, juce::int64 requestedEnd)
{
    const auto start = clip.timelineStartFrame;
    const auto headroom = sourceHeadroom (project, clip, false);
    // The headroom is added to the start, not to the present end. With a start of 1000, a headroom
    // of 500 and a later clip ending at 1300, the limit is first 1500, then 1299.
    auto upper = headroom.has_value() ? start + *headroom : clip.endFrame();
    for (const auto& other : track.clips)
        if (other.clipId != clip.clipId && other.timelineStartFrame > start)
            upper = std::min (upper, other.endFrame() - 1);

    const auto shortest = start + minimumTrimmedFrames;
    if (requestedEnd < shortest)
        return shortest;
    // A neighbour or a short source can push the upper limit below the shortest end; the inner max
    // lets the minimum length win.
    return std::min (requestedEnd, std::max (shortest, upper));
}

juce::int64 fadeInPreview (const Clip& clip, juce::int64 pointerFrame)
{
    const auto length = pointerFrame - clip.timelineStartFrame;
    if (length < 0)
        return 0;
    // In a clip of 1000 frames with a fade out of 300, the fade in stops at 700, where the two
    // meet.
    return std::min (length, clip.timelineDurationFrames - clip.fadeOutFrames);
}

juce::int64 fadeOutPreview (const Clip& clip, juce::int64 pointerFrame)
{
    const auto length = clip.endFrame() - pointerFrame;
    if (length < 0)
        return 0;
    return std::min (length, clip.timelineDurationFrames - clip.fadeInFrames);
}

juce::int64 stretchPreview (const Project& project, const Track& track, const Clip& clip, juce::int64 requestedEnd)
{
    const auto start = clip.timelineStartFrame;
    const auto natural = project.naturalLengthOf (clip);
    if (natural < 1)
        return clip.endFrame();
    // Halving rounds up so that an odd length never goes below 50 %: 1001 frames give 501.
    const auto shortestEnd = start + (natural + 1) / 2;
    auto longestEnd = start + 2 * natural;
    for (const auto& other : track.clips)
        if (other.clipId != clip.clipId && other.timelineStartFrame > start)
            longestEnd = std::min (longestEnd, other.endFrame() - 1);

    // A later clip may end too early for even the half length. With a start of 0, a natural length
    // of 1000 and a neighbour ending at 400, the range would be 500 to 399, so the clip keeps its
    // end.
    if (longestEnd < shortestEnd)
        return clip.endFrame();
    return requestedEnd >= shortestEnd ? std::min (longestEnd, requestedEnd) : shortestEnd;
}
} // namespace tonekiln::lab
