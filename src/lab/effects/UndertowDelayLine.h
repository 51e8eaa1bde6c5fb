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
        interpolates towards the next older sample. */
    float pop() const noexcept
    {
        const auto newer = sampleAtAge (delayWhole == 0 ? size : delayWhole);
        const auto older = sampleAtAge (delayWhole + 1);
        return newer + delayFraction * (older - newer);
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
    float sampleAtAge (int age) const noexcept
    {
        auto index = writeIndex - age;

        if (index < 0)
            index += size;

        // After a reset the writes start at slot 0, so the slots written so far are exactly 0 .. filled - 1.
        return index < filled ? memory[(size_t) index] : 0.0f;
    }

    std::vector<float> memory = std::vector<float> (4, 0.0f);
    int size = 4;
    int writeIndex = 0;
    int filled = 0;
    int delayWhole = 0;
    float delayFraction = 0.0f;
};
} // namespace Undertow
