#pragma once

// The sine of an LFO phase, inline: a reverb network takes one per line per sample, and a library
// call there costs more than the rest of the line. Within 1e-7 of std::sin over the phase range.
// Real-time: allocation-free.

#include <juce_core/juce_core.h>

namespace Undertow
{
/** sin (phase) for a phase in 0 .. 2 pi (also correct down to -pi). */
inline float lfoSine (float phase) noexcept
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    auto x = phase > pi ? phase - 2.0f * pi : phase;

    // Fold onto -pi/2 .. pi/2, where the odd Taylor series to x^11 is exact to float precision.
    if (x > 0.5f * pi)
        x = pi - x;
    else if (x < -0.5f * pi)
        x = -pi - x;

    const auto x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
}
} // namespace Undertow
