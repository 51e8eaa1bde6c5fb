#pragma once

// Which files dropped on the main window a mode can take: PLAY, KILN and LIBRARY one WAV file as
// the KILN source, LAB any number of WAV files; for the others, the sentence that says why not.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** Empty when the mode takes the files, else the refusal the user reads. */
juce::String fileDropRefusal (const juce::StringArray& files, int mode);
} // namespace tonekiln
