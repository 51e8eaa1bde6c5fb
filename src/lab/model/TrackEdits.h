#pragma once

// Names for new tracks. Adding, removing, naming and mixing tracks are members of Project; their ranges are
// in ProjectLimits.h.

#include "lab/model/Project.h"
#include "lab/model/ProjectLimits.h"

namespace tonekiln::lab
{
/** Longest name a new track is given. */
inline constexpr int maxNewTrackNameLength = 150;

/** The requested name trimmed and cut to 150 characters ("Sound" when empty), with " 2", " 3" … added
    until no track holds it, ignoring case. */
juce::String uniqueTrackName (const Project& project, const juce::String& requestedName);
} // namespace tonekiln::lab
