/*
 * Turns parsed JSON values into plain numbers, booleans and text. jsonToInt64 sends doubles
 * through saturate and strings through parseLeadingInteger, jsonToInt narrows its result, and
 * jsonToBool shares the string parser. Kinds that the number conversions do not handle give 0.
 */
#include "base/JsonValues.h"

#include <cmath>
#include <limits>

namespace tonekiln
{
namespace
{
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
constexpr auto int64Min = std::numeric_limits<juce::int64>::min();

juce::int64 saturate (double value)
{
    if (std::isnan (value))
        return 0;
    // Casting a double outside the 64-bit range is undefined, so the cut lies a little inside it:
    // 9.21e18 already gives int64Max.
    if (value >= 9.2e18)
        return int64Max;
    if (value <= -9.2e18)
        return int64Min;
    return (juce::int64) value;
}

// Leading white space, an optional "-", then digits up to the first other character.
juce::int64 parseLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    juce::uint64 magnitude = 0;
    const juce::uint64 limit = negative ? (juce::uint64) int64Max + 1 : (juce::uint64) int64Max;
    for (;;)
    {
        const auto c = p.getAndAdvance();
        if (c < '0' || c > '9')
            break;
        const auto digit = (juce::uint64) (c - '0');
        // Tested before multiplying, so nothing wraps. In 9223372036854775808 the last digit meets
        // 922337203685477580 > 922337203685477579 and gives the limit, which further digits keep.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }

    // 2^63 has no positive int64 form, so it becomes int64Min directly instead of being cast and
    // negated.
    if (negative)
        return magnitude == (juce::uint64) int64Max + 1 ? int64Min : -(juce::int64) magnitude;
    return (juce::int64) magnitude;
}
} // namespace

double jsonToDouble (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool() || value.isString())
        return (double) value;
    return 0.0;
}

juce::int64 jsonToInt64 (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value;
    if (value.isDouble())
        return saturate ((double) value);
    if (value.isString())
        return parseLeadingInteger (value.toString());
    return 0;
}

int jsonToInt (const juce::var& value)
{
    // Clamped after the 64-bit conversion: 3000000000 gives 2147483647.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), jsonToInt64 (value));
}

bool jsonToBool (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        // The text "2 items" is true through its leading integer; "0" and "no" are false.
        return parseLeadingInteger (text) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }
    if (value.isDouble())
        return (double) value != 0.0;
    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value != 0;
    return value.isObject() || value.isArray();
}

juce::String jsonToText (const juce::var& value)
{
    if (value.isObject() || value.isArray())
        return {};
    return value.toString();
}
} // namespace tonekiln
