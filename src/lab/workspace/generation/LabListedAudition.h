#pragma once

// The audition of listed sounds (the ADD SOUND lists and the new sounds shelf): the file the player was given,
// the sound fetched first to be played once it is on disk, and the mark that goes when the player stops.

#include "lab/workspace/LabWorkspaceHost.h"
#include "lab/workspace/sources/SourceItem.h"

#include <functional>

namespace tonekiln::lab
{
class LabListedAudition
{
public:
    /** peers are the host record's audition and retrieval callbacks, read when used; pauseTransport stops the
        LAB's playback before a sound plays. */
    LabListedAudition (const LabWorkspaceHost& peers, std::function<void()> pauseTransport);

    /** Plays the sound or stops it when it is the one playing; a Library sound or result not on disk is fetched
        first and status says so. False when nothing could be done (no way to fetch it). */
    bool toggle (const SourceItem& item, juce::String& status);
    bool isPlaying (const SourceItem& item) const;
    /** The timer's step: true when the mark was cleared because the player has stopped. */
    bool clearMarkWhenStopped();

    /** The sound being fetched to be auditioned; empty when none. */
    const juce::String& getPendingId() const noexcept { return pendingId; }
    void clearPending() { pendingId.clear(); }

private:
    const LabWorkspaceHost& peers;
    std::function<void()> pauseTransport;
    juce::String pendingId;
    juce::File auditionedFile;
};
} // namespace tonekiln::lab
