#pragma once

// A Schroeder all-pass delay: a delay of fixed length with feed-forward and feedback gain g.
// Real-time: process() and clear() never allocate.

#include <algorithm>
#include <vector>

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

    std::vector<float> memory;
    int length = 0;
    int position = 0;
};
} // namespace Undertow
