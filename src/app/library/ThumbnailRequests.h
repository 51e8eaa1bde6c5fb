#pragma once

// How a sound's thumbnail is asked for: from its local file when it has one (once more after the
// file first arrived, so that an earlier failed read is retried), else from the cache's request and,
// once per sound while connected, by fetching the sound's audio through the session.

#include "session/SessionView.h"

#include <set>

namespace tonekiln
{
class ScreenHost;

class ThumbnailRequests
{
public:
    explicit ThumbnailRequests (ScreenHost& owner) : owner (owner) {}

    /** Nothing happens once the cache holds the sound's peaks. */
    void ensure (const LibrarySound& sound);

private:
    ScreenHost& owner;
    std::set<juce::String> thumbnailLocalSeen, thumbnailFetchAsked;
};
} // namespace tonekiln
