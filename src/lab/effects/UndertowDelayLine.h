#pragma once

// A single-channel delay line read with linear interpolation whose reset costs nothing: slots not
// written since the last reset read as zero, so a reset never has to clear the memory.
// Real-time: everything but prepare() is allocation-free.

#include <algorithm>
#include <cmath>
#include <vector>

namespace Undertow
{
class DelayLine
{
public:
    /** Allocates room for delays up to maxDelaySamples and clears the history. */
    void prepare (int maxDelaySamples)
    {
        size = std::max (4, maxDelaySamples + 1);
        memory.assign ((size_t) size, 0.0f);
        reset();
    }

    /** Forgets the history; the memory keeps its stale contents but is never read before rewritten. */
    void reset() noexcept
    {
        writeIndex = 0;
        filled = 0;
    }

    int getMaximumDelay() const noexcept { return size - 1; }

    /** Sets the delay in samples, clamped to 0 .. the maximum. */
    void setDelay (float delaySamples) noexcept
    {
        const auto delay = std::clamp (delaySamples, 0.0f, (float) (size - 1));
        delayWhole = (int) delay; // not negative, so truncation is the floor
        delayFraction = delay - (float) delayWhole;
    }

    /** The sample pushed `delay` pushes ago, taken before this sample's push; a fraction
        interpolates towards the next older sample. A delay of 0 reads the oldest slot, as JUCE's
        delay line does. */
    float pop() const noexcept
    {
        auto newer = writeIndex - (delayWhole == 0 ? size : delayWhole);

        if (newer < 0)
            newer += size;

        const auto older = newer == 0 ? size - 1 : newer - 1;
        const auto a = slot (newer);
        return a + delayFraction * (slot (older) - a);
    }

    /** What pop() would return with this delay after `ahead` more pushes, read now: the delay must
        reach further back than those pushes (its whole part at least ahead + 1). */
    float readAhead (float delaySamples, int ahead) const noexcept
    {
        const auto delay = std::clamp (delaySamples, 0.0f, (float) (size - 1));
        const auto whole = (int) delay;
        const auto fraction = delay - (float) whole;
        auto newer = writeIndex - (whole - ahead);

        if (newer < 0)
            newer += size;

        const auto older = newer == 0 ? size - 1 : newer - 1;
        const auto a = slot (newer);
        return a + fraction * (slot (older) - a);
    }

    /** True when readAheadContiguous() may read delays up to longest samples: none of them is
        clamped, none reaches across the end of the memory or into history unwritten since the reset. */
    bool canReadContiguously (float longest) const noexcept
    {
        return longest <= (float) (size - 1) && writeIndex > (int) longest;
    }

    /** The memory and the slot the next push() writes, for reads that canReadContiguously()
        allowed: readAheadContiguous (delay, ahead) reads slots writeSlot() + ahead - whole part of
        delay and the one before. */
    const float* samples() const noexcept { return memory.data(); }
    int writeSlot() const noexcept { return writeIndex; }

    /** readAhead() for a delay that canReadContiguously() allowed, without its clamp and checks. */
    float readAheadContiguous (float delaySamples, int ahead) const noexcept
    {
        const auto whole = (int) delaySamples;
        const auto fraction = delaySamples - (float) whole;
        const auto* newer = memory.data() + (writeIndex + ahead - whole);
        const auto a = newer[0];
        return a + fraction * (newer[-1] - a);
    }

    /** True when the next count pushes fill consecutive slots from writeSlot() on. */
    bool canPushContiguously (int count) const noexcept { return writeIndex + count <= size; }

    /** The memory for pushes written in place: the slots writeSlot() onwards, then commitPushes(). */
    float* writableSamples() noexcept { return memory.data(); }

    /** Completes count pushes written in place, as canPushContiguously() allowed. */
    void commitPushes (int count) noexcept
    {
        writeIndex += count;

        if (writeIndex == size)
            writeIndex = 0;

        filled = std::min (filled + count, size);
    }

    /** push() of values[0], values[stride], ... for count values. */
    void pushRun (const float* values, int stride, int count) noexcept
    {
        if (!canPushContiguously (count))
        {
            for (int i = 0; i < count; ++i)
                push (values[i * stride]);

            return;
        }

        auto* out = memory.data() + writeIndex;

        for (int i = 0; i < count; ++i)
            out[i] = values[i * stride];

        commitPushes (count);
    }

    void push (float x) noexcept
    {
        memory[(size_t) writeIndex] = x;

        if (++writeIndex == size)
            writeIndex = 0;

        if (filled < size)
            ++filled;
    }

private:
    // After a reset the writes start at slot 0, so the slots written so far are exactly 0 .. filled - 1.
    float slot (int index) const noexcept { return index < filled ? memory[(size_t) index] : 0.0f; }

    std::vector<float> memory = std::vector<float> (4, 0.0f);
    int size = 4;
    int writeIndex = 0;
    int filled = 0;
    int delayWhole = 0;
    float delayFraction = 0.0f;
};
} // namespace Undertow
