#pragma once

// Secrets of the engine: tokens and ids from the system's random source, and a comparison
// whose time does not depend on where two texts first differ.

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
/** Lower-case hex of `bytes` random bytes from getrandom(2). */
juce::String randomHex (int bytes);

/** Equality of two secrets in time that depends only on their lengths. */
bool constantTimeEquals (const juce::String& a, const juce::String& b) noexcept;
} // namespace tonekiln::refengine
