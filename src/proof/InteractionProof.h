#pragma once

// Checks three KILN controls in isolation, on components made here and never shown: the source
// region editor under mouse gestures, the advanced panel at the smallest window size and the inline
// recipe with its loop, tempo and musical-length controls.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
/** Writes "interaction-proof.json" into the folder; true when no check failed. */
bool runInteractionProof (const juce::File& folder, juce::LookAndFeel& style);
} // namespace tonekiln
