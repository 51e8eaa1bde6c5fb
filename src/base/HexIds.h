#pragma once

// Checks and makers of the lower-case hex ids used throughout: artifact ids and SHA-256 values
// (64 digits), client ids and lease ids (32 digits), session tokens (64 digits).

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** True when the text is exactly `digits` characters of 0-9 and a-f. */
bool isLowerHex (const juce::String& text, int digits);

inline bool isSha256Hex (const juce::String& text)
{
    return isLowerHex (text, 64);
}

/** 32 lower-case hex digits from a fresh random UUID. */
juce::String newHexId32();

/** The lower-case hex SHA-256 of a block of bytes. */
juce::String sha256Hex (const void* data, size_t size);
} // namespace tonekiln
