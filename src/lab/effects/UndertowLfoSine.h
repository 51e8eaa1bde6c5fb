#pragma once

// The sine of an LFO phase, inline: a reverb network takes one per line per sample, and a library
// call there costs more than the rest of the line. Within 1e-7 of std::sin over the phase range.
// Real-time: allocation-free.

#include <juce_dsp/juce_dsp.h>

namespace Undertow
{
/** sin (phase) for a phase in 0 .. 2 pi (also correct down to -pi). */
inline float lfoSine (float phase) noexcept
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    constexpr auto halfPi = juce::MathConstants<float>::halfPi;

    // Fold onto -pi/2 .. pi/2, where the odd Taylor series to x^11 is exact to float precision.
    // Only constants are selected (the arithmetic always runs), so a loop over several LFOs
    // vectorises without speculating a computation.
    auto x = phase - (phase > pi ? 2.0f * pi : 0.0f);
    const auto high = x > halfPi;
    x = (high ? pi : 0.0f) + (high ? -1.0f : 1.0f) * x;
    const auto low = x < -halfPi;
    x = (low ? -pi : 0.0f) + (low ? -1.0f : 1.0f) * x;

    const auto x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f +
                             x2 * (1.0f / 120.0f +
                                   x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
}

/** lfoSine of every lane at once, lane for lane the same value as the scalar version. */
inline juce::dsp::SIMDRegister<float> lfoSine (juce::dsp::SIMDRegister<float> phase) noexcept
{
    using Vec = juce::dsp::SIMDRegister<float>;
    constexpr auto pi = juce::MathConstants<float>::pi;
    constexpr auto halfPi = juce::MathConstants<float>::halfPi;
    const auto one = Vec::expand (1.0f);
    constexpr auto signBit = 0x80000000u;

    // The scalar version multiplies by -1 or 1, which flips the sign bit or leaves it: done here directly.
    auto x = phase - (Vec::expand (2.0f * pi) & Vec::greaterThan (phase, Vec::expand (pi)));
    const auto high = Vec::greaterThan (x, Vec::expand (halfPi));
    x = (Vec::expand (pi) & high) + (x ^ (high & signBit));
    const auto low = Vec::lessThan (x, Vec::expand (-halfPi));
    x = (Vec::expand (-pi) & low) + (x ^ (low & signBit));

    const auto x2 = x * x;
    auto series = Vec::expand (-1.0f / 39916800.0f);
    series = Vec::expand (1.0f / 362880.0f) + x2 * series;
    series = Vec::expand (-1.0f / 5040.0f) + x2 * series;
    series = Vec::expand (1.0f / 120.0f) + x2 * series;
    series = Vec::expand (-1.0f / 6.0f) + x2 * series;
    series = one + x2 * series;
    return x * series;
}

/** lfoSine of every lane of a GCC vector of floats of any width into out, lane for lane the same
    value as the scalar version (out is a reference so that wide vectors cross no call boundary). */
template <typename Vector> inline void lfoSineInto (const Vector& phase, Vector& out) noexcept
{
    using Mask = decltype (phase > phase);
    constexpr auto pi = juce::MathConstants<float>::pi;
    constexpr auto halfPi = juce::MathConstants<float>::halfPi;
    const auto signBit = Mask{} + (int) 0x80000000u;
    const Vector zero{};

    auto x = phase - (Vector) ((Mask) (zero + 2.0f * pi) & (phase > pi));
    const auto high = x > halfPi;
    x = (Vector) ((Mask) (zero + pi) & high) + (Vector) ((Mask) x ^ (high & signBit));
    const auto low = x < -halfPi;
    x = (Vector) ((Mask) (zero - pi) & low) + (Vector) ((Mask) x ^ (low & signBit));

    const auto x2 = x * x;
    Vector series = zero - 1.0f / 39916800.0f;
    series = 1.0f / 362880.0f + x2 * series;
    series = -1.0f / 5040.0f + x2 * series;
    series = 1.0f / 120.0f + x2 * series;
    series = -1.0f / 6.0f + x2 * series;
    series = 1.0f + x2 * series;
    out = x * series;
}
} // namespace Undertow
