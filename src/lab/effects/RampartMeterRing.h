#pragma once

// The four-slot ring that carries RAMPART meter snapshots from the rendering thread (the single
// producer) to the effect editor's timer (the single consumer). Neither side locks or waits; a full
// ring drops the producer's snapshot. Each side writes only its own index: a reset on the producer
// side starts a new generation, and the consumer skips slots published before it.

#include <array>
#include <atomic>
#include <cstdint>

#include "RampartMeterSnapshot.h"

namespace tonekiln::lab
{
class RampartMeterRing
{
public:
    static constexpr int numSlots = 4;

    /** Producer: the slot to fill for this block, or null when the ring is full. Real-time. */
    RampartMeterSnapshot* beginPublish() noexcept;

    /** Producer: makes the slot returned by beginPublish visible to the consumer. Real-time. */
    void endPublish() noexcept;

    /** Producer: discards every snapshot published so far. Real-time. */
    void restart() noexcept;

    /** Consumer: copies the oldest waiting snapshot of the current generation into the record;
        false, with the record untouched, when none waits. */
    bool pop (RampartMeterSnapshot& record) noexcept;

private:
    struct Slot
    {
        RampartMeterSnapshot snapshot;
        int64_t generation = 0;
    };

    std::array<Slot, numSlots> slots{};
    alignas (64) std::atomic<int64_t> meterWriteIndex{0};
    alignas (64) std::atomic<int64_t> meterReadIndex{0};
    alignas (64) std::atomic<int64_t> generation{0};
};
} // namespace tonekiln::lab
