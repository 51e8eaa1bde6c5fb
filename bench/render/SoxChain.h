#pragma once

// The sox effects nearest to a track's chain, for the render benchmark's comparison: the stereo
// filter's low and high pass as sox's lowpass and highpass, the delay as one echo, the channel
// EQ's bands as bass, equalizer and treble, in the order the mix runs them.

#include <juce_core/juce_core.h>

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The sox effect arguments for the track's inserts (their tempo-synced times already resolved)
    and its channel EQ; an insert sox has no near equivalent for sets unmatched to its kind and
    gives no arguments. */
juce::StringArray soxEffectsFor (const std::vector<EffectInstance>& inserts, const ChannelEq& eq,
                                 juce::String& unmatched);
} // namespace tonekiln::lab
