#pragma once

// Which sound the player is to take from the session's snapshots: the user's pick, kept on screen
// until a snapshot names it, and, while armed by GENERATE, the first result new to the running job.
// A value.

#include "session/SessionView.h"

namespace tonekiln
{
class PendingSelection
{
public:
    /** The user picked a sound: it stays the selection on screen, and auto-selection ends. */
    void pick (const juce::String& artifactId);

    /** GENERATE: the first result that is not among these is to be selected and played. */
    void arm (const std::vector<LibrarySound>& results);
    void disarm() noexcept { armed = false; }
    bool isArmed() const noexcept { return armed; }

    const juce::String& getPendingId() const noexcept { return pendingId; }
    /** No pick waits, or the snapshot names it. */
    bool agreesWith (const SessionView& view) const;

    struct Load
    {
        bool load = false, play = false;
    };
    /** Whether the player, holding another sound, takes the selected one of a snapshot that agrees with the
        pick, and plays it: a pick always, a result new to the job while armed, else only when the card does
        not show the source. */
    Load decide (const juce::String& selectedId, const juce::String& jobId, bool previewingSource) const;

    /** The player took the pending sound; one it plays ends auto-selection. */
    void taken (bool played);
    void clearPending() { pendingId.clear(); }

private:
    juce::String pendingId;
    bool armed = false;
    juce::StringArray knownResultIds;
};
} // namespace tonekiln
