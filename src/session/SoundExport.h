#pragma once

// Exporting a cached engine sound to a file the user chose: the copy is verified against the sound's
// SHA-256 and never replaces an existing file.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** Copies a cached sound to a new file; false with the user's sentence in `error` (emptied first). */
bool exportVerifiedCopy (const juce::File& source, const juce::File& destination, const juce::String& sha256,
                         juce::String& error);
} // namespace tonekiln
