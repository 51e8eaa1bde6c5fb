/*
 * Makes a 44.1 kHz float WAV beside a render and decides whether an existing one can be reused.
 * The render is read whole into memory, each channel is resampled on its own, and the result goes
 * through a temporary file that is read back before it takes the target name. The length formula
 * is shared by the writing and the reuse check, so a copy written here passes that check for the
 * same render.
 */
#include "lab/engine/Copy44k1.h"

#include "base/AtomicFile.h"
#include "base/WavFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace tonekiln::lab
{
namespace
{
constexpr const char* unreadableMessage = "The render could not be read.";
constexpr const char* unwritableMessage = "The 44.1 kHz copy could not be written.";

/** The interpolator answers 100 input samples late; feeding the first ones at unit speed takes up
    that delay, so output sample k lies at input position k x ratio. The input is followed by silence. */
void resampleChannel (const float* input, int inputFrames, double ratio, float* output, int outputFrames)
{
    juce::WindowedSincInterpolator interpolator;
    interpolator.reset();
    const int latency = (int) juce::WindowedSincInterpolator::getBaseLatency();

    // The zeros at the end leave inputFrames samples readable after the pointer moves on by the
    // latency, and keep the first pass in bounds when the input is shorter than the latency.
    std::vector<float> padded ((size_t) inputFrames + (size_t) latency, 0.0f);
    std::copy (input, input + inputFrames, padded.begin());
    std::vector<float> discard ((size_t) latency);
    interpolator.process (1.0, padded.data(), discard.data(), latency);
    // Passing the number of available samples with no wrap-around makes the interpolator take
    // silence once the input runs out, instead of reading past the buffer.
    interpolator.process (ratio, padded.data() + latency, output, outputFrames, inputFrames, 0);
}
} // namespace

juce::File copy44k1FileFor (const juce::File& render)
{
    return render.getSiblingFile (render.getFileNameWithoutExtension() + "_44k1.wav");
}

juce::int64 copy44k1Frames (juce::int64 renderFrames, double renderRate)
{
    const double ratio = renderRate / 44100.0;
    // A partial last frame is dropped: 1000 frames at 48000 Hz come to 918.75 and give 918.
    return (juce::int64) std::floor ((double) renderFrames / ratio);
}

bool isUsable44k1Copy (const juce::File& render, const juce::File& copy)
{
    const auto source = openWavFile (render);
    const auto existing = openWavFile (copy);
    if (source == nullptr || existing == nullptr || source->lengthInSamples < 1 || source->sampleRate <= 0.0)
        return false;

    const auto channels = (unsigned int) std::min (source->numChannels, 2u);
    // Only the rate, channel count and length are compared, not the audio itself, so a different
    // render of equal length would also match.
    return existing->sampleRate == 44100.0 && existing->numChannels == channels &&
           existing->lengthInSamples == copy44k1Frames (source->lengthInSamples, source->sampleRate);
}

bool write44k1Copy (const juce::File& render, const juce::File& target, juce::String& error)
{
    const auto reader = openWavFile (render);
    // Buffers and the interpolator count frames in int, so a longer render is refused before the
    // casts below.
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0 ||
        reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = unreadableMessage;
        return false;
    }

    const int channels = reader->numChannels < 2 ? (int) reader->numChannels : 2;
    const double ratio = reader->sampleRate / 44100.0;
    const int inputFrames = (int) reader->lengthInSamples;
    const auto outputFrames = copy44k1Frames (inputFrames, reader->sampleRate);
    // A very short render can shrink to nothing, as one frame at 88200 Hz does, and a low source
    // rate can stretch a long one past the int range.
    if (outputFrames < 1 || outputFrames > std::numeric_limits<int>::max())
    {
        error = unreadableMessage;
        return false;
    }

    juce::AudioBuffer<float> source (channels, inputFrames);
    if (!reader->read (&source, 0, inputFrames, 0, true, channels > 1))
    {
        error = unreadableMessage;
        return false;
    }

    juce::AudioBuffer<float> copy (channels, (int) outputFrames);
    for (int c = 0; c < channels; ++c)
        resampleChannel (source.getReadPointer (c), inputFrames, ratio, copy.getWritePointer (c), (int) outputFrames);

    // The final move does not replace files, so an earlier copy has to be gone by then.
    if (target.exists() && !target.deleteFile())
    {
        error = unwritableMessage;
        return false;
    }

    TempSibling temp (target, ".part");
    bool written = false;
    if (temp.isValid())
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.file(), 16384);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream->openedOk() ? wav.createWriterFor (stream.get(), 44100.0, (unsigned int) channels, 32, {}, 0)
                               : nullptr);
        if (writer != nullptr)
        {
            auto* const out = stream.release(); // the writer owns it now
            // The raw pointer lets the stream's own status be checked after the flush; it dangles
            // once the writer is reset, so the order matters.
            written = writer->writeFromAudioSampleBuffer (copy, 0, copy.getNumSamples()) && writer->flush() &&
                      out->getStatus().wasOk();
            writer.reset();
        }
    }

    const auto readBack = written ? openWavFile (temp.file()) : nullptr;
    written = readBack != nullptr && readBack->lengthInSamples == outputFrames;
    // The data is synced before the move, so that the final name is given only to a complete file.
    if (!written || !temp.sync() || !temp.moveToTargetNoReplace())
    {
        error = unwritableMessage;
        return false;
    }
    return true;
}
} // namespace tonekiln::lab
