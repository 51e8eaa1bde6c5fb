#pragma once

// Whether the program starts for the first time: nothing of a session or of the LAB exists yet.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** True when both folders are known and none of these exists: "session.json" in the state folder,
    "lab-state.json", a "recovery" folder or any "*.tkiln" folder in the LAB root. */
bool isFreshStart (const juce::File& clientStateFolder, const juce::File& labRoot);
} // namespace tonekiln
