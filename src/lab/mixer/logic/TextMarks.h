#pragma once

// The two marks the mixer texts share: the " · " between the parts of a name and the infinity sign.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
inline juce::String dotSeparator()
{
    return juce::String::fromUTF8 (" \xc2\xb7 ");
}

inline juce::String infinitySign()
{
    return juce::String::fromUTF8 ("\xe2\x88\x9e");
}
} // namespace tonekiln::lab
