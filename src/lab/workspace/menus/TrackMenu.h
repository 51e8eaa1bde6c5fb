#pragma once

// The menu of one LAB track (its header's menu button on the timeline, or its mixer strip): channel and
// effects, the track's stem, bouncing it in place, and renaming, reordering and removing it.

#include "lab/workspace/menus/LabMenuItem.h"

#include "lab/model/Project.h"

namespace tonekiln::lab
{
enum TrackMenuItem
{
    trackMenuRename = 1,
    trackMenuMoveUp = 2,
    trackMenuMoveDown = 3,
    trackMenuRemove = 4,
    trackMenuChannelSettings = 5,
    trackMenuAddEffect = 6,
    trackMenuRenderStem = 7,
    trackMenuExportStem = 8,
    trackMenuBounceTrack = 9,
    trackMenuFloatStem = 10,
    trackMenuCopyStem = 11
};

/** Headed by the track's name in upper case; empty (nothing is shown) when the track does not exist. renderBusy:
    an offline render or a bounce in place is running. */
LabMenu trackMenuItems (const Project& project, const juce::String& trackId, bool renderBusy);
} // namespace tonekiln::lab
