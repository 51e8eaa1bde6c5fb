#pragma once

// The name every view shows for an engine sound: its suggested name without the ".wav" ending, the
// engine's six-digit hash suffix and a leading class prefix, with underscores and hyphens as blanks.

#include "engine/LibrarySound.h"

namespace tonekiln
{
juce::String soundDisplayName (const LibrarySound& sound);
} // namespace tonekiln
