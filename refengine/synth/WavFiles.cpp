/*
 * Turns audio buffers into WAV bytes and WAV bytes or files back into stereo at the engine's rate.
 * Both reading paths pass through checkedReader, which fills the caller's WavInfo and hands the
 * reader on only for one or two channels and at least one frame. A refusal is a null reader with
 * its sentence in info.error, while info.ok stays false until the caller has succeeded.
 */
#include "refengine/synth/WavFiles.h"

#include "base/WavFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln::refengine
{
juce::MemoryBlock encodeFloatWav (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // The inner scope destroys the writer before the block is returned: that completes the WAV
    // header and trims the block to the bytes written.
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::MemoryOutputStream (block, false), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr || !writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return {};
    }
    return block;
}

namespace
{
std::unique_ptr<juce::AudioFormatReader> checkedReader (std::unique_ptr<juce::AudioFormatReader> reader, WavInfo& info)
{
    if (reader == nullptr)
    {
        info.error = "The file could not be read as a WAV.";
        return nullptr;
    }
    // Filled in before the check, so a refused WAV still reports its rate, channels and frames.
    info.sampleRate = reader->sampleRate;
    info.channels = (int) reader->numChannels;
    info.frames = reader->lengthInSamples;
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.sampleRate <= 0.0)
    {
        info.error = "The WAV must be mono or stereo with at least one frame.";
        return nullptr;
    }
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file, WavInfo& info)
{
    // Tried first so that a file that cannot be opened gets a different sentence from one that is
    // no WAV.
    if (!juce::FileInputStream (file).openedOk())
    {
        info.error = "The WAV file could not be opened.";
        return nullptr;
    }
    return checkedReader (openWavFile (file), info);
}
} // namespace

WavInfo inspectWav (const juce::MemoryBlock& bytes)
{
    WavInfo info;
    // The stream reads the caller's bytes without copying them; the reader is gone by the end of
    // this statement.
    info.ok = checkedReader (openWavStream (std::make_unique<juce::MemoryInputStream> (bytes, false)), info) != nullptr;
    return info;
}

bool decodeWavStereo (const juce::File& file, juce::AudioBuffer<float>& out, WavInfo& info)
{
    auto reader = openWav (file, info);
    if (reader == nullptr)
        return false;

    juce::AudioBuffer<float> raw (info.channels, (int) info.frames);
    if (!reader->read (&raw, 0, (int) info.frames, 0, true, true))
    {
        info.error = "The WAV file's samples could not be read.";
        return false;
    }

    const double ratio = info.sampleRate / engineSampleRate;
    // One second at 48000 Hz has a ratio of about 1.088 and gives 44100 frames. A single frame at
    // 96000 Hz would round to 0, hence the minimum of 1.
    const int frames = juce::jmax (1, (int) std::llround ((double) info.frames / ratio));
    out.setSize (2, frames);
    for (int channel = 0; channel < 2; ++channel)
    {
        // Mono reads channel 0 for both sides; stereo reads 0, then 1.
        const int from = juce::jmin (channel, info.channels - 1);
        if (info.sampleRate == engineSampleRate)
        {
            out.copyFrom (channel, 0, raw, from, 0, frames);
            continue;
        }
        // New for each channel, as it carries history from the samples it has processed.
        juce::LagrangeInterpolator interpolator;
        // The interpolator reads a few frames ahead, so give it a padded copy.
        juce::HeapBlock<float> padded ((size_t) info.frames + 8, true);
        std::copy (raw.getReadPointer (from), raw.getReadPointer (from) + info.frames, padded.get());
        interpolator.process (ratio, padded.get(), out.getWritePointer (channel), frames);
    }
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
            if (!std::isfinite (out.getSample (channel, i)))
                out.setSample (channel, i, 0.0f);
    info.ok = true;
    return true;
}
} // namespace tonekiln::refengine
