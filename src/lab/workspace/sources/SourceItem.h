#pragma once

// One addable sound of the LAB: a local WAV, a Library sound, a render of this project or a LAB
// generation result.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct SourceItem
{
    enum Kind
    {
        localFile = 0,
        librarySound = 1,
        projectRender = 2,
        generationResult = 3
    };

    int kind = localFile;
    juce::File file;          // the local WAV; empty when the sound is not on disk
    juce::String id;          // artifact id for Library sounds and results
    juce::String label;       // display name; may be empty
    juce::String sampleClass; // may be empty
    double durationSec = 0.0;
};

/** The key under which a result waits to replace a clip: its artifact id, or its file's path. */
inline juce::String replacementKeyOf (const SourceItem& item)
{
    return item.id.isNotEmpty() ? item.id : item.file.getFullPathName();
}
} // namespace tonekiln::lab
