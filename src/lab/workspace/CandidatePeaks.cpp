/*
 * Reduces a WAV file to a short row of peaks, reading it part by part in blocks of at most 8192
 * frames, so the buffer does not grow with the file's length.
 */
#include "lab/workspace/CandidatePeaks.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln::lab
{
std::vector<float> candidatePeakValues (const juce::File& wav)
{
    if (!wav.existsAsFile())
        return {};
    std::vector<float> peaks ((size_t) candidatePeakCount, 0.0f);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return peaks;

    const auto frames = reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    juce::AudioBuffer<float> block (channels, 8192);
    for (int part = 0; part < candidatePeakCount; ++part)
    {
        // Multiplying before dividing makes neighbouring parts meet without gaps: 100 frames give
        // 0..3, 3..6 and so on up to 100. With fewer frames than parts, some parts are empty and
        // stay 0.
        const auto begin = frames * part / candidatePeakCount;
        const auto end = frames * (part + 1) / candidatePeakCount;
        float peak = 0.0f;
        for (auto at = begin; at < end;)
        {
            const auto count = (int) std::min<juce::int64> (block.getNumSamples(), end - at);
            // A failed read ends this part with the peak found so far.
            if (!reader->read (&block, 0, count, at, true, true))
                break;
            for (int c = 0; c < channels; ++c)
                peak = std::max (peak, block.getMagnitude (c, 0, count));
            at += count;
        }
        peaks[(size_t) part] = std::min (peak, 1.0f);
    }
    return peaks;
}
} // namespace tonekiln::lab
