#pragma once

// Byte-for-byte file copies for the project store: into a temporary sibling (checked and synced),
// and whole copies that take the first free name of a family and never replace a file.

#include "base/AtomicFile.h"

namespace tonekiln::lab
{
/** Copies every byte of the source into the temporary, checking each write, then syncs it. */
FileWriteResult copyIntoTemporary (const juce::File& source, TempSibling& temporary);

/** Copies the source to the first free child of the folder named prefix + suffix, prefix + "2" + suffix,
    ... (the framework's rule, with an underscore before the number after a digit). The copy goes through
    a temporary ending in temporaryEnding and a no-replace move; returns the file made, or an invalid
    File on failure. */
juce::File copyToFreeName (const juce::File& source, const juce::File& folder, const juce::String& prefix,
                           const juce::String& suffix, const juce::String& temporaryEnding);
} // namespace tonekiln::lab
