#pragma once

// The length limit of one file name on the file systems here (ext4, tmpfs, overlayfs): 255 bytes of
// UTF-8, whatever the number of characters.

#include <juce_core/juce_core.h>

namespace tonekiln
{
constexpr size_t maximumFileNameBytes = 255;

/** The longest start of the text that takes at most the given number of UTF-8 bytes; never splits a
    character. */
juce::String cutToUtf8Bytes (const juce::String& text, size_t maximumBytes);
} // namespace tonekiln
