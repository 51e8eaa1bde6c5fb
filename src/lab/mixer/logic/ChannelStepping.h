#pragma once

// The channels of the Channel Settings page in chooser order (every track in project order, then
// MASTER): the chooser's texts and ids, the arrows' next channel, and the channel a stale id falls
// back to.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** "TRACK 01 · KICK" per track, then "MASTER"; item i has the chooser id i + 1. */
juce::StringArray channelChooserItems (const Project& project);

/** The chooser id of a channel: the track's index + 1, or the number of tracks + 1 for MASTER. */
int channelChooserId (const Project& project, const juce::String& channelId);

/** The channel of a chooser id: a track for 1 .. tracks, MASTER above; empty for 0 (nothing chosen). */
juce::String channelForChooserId (const Project& project, int chooserId);

/** The channel step (-1 or +1) away, wrapping round; a channel missing from the list counts as the first. */
juce::String steppedChannel (const Project& project, const juce::String& channelId, int step);

/** The channel itself while it exists, else the first track, else MASTER. */
juce::String existingChannel (const Project& project, const juce::String& channelId);
} // namespace tonekiln::lab
