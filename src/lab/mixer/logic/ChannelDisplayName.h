#pragma once

// How the mixer views name a channel: "MASTER", or "TRACK " with the two-digit track number and,
// where the name is shown, " · " and the track name in upper case.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** "MASTER" for the master channel id; empty when the project has no such track; else
    "TRACK 03" or, with the track name, "TRACK 03 · KICK". */
juce::String channelDisplayName (const Project& project, const juce::String& channelId, bool withTrackName);
} // namespace tonekiln::lab
