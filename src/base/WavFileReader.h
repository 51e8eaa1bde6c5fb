#pragma once

// The framework's WAV reader behind a scan of the chunk headers. The reader trusts every length it
// finds: a metadata chunk that claims gigabytes makes it allocate that much (and use a failed
// allocation), a list entry shorter than its own fields makes it read the rest of the file, and a
// file of millions of small chunks keeps it parsing for minutes. The scan refuses such data before
// the reader sees it. Every WAV the program reads is opened here.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tonekiln
{
/** True when the chunks from the stream's start can be handed to the framework's WAV reader: every
    chunk but the audio data ends inside the stream, the metadata the reader loads into memory is at
    most 16 MiB in all, list entries fit their list and are long enough for their own fields, there
    are at most 65536 chunks and list entries, and an extensible format names at most 128 channels.
    Data that is not a RIFF or RF64 WAVE passes (the reader refuses it itself); Ogg Vorbis data in a
    WAV and a stream of unknown length fail. Moves the stream's position. */
bool wavChunksAreSafe (juce::InputStream& stream);

/** The framework's WAV reader over the file, or none when the file cannot be opened, its chunks are
    refused or the reader does not understand it. The header is parsed through a buffer; the audio
    is read from the file directly, and every short audio read is noted (wavAudioReadsWereComplete). */
std::unique_ptr<juce::AudioFormatReader> openWavFile (const juce::File& file);

/** The framework's WAV reader over a seekable stream (bytes in memory, for instance), or none when
    its chunks are refused or the reader does not understand it. Takes the stream either way. */
std::unique_ptr<juce::AudioFormatReader> openWavStream (std::unique_ptr<juce::InputStream> stream);

/** For a reader made by openWavFile: true while every audio read got all the bytes it asked for
    (the framework pads a data chunk shorter than declared with silence). False for other readers. */
bool wavAudioReadsWereComplete (const juce::AudioFormatReader& reader);
} // namespace tonekiln
