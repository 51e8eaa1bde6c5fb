/*
 * Edits crossfades through the two clips that form them: moving or removing one trims the clips'
 * facing edges, and changing its curve sets both clips. The trimming edits work on copies of the
 * project, so if either side cannot be trimmed the project stays as it was. Fades that belong to a
 * crossfade are protected from being set by hand.
 */
#include "lab/model/CrossfadeDerivation.h"

namespace tonekiln::lab
{
namespace
{
bool fail (juce::String& error, const juce::String& sentence)
{
    error = sentence;
    return false;
}
} // namespace

// Moves both edges by the same delta, so the length stays: clips at 0-100 and 80-200 moved by 10
// become 0-110 and 90-200, still sharing 20 frames. A zero delta succeeds before the clips are
// looked up.
bool Project::moveCrossfade (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                             juce::int64 frameDelta, juce::String& error)
{
    if (frameDelta == 0)
        return true;

    auto working = *this;
    const auto* outgoing = working.findClip (outgoingClipId);
    const auto* incoming = working.findClip (incomingClipId);
    if (outgoing == nullptr || incoming == nullptr)
        return fail (error, "Clip no longer exists.");

    // Beyond this either trim leaves its source, as the full delta would.
    frameDelta = juce::jlimit (-((juce::int64) 1 << 61), (juce::int64) 1 << 61, frameDelta);
    const auto newOutgoingEnd = outgoing->endFrame() + frameDelta;
    const auto newIncomingStart = incoming->timelineStartFrame + frameDelta;

    // Each side is trimmed without its partner, so the placement test does not see the overlap that moves.
    auto outgoingSide = working;
    outgoingSide.removeClip (incomingClipId);
    juce::String sideError;
    if (!outgoingSide.trimClipEnd (outgoingClipId, newOutgoingEnd, sideError))
        return fail (error, "The outgoing clip cannot reach there: " + sideError);

    // Starts again from the unchanged working copy, so the two trims do not affect each other.
    auto incomingSide = working;
    incomingSide.removeClip (outgoingClipId);
    if (!incomingSide.trimClipStart (incomingClipId, newIncomingStart, sideError))
        return fail (error, "The incoming clip cannot reach there: " + sideError);

    *working.findClip (outgoingClipId) = *outgoingSide.findClip (outgoingClipId);
    *working.findClip (incomingClipId) = *incomingSide.findClip (incomingClipId);
    // With both clips back together, the commit judges the finished overlap along with the other
    // clips on the track.
    return commitCandidate (std::move (working), "The crossfade cannot move there: it would overlap a third clip.",
                            error);
}

bool Project::setCrossfadeCurve (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                                 const juce::String& curve, juce::String& error)
{
    if (!fadeCurveNames().contains (curve))
        return fail (error, "Unknown crossfade curve.");

    auto* outgoing = findClip (outgoingClipId);
    auto* incoming = findClip (incomingClipId);
    if (outgoing == nullptr || incoming == nullptr)
        return fail (error, "Clip no longer exists.");

    // A clip has one curve field for both its ends, so a clip that also crossfades at its other
    // end changes there as well.
    outgoing->fadeCurve = curve;
    incoming->fadeCurve = curve;
    return true;
}

bool Project::setClipFades (const juce::String& clipId, juce::int64 fadeInFrames, juce::int64 fadeOutFrames,
                            juce::String& error)
{
    Track* owner = nullptr;
    auto* clip = findClip (clipId, &owner);
    if (clip == nullptr)
        return fail (error, "Clip no longer exists.");

    // Subtracting avoids an overflow that adding two huge fades could cause. With a duration of
    // 100 and a fade-out of 30, the fade-in may be at most 70; a fade-out beyond 100 makes the
    // limit negative and is refused.
    if (fadeInFrames < 0 || fadeOutFrames < 0 || fadeInFrames > clip->timelineDurationFrames - fadeOutFrames)
        return fail (error, "Fades cannot be longer than the clip.");

    // Just a changed value is refused, so the free end can still be edited while the crossfaded
    // end is passed in with its present length.
    for (const auto& crossfade : crossfadesOf (*owner))
        if ((crossfade.incomingClipId == clipId && fadeInFrames != clip->fadeInFrames) ||
            (crossfade.outgoingClipId == clipId && fadeOutFrames != clip->fadeOutFrames))
            return fail (error, "That fade is a crossfade: change its length by moving the clips or their edges, "
                                "or drag its diamond.");

    clip->fadeInFrames = fadeInFrames;
    clip->fadeOutFrames = fadeOutFrames;
    return true;
}

bool Project::removeCrossfade (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                               juce::String& error)
{
    const auto* outgoing = findClip (outgoingClipId);
    const auto* incoming = findClip (incomingClipId);
    if (outgoing == nullptr || incoming == nullptr)
        return fail (error, "Clip no longer exists.");

    // Clips at 0-100 and 80-200 meet at 80 + 20 / 2 = 90, where they touch without overlapping. An
    // odd length rounds down, so an overlap of 21 from 80 also gives 90.
    const auto centre = incoming->timelineStartFrame + (outgoing->endFrame() - incoming->timelineStartFrame) / 2;
    auto candidate = *this;
    // Both trims are made on the copy, so a failure of the second also discards the first; error
    // then holds the failing trim's sentence.
    if (!candidate.trimClipEnd (outgoingClipId, centre, error) ||
        !candidate.trimClipStart (incomingClipId, centre, error))
        return false;
    *this = std::move (candidate);
    return true;
}
} // namespace tonekiln::lab
