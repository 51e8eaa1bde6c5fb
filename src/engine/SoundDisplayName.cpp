/*
 * Strips the name from the outside in: "bass_deep-sub_0a1b2c.wav" of class "bass" becomes
 * "bass_deep-sub", then "deep-sub", then "Deep sub". The ending goes first, or the hash would not
 * be the last part.
 */
#include "engine/SoundDisplayName.h"

namespace tonekiln
{
juce::String soundDisplayName (const LibrarySound& sound)
{
    auto text = sound.name;
    if (text.endsWithIgnoreCase (".wav"))
        text = text.dropLastCharacters (4);

    if (text.contains ("_"))
    {
        const auto suffix = text.fromLastOccurrenceOf ("_", false, false);
        if (suffix.length() == 6 && suffix.containsOnly ("0123456789abcdef"))
            text = text.upToLastOccurrenceOf ("_", false, false);
    }

    if (sound.sampleClass.isNotEmpty() && text.startsWith (sound.sampleClass + "_"))
        text = text.substring (sound.sampleClass.length() + 1);

    text = text.replaceCharacter ('_', ' ').replaceCharacter ('-', ' ').trim();
    // A name such as "_" leaves nothing to show, so it is returned unaltered.
    if (text.isEmpty())
        return sound.name;
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}
} // namespace tonekiln
