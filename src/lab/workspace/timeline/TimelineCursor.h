#pragma once

// The mouse cursor the LAB timeline shows over each zone.

#include "lab/workspace/timeline/TimelineHit.h"

namespace tonekiln::lab
{
enum class TimelineCursor
{
    normal,
    leftRightResize,
    bottomRightCornerResize,
    draggingHand,
    iBeam,
    crosshair,
    pointingHand,
    scissors // Alt over a clip body: Alt-click splits there
};

TimelineCursor cursorForHit (const TimelineHit& hit, bool altDown);
} // namespace tonekiln::lab
