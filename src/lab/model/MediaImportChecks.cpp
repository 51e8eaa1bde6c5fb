#include "lab/model/MediaImportChecks.h"

#include <cmath>
#include <cstring>
#include <new>

namespace tonekiln::lab
{
namespace
{
constexpr int decodeBlockFrames = 65536;

/** A file stream that remembers whether any read came back shorter than asked. */
class CompleteReadStream final : public juce::FileInputStream
{
public:
    using juce::FileInputStream::FileInputStream;

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const int got = juce::FileInputStream::read (destBuffer, maxBytesToRead);
        if (got < maxBytesToRead)
            shortRead = true;
        return got;
    }

    bool shortRead = false;
};

CompleteReadStream* completeReadStream (const juce::AudioFormatReader& reader)
{
    return dynamic_cast<CompleteReadStream*> (reader.input);
}

/** False for an extensible format chunk that declares more channels than the framework's channel
    layout can name: its reader would then compute channel types outside their enumeration. */
bool channelLayoutIsNameable (juce::InputStream& in)
{
    constexpr int maximumNamedChannels = 128;
    char riff[12] = {};

    if (in.read (riff, 12) != 12 || (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0))
        return true;

    const auto total = in.getTotalLength();
    juce::int64 position = 12;

    while (position + 8 <= total && in.setPosition (position))
    {
        char type[4] = {};
        if (in.read (type, 4) != 4)
            break;
        const auto length = (juce::int64) (uint32_t) in.readInt();

        if (std::memcmp (type, "fmt ", 4) == 0)
        {
            const auto format = (uint16_t) in.readShort();
            const auto channels = (uint16_t) in.readShort();
            if (format == 0xfffe && channels > maximumNamedChannels)
                return false;
        }

        position += 8 + length + (length & 1);
    }

    return true;
}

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
    if (!file.existsAsFile())
        return {};

    auto stream = std::make_unique<CompleteReadStream> (file);
    if (!stream->openedOk())
        return {};

    {
        juce::FileInputStream header (file);
        juce::BufferedInputStream buffered (header, 4096);
        if (!header.openedOk() || !channelLayoutIsNameable (buffered))
            return {};
    }

    auto* raw = stream.get();
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr || !decodesCorrectly (*reader))
        return {};

    // Header parsing may read past a short file's end; only the audio reads that follow count.
    raw->shortRead = false;
    return reader;
}

juce::String checkWavReader (const juce::AudioFormatReader* reader)
{
    if (reader == nullptr)
        return "Not a readable WAV file.";

    if (reader->numChannels != 1 && reader->numChannels != 2)
        return "Only mono or stereo WAV files can be added.";

    const double rate = reader->sampleRate;
    if (!(rate >= 8000.0 && rate <= 384000.0) || rate != std::floor (rate))
        return "Unsupported WAV sample rate.";

    if (reader->lengthInSamples <= 0)
        return "The WAV file has no audio.";

    if (reader->lengthInSamples > (juce::int64) rate * 600)
        return "LAB accepts sounds up to 600 seconds.";

    return {};
}

bool wavReadsWereComplete (const juce::AudioFormatReader& reader)
{
    const auto* stream = completeReadStream (reader);
    return stream != nullptr && !stream->shortRead;
}

bool wavDataCanFit (const juce::AudioFormatReader& reader)
{
    if (reader.input == nullptr || reader.lengthInSamples < 0)
        return false;

    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;
    const auto fileBytes = reader.input->getTotalLength();

    return bytesPerFrame > 0 && fileBytes >= 0 && reader.lengthInSamples <= fileBytes / bytesPerFrame;
}

juce::String checkWavDecodes (juce::AudioFormatReader& reader)
{
    const juce::String undecodable ("The WAV file could not be decoded.");

    if (auto problem = checkWavReader (&reader); problem.isNotEmpty())
        return problem;

    if (completeReadStream (reader) == nullptr || !wavDataCanFit (reader))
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

    for (juce::int64 start = 0; start < total; start += decodeBlockFrames)
    {
        const int frames = (int) juce::jmin<juce::int64> (decodeBlockFrames, total - start);

        if (!reader.read (block.getArrayOfWritePointers(), channels, start, frames) || !wavReadsWereComplete (reader))
            return undecodable;

        for (int c = 0; c < channels; ++c)
        {
            const float* samples = block.getReadPointer (c);
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite (samples[i]))
                    return "The WAV file contains invalid (non-finite) samples.";
        }
    }

    return {};
}
} // namespace tonekiln::lab
