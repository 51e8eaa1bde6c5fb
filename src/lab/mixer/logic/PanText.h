#pragma once

// The pan text printed beside every pan knob and the rule for a typed pan.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** "C" within 0.005 of centre, else "L " or "R " and the amount in percent (halves to even, at most 100). */
juce::String panText (double pan);

/** A typed pan ("L 25", "R100", "C", "-50"): L and R take the number after them, C is centre, other
    text is read as a number; unreadable text means centre. Percent, rounded to 0.01 and limited to
    -1 .. +1; every text is accepted. */
double typedPan (const juce::String& text);
} // namespace tonekiln::lab
