/*
 * Splits a clip in two and moves its start or end by turning a requested timeline frame into a
 * source frame and changing the clip's source range. The edits work on copies:
 * sourceFramesForTimeline gives the source distance, the new range is checked, and
 * rescaleClipProcessor then gives the timeline length that belongs to that range. Fades are
 * shortened once that length is known, and the result goes to commitCandidate or replaceClip. A
 * refused edit returns false with a sentence in error.
 */
#include "lab/model/ClipPitchTimeEdits.h"
#include "lab/model/ClipboardClip.h"
#include "lab/model/PitchTimeEntry.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// Source frames a split keeps on each side (more than this), and a trim keeps at least.
constexpr juce::int64 edgeMargin = 16;

bool fail (juce::String& error, const char* sentence)
{
    error = sentence;
    return false;
}

/** a - b for an edit's requested frame a and a frame b of a valid clip, without overflow; the limit lies far
    beyond any source a valid clip can reach. */
juce::int64 offsetFrom (juce::int64 a, juce::int64 b)
{
    // With a held within 2^62 either way, subtracting a frame b of ordinary size cannot leave the
    // 64-bit range.
    constexpr juce::int64 limit = (juce::int64) 1 << 62;
    return juce::jlimit (-limit, limit, a) - b;
}

double naturalOrOne (juce::int64 natural)
{
    return (double) (natural < 2 ? 1 : natural);
}

// Timeline frames per natural frame: a target of 96000 over a natural length of 48000 gives 2.0.
// Without a target above 0, timeRatio decides. The caller divides by this factor, so zero,
// negative and non-finite values become 1.0.
double stretchFactorOf (const Project& project, const Clip& clip)
{
    if (!clipHasActivePitchTime (clip))
        return 1.0;

    const auto settings = *pitchTimeSettingsOf (clip);
    const auto factor = settings.targetFrames <= 0
                            ? settings.timeRatio
                            : (double) settings.targetFrames / naturalOrOne (project.naturalLengthOf (clip));
    return factor > 0.0 && std::isfinite (factor) ? factor : 1.0;
}
} // namespace

// Undoes the stretch first, then converts from the project rate to the asset's rate. With factor
// 2.0, a 48000 Hz project and a 44100 Hz asset, 48000 timeline frames become 24000 and then 22050
// source frames. Negative distances are allowed, since a trim can extend a clip.
juce::int64 Project::sourceFramesForTimeline (const Clip& clip, juce::int64 timelineFrames) const
{
    // Saturating here keeps the rate conversion below in range; no asset is that long.
    constexpr double limit = (double) ((juce::int64) 1 << 44);
    const auto scaled =
        juce::jlimit (-limit, limit, std::round ((double) timelineFrames / stretchFactorOf (*this, clip)));
    const auto frames = (juce::int64) scaled;

    auto* asset = findAsset (clip.assetSha256);
    if (asset == nullptr || asset->sampleRate == projectSampleRate || projectSampleRate <= 0)
        return frames;

    // Half the divisor is added so that the division rounds to the nearest frame. Working on the
    // magnitude rounds both signs alike.
    const auto magnitude = (std::abs (frames) * asset->sampleRate + projectSampleRate / 2) / projectSampleRate;
    return frames < 0 ? -magnitude : magnitude;
}

