#pragma once

// Files that hold a secret (the discovery record, the engine's hand-off): written atomically and
// readable by their owner only (mode 0600) from the moment they appear.

#include "base/AtomicFile.h"

namespace tonekiln::refengine
{
FileWriteResult writePrivateFile (const juce::File& target, const juce::String& text);
} // namespace tonekiln::refengine
