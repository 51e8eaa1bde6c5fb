/*
 * Admits WAV files as generation sources and keeps hash-named copies of them. The inspection reads
 * the file into memory once, then decodes, measures and hashes those same bytes, so a caller that
 * stores the returned block stores exactly what was checked. The measured length feeds the region
 * fitting, and the hash names the copy, whose write is skipped when a matching one is already
 * there.
 */
#include "session/GenerationSources.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/WavFileReader.h"
#include "engine/CachedWavCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tonekiln
{
namespace
{
constexpr int peakCount = 256;
constexpr int blockFrames = 4096;
} // namespace

bool inspectSourceWav (const juce::File& wav, GenerationSource& source, juce::String& error,
                       juce::MemoryBlock* bytesOut)
{
    error = {};
    const auto size = wav.getSize();
    if (!wav.existsAsFile() || !wav.hasFileExtension ("wav") || size < 1 || size > maximumSourceBytes)
    {
        error = "Choose an available WAV source up to 256 MiB.";
        return false;
    }

    juce::MemoryBlock bytes;
    {
        juce::FileInputStream in (wav);
        if (!in.openedOk())
        {
            error = "The source could not be read consistently. Choose it again.";
            return false;
        }
        // Asking for one byte more than the size reveals a file that grew since getSize; one that
        // shrank gives a short read. The size limit above keeps the int cast in range.
        bytes.setSize ((size_t) size + 1);
        const auto got = in.read (bytes.getData(), (int) (size + 1));
        if (got != size)
        {
            error = "The source could not be read consistently. Choose it again.";
            return false;
        }
        bytes.setSize ((size_t) size);
    }

    const auto reader = openWavStream (std::make_unique<juce::MemoryInputStream> (bytes, false));
    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels < 1 || reader->numChannels > 2 ||
        reader->lengthInSamples < 1)
    {
        error = "Source must be a mono/stereo WAV.";
        return false;
    }

    const auto frames = reader->lengthInSamples;
    const double seconds = (double) frames / reader->sampleRate;
    if (!std::isfinite (seconds) || seconds < 0.05 || seconds > 120.0)
    {
        error = "Source duration must be between 0.05 and 120 seconds.";
        return false;
    }

    const int channels = (int) reader->numChannels;
    std::vector<float> peaks (peakCount, 0.0f);
    juce::AudioBuffer<float> block (channels, blockFrames);
    for (juce::int64 start = 0; start < frames; start += blockFrames)
    {
        const int n = (int) std::min<juce::int64> (blockFrames, frames - start);
        if (!reader->read (&block, 0, n, start, true, true))
        {
            error = "Source WAV samples could not be decoded.";
            return false;
        }
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* samples = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const float value = samples[i];
                if (!std::isfinite (value))
                {
                    error = "Source contains non-finite audio samples.";
                    return false;
                }
                // Maps the frame to one of 256 equal slices: with 44100 frames, frame 22050 lands
                // in 128 and the last, 44099, in 255. A source with fewer than 256 frames leaves
                // some peaks at 0.
                auto& peak = peaks[(size_t) ((start + i) * peakCount / frames)];
                peak = std::max (peak, std::min (std::abs (value), 1.0f));
            }
        }
    }

    // Filled separately and moved at the end, so a failed check leaves the caller's source and
    // byte block untouched.
    GenerationSource inspected;
    inspected.path = wav;
    inspected.title = wav.getFileName();
    inspected.durationSec = seconds;
    inspected.sha256 = sha256Hex (bytes.getData(), bytes.getSize());
    inspected.peaks = std::move (peaks);
    inspected.valid = true;
    source = std::move (inspected);
    if (bytesOut != nullptr)
        *bytesOut = std::move (bytes);
    return true;
}

void fitRegionToSource (GenerationOptions& o, double length)
{
    if (o.operation == "continue")
    {
        o.startSec = length;
        // A usable end is kept. Otherwise a 10 second source gets the region 10 to 14, and a 118
        // second one stops at 120.
        if (!std::isfinite (o.endSec) || o.endSec <= length || o.endSec > 120.0)
            o.endSec = std::min (length + 4.0, 120.0);
    }
    else if (o.operation == "inpaint")
    {
        const bool fits = std::isfinite (o.startSec) && std::isfinite (o.endSec) && o.startSec >= 0.0 &&
                          o.startSec < o.endSec && o.startSec <= length && o.endSec <= length;
        // A region that does not fit falls back to the middle half: 5 to 25 on a 20 second source
        // becomes 5 to 15.
        if (!fits)
        {
            o.startSec = length * 0.25;
            o.endSec = length * 0.75;
        }
    }
}

juce::File privateSourceCopy (const juce::File& stateDir, const juce::String& sha256)
{
    // Text that is not a SHA-256 never becomes part of a path; the empty file it yields makes
    // storePrivateSourceCopy return its write error.
    return isSha256Hex (sha256) ? stateDir.getChildFile ("sources").getChildFile (sha256 + ".wav") : juce::File();
}

juce::String storePrivateSourceCopy (const juce::File& copy, const juce::MemoryBlock& bytes,
                                     const juce::String& folderError, const juce::String& writeError)
{
    if (copy == juce::File())
        return writeError;

    juce::String ignored;
    // The file name without its extension is the hash to verify against, so a copy that fails the
    // check is written again.
    if (verifyCachedWav (copy, copy.getFileNameWithoutExtension(), ignored))
        return {};

    const auto folder = copy.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory())
        return folderError;

    sweepStaleTemporaries (folder, "*.wav", ".tmp");
    if (!writeAtomically (copy, bytes.getData(), bytes.getSize(), ".tmp").ok)
        return writeError;
    return {};
}
} // namespace tonekiln
