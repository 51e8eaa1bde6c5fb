#pragma once

// The two texts of the mixer view's header: the breadcrumb and the strip count.

#include "lab/mixer/logic/MixerViewLayout.h"

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** "PROJECT  /  " + the title in upper case + "  /  LAB  /  MIX". */
juce::String mixerTitle (const juce::String& projectTitle);

/** While the strips scroll, the visible count + " VISIBLE · SCROLL FOR MORE"; else "1 TRACK" or
    n + " TRACKS" (also for none). */
juce::String mixerCountText (const MixerViewLayout& layout);
} // namespace tonekiln::lab
