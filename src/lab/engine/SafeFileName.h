#pragma once

// A name that is safe both as a file name and as an identifier: ASCII letters, digits, "-" and
// single "_" separators, at most 80 characters.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** "lab_bounce" when nothing usable remains. */
juce::String safeFileStem (const juce::String& text);
} // namespace tonekiln::lab
