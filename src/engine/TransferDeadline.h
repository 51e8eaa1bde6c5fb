#pragma once

// The overall deadline of one request to the engine. The transport's time-outs bound only the wait
// for the connection and each stall; a server that keeps trickling bytes would hold the session
// worker for as long as it likes. A watch thread cancels the request's stream once its deadline
// passes, so the request ends there as a broken reply.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tonekiln
{
class TransferDeadline
{
public:
    /** Starts watching the stream: it is cancelled `milliseconds` from now unless moveTo says otherwise. */
    TransferDeadline (juce::WebInputStream& stream, juce::int64 milliseconds);
    ~TransferDeadline();

    TransferDeadline (const TransferDeadline&) = delete;
    TransferDeadline& operator= (const TransferDeadline&) = delete;

    /** Moves the deadline to `milliseconds` after the start (once the request knows what it fetches). */
    void moveTo (juce::int64 milliseconds);

private:
    using Clock = std::chrono::steady_clock;

    void watch();

    juce::WebInputStream& stream;
    const Clock::time_point start = Clock::now();
    std::mutex lock;
    std::condition_variable changed;
    Clock::time_point deadline;
    bool finished = false;
    std::thread watcher; // last: it starts once everything above is in place
};
} // namespace tonekiln
