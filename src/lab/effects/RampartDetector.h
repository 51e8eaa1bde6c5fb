#pragma once

// RAMPART's level detector and gain computer: the detector high-pass, the stereo-linked
// attack/release envelope in decibels, the downward gain computer with its knee and the upward
// gain of the multiband up/down mode. Each runs on one value or on four lanes (one band per lane)
// with the same arithmetic lane by lane. Real-time: every function here is called per sample.

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

#include "RampartSettings.h"
#include "UndertowLanes.h"

namespace tonekiln::lab::rampart
{
using Lanes = Undertow::Lanes;

/** The detector state of the full-band path or of one band. */
struct DetectorState
{
    float envelopeDb = -120.0f;
    float meanSquare = 0.0f;
    float gainDb = 0.0f;
    float peak = 0.0f;
    float hpOutLeft = 0.0f;
    float hpOutRight = 0.0f;
    float hpInLeft = 0.0f;
    float hpInRight = 0.0f;

    void clear() noexcept { *this = DetectorState{}; }
};

// std::max, std::abs, std::sqrt and std::clamp on one value or lane by lane.
inline float maxOf (float a, float b) noexcept
{
    return std::max (a, b);
}

inline Lanes maxOf (Lanes a, Lanes b) noexcept
{
    return a < b ? b : a;
}

inline float absOf (float x) noexcept
{
    return std::abs (x);
}

inline Lanes absOf (Lanes x) noexcept
{
    return (Lanes) ((Undertow::LaneMask) x & 0x7fffffff);
}

inline float sqrtOf (float x) noexcept
{
    return std::sqrt (x);
}

inline Lanes sqrtOf (Lanes x) noexcept
{
    return (Lanes) _mm_sqrt_ps ((__m128) x);
}

template <typename V> V clampOf (V x, float low, float high) noexcept
{
    const V lows = x < low ? V{} + low : x;
    return high < lows ? V{} + high : lows;
}

constexpr float ln10Over20 = 0.115129254649702f;

/** The argument whose exponential is the gain of a gain change in dB. */
template <typename V> V gainExponent (V gainDb) noexcept
{
    return gainDb * ln10Over20;
}

/** The gain of a gain change, given the exponential of its gainExponent: exactly 1 for no change. */
template <typename V> V gainOf (V gainDb, V exponential) noexcept
{
    return gainDb == 0.0f ? V{} + 1.0f : exponential;
}

/** What levelToDb takes the logarithm of. */
template <typename V> V levelOffset (V level) noexcept
{
    return level + 0.000000001f;
}

/** Level in dB from levelOffset (level) and its base-2 logarithm, with -180 for silence. */
template <typename V> V levelDbOf (V offset, V log2Offset) noexcept
{
    constexpr float dbPerOctave = 6.02059991327962f;
    return offset > 0.000000001f ? dbPerOctave * log2Offset : V{} - 180.0f;
}

/** Level in dB with -180 for silence. */
inline float levelToDb (float level) noexcept
{
    // 20 log10 (x) through the cheaper base-2 logarithm.
    const auto offset = levelOffset (level);
    return offset > 0.000000001f ? levelDbOf (offset, std::log2 (offset)) : -180.0f;
}

/** The detector high-pass coefficient; 0 means the detector reads the signal unfiltered. */
inline float detectorHighPassAlpha (float detectorHpfHz, double sampleRate) noexcept
{
    if (!(detectorHpfHz > 20.5f))
        return 0.0f;

    const auto rate = (float) sampleRate;
    const auto fc = std::clamp (detectorHpfHz, 20.0f, 0.45f * rate);
    const auto rc = 1.0f / (2.0f * 3.14159265358979f * fc);
    return rc / (rc + 1.0f / rate);
}

/** One sample of the one-pole RC high-pass that feeds the detector only. */
template <typename V> V detectorHighPass (V x, V& outputMemory, V& inputMemory, float alpha) noexcept
{
    const V y = alpha * (outputMemory + x - inputMemory);
    outputMemory = y;
    inputMemory = x;
    return y;
}

/** The stereo-linked level of one sample by detector type; the RMS and HYBRID types update the
    running mean square. */
template <typename V> V detectorLevel (V left, V right, V& meanSquare, int detector) noexcept
{
    const auto peak = maxOf (absOf (left), absOf (right));

    if (detector == RampartSettings::rmsDetector)
    {
        meanSquare = 0.995f * meanSquare + 0.005f * (left * left + right * right) * 0.5f;
        return sqrtOf (maxOf (meanSquare, V{}));
    }

    if (detector == RampartSettings::hybridDetector)
    {
        meanSquare = 0.99f * meanSquare + 0.01f * (left * left + right * right) * 0.5f;
        return 0.6f * peak + 0.4f * sqrtOf (maxOf (meanSquare, V{}));
    }

    return peak;
}

/** The attack/release envelope in dB after one sample of level. */
template <typename V> V followEnvelope (V levelDb, V envelopeDb, float attackCoeff, float releaseCoeff) noexcept
{
    const V coeff = levelDb > envelopeDb ? V{} + attackCoeff : V{} + releaseCoeff;
    return (1.0f - coeff) * levelDb + coeff * envelopeDb;
}

/** Downward gain change in dB (0 or less). Below the threshold there is no reduction; amount scales
    the whole reduction and, in CLEAN and UP/DOWN, widens the knee by up to half. */
template <typename V>
V computeGainDb (V levelDb, float thresholdDb, float ratio, float kneeDb, int mode, float amount) noexcept
{
    if (mode == RampartSettings::limit)
        return V{};

    auto width = kneeDb;

    if (mode == RampartSettings::clean || mode == RampartSettings::upDown)
        width = kneeDb * (1.0f + 0.5f * amount);

    const auto halfKnee = std::max (width, 0.0f) * 0.5f;
    const V x = levelDb - thresholdDb;
    const auto slope = 1.0f - 1.0f / std::max (ratio, 1.0f);
    const V linear = slope * x;
    V reduction;

    if (halfKnee > 0.0f)
    {
        const V t = (x + halfKnee) / std::max (width, 0.000001f);
        const V knee = slope * x * t * (t + 1.0f) * 0.5f;
        reduction = x >= halfKnee ? linear : knee;
    }
    else
    {
        reduction = x > 0.0f ? linear : V{};
    }

    reduction = x <= -halfKnee ? V{} : reduction;
    return -maxOf (reduction * amount, V{});
}

/** Upward gain in dB (0..24) below the threshold, faded out towards -60 dB so that silence is not lifted. */
template <typename V> V upwardGainDb (V levelDb, float thresholdDb, float ratio, float amount) noexcept
{
    const V weight = clampOf ((levelDb + 60.0f) / std::max (thresholdDb + 60.0f, 1.0f), 0.0f, 1.0f);
    const auto slope = 1.0f - 1.0f / std::max (ratio, 1.0f);
    const V up = clampOf (slope * (thresholdDb - levelDb) * weight * amount, 0.0f, 24.0f);
    return levelDb >= thresholdDb ? V{} : up;
}

/** The up/down mode's band gain: -1 purely downward, +1 purely upward. */
template <typename V> V balancedGainDb (V downDb, V upDb, float balance) noexcept
{
    return (1.0f - balance) * 0.5f * downDb + (1.0f + balance) * 0.5f * upDb;
}
} // namespace tonekiln::lab::rampart
