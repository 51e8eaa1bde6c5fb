#pragma once

// Hands mix snapshots from the message thread to the audio thread: the message thread publishes the
// newest one (an untaken older one is freed there), the audio thread acquires it at the start of a
// block, keeps the one it replaced readable for that block's crossfade, and retires it into a queue
// that the message thread frees. Real-time: acquire(), current(), outgoing() and retire() never
// allocate, lock or free.

#include <atomic>
#include <memory>

#include "RetiredSnapshotQueue.h"

namespace tonekiln::lab
{
class SnapshotExchange
{
public:
    SnapshotExchange() = default;
    ~SnapshotExchange();

    SnapshotExchange (const SnapshotExchange&) = delete;
    SnapshotExchange& operator= (const SnapshotExchange&) = delete;

    //==============================================================================
    // Message thread

    /** Makes the snapshot the next one the audio thread acquires; a non-null snapshot only. */
    void publish (std::shared_ptr<const MixSnapshot> snapshot);

    /** Frees the holders the audio thread has retired and returns how many there were. */
    int collectRetired();

    //==============================================================================
    // Audio thread

    /** Takes the published snapshot when there is one and the retired queue has room for the one it
        replaces; true when it did. The replaced snapshot stays readable through outgoing(). */
    bool acquire() noexcept;

    /** The snapshot being played, or null before the first one. */
    const MixSnapshot* current() const noexcept { return playing != nullptr ? playing->snapshot.get() : nullptr; }

    /** The snapshot the last acquire() replaced, until retire(); null when none. */
    const MixSnapshot* outgoing() const noexcept { return replaced != nullptr ? replaced->snapshot.get() : nullptr; }

    /** Hands the replaced snapshot to the message thread for freeing. */
    void retire() noexcept;

private:
    std::atomic<SnapshotHolder*> pending{nullptr};
    SnapshotHolder* playing = nullptr;
    SnapshotHolder* replaced = nullptr;
    RetiredSnapshotQueue retired;
};
} // namespace tonekiln::lab
