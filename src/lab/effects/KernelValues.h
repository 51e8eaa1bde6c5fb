#pragma once

// Small conversions every kernel shares: choice indices from parameter values and the flushing of
// decayed state before it turns subnormal.

#include <cmath>

namespace tonekiln::lab
{
/** Nearest whole number, halves to even; values that are not choice indices at all become -1. */
inline int choiceIndex (float value) noexcept
{
    const auto rounded = std::nearbyint (value);
    return rounded >= -1.0f && rounded <= 1024.0f ? (int) rounded : -1;
}

/** Subnormal arithmetic is many times slower; decayed feedback and filter state is zeroed well
    above that range, far below anything audible. */
inline void flushTiny (double& state) noexcept
{
    if (state > -1.0e-30 && state < 1.0e-30)
        state = 0.0;
}

inline void flushTiny (float& state) noexcept
{
    if (state > -1.0e-30f && state < 1.0e-30f)
        state = 0.0f;
}

/** A 64-bit filter state decaying within a block can pass below the 32-bit normal range before
    the block's flush; its output sample is zeroed instead. */
inline float toOutputSample (double value) noexcept
{
    return value > -1.0e-30 && value < 1.0e-30 ? 0.0f : (float) value;
}
} // namespace tonekiln::lab
