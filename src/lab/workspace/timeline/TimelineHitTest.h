#pragma once

// The LAB timeline's hit test: which zone, track, clip or crossfade lies under a point.

#include "lab/workspace/timeline/TimelineHit.h"
#include "lab/workspace/timeline/TimelineView.h"

namespace tonekiln::lab
{
/** A crossfade's diamond beats every clip handle, any handle of a later clip beats those of an earlier one,
    and any handle beats any body. A point inside a crossfade's overlap also records that crossfade's clips.
    screenOrigin is the component's top left on the screen; the track menu's target is given there. */
TimelineHit hitTestTimeline (const TimelineView& view, juce::Point<float> point, juce::Point<int> screenOrigin = {});
} // namespace tonekiln::lab
