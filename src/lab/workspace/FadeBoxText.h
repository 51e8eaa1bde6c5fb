#pragma once

// The toolbar's fade boxes: a typed fade length in milliseconds read as project frames.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** Only the digits and points of the text count ("-5" reads 5, letters alone read 0); the milliseconds at the
    rate, to the nearest frame. */
juce::int64 fadeBoxFrames (const juce::String& text, int sampleRate);
} // namespace tonekiln::lab
