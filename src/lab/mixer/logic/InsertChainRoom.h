#pragma once

// Whether a channel's add-effect buttons are enabled.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The chain holds fewer than eight inserts; a missing chain counts as empty (the shelf and the
    inspector also ask for the track to exist). */
bool chainHasRoom (const Project& project, const juce::String& channelId);
} // namespace tonekiln::lab
