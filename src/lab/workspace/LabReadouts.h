#pragma once

// The read-outs the LAB workspace paints: the transport clock on the display card and the selection line at
// the bottom.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** With the bars ruler active: "bar.beat.ticks" + three blanks + the time; otherwise the time + " / " + the
    project's length. Times as m:ss.mmm at the project rate. */
juce::String clockText (const Project& project, juce::int64 playhead, bool barsRuler);

/** "SELECTION " + the first selected clip's start + " — " + its end, minutes padded; "NO SELECTION" when
    nothing is selected or the first selected id is no clip. */
juce::String selectionReadoutText (const Project& project);
} // namespace tonekiln::lab
