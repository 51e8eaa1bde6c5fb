#pragma once

// The general number form of the effect and mixer texts: up to six significant digits, no trailing
// zeros, plain decimal notation.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** 375 gives "375", 123.4567 "123.457", 0.5 "0.5", 1234567 "1234570"; magnitudes below 1e-4 or
    from 1e15 on are written in exponent form. */
juce::String generalNumberText (double value);
} // namespace tonekiln::lab
