/*
 * Lets one thread cancel the web stream another is blocked on. Under the lock, an abort either
 * cancels the attached stream or makes the next attach fail.
 */
#include "engine/HttpAbort.h"

namespace tonekiln
{
void HttpAbort::abort()
{
    const std::lock_guard<std::mutex> guard (lock);
    aborted = true;
    // Holding the lock keeps detach waiting, so the stream outlives this call.
    if (current != nullptr)
        current->cancel();
}

bool HttpAbort::attach (juce::WebInputStream& stream)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (aborted)
        return false;
    current = &stream;
    return true;
}

void HttpAbort::detach()
{
    const std::lock_guard<std::mutex> guard (lock);
    current = nullptr;
}

ScopedHttpAbortAttachment::ScopedHttpAbortAttachment (HttpAbort* abort, juce::WebInputStream& stream) : owner (abort)
{
    if (owner != nullptr)
        proceed = owner->attach (stream);
}

ScopedHttpAbortAttachment::~ScopedHttpAbortAttachment()
{
    // A refused attach registered nothing to remove.
    if (owner != nullptr && proceed)
        owner->detach();
}
} // namespace tonekiln
