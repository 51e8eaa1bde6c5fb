#pragma once

// The SHA-256 of a file's bytes: the identity of project media and of engine sounds.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** 64 lower-case hex digits, or an empty text when the file cannot be opened or read. */
juce::String sha256OfFile (const juce::File& file);
} // namespace tonekiln
