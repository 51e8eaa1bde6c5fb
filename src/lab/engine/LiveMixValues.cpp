/*
 * Holds four floats per track and four for the master, handed between threads without a lock by a
 * sequence counter. Staging goes through write and reading through read, which gives up instead of
 * waiting when it meets a write in progress. A failed read leaves the caller's gains untouched.
 */
#include "LiveMixValues.h"

namespace tonekiln::lab
{
LiveMixValues::LiveMixValues (int trackCount)
    : count (trackCount > 0 ? trackCount : 0), tracks (std::make_unique<Slot[]> ((size_t) count))
{
}

// Only one thread may write a slot at a time, since the counter is loaded and stored, not
// incremented atomically. The first write takes it from 0 to 1 while the values change, then to 2.
void LiveMixValues::write (Slot& slot, const float (&values)[4]) noexcept
{
    const auto before = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (before + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the values, so a reader that picked up a new value finds the
    // count changed after its own fence.
    std::atomic_thread_fence (std::memory_order_release);
    for (int i = 0; i < 4; ++i)
        slot.values[i].store (values[i], std::memory_order_relaxed);
    slot.sequence.store (before + 2, std::memory_order_release);
}

bool LiveMixValues::read (const Slot& slot, float (&values)[4]) noexcept
{
    const auto before = slot.sequence.load (std::memory_order_acquire);
    // 0 means never staged; an odd count means a write is under way.
    if (before == 0 || (before & 1u) != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        values[i] = slot.values[i].load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    // A different count means the four values may come from two writes.
    return slot.sequence.load (std::memory_order_relaxed) == before;
}

bool LiveMixValues::stageTrack (int trackIndex, const StagedTrackGains& gains) noexcept
{
    if (trackIndex < 0 || trackIndex >= count)
        return false;
    write (tracks[(size_t) trackIndex], {gains.monoLeft, gains.monoRight, gains.stereoLeft, gains.stereoRight});
    return true;
}

void LiveMixValues::stageMaster (float gain) noexcept
{
    // The master uses the same slot type, so its one gain fills all four places and readMaster
    // takes the first.
    write (master, {gain, gain, gain, gain});
}

bool LiveMixValues::readTrack (int trackIndex, StagedTrackGains& gains) const noexcept
{
    if (trackIndex < 0 || trackIndex >= count)
        return false;
    float values[4];
    if (!read (tracks[(size_t) trackIndex], values))
        return false;
    gains = {values[0], values[1], values[2], values[3]};
    return true;
}

bool LiveMixValues::readTrack (int trackIndex, bool monoLaw, float& left, float& right) const noexcept
{
    StagedTrackGains gains;
    if (!readTrack (trackIndex, gains))
        return false;
    left = monoLaw ? gains.monoLeft : gains.stereoLeft;
    right = monoLaw ? gains.monoRight : gains.stereoRight;
    return true;
}

bool LiveMixValues::readMaster (float& gain) const noexcept
{
    float values[4];
    if (!read (master, values))
        return false;
    gain = values[0];
    return true;
}
} // namespace tonekiln::lab