// Returns the timeline length for the source range of changed and rewrites its active pitch-time
// entry to match. Set the new source range first, and pass the clip as it was in before: a target
// of 96000 for 48000 natural frames becomes 24000 when 12000 remain.
juce::int64 Project::rescaleClipProcessor (Clip& changed, const Clip& before) const
{
    if (!clipHasActivePitchTime (changed))
        return naturalLengthOf (changed);

    auto settings = *pitchTimeSettingsOf (changed);
    // These values describe a result made for the old source range, so they are emptied here and
    // again in the stored parameters below.
    settings.cacheKey = {};
    settings.processedSha256 = {};
    settings.processedFrames = 0;

    if (settings.targetFrames > 0)
    {
        constexpr double limit = (double) ((juce::int64) 1 << 62);
        const auto scaled = (double) settings.targetFrames / naturalOrOne (naturalLengthOf (before)) *
                            (double) naturalLengthOf (changed);
        // The upper bound keeps the rounding within 64 bits. The lower one matters because
        // stretchFactorOf reads a target of 0 or less as "use timeRatio".
        settings.targetFrames = std::max (minimumClipFrames, (juce::int64) std::llround (std::min (scaled, limit)));
    }

    // Relies on the clipHasActivePitchTime check above for an array with an object as its first
    // item.
    const auto& oldEntry = changed.processors.getArray()->getReference (0);
    // Copies of a juce::var share their object, so without the clone the writes below would also
    // change the clip this one was copied from.
    auto parameters = oldEntry["parameters"].clone();
    auto* values = parameters.getDynamicObject();
    values->setProperty ("cacheKey", juce::String());
    values->setProperty ("processedSha256", juce::String());
    values->setProperty ("processedFrames", 0);
    if (settings.targetFrames > 0)
        values->setProperty ("targetFrames", settings.targetFrames);

    auto entry = std::make_unique<juce::DynamicObject>();
    entry->setProperty ("processorId", oldEntry["processorId"]);
    entry->setProperty ("algorithmId", pitchTimeAlgorithmId);
    if (auto* oldObject = oldEntry.getDynamicObject(); oldObject->hasProperty ("version"))
        entry->setProperty ("version", oldObject->getProperty ("version"));
    entry->setProperty ("bypass", false);
    entry->setProperty ("parameters", parameters);
    changed.processors = juce::Array<juce::var>{juce::var (entry.release())};

    return processedLength (changed, settings);
}

// The left piece keeps clipId and the right one gets a new id. Both the timeline frame and the
// source frame must clear the margin: at factor 2.0, a frame 20 after the start passes the first
// check but is only 10 source frames in, so the second refuses it.
bool Project::splitClip (const juce::String& clipId, juce::int64 frame, juce::String& newClipId, juce::String& error)
{
    Track* owner = nullptr;
    const auto* clip = findClip (clipId, &owner);
    if (clip == nullptr)
        return fail (error, "Clip no longer exists.");

    if (!(frame > clip->timelineStartFrame + edgeMargin && frame < clip->endFrame() - edgeMargin))
        return fail (error, "Put the playhead inside the clip to split it.");

    const bool reversed = clipIsReversed (*clip);
    const auto offset = sourceFramesForTimeline (*clip, frame - clip->timelineStartFrame);
    // A reversed clip starts at its source end. With source 1000..5000 and an offset of 1000, the
    // split falls at 4000 when reversed and at 2000 otherwise.
    const auto splitPoint = reversed ? clip->sourceOutFrame - offset : clip->sourceInFrame + offset;
    if (!(splitPoint > clip->sourceInFrame + edgeMargin && splitPoint < clip->sourceOutFrame - edgeMargin))
        return fail (error, "That split point is too close to the clip's edge.");

    auto left = *clip;
    copyClipProcessor (left, false);
    // The cut edges get no fade; the outer fades stay with their pieces.
    left.fadeOutFrames = 0;

    auto right = *clip;
    right.clipId = newUuidString();
    copyClipProcessor (right, true);
    right.fadeInFrames = 0;

    if (reversed)
    {
        left.sourceInFrame = splitPoint;
        right.sourceOutFrame = splitPoint;
    }
    else
    {
        left.sourceOutFrame = splitPoint;
        right.sourceInFrame = splitPoint;
    }

    left.timelineDurationFrames = rescaleClipProcessor (left, *clip);
    // The right piece starts where the left one really ends, not at the requested frame, so
    // rounding leaves no gap or overlap between them.
    right.timelineStartFrame = left.timelineStartFrame + left.timelineDurationFrames;
    right.timelineDurationFrames = rescaleClipProcessor (right, *clip);
    left.fadeInFrames = std::min (left.fadeInFrames, left.timelineDurationFrames);
    right.fadeOutFrames = std::min (right.fadeOutFrames, right.timelineDurationFrames);

    auto candidate = *this;
    // Kept now because right is moved away before the commit, and newClipId is written only after
    // the commit succeeds.
    const auto rightId = right.clipId;
    *candidate.findClip (clipId) = std::move (left);
    candidate.tracks[(size_t) trackIndex (owner->trackId)].clips.push_back (std::move (right));

    if (!commitCandidate (std::move (candidate),
                          "Split outside a crossfade: a piece would lie completely over the neighbouring clip.", error))
        return false;
    newClipId = rightId;
    return true;
}

