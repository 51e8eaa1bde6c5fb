#pragma once

// The soft saturation in the feedback of the reverb networks: a rational approximation of tanh.
// Real-time: allocation-free.

namespace Undertow
{
/** For a float, or lane by lane for Lanes. */
template <typename Value> inline Value tanhApprox (Value x) noexcept
{
    const auto x2 = x * x;
    const auto numerator = x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)));
    const auto denominator = 135135.0f + x2 * (62370.0f + x2 * (3150.0f + x2 * 28.0f));
    return numerator / denominator;
}
} // namespace Undertow
