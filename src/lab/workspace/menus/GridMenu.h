#pragma once

// The "GRID v" menu: the snap grid's resolution (with a project tempo only), the ruler's mode and the grid
// lines switch.

#include "lab/workspace/menus/LabMenuItem.h"

namespace tonekiln::lab
{
enum GridMenuItem
{
    gridMenuFirstResolution = 10, // 10 to 14, in the order of gridResolutionItems
    gridMenuLastResolution = 14,
    gridMenuTimeRuler = 20,
    gridMenuBarsRuler = 21,
    gridMenuGridLines = 30
};

struct GridMenuContext
{
    bool projectHasTempo = false;
    juce::String gridResolution; // the timeline's grid setting
    bool barsRuler = false;      // the bars ruler is chosen
    bool showGridLines = false;
};

LabMenu gridMenuItems (const GridMenuContext& context);

/** "BAR", "BEAT", "1/8", "1/16" or "1/32" for items 10 to 14; empty for any other item. */
juce::String gridResolutionForItem (int itemId);
} // namespace tonekiln::lab
