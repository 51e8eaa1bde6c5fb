#pragma once

// The right-click menu of a crossfade: its three curves, ticked by the outgoing clip's curve when both clips
// share it, and the item that removes the crossfade.

#include "lab/workspace/menus/LabMenuItem.h"

#include "lab/model/Project.h"

namespace tonekiln::lab
{
enum CrossfadeMenuItem
{
    crossfadeMenuLinear = 1,
    crossfadeMenuEqualPower = 2,
    crossfadeMenuSCurve = 3,
    crossfadeMenuRemove = 4
};

/** Empty (nothing is shown) unless both clips exist. */
LabMenu crossfadeMenuItems (const Project& project, const juce::String& outgoingClipId,
                            const juce::String& incomingClipId);

/** "linear", "equal-power" or "s-curve" for items 1 to 3; empty for any other item. */
juce::String crossfadeCurveForItem (int itemId);
} // namespace tonekiln::lab
