#pragma once

// Small conversions every kernel shares: choice indices from parameter values, the flushing of
// decayed state before it turns subnormal, and the two-lane form that runs both channels at once.

#include <cmath>

#include <emmintrin.h>

namespace tonekiln::lab
{
/** Nearest whole number, halves to even; values that are not choice indices at all become -1. */
inline int choiceIndex (float value) noexcept
{
    const auto rounded = std::nearbyint (value);
    return rounded >= -1.0f && rounded <= 1024.0f ? (int) rounded : -1;
}

/** Subnormal arithmetic is many times slower; decayed feedback and filter state is zeroed well
    above that range, far below anything audible. The magnitude is compared, with no branch on the
    sign, which signals would make unpredictable. */
inline double flushedTiny (double value) noexcept
{
    return std::abs (value) < 1.0e-30 ? 0.0 : value;
}

inline float flushedTiny (float value) noexcept
{
    return std::abs (value) < 1.0e-30f ? 0.0f : value;
}

inline void flushTiny (double& state) noexcept
{
    state = flushedTiny (state);
}

inline void flushTiny (float& state) noexcept
{
    state = flushedTiny (state);
}

/** A 64-bit filter state decaying within a block can pass below the 32-bit normal range before
    the block's flush; its output sample is zeroed instead. */
inline float toOutputSample (double value) noexcept
{
    return value > -1.0e-30 && value < 1.0e-30 ? 0.0f : (float) value;
}

/** The left and right samples of one instant, as the two lanes of one register. */
using SamplePair = double __attribute__ ((vector_size (16)));

inline void flushTiny (SamplePair& state) noexcept
{
    state = state > -1.0e-30 && state < 1.0e-30 ? SamplePair{} : state;
}

using FloatPair = float __attribute__ ((vector_size (8)));

/** toOutputSample on both lanes, as the two lower floats of a register. */
inline __m128 toOutputLanes (SamplePair v) noexcept
{
    const auto magnitude = _mm_and_pd ((__m128d) v, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)));
    return _mm_cvtpd_ps (_mm_andnot_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (1.0e-30)), (__m128d) v));
}

/** toOutputSample on both lanes. */
inline FloatPair toOutputFloats (SamplePair v) noexcept
{
    const auto lanes = toOutputLanes (v);
    return FloatPair{lanes[0], lanes[1]};
}

/** toOutputSample on both lanes, the result widened back to 64 bits. */
inline SamplePair toOutputPair (SamplePair v) noexcept
{
    return (SamplePair) _mm_cvtps_pd (toOutputLanes (v));
}

/** Two 32-bit samples widened, with toOutputSample's rule: for a 32-bit value it zeroes exactly
    the magnitudes below 1e-30f, the smallest float not below 1e-30. */
inline SamplePair flushedPair (float left, float right) noexcept
{
    const auto pair = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
    const auto magnitude = _mm_and_ps (pair, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    return (SamplePair) _mm_cvtps_pd (_mm_andnot_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (1.0e-30f)), pair));
}
} // namespace tonekiln::lab
