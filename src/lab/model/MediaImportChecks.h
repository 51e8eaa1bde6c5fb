#pragma once

// The acceptance checks for WAV files that become project media: the reader, the rules on
// channels, rate and length, and the full decode check. Shared by import and decoding.

#include "base/WavFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tonekiln::lab
{
/** The framework's WAV reader over the file (openWavFile, behind its chunk scan), or none when the
    file cannot be opened, its chunks are refused, or it is not a WAV this reader decodes correctly
    (PCM of 8, 16, 24 or 32 bits, or 32-bit float). Its short audio reads are noted
    (wavAudioReadsWereComplete). */
std::unique_ptr<juce::AudioFormatReader> openWavReader (const juce::File& file);

/** Empty when the channel, rate and length rules hold, else the first broken rule's sentence. */
juce::String checkWavReader (const juce::AudioFormatReader* reader);

/** True when the declared audio data is not larger than the whole file (cheap test before reading). */
bool wavDataCanFit (const juce::AudioFormatReader& reader);

/** Reads every frame in blocks and returns an empty text when all samples decode and are finite. */
juce::String checkWavDecodes (juce::AudioFormatReader& reader);
} // namespace tonekiln::lab
