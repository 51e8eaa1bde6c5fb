#pragma once

// The width the channel inspector names for a track: what its clips' media hold.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** "EMPTY" for a track without clips, "STEREO" when any clip's media has more than one channel,
    else "MONO"; empty for a missing track. */
juce::String channelWidthText (const Project& project, const juce::String& trackId);
} // namespace tonekiln::lab
