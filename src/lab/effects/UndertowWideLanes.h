#pragma once

// Eight float lanes in one GCC vector, for the loops of a reverb network that run over all of its
// lines at once (see NativeWideVectors.h for the builds they get). Real-time: allocation-free.

#include <cstring>

#include "NativeWideVectors.h"

namespace Undertow
{
using WideLanes = float __attribute__ ((vector_size (32)));

inline void loadWide (const float* p, WideLanes& v) noexcept
{
    std::memcpy (&v, p, sizeof (v));
}

inline void storeWide (float* p, const WideLanes& v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}
} // namespace Undertow
