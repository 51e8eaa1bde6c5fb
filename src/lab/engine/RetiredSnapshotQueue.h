#pragma once

// Snapshot holders the audio thread has let go of, waiting to be freed on the message thread: a
// single-producer single-consumer queue of 64 slots. Real-time: push() and hasSpace() never
// allocate, lock or free.

#include <array>

#include <juce_core/juce_core.h>

#include "SnapshotHolder.h"

namespace tonekiln::lab
{
class RetiredSnapshotQueue
{
public:
    static constexpr int capacity = 64;

    RetiredSnapshotQueue() = default;
    ~RetiredSnapshotQueue() { freeAll(); }

    RetiredSnapshotQueue (const RetiredSnapshotQueue&) = delete;
    RetiredSnapshotQueue& operator= (const RetiredSnapshotQueue&) = delete;

    /** Audio thread: true when one more holder fits. */
    bool hasSpace() const noexcept { return fifo.getFreeSpace() > 0; }

    /** Audio thread: hands the holder over; false (nothing taken) when the queue is full. */
    bool push (SnapshotHolder* holder) noexcept;

    /** Message thread: frees every queued holder and returns how many there were. */
    int freeAll();

private:
    juce::AbstractFifo fifo{capacity};
    std::array<SnapshotHolder*, capacity> slots{};
};
} // namespace tonekiln::lab
