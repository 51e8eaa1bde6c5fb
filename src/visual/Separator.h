#pragma once

// The separator between the parts of a one-line description: a space, a middle dot, a space.

#include <juce_core/juce_core.h>

namespace tonekiln::visual
{
inline juce::String separator()
{
    return juce::String::fromUTF8 (" \xc2\xb7 ");
}
} // namespace tonekiln::visual
