#pragma once

// Where the LAB's export choosers open, and the check of the place the user chose.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The user's Documents folder when it exists, else the home folder: a new user may have no Documents yet. */
juce::File exportStartFolder();

/** Empty when the chosen file's folder exists; otherwise the sentence that says so. */
juce::String exportFolderProblem (const juce::File& target);
} // namespace tonekiln::lab
