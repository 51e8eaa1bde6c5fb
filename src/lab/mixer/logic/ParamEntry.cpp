/*
 * Writes the value in the unit the user types, so percent is multiplied by 100 going out and
 * divided by 100 coming back.
 */
#include "lab/mixer/logic/ParamEntry.h"

#include "lab/mixer/logic/ParamValueText.h"

#include <cmath>

namespace tonekiln::lab
{
juce::String paramEntryText (const EffectParamSpec& spec, float value)
{
    const juce::String unit (spec.unit);
    if (unit == "Hz" || unit == "%")
    {
        const auto shown = unit == "%" ? (double) value * 100.0 : (double) value;
        // NaN and infinity can't become an integer, so they go to formatParamValue.
        if (std::isfinite (shown))
            return juce::String ((juce::int64) std::nearbyint (shown));
    }
    return formatParamValue (spec, value).upToFirstOccurrenceOf (" ", false, false);
}

std::optional<float> parseParamEntry (const EffectParamSpec& spec, const juce::String& text)
{
    const auto typed = text.trim().toLowerCase();
    if (!typed.containsAnyOf ("0123456789"))
        return std::nullopt;
    auto v = typed.getDoubleValue();
    // Applies whatever the unit: 2.5k reads as 2500.
    if (typed.endsWith ("k") || typed.contains ("khz"))
        v *= 1000.0;
    if (juce::String (spec.unit) == "%")
        v /= 100.0;
    return spec.sanitize (v);
}
} // namespace tonekiln::lab
