#pragma once

// Loops over 256-bit GCC vectors run as two 128-bit halves on every x86-64 processor; where the
// processor has 256-bit registers, they are also built for them (without fused multiply-adds, so
// every lane rounds exactly as in the other build) and that build is chosen at start-up. A loop
// written for both is an always-inline body called from a plain function and from one marked
// TK_NATIVE_WIDE.

namespace tonekiln::lab
{
/** True when the processor runs the 256-bit builds. Tests switch it off to run the other build;
    nothing else writes it. */
inline bool nativeWideVectors = []
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}();
} // namespace tonekiln::lab

#if defined(__x86_64__)
#define TK_NATIVE_WIDE __attribute__ ((target ("avx2")))
#else
#define TK_NATIVE_WIDE
#endif
