#pragma once

// Eight float lanes in one GCC vector, for the loops of a reverb network that run over all of its
// lines at once. Without wider registers each operation runs as two of four lanes; where the
// processor has them, those loops are also built for its 256-bit registers (without fused
// multiply-adds, so every lane rounds exactly as the four-lane build does) and chosen at start-up.
// Real-time: allocation-free.

#include <cstring>

namespace Undertow
{
using WideLanes = float __attribute__ ((vector_size (32)));

/** True when the processor runs the 256-bit builds. */
inline const bool wideLanesNative = []
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}();

inline void loadWide (const float* p, WideLanes& v) noexcept
{
    std::memcpy (&v, p, sizeof (v));
}

inline void storeWide (float* p, const WideLanes& v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}
} // namespace Undertow

#if defined(__x86_64__)
#define TK_WIDE_LANES __attribute__ ((target ("avx2")))
#else
#define TK_WIDE_LANES
#endif
