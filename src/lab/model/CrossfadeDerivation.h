#pragma once

// Crossfades have no record of their own: one exists wherever two clips of a track overlap partially,
// and lives only as the matching fade-out and fade-in of its two clips.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
struct Crossfade
{
    juce::String outgoingClipId; // the clip that starts first
    juce::String incomingClipId; // the clip that starts inside the outgoing one
    juce::String trackId;
    juce::int64 startFrame = 0;   // the incoming clip's start
    juce::int64 lengthFrames = 0; // the outgoing clip's end minus the incoming clip's start

    bool operator== (const Crossfade&) const = default;
};

/** The track's partial overlaps, sorted by start. Pairs that share a start or where one clip lies
    inside the other are no crossfade. */
std::vector<Crossfade> crossfadesOf (const Track& track);
} // namespace tonekiln::lab
