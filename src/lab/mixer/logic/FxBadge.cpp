/*
 * Chooses the badge text by insert count; zero and negative counts read alike.
 */
#include "lab/mixer/logic/FxBadge.h"

namespace tonekiln::lab
{
juce::String fxBadgeText (int insertCount)
{
    return insertCount > 0 ? "FX " + juce::String (insertCount) : "+ FX";
}
} // namespace tonekiln::lab
