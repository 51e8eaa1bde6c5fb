#pragma once

// The LAB's selection rules beside the project's clip selection: the effective selected track, selecting every
// clip, and the lane that a paste at the playhead goes to.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The last selected track when it still exists, else the track of the first selected clip, else empty. */
juce::String selectedTrackIdOf (const Project& project, const juce::String& lastSelectedTrackId);

/** Every clip id, tracks in order and each track's clips in their stored order. */
juce::StringArray allClipIds (const Project& project);

/** The selected track's lane; without that track the top lane holding a selected clip; never below 0. */
int pasteLaneFor (const Project& project, const juce::String& selectedTrackId);
} // namespace tonekiln::lab
