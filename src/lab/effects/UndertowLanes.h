#pragma once

// Four float lanes of a reverb network's lines in one register (GCC/Clang vector extensions), for
// the per-sample arithmetic that runs lane by lane: each lane computes exactly what the scalar
// expression does. Real-time: allocation-free.

#include <cstring>

namespace Undertow
{
using Lanes = float __attribute__ ((vector_size (16)));
using LaneMask = int __attribute__ ((vector_size (16)));

inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeLanes (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

inline Lanes splat (float x) noexcept
{
    return Lanes{x, x, x, x};
}

/** Lanes whose magnitude is below limit become exact zeros. */
inline Lanes zeroBelow (Lanes v, float limit) noexcept
{
    const auto magnitude = (Lanes) ((LaneMask) v & 0x7fffffff);
    return (Lanes) ((LaneMask) v & ~(magnitude < splat (limit)));
}
} // namespace Undertow
