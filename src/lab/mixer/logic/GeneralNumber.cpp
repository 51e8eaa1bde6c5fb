/*
 * Picks one of three notations by magnitude: exponent form at the extremes, whole numbers rounded
 * to six digits, or decimals with trailing zeros cut.
 */
#include "lab/mixer/logic/GeneralNumber.h"

#include <cmath>

namespace tonekiln::lab
{
juce::String generalNumberText (double value)
{
    if (!std::isfinite (value) || value == 0.0)
        return value == 0.0 ? "0" : juce::String (value);

    const auto magnitude = std::abs (value);
    if (magnitude < 1.0e-4 || magnitude >= 1.0e15)
        return juce::String::formatted ("%.6g", value);

    const auto exponent = (int) std::floor (std::log10 (magnitude));
    if (exponent >= 5)
    {
        // For 1234567 the exponent is 6 and the unit 10, so 123456.7 rounds to 123457 and gives
        // 1234570.
        const auto unit = std::pow (10.0, exponent - 5);
        return juce::String ((juce::int64) std::llround (std::round (value / unit) * unit));
    }

    auto text = juce::String (value, 5 - exponent);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}
} // namespace tonekiln::lab
