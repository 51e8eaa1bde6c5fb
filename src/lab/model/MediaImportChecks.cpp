/*
 * Decides which WAV files can become project media. Opening turns away sample formats that would
 * not decode correctly, the header check limits channels, rate and length, and the decode check
 * then reads the whole file in blocks. The text results are empty on success and otherwise give
 * the reason.
 */
#include "lab/model/MediaImportChecks.h"

#include "base/WavFileReader.h"

#include <cmath>
#include <new>

namespace tonekiln::lab
{
namespace
{
constexpr int decodeBlockFrames = 65536;

bool decodesCorrectly (const juce::AudioFormatReader& reader)
{
    // The framework leaves the output untouched for any other sample width.
    const auto bits = reader.bitsPerSample;
    if (reader.usesFloatingPointData)
        return bits == 32;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openWavReader (const juce::File& file)
{
    auto reader = openWavFile (file);
    if (reader == nullptr || !decodesCorrectly (*reader))
        return {};
    return reader;
}

juce::String checkWavReader (const juce::AudioFormatReader* reader)
{
    if (reader == nullptr)
        return "Not a readable WAV file.";

    if (reader->numChannels != 1 && reader->numChannels != 2)
        return "Only mono or stereo WAV files can be added.";

    const double rate = reader->sampleRate;
    // Negating the range test also refuses NaN; the floor test refuses fractional rates such as
    // 44100.5.
    if (!(rate >= 8000.0 && rate <= 384000.0) || rate != std::floor (rate))
        return "Unsupported WAV sample rate.";

    if (reader->lengthInSamples <= 0)
        return "The WAV file has no audio.";

    // At 44100 Hz the limit is 26460000 frames, which is itself still accepted.
    if (reader->lengthInSamples > (juce::int64) rate * 600)
        return "LAB accepts sounds up to 600 seconds.";

    return {};
}

bool wavDataCanFit (const juce::AudioFormatReader& reader)
{
    if (reader.input == nullptr || reader.lengthInSamples < 0)
        return false;

    // Stereo 24-bit takes 2 * 24 / 8 = 6 bytes a frame, so a file of 600044 bytes holds at most
    // 100007 frames. The header's bytes are counted too, which makes this an upper bound.
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
    const auto fileBytes = reader.input->getTotalLength();

    return bytesPerFrame > 0 && fileBytes >= 0 && reader.lengthInSamples <= fileBytes / bytesPerFrame;
}

juce::String checkWavDecodes (juce::AudioFormatReader& reader)
{
    const juce::String undecodable ("The WAV file could not be decoded.");

    if (auto problem = checkWavReader (&reader); problem.isNotEmpty())
        return problem;

    if (!wavAudioReadsWereComplete (reader) || !wavDataCanFit (reader))
        return undecodable;

    const int channels = (int) reader.numChannels;
    const auto total = reader.lengthInSamples;
    juce::AudioBuffer<float> block;

    try
    {
        block.setSize (channels, (int) juce::jmin<juce::int64> (decodeBlockFrames, total));
    }
    catch (const std::bad_alloc&)
    {
        return undecodable;
    }

    // 150000 frames are read as 65536, 65536 and 18928, so memory use stays at one block however
    // long the file is.
    for (juce::int64 start = 0; start < total; start += decodeBlockFrames)
    {
        const int frames = (int) juce::jmin<juce::int64> (decodeBlockFrames, total - start);

        if (!reader.read (block.getArrayOfWritePointers(), channels, start, frames) ||
            !wavAudioReadsWereComplete (reader))
            return undecodable;

        for (int c = 0; c < channels; ++c)
        {
            const float* samples = block.getReadPointer (c);
            // Stops at the frames just read, since the rest of a last, shorter block still holds
            // older samples.
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite (samples[i]))
                    return "The WAV file contains invalid (non-finite) samples.";
        }
    }

    return {};
}
} // namespace tonekiln::lab
