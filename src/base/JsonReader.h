#pragma once

// Reading JSON from outside the program (files, engine replies, requests): JUCE's parser, guarded
// against the inputs it cannot take safely.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** Refuses invalid UTF-8, a minus sign not followed by a digit, integers beyond the 64-bit range,
    exponents of more than 6 digits and nesting deeper than 256, each with "Line x, column y: " and
    the reason. */
juce::Result checkJsonParserLimits (const juce::String& text);

/** Parses after the limits check; on failure `out` is void and the result says why. A surrogate
    pair, escaped or left as CESU-8 bytes, is read as the one code point it encodes; any other
    surrogate as U+FFFD. */
juce::Result parseJson (const juce::String& text, juce::var& out);

/** The parsed value, or void when the text is not JSON or fails the limits. */
juce::var parseJson (const juce::String& text);
} // namespace tonekiln
