#pragma once

// One of the three KILN source editors as the snapshot tours show them.

#include "engine/GenerationOptions.h"

#include <juce_graphics/juce_graphics.h>

namespace tonekiln
{
class ProofHost;

/** Lays the Workbench out at the size with editor 0 (inpaint), 1 (continue) or 2 (inpaint with the
    advanced panel over it, showing a text recipe at 120 BPM on C4) over the region; returns the
    editor's snapshot word ("inpaint-editor", "continue-editor" or "advanced-panel"). */
juce::String showSourceEditor (ProofHost& host, GenerationOptions options, int editor, double startSec, double endSec,
                               juce::Point<int> size);
} // namespace tonekiln
