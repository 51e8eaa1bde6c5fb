#pragma once

// Conversions of parsed JSON values as the framework's var conversions make them, but saturating
// where those would overflow (out-of-range doubles, long digit strings), so that no document can
// reach undefined behaviour.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** A JSON number written without fraction or exponent. */
inline bool isJsonInteger (const juce::var& value)
{
    return value.isInt() || value.isInt64();
}

/** A JSON number of either form. */
inline bool isJsonNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

double jsonToDouble (const juce::var& value);
juce::int64 jsonToInt64 (const juce::var& value);
int jsonToInt (const juce::var& value);
bool jsonToBool (const juce::var& value);

/** The framework's text conversion, except that objects and arrays give the empty text (the framework
    would give a memory address or "[Array]"). */
juce::String jsonToText (const juce::var& value);
} // namespace tonekiln
