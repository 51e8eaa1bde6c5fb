/*
 * Finds the crossfades of a track from its clip positions and brings the clips' fades into line
 * after an edit. syncCrossfades is called on the project as it was before the edit and changes the
 * edited one: it compares the crossfading pairs of both, writes the fades of those present now and
 * clears fades left by those that are gone.
 */
#include "lab/model/CrossfadeDerivation.h"

#include <map>

namespace tonekiln::lab
{
std::vector<Crossfade> crossfadesOf (const Track& track)
{
    std::vector<Crossfade> result;
    const auto& clips = track.clips;

    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
        {
            const bool firstIsEarlier = clips[i].timelineStartFrame <= clips[j].timelineStartFrame;
            const auto& earlier = firstIsEarlier ? clips[i] : clips[j];
            const auto& later = firstIsEarlier ? clips[j] : clips[i];

            // Clips at 0-100 and 80-200 give a crossfade at 80 of 20 frames. Clips that touch, or
            // share a start or an end, give none.
            if (later.timelineStartFrame < earlier.endFrame() &&
                later.timelineStartFrame != earlier.timelineStartFrame && earlier.endFrame() < later.endFrame())
                result.push_back ({earlier.clipId, later.clipId, track.trackId, later.timelineStartFrame,
                                   earlier.endFrame() - later.timelineStartFrame});
        }

    // The stable sort keeps crossfades with equal starts in the order the clip list gave them.
    std::stable_sort (result.begin(), result.end(),
                      [] (const Crossfade& a, const Crossfade& b) { return a.startFrame < b.startFrame; });
    return result;
}

void Project::syncCrossfades (Project& edited) const
{
    using Pair = std::pair<juce::String, juce::String>;
    std::map<Pair, juce::int64> beforePairs;
    // Curves are remembered by role, so a clip that gets a new partner can keep the curve it had
    // on that side.
    std::map<juce::String, juce::String> outgoingCurves, incomingCurves;

    for (const auto& track : tracks)
        for (const auto& crossfade : crossfadesOf (track))
        {
            beforePairs[{crossfade.outgoingClipId, crossfade.incomingClipId}] = crossfade.lengthFrames;
            if (auto* clip = findClip (crossfade.outgoingClipId))
                outgoingCurves[crossfade.outgoingClipId] = clip->fadeCurve;
            if (auto* clip = findClip (crossfade.incomingClipId))
                incomingCurves[crossfade.incomingClipId] = clip->fadeCurve;
        }

    std::set<Pair> presentPairs;
    std::set<juce::String> presentOutgoing, presentIncoming;

    for (auto& track : edited.tracks)
        for (const auto& crossfade : crossfadesOf (track))
        {
            const Pair pair{crossfade.outgoingClipId, crossfade.incomingClipId};
            presentPairs.insert (pair);
            presentOutgoing.insert (crossfade.outgoingClipId);
            presentIncoming.insert (crossfade.incomingClipId);

            auto* outgoing = edited.findClip (crossfade.outgoingClipId);
            auto* incoming = edited.findClip (crossfade.incomingClipId);
            if (outgoing == nullptr || incoming == nullptr)
                continue;

            // A pair that already crossfaded keeps its curves. A new pair takes the curve the
            // incoming clip had as an incoming one, then the one the outgoing clip had as an
            // outgoing one, and otherwise equal-power.
            if (beforePairs.count (pair) == 0)
            {
                juce::String curve{"equal-power"};
                if (auto it = incomingCurves.find (crossfade.incomingClipId); it != incomingCurves.end())
                    curve = it->second;
                else if (auto it2 = outgoingCurves.find (crossfade.outgoingClipId); it2 != outgoingCurves.end())
                    curve = it2->second;
                outgoing->fadeCurve = curve;
                incoming->fadeCurve = curve;
            }

            outgoing->fadeOutFrames = crossfade.lengthFrames;
            incoming->fadeInFrames = crossfade.lengthFrames;
            // The fade at the other end gives way so that both fit: in a clip of 100 with a
            // crossfade of 60, a fade-in of 50 is cut to 40.
            outgoing->fadeInFrames =
                std::min (outgoing->fadeInFrames, outgoing->timelineDurationFrames - outgoing->fadeOutFrames);
            incoming->fadeOutFrames =
                std::min (incoming->fadeOutFrames, incoming->timelineDurationFrames - incoming->fadeInFrames);
        }

    for (const auto& [pair, length] : beforePairs)
    {
        if (presentPairs.count (pair) != 0)
            continue;

        // A fade is cleared just when it still has the old crossfade's length, since another
        // length means it was changed by other means, and when the clip has no present crossfade
        // in the same role, whose fade was written above.
        if (auto* outgoing = edited.findClip (pair.first);
            outgoing != nullptr && outgoing->fadeOutFrames == length && presentOutgoing.count (pair.first) == 0)
            outgoing->fadeOutFrames = 0;

        if (auto* incoming = edited.findClip (pair.second);
            incoming != nullptr && incoming->fadeInFrames == length && presentIncoming.count (pair.second) == 0)
            incoming->fadeInFrames = 0;
    }
}
} // namespace tonekiln::lab
