#pragma once

// The TRIM button's menu: trim the selected clip's start or end to the playhead.

#include "lab/workspace/menus/LabMenuItem.h"

namespace tonekiln::lab
{
enum TrimMenuItem
{
    trimMenuStart = 1,
    trimMenuEnd = 2
};

LabMenu trimMenuItems();

/** The warning when the playhead is not strictly inside the selected clip. */
inline constexpr const char* trimPlayheadOutsideText =
    "Place the playhead inside the selected clip first (click the ruler or an empty spot on the track).";
} // namespace tonekiln::lab
