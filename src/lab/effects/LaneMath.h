#pragma once

// The C library's single-precision exponential, base-2 logarithm and powers of ten, several values
// at a time and bit for bit what std::exp, std::log2 and std::pow (10.0f, x) return. On processors where the library
// runs its fused multiply-add versions, the same arithmetic runs four lanes at a time in vector registers; elsewhere
// (and for the rare arguments the library treats apart) the library itself is called. The vector
// form is chosen once at start-up, and only after it has been checked against the library.
// Real-time: allocation-free, no locks, no system calls.

#include "UndertowLanes.h"

namespace tonekiln::lab::laneMath
{
using Lanes = Undertow::Lanes;

/** The functions of one form. */
struct Functions
{
    Lanes (*exp) (Lanes) noexcept;
    Lanes (*log2) (Lanes) noexcept;
    Lanes (*pow10) (Lanes) noexcept;
    void (*expArray) (const float*, float*, int) noexcept;
    void (*log2Array) (const float*, float*, int) noexcept;
    void (*pow10Array) (const float*, float*, int) noexcept;
    bool vector;
};

/** The form in use: the library's until the choice at start-up, which nothing else changes. */
extern Functions functions;

/** std::exp of every lane. */
inline Lanes exp (Lanes x) noexcept
{
    return functions.exp (x);
}

/** std::log2 of every lane. */
inline Lanes log2 (Lanes x) noexcept
{
    return functions.log2 (x);
}

/** std::pow (10.0f, x) of every lane. */
inline Lanes pow10 (Lanes x) noexcept
{
    return functions.pow10 (x);
}

/** out[i] = std::exp (in[i]) for n values; in and out may be the same array. */
inline void exp (const float* in, float* out, int n) noexcept
{
    functions.expArray (in, out, n);
}

/** out[i] = std::log2 (in[i]) for n values; in and out may be the same array. */
inline void log2 (const float* in, float* out, int n) noexcept
{
    functions.log2Array (in, out, n);
}

/** out[i] = std::pow (10.0f, in[i]) for n values; in and out may be the same array. */
inline void pow10 (const float* in, float* out, int n) noexcept
{
    functions.pow10Array (in, out, n);
}

/** True when the vector form is in use. */
inline bool usesVectorForm() noexcept
{
    return functions.vector;
}
} // namespace tonekiln::lab::laneMath
