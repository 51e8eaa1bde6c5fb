#pragma once

// Where the LAB's export choosers open and offer their names, and the check of the place the user chose.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The user's Documents folder when it exists, else the home folder: a new user may have no Documents yet. */
juce::File exportStartFolder();

/** The text as a legal file name that does not begin with a dot (a hidden file), "Untitled" when nothing is left,
    at most maxLength characters. */
juce::String visibleFileStem (const juce::String& text, int maxLength);

/** Empty when the chosen file's folder exists; otherwise the sentence that says so. */
juce::String exportFolderProblem (const juce::File& target);
} // namespace tonekiln::lab
