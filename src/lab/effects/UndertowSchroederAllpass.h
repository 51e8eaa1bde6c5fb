#pragma once

// A Schroeder all-pass delay: a delay of fixed length with feed-forward and feedback gain g.
// Real-time: process(), processRun() and clear() never allocate.

#include <algorithm>
#include <vector>

#include "UndertowLanes.h"

namespace Undertow
{
struct SchroederAllpass
{
    /** Replaces the memory with length zeroed samples. */
    void setLength (int newLength)
    {
        length = std::max (newLength, 0);
        memory.assign ((size_t) length, 0.0f);
        position = 0;
    }

    void clear() noexcept
    {
        std::fill (memory.begin(), memory.end(), 0.0f);
        position = 0;
    }

    float process (float x, float g) noexcept
    {
        if (length == 0)
            return x;

        auto& slot = memory[(size_t) position];
        const auto out = slot - g * x;
        slot = x + g * out;

        if (++position == length)
            position = 0;

        return out;
    }

    /** x[i] = process (x[i], g) for n samples in order; where they fill consecutive slots, four at
        a time (no slot is read twice among them, so the lanes are independent). */
    void processRun (float* x, float g, int n) noexcept
    {
        if (length == 0)
            return;

        int i = 0;

        if (position + n <= length)
        {
            auto* slots = memory.data() + position;

            for (; i + 4 <= n; i += 4)
            {
                const auto in = loadLanes (x + i);
                const auto out = loadLanes (slots + i) - g * in;
                storeLanes (slots + i, in + g * out);
                storeLanes (x + i, out);
            }
        }

        position += i;

        if (position == length)
            position = 0;

        for (; i < n; ++i)
            x[i] = process (x[i], g);
    }

    std::vector<float> memory;
    int length = 0;
    int position = 0;
};
} // namespace Undertow
