#pragma once

// WAV in and out: the engine's output is 32-bit float at 44.1 kHz, written with no metadata so
// the bytes (and so the artifact id) depend on the samples alone.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
constexpr double engineSampleRate = 44100.0;

/** The WAV bytes of a buffer: IEEE float, 32-bit, the buffer's channel count. */
juce::MemoryBlock encodeFloatWav (const juce::AudioBuffer<float>& audio, double sampleRate);

/** What a WAV file holds, read from its header. */
struct WavInfo
{
    bool ok = false;
    juce::String error;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;

    double durationSec() const noexcept { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
};

/** Reads the header of a mono or stereo WAV with at least one frame. */
WavInfo inspectWav (const juce::MemoryBlock& bytes);

/** Decodes a mono or stereo WAV into stereo at the engine's rate (mono is duplicated, other rates resampled). */
bool decodeWavStereo (const juce::File& file, juce::AudioBuffer<float>& out, WavInfo& info);
} // namespace tonekiln::refengine
