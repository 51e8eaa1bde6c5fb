#pragma once

// Copies of sounds for dragging out of the program: WAV files in the "Drag Out" folder beside the LAB
// root, named after the sound, reused while identical and never replacing another file.

#include <juce_core/juce_core.h>

namespace tonekiln
{
/** The "Drag Out" folder in the LAB root's parent folder (not created); the empty File when there is
    no LAB root. */
juce::File dragOutFolder (const juce::File& labRoot);

/** The name a drag-out copy is given before its ".wav": the name trimmed, made a legal file name and
    cut to 90 characters (and to the bytes a file name may hold with its number and temporary ending);
    "Tone Kiln sound" when nothing is left. */
juce::String dragOutFileName (const juce::String& name);

/** A copy of the WAV in the Drag Out folder beside the LAB root under a free name, or an earlier
    identical copy; the empty File with the user's sentence in `error` (emptied first) on failure.
    The source is only read. Runs on the calling thread; a clone where the file system allows it. */
juce::File copyForDragOut (const juce::File& labRoot, const juce::File& wav, const juce::String& name,
                           juce::String& error);
} // namespace tonekiln