bool Project::trimClipStart (const juce::String& clipId, juce::int64 newStart, juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return fail (error, "Clip no longer exists.");

    const auto* asset = findAsset (clip->assetSha256);
    const auto delta = sourceFramesForTimeline (*clip, offsetFrom (newStart, clip->timelineStartFrame));
    auto trimmed = *clip;
    bool inside = false;
    if (clipIsReversed (*clip))
    {
        // When reversed, the clip's start is its source end, so extending it is bounded by the
        // asset's length instead of by source frame 0.
        trimmed.sourceOutFrame = clip->sourceOutFrame - delta;
        inside = asset != nullptr && trimmed.sourceOutFrame >= clip->sourceInFrame + edgeMargin &&
                 trimmed.sourceOutFrame <= asset->frames;
    }
    else
    {
        trimmed.sourceInFrame = clip->sourceInFrame + delta;
        inside = trimmed.sourceInFrame >= 0 && trimmed.sourceInFrame <= clip->sourceOutFrame - edgeMargin;
    }
    if (!inside)
        return fail (error, "Trim start is outside the source.");

    trimmed.timelineDurationFrames = rescaleClipProcessor (trimmed, *clip);
    // Counted back from the old end, which therefore stays in place; the start can differ from
    // newStart through rounding.
    trimmed.timelineStartFrame = clip->endFrame() - trimmed.timelineDurationFrames;
    if (trimmed.timelineStartFrame < 0)
        return fail (error, "A clip cannot start before zero.");

    // The fade at the trimmed edge has first claim and the other gets the rest: in 1000 frames,
    // fades of 800 and 400 become 800 and 200. trimClipEnd does this the other way round.
    trimmed.fadeInFrames = std::min (trimmed.fadeInFrames, trimmed.timelineDurationFrames);
    trimmed.fadeOutFrames = std::min (trimmed.fadeOutFrames, trimmed.timelineDurationFrames - trimmed.fadeInFrames);
    return replaceClip (trimmed, error);
}

bool Project::trimClipEnd (const juce::String& clipId, juce::int64 newEnd, juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return fail (error, "Clip no longer exists.");

    const auto* asset = findAsset (clip->assetSha256);
    // The new length counts from the unchanged start. A newEnd before the start gives a negative
    // length, which the margin checks below refuse.
    const auto length = sourceFramesForTimeline (*clip, offsetFrom (newEnd, clip->timelineStartFrame));
    auto trimmed = *clip;
    bool inside = false;
    if (clipIsReversed (*clip))
    {
        trimmed.sourceInFrame = clip->sourceOutFrame - length;
        inside = trimmed.sourceInFrame >= 0 && trimmed.sourceInFrame <= clip->sourceOutFrame - edgeMargin;
    }
    else
    {
        trimmed.sourceOutFrame = clip->sourceInFrame + length;
        inside = asset != nullptr && trimmed.sourceOutFrame >= clip->sourceInFrame + edgeMargin &&
                 trimmed.sourceOutFrame <= asset->frames;
    }
    if (!inside)
        return fail (error, "Trim end is outside the source.");

    trimmed.timelineDurationFrames = rescaleClipProcessor (trimmed, *clip);
    trimmed.fadeOutFrames = std::min (trimmed.fadeOutFrames, trimmed.timelineDurationFrames);
    trimmed.fadeInFrames = std::min (trimmed.fadeInFrames, trimmed.timelineDurationFrames - trimmed.fadeOutFrames);
    return replaceClip (trimmed, error);
}
} // namespace tonekiln::lab
