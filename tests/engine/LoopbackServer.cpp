/*
 * Runs an HTTP server on a background thread for tests and makes WAV bytes and their hash. The
 * port is bound before the thread starts, so base() is valid once start() returns, and start()
 * waits until the server runs. The destructor stops listening before it joins, or the join would
 * never end.
 */
#include "LoopbackServer.h"

#include "base/HexIds.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tktest
{
LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer()
{
    http.stop();
    if (thread.joinable())
        thread.join();
}

void LoopbackServer::start()
{
    boundPort = http.bind_to_any_port ("127.0.0.1");
    thread = std::thread ([this] { http.listen_after_bind(); });
    while (!http.is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

juce::MemoryBlock makeWav (int channels, int frames, double sampleRate, float level)
{
    juce::MemoryBlock block;
    {
        // The writer owns the stream, and its end at this scope's close completes the block before
        // it is returned.
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, sampleRate, (unsigned int) channels, 32, {}, 0));
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, level * (float) i / (float) juce::jmax (1, frames - 1));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }
    return block;
}

juce::String sha256Of (const juce::MemoryBlock& block)
{
    return tonekiln::sha256Hex (block.getData(), block.getSize());
}
} // namespace tktest
