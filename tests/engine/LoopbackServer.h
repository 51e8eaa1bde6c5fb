#pragma once

// A small HTTP server on 127.0.0.1 for transport and client tests; handlers are set per test.

#include <httplib.h>

#include <juce_core/juce_core.h>

#include <thread>

namespace tktest
{
class LoopbackServer
{
public:
    LoopbackServer();
    ~LoopbackServer();

    /** Call before start(). */
    httplib::Server& server() noexcept { return http; }
    void start();

    int port() const noexcept { return boundPort; }
    juce::String base() const { return "http://127.0.0.1:" + juce::String (boundPort); }

private:
    httplib::Server http;
    std::thread thread;
    int boundPort = 0;
};

/** The bytes of a 32-bit float WAV with the given channels and frames of a quiet ramp. */
juce::MemoryBlock makeWav (int channels, int frames, double sampleRate = 44100.0, float level = 0.5f);

/** The lower-case hex SHA-256 of a block. */
juce::String sha256Of (const juce::MemoryBlock& block);
} // namespace tktest
