/*
 * Lets the kind decide first: choices and toggles return a word, and a continuous value goes on to
 * the format of its unit. Each unit sets its own precision, and a unit not listed falls through to
 * two decimals.
 */
#include "lab/mixer/logic/ParamValueText.h"

#include "lab/mixer/logic/GeneralNumber.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
/** Nearest whole number, halves to even (the default rounding mode). */
juce::String wholeNumber (double value)
{
    // Converting NaN or infinity to an integer is undefined, so these print as they are.
    if (!std::isfinite (value))
        return juce::String (value);
    return juce::String ((juce::int64) std::nearbyint (value));
}
} // namespace

juce::String formatParamValue (const EffectParamSpec& spec, float value)
{
    switch (spec.kind)
    {
        case ParamKind::Choice:
        {
            const auto index = (size_t) spec.sanitize (value);
            return index < spec.choices.size() ? juce::String (spec.choices[index]) : juce::String();
        }
        case ParamKind::Toggle:
            return value >= 0.5f ? "ON" : "OFF";
        case ParamKind::Continuous:
            break;
    }

    const juce::String unit (spec.unit);
    const auto v = (double) value;
    if (unit == "%")
        return wholeNumber (v * 100.0) + " %";
    if (unit == ": 1")
        return juce::String (v, 1) + " : 1";
    if (unit == "Hz")
    {
        // The bounds compare the unrounded value, so 999.6 prints as 1000 Hz while 1000 prints as
        // 1.00 kHz.
        if (v >= 1000.0)
            return juce::String (v / 1000.0, 2) + " kHz";
        if (v < 10.0)
            return juce::String (v, 2) + " Hz";
        return wholeNumber (v) + " Hz";
    }
    if (unit == "ms")
        return (v < 10.0 ? juce::String (v, 1) : generalNumberText (v)) + " ms";
    if (unit == "bit")
        return juce::String (v, 1) + " bit";
    if (unit == "dB")
        return (v > 0.0 ? "+" : "") + juce::String (v, 1) + " dB";
    return juce::String (v, 2);
}
} // namespace tonekiln::lab
