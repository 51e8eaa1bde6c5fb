#pragma once

// The menu offered when a single clip is moved onto a taken spot: cut what lies underneath, put the clip on a new
// track, or leave everything as it was.

#include "lab/workspace/menus/LabMenuItem.h"

namespace tonekiln::lab
{
enum MoveChoiceMenuItem
{
    moveChoiceNewTrack = 1,
    moveChoiceCancel = 2,
    moveChoiceReplaceUnder = 3
};

/** Headed by the refusal in upper case up to its first "." (the whole text without one). */
LabMenu moveChoiceMenuItems (const juce::String& refusal);
} // namespace tonekiln::lab
