/*
 * Hands snapshots between two threads by pairing each release store of an index with an acquire
 * load on the other side. The producer fills a slot between beginPublish and endPublish; pop
 * copies it out and then gives the slot back.
 */
#include "RampartMeterRing.h"

namespace tonekiln::lab
{
RampartMeterSnapshot* RampartMeterRing::beginPublish() noexcept
{
    const auto w = meterWriteIndex.load (std::memory_order_relaxed);

    // One slot stays unused so that equal indices can only mean empty; at most three snapshots
    // wait.
    if (meterReadIndex.load (std::memory_order_acquire) == (w + 1) % numSlots)
        return nullptr;

    return &slots[(size_t) (w % numSlots)].snapshot;
}

void RampartMeterRing::endPublish() noexcept
{
    const auto w = meterWriteIndex.load (std::memory_order_relaxed);
    slots[(size_t) (w % numSlots)].generation = generation.load (std::memory_order_relaxed);
    meterWriteIndex.store ((w + 1) % numSlots, std::memory_order_release);
}

void RampartMeterRing::restart() noexcept
{
    generation.fetch_add (1, std::memory_order_release);
}

bool RampartMeterRing::pop (RampartMeterSnapshot& record) noexcept
{
    for (;;)
    {
        const auto r = meterReadIndex.load (std::memory_order_relaxed);

        if (r == meterWriteIndex.load (std::memory_order_acquire))
            return false;

        const auto& slot = slots[(size_t) r];
        const auto current = slot.generation == generation.load (std::memory_order_acquire);

        if (current)
            record = slot.snapshot;

        // Must follow the copy, since the producer may refill the slot once it sees the new index.
        meterReadIndex.store ((r + 1) % numSlots, std::memory_order_release);

        if (current)
            return true;
    }
}
} // namespace tonekiln::lab
