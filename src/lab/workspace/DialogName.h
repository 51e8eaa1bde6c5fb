#pragma once

// The rule of the LAB's name dialog (renaming a project or a track) for the text the user confirmed.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
inline constexpr int maxDialogNameLength = 160;

/** Trimmed of white space at both ends and cut to its first 160 characters; empty means "change nothing". */
juce::String dialogName (const juce::String& typed);
} // namespace tonekiln::lab
