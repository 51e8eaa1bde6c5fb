#pragma once

// Lets another thread stop the request that blocks the session worker, so that shutdown never
// waits out a long time-out (the bounce allows two minutes).

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace tonekiln
{
class HttpAbort
{
public:
    /** Any thread: cancels the request under way; every later request fails at once with status 0. */
    void abort();
    bool isAborted() const noexcept { return aborted.load(); }

    /** Allows requests again, for the exit path's last lease release once the worker has stopped. */
    void reset() noexcept { aborted = false; }

    /** Registers the stream of the request under way (the transport does this around each request);
        false when an abort already came. */
    bool attach (juce::WebInputStream& stream);
    void detach();

private:
    std::mutex lock;
    juce::WebInputStream* current = nullptr;
    std::atomic<bool> aborted{false};
};

/** Attaches a stream for one scope. */
class ScopedHttpAbortAttachment
{
public:
    ScopedHttpAbortAttachment (HttpAbort* abort, juce::WebInputStream& stream);
    ~ScopedHttpAbortAttachment();

    /** False when the request must not start. */
    bool mayProceed() const noexcept { return proceed; }

private:
    HttpAbort* owner;
    bool proceed = true;
};
} // namespace tonekiln
