#pragma once

// Peak meters travelling from the rendering thread to the views: track i (0..255) owns slots 2i
// and 2i + 1, the master slots 512 and 513. Real-time: raising and taking are lock-free atomics.

#include <array>
#include <atomic>

namespace tonekiln::lab
{
class MeterStore
{
public:
    static constexpr int meteredTracks = 256;
    static constexpr int masterLeft = 512;
    static constexpr int masterRight = 513;
    static constexpr int slotCount = 514;

    MeterStore() noexcept
    {
        for (auto& slot : slots)
            slot.store (0.0f, std::memory_order_relaxed);
    }

    /** Rendering thread: raises the slot to the peak when the peak is greater. */
    void raise (int slot, float peak) noexcept
    {
        auto& target = slots[(size_t) slot];
        auto stored = target.load (std::memory_order_relaxed);
        while (peak > stored && !target.compare_exchange_weak (stored, peak, std::memory_order_relaxed))
        {
        }
    }

    /** Views: the largest absolute sample since the last take. */
    float take (int slot) noexcept { return slots[(size_t) slot].exchange (0.0f, std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, slotCount> slots;
};
} // namespace tonekiln::lab
