/*
 * Places a copy of a sound under a readable name in the Drag Out folder. copyForDragOut cleans the
 * name, then tries numbered candidates in order, returning an identical file it meets, skipping a
 * different one and filling the first free name through a TempSibling. Failures return an empty
 * File and put a sentence in error.
 */
#include "base/DragOutCopy.h"

#include "base/AtomicFile.h"
#include "base/FileNameLength.h"

namespace tonekiln
{
namespace
{
constexpr int maximumNameCharacters = 90;
constexpr int maximumNumber = 999;
const char* const partEnding = ".part";

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String kept;
    for (auto c = text.getCharPointer(); !c.isEmpty(); ++c)
        if (*c >= 0x20 && *c != 0x7f)
            kept << juce::String::charToString (*c);
    return kept;
}

juce::File candidateFor (const juce::File& folder, const juce::String& base, int number)
{
    // The first candidate carries no number: "Kick.wav", then "Kick 2.wav", up to "Kick 999.wav".
    return folder.getChildFile (number == 1 ? base + ".wav" : base + " " + juce::String (number) + ".wav");
}

bool isEarlierCopy (const juce::File& candidate, const juce::File& wav)
{
    // The size comparison spares reading both files when they cannot be equal.
    return candidate.existsAsFile() && candidate.getSize() == wav.getSize() && candidate.hasIdenticalContentTo (wav);
}

juce::File failed (juce::String& error, const char* text)
{
    error = text;
    return {};
}
} // namespace

juce::File dragOutFolder (const juce::File& labRoot)
{
    return labRoot == juce::File() ? juce::File() : labRoot.getParentDirectory().getChildFile ("Drag Out");
}

juce::String dragOutFileName (const juce::String& name)
{
    // Control characters are legal in Linux file names but break listings and scripts.
    auto legal = juce::File::createLegalFileName (withoutControlCharacters (name.trim())).trim();
    legal = legal.substring (0, maximumNameCharacters);

    // The longest addition is " 999.wav" (8 bytes) plus the temporary's 18, leaving 229 of 255
    // bytes. Ninety characters of three bytes would take 270, so such a name is cut to 76.
    const auto suffixBytes =
        (" " + juce::String (maximumNumber) + ".wav").getNumBytesAsUTF8() + TempSibling::nameOverheadBytes (partEnding);
    legal = cutToUtf8Bytes (legal, maximumFileNameBytes - suffixBytes);

    return legal.isEmpty() ? juce::String ("Tone Kiln sound") : legal;
}

juce::File copyForDragOut (const juce::File& labRoot, const juce::File& wav, const juce::String& name,
                           juce::String& error)
{
    error = {};
    if (!wav.existsAsFile())
        return failed (error, "That sound's file is not on this computer yet.");

    const auto folder = dragOutFolder (labRoot);
    if (folder == juce::File() || !folder.createDirectory().wasOk() || !folder.isDirectory())
        return failed (error, "The Drag Out folder could not be created.");

    const auto base = dragOutFileName (name);

    for (int number = 1; number <= maximumNumber; ++number)
    {
        const auto candidate = candidateFor (folder, base, number);

        if (candidate.exists())
        {
            if (isEarlierCopy (candidate, wav))
                return candidate;
            continue;
        }

        // Created anew for each candidate, because the temporary is named after its target;
        // leaving the iteration deletes it if the move failed.
        TempSibling part (candidate, partEnding);
        if (!part.copyFrom (wav))
            return failed (error, "The sound could not be copied for dragging out.");

        // The exists check above can be outdated by now, so the move itself must refuse to
        // replace.
        const auto moved = part.moveToTargetNoReplace();
        if (moved)
            return candidate;

        // Another copy of the program took the name meanwhile: it may be this very sound.
        if (!moved.targetExists)
            return failed (error, "The sound could not be copied for dragging out.");
        if (isEarlierCopy (candidate, wav))
            return candidate;
    }

    return failed (error, "Too many dragged-out files with that name.");
}
} // namespace tonekiln
