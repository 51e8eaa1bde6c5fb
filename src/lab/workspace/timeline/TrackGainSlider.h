#pragma once

// The gain slider of a timeline track header: linear in amplitude, 0 dB at its middle and +6 dB at its end.

#include "lab/workspace/timeline/TimelineView.h"

namespace tonekiln::lab
{
/** The gain in dB for a pointer at x on the lane's slider: -120 at the left end, up to +6 at the right. */
double trackGainAtX (const TimelineView& view, float x);

/** Where the slider's knob sits for a gain, 0 (left) to 1 (right). */
float trackGainSliderPosition (double gainDb);
} // namespace tonekiln::lab
