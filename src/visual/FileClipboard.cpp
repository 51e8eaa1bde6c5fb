/*
 * Offers a file through an X11 selection owner that is created on the first put and kept for later
 * ones. The message loop watches its connection and lets it answer other programs' requests, while
 * a static pointer lets putFileOnClipboard find the live instance.
 */
#include "visual/FileClipboard.h"

#include "visual/FileClipboardPayload.h"
#include "visual/X11SelectionOwner.h"

#include <juce_events/juce_events.h>

namespace tonekiln
{
namespace
{
FileClipboard* currentInstance = nullptr;
} // namespace

FileClipboard::FileClipboard()
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (currentInstance == nullptr);
    currentInstance = this;
}

FileClipboard::~FileClipboard()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (watchedFd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (watchedFd);
    // The callback uses owner through this object, so it is unregistered before the owner goes.
    owner.reset();

    if (currentInstance == this)
        currentInstance = nullptr;
}

FileClipboard* FileClipboard::current() noexcept
{
    return currentInstance;
}

bool FileClipboard::put (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (file == juce::File() || !file.existsAsFile())
        return false;

    if (owner == nullptr)
    {
        owner = std::make_unique<X11SelectionOwner>();
        if (owner->isConnected())
        {
            // Without a connection, watchedFd stays -1 and the destructor has nothing to
            // unregister.
            watchedFd = owner->connectionFd();
            juce::LinuxEventLoop::registerFdCallback (watchedFd, [this] (int) { owner->processEvents(); });
        }
    }

    const bool owned = owner->own (fileClipboardPayload (file));
    // Taking ownership reads replies from the socket, which may queue events the loop will not see.
    owner->processEvents();
    // This reports the result of taking ownership, not whether it survived the events just
    // processed; ownsClipboard gives the current state.
    return owned;
}

bool FileClipboard::ownsClipboard() const
{
    return owner != nullptr && owner->isOwner();
}

bool putFileOnClipboard (const juce::File& file)
{
    auto* clipboard = FileClipboard::current();
    return clipboard != nullptr && clipboard->put (file);
}
} // namespace tonekiln
