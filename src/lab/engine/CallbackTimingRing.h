#pragma once

// Durations of the last 4096 device callbacks, written by the audio thread and copied without a
// lock by the message thread. Slots are relaxed atomics, so a copy may see one slot mid-update but
// never a torn value. Real-time: record() never allocates or locks.

#include <array>
#include <atomic>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct CallbackStats
{
    juce::int64 callbacks = 0;
    double p50Ms = 0.0;
    double p95Ms = 0.0;
    double p99Ms = 0.0;
    double p999Ms = 0.0;
    double maxMs = 0.0;
    int blockSize = 0;
    double deviceRate = 0.0;
};

class CallbackTimingRing
{
public:
    static constexpr int slotCount = 4096;

    CallbackTimingRing() noexcept
    {
        for (auto& slot : slots)
            slot.store (0.0, std::memory_order_relaxed);
    }

    /** Audio thread. The count is taken by one atomic step, so a reset is never lost. */
    void record (double milliseconds) noexcept
    {
        const auto index = count.fetch_add (1, std::memory_order_acq_rel);
        slots[(size_t) (index % slotCount)].store (milliseconds, std::memory_order_relaxed);
    }

    juce::int64 callbacks() const noexcept { return count.load (std::memory_order_acquire); }

    /** Any thread: counting starts again from 0, and the statistics cover only what follows. */
    void reset() noexcept { count.exchange (0, std::memory_order_acq_rel); }

    /** Percentiles of the recorded slots (index min(floor(n q), n - 1) of the sorted values). */
    CallbackStats stats() const;

private:
    std::array<std::atomic<double>, slotCount> slots;
    std::atomic<juce::int64> count{0};
};
} // namespace tonekiln::lab
