#pragma once

// The soft saturation in the feedback of the reverb networks: a rational approximation of tanh.
// Real-time: allocation-free.

#include <juce_core/juce_core.h>

#include "UndertowWideLanes.h"

namespace Undertow
{
/** For a float, or lane by lane for a GCC vector, into out (a reference, so that wide vectors
    cross no call boundary). */
template <typename Value> inline void tanhApproxInto (const Value& x, Value& out) noexcept
{
    const auto x2 = x * x;
    const auto numerator = x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)));
    const auto denominator = 135135.0f + x2 * (62370.0f + x2 * (3150.0f + x2 * 28.0f));
    out = numerator / denominator;
}

/** For a float, or lane by lane for Lanes. */
template <typename Value> inline Value tanhApprox (Value x) noexcept
{
    Value y;
    tanhApproxInto (x, y);
    return y;
}

/** One sample of the feedback of the eight lanes of a line network: the damped value crossfaded
    back to the undamped one by the freeze fade, soft-saturated, the saturation crossfaded away by
    the freeze fade, the input added and values below 1e-30 in magnitude made exact zeros. */
[[gnu::always_inline]] inline void saturatedFeedback (const float* undamped, const float* damped,
                                                      const WideLanes& input, float freezeFade, float* out) noexcept
{
    WideLanes u, d, saturated;
    loadWide (undamped, u);
    loadWide (damped, d);
    const auto z = d + (u - d) * juce::jlimit (0.0f, 1.0f, freezeFade);
    tanhApproxInto (z, saturated);
    const auto y = saturated + (z - saturated) * freezeFade + input;
    using Mask = decltype (y < y);
    const auto magnitude = (WideLanes) ((Mask) y & 0x7fffffff);
    storeWide (out, (WideLanes) ((Mask) y & ~(magnitude < 1.0e-30f)));
}
} // namespace Undertow
