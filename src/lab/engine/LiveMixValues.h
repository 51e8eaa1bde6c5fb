#pragma once

// The channel gains a gesture stages into the running device mix between two snapshots: for each
// track its left and right gains after mute, solo and pan under both pan laws, and the master gain.
// Each live snapshot carries its own table, so a new snapshot plays what the project holds. The
// message thread stages; the rendering thread reads. Real-time: reading never waits, locks or
// allocates; a read that meets a write in progress keeps the snapshot's own gains for that block.

#include <atomic>
#include <cstdint>
#include <memory>

namespace tonekiln::lab
{
/** A track's gains after pan under the law for mono media and the law for stereo media. */
struct StagedTrackGains
{
    float monoLeft = 1.0f, monoRight = 1.0f, stereoLeft = 1.0f, stereoRight = 1.0f;
};

class LiveMixValues
{
public:
    explicit LiveMixValues (int trackCount);

    LiveMixValues (const LiveMixValues&) = delete;
    LiveMixValues& operator= (const LiveMixValues&) = delete;

    int trackCount() const noexcept { return count; }

    /** Message thread: false for a track index the table does not hold. */
    bool stageTrack (int trackIndex, const StagedTrackGains& gains) noexcept;
    void stageMaster (float gain) noexcept;

    /** Rendering thread: the staged gains of the track; false, and gains untouched, when nothing is staged
        or a write is in progress. */
    bool readTrack (int trackIndex, StagedTrackGains& gains) const noexcept;
    /** readTrack() under the chosen law. */
    bool readTrack (int trackIndex, bool monoLaw, float& left, float& right) const noexcept;
    bool readMaster (float& gain) const noexcept;

private:
    struct Slot
    {
        std::atomic<std::uint32_t> sequence{0}; // odd while a write runs; 0 while nothing is staged
        std::atomic<float> values[4];
    };

    static void write (Slot& slot, const float (&values)[4]) noexcept;
    static bool read (const Slot& slot, float (&values)[4]) noexcept;

    const int count;
    std::unique_ptr<Slot[]> tracks;
    Slot master;
};
} // namespace tonekiln::lab
