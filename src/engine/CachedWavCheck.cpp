/*
 * Compares the file's content hash with the expected id before opening it as a WAV, so a changed
 * file is refused without being parsed.
 */
#include "engine/CachedWavCheck.h"

#include "base/HexIds.h"
#include "base/Sha256OfFile.h"
#include "base/WavFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln
{
bool verifyCachedWav (const juce::File& wav, const juce::String& expectedSha256, juce::String& error)
{
    error.clear();

    const auto size = wav.existsAsFile() ? wav.getSize() : 0;
    // The tests run cheapest first: a missing file counts as size 0, and one above 268435456 bytes
    // (256 MiB) is refused before it is hashed.
    if (!isSha256Hex (expectedSha256) || size <= 0 || size > 268435456 || sha256OfFile (wav) != expectedSha256)
    {
        error = "Audio cache is missing or its content hash changed.";
        return false;
    }

    const auto reader = openWavFile (wav);
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0 || reader->numChannels < 1 ||
        reader->numChannels > 2)
    {
        error = "Audio is not a supported mono/stereo WAV.";
        return false;
    }
    return true;
}
} // namespace tonekiln
