#pragma once

// The acceptance checks for WAV files that become project media: the reader, the rules on
// channels, rate and length, and the full decode check. Shared by import and decoding.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tonekiln::lab
{
/** The framework's WAV reader over the file, or none when the file cannot be opened or is not a WAV
    this reader decodes correctly (PCM of 8, 16, 24 or 32 bits, or 32-bit float). */
std::unique_ptr<juce::AudioFormatReader> openWavReader (const juce::File& file);

/** Empty when the channel, rate and length rules hold, else the first broken rule's sentence. */
juce::String checkWavReader (const juce::AudioFormatReader* reader);

/** True when the reader was made by openWavReader and every byte it asked for was in the file.
    The framework pads a data chunk that is shorter than declared with silence; this tells. */
bool wavReadsWereComplete (const juce::AudioFormatReader& reader);

/** True when the declared audio data is not larger than the whole file (cheap test before reading). */
bool wavDataCanFit (const juce::AudioFormatReader& reader);

/** Reads every frame in blocks and returns an empty text when all samples decode and are finite. */
juce::String checkWavDecodes (juce::AudioFormatReader& reader);
} // namespace tonekiln::lab
