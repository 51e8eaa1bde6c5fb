#pragma once

// Which effect kinds the effect browser lists for a search text.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The catalogue's kind keys, in catalogue order, whose label, category or description (lower-cased)
    or whose key contains the trimmed, lower-cased search; every kind for an empty search. */
juce::StringArray effectKindsMatching (const juce::String& search);
} // namespace tonekiln::lab
