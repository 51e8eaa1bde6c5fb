#pragma once

// The program's one JSON writer: UTF-8 as is, standard escapes only, keys in insertion order.
// JUCE's parser reads what this writes. Text is always written as Unicode scalar values: a surrogate
// pair held as two characters is joined and a lone surrogate becomes U+FFFD.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct JsonFormat
{
    bool oneLine = false;        // everything on one line, with no spaces after separators
    int indent = 2;              // spaces per level in the indented form
    juce::String newLine = "\n"; // line end of the indented form ("\n" or "\r\n")
    bool asciiOnly = false;      // non-ASCII characters as \u escapes, surrogate pairs above U+FFFF
};

/** Writes a value as JSON text. Doubles that are NaN or infinite, undefined values and
    non-object, non-array objects are written as null. */
juce::String toJson (const juce::var& value, const JsonFormat& format = {});

/** The one-line form, as request bodies use it. */
juce::String toJsonOneLine (const juce::var& value, bool asciiOnly = false);

/** Escapes a text for a JSON string literal, without the quotes. */
juce::String escapeJsonString (const juce::String& text);
} // namespace tonekiln
