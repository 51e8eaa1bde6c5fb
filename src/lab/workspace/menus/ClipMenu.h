#pragma once

// The timeline's right-click menu, on a clip or on an empty spot: its items and their enabling from the project
// and the workspace's clipboard and render state, and where its "Paste here" pastes.

#include "lab/workspace/menus/LabMenuItem.h"
#include "lab/workspace/timeline/TimelineView.h"

namespace tonekiln::lab
{
enum ClipMenuItem
{
    clipMenuSplit = 1,
    clipMenuDuplicate = 2,
    clipMenuCopy = 3,
    clipMenuCut = 4,
    clipMenuPasteHere = 5,
    clipMenuPitchTime = 6,
    clipMenuDelete = 7,
    clipMenuSelectAll = 8,
    clipMenuLoopToSelection = 9,
    clipMenuLoopSwitch = 10,
    clipMenuClearLoop = 11,
    clipMenuFitFirst = 20, // 20 Nearest, 21 to 27 the fixed lengths: choice = id - 20
    clipMenuFitLast = 27,
    clipMenuFollowTempo = 30,
    clipMenuReverse = 31,
    clipMenuBounceInPlace = 40,
    clipMenuBounceMutingSources = 41,
    clipMenuRenderSelection = 42,
    clipMenuFloatClip = 43,
    clipMenuCopyClipAsFile = 44,
    clipMenuClipAi = 45
};

struct ClipMenuContext
{
    juce::String clickedClipId; // empty on an empty spot
    bool clipboardHasClips = false;
    bool renderBusy = false; // an offline render or a bounce in place is running
};

/** At least one clip is selected, and every selected clip exists and plays reversed. */
bool allSelectedReversed (const Project& project);

/** Headed "CLIP" (or n + " CLIPS") on a clip, "TIMELINE" on an empty spot; both end with the loop items. */
LabMenu clipMenuItems (const Project& project, const ClipMenuContext& context);

struct PasteTarget
{
    int lane = 0;
    juce::int64 frame = 0;
};

/** The lane and frame under a right-click at a timeline point, captured for "Paste here": the lane may lie
    outside the tracks, the frame is never negative. */
PasteTarget pasteTargetAt (const TimelineView& view, juce::Point<float> point);
} // namespace tonekiln::lab
