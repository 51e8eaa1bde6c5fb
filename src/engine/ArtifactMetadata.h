#pragma once

// Reading the engine's JSON record of one artifact into a LibrarySound.

#include "engine/LibrarySound.h"

namespace tonekiln
{
/** Fills the sound from the record; false when the record lacks a valid id, a matching final hash or a
    positive length. The sound's file and audioReady are left alone. */
bool parseArtifactMetadata (const juce::var& record, LibrarySound& sound);
} // namespace tonekiln
