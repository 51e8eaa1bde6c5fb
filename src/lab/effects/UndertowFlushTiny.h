#pragma once

// Zeroing of decayed feedback. With denormals flushed, a recursive filter near the smallest normal
// float can hold a tiny limit cycle for ever; values this far below audibility are made exact zeros
// so a tail really ends. Real-time: allocation-free.

#include <cmath>

namespace Undertow
{
inline float flushTiny (float x) noexcept
{
    return std::abs (x) < 1.0e-30f ? 0.0f : x;
}
} // namespace Undertow
