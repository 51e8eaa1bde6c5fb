#pragma once

// Names for new tracks and the channel gain ranges. Adding, removing and mixing tracks are members of Project.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** Longest name a new track is given. */
inline constexpr int maxNewTrackNameLength = 150;

/** The channel gain ranges in dB. */
inline constexpr double minChannelGainDb = -120.0, maxTrackGainDb = 48.0, maxMasterGainDb = 12.0;

/** The requested name trimmed and cut to 150 characters ("Sound" when empty), with " 2", " 3" … added
    until no track holds it, ignoring case. */
juce::String uniqueTrackName (const Project& project, const juce::String& requestedName);
} // namespace tonekiln::lab
