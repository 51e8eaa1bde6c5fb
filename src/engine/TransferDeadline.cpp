/*
 * Runs one thread that sleeps until the deadline and then cancels the stream. The caller's thread
 * can move the deadline or end the watch, both under the lock the watcher tests them with.
 */
#include "engine/TransferDeadline.h"

namespace tonekiln
{
TransferDeadline::TransferDeadline (juce::WebInputStream& s, juce::int64 milliseconds)
    : stream (s), deadline (start + std::chrono::milliseconds (milliseconds)), watcher ([this] { watch(); })
{
}

TransferDeadline::~TransferDeadline()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        finished = true;
    }
    changed.notify_one();
    // Joining ensures the watcher no longer uses the stream, which must outlive this object.
    watcher.join();
}

void TransferDeadline::moveTo (juce::int64 milliseconds)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        deadline = start + std::chrono::milliseconds (milliseconds);
    }
    changed.notify_one();
}

void TransferDeadline::watch()
{
    std::unique_lock<std::mutex> guard (lock);
    while (!finished)
    {
        if (Clock::now() >= deadline)
        {
            // The stream's reads and its connect loop notice at their next step (within a second).
            stream.cancel();
            return;
        }
        // A notification or spurious wake only leads to another look at finished and the current
        // deadline.
        changed.wait_until (guard, deadline);
    }
}
} // namespace tonekiln
