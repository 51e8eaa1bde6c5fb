#pragma once

// What the FX badge of a mixer strip or track header says: "FX " and the insert count, or "+ FX"
// without inserts; the badge is drawn in the accent while the channel has inserts and carries a
// dot while its channel EQ is on.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
juce::String fxBadgeText (int insertCount);
} // namespace tonekiln::lab
