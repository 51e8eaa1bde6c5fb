#pragma once

// RAMPART's level detector and gain computer: the detector high-pass, the stereo-linked
// attack/release envelope in decibels, the downward gain computer with its knee and the upward
// gain of the multiband up/down mode. Real-time: every function here is called per sample.

#include <algorithm>
#include <cmath>

#include "RampartSettings.h"

namespace tonekiln::lab::rampart
{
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

inline float gainDbToGain (float gainDb) noexcept
{
    // Below the threshold there is no gain change, and the exponential is skipped.
    constexpr float ln10Over20 = 0.115129254649702f;
    return gainDb == 0.0f ? 1.0f : std::exp (gainDb * ln10Over20);
}

/** Level in dB with -180 for silence. */
inline float levelToDb (float level) noexcept
{
    // 20 log10 (x) through the cheaper base-2 logarithm.
    constexpr float dbPerOctave = 6.02059991327962f;
    const auto offset = level + 0.000000001f;
    return offset > 0.000000001f ? dbPerOctave * std::log2 (offset) : -180.0f;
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
inline float detectorHighPass (float x, float& outputMemory, float& inputMemory, float alpha) noexcept
{
    const auto y = alpha * (outputMemory + x - inputMemory);
    outputMemory = y;
    inputMemory = x;
    return y;
}

/** Runs the detector on one stereo sample and returns the new envelope in dB. */
inline float detectLevel (float left, float right, DetectorState& state, float attackCoeff, float releaseCoeff,
                          int detector) noexcept
{
    const auto peak = std::max (std::abs (left), std::abs (right));
    auto level = peak;

    if (detector == RampartSettings::rmsDetector)
    {
        state.meanSquare = 0.995f * state.meanSquare + 0.005f * (left * left + right * right) * 0.5f;
        level = std::sqrt (std::max (state.meanSquare, 0.0f));
    }
    else if (detector == RampartSettings::hybridDetector)
    {
        state.meanSquare = 0.99f * state.meanSquare + 0.01f * (left * left + right * right) * 0.5f;
        level = 0.6f * peak + 0.4f * std::sqrt (std::max (state.meanSquare, 0.0f));
    }

    const auto levelDb = levelToDb (level);
    const auto coeff = levelDb > state.envelopeDb ? attackCoeff : releaseCoeff;
    state.envelopeDb = (1.0f - coeff) * levelDb + coeff * state.envelopeDb;
    return state.envelopeDb;
}

/** Downward gain change in dB (0 or less). Below the threshold there is no reduction; amount scales
    the whole reduction and, in CLEAN and UP/DOWN, widens the knee by up to half. */
inline float computeGainDb (float levelDb, float thresholdDb, float ratio, float kneeDb, int mode,
                            float amount) noexcept
{
    if (mode == RampartSettings::limit)
        return 0.0f;

    auto width = kneeDb;

    if (mode == RampartSettings::clean || mode == RampartSettings::upDown)
        width = kneeDb * (1.0f + 0.5f * amount);

    const auto halfKnee = std::max (width, 0.0f) * 0.5f;
    const auto x = levelDb - thresholdDb;
    const auto slope = 1.0f - 1.0f / std::max (ratio, 1.0f);
    auto reduction = 0.0f;

    if (x <= -halfKnee)
        reduction = 0.0f;
    else if (halfKnee > 0.0f && x >= halfKnee)
        reduction = slope * x;
    else if (halfKnee <= 0.0f)
        reduction = x > 0.0f ? slope * x : 0.0f;
    else
    {
        const auto t = (x + halfKnee) / std::max (width, 0.000001f);
        reduction = slope * x * t * (t + 1.0f) * 0.5f;
    }

    return -std::max (reduction * amount, 0.0f);
}

/** Upward gain in dB (0..24) below the threshold, faded out towards -60 dB so that silence is not lifted. */
inline float upwardGainDb (float levelDb, float thresholdDb, float ratio, float amount) noexcept
{
    if (levelDb >= thresholdDb)
        return 0.0f;

    const auto weight = std::clamp ((levelDb + 60.0f) / std::max (thresholdDb + 60.0f, 1.0f), 0.0f, 1.0f);
    const auto slope = 1.0f - 1.0f / std::max (ratio, 1.0f);
    return std::clamp (slope * (thresholdDb - levelDb) * weight * amount, 0.0f, 24.0f);
}

/** The up/down mode's band gain: -1 purely downward, +1 purely upward. */
inline float balancedGainDb (float downDb, float upDb, float balance) noexcept
{
    return (1.0f - balance) * 0.5f * downDb + (1.0f + balance) * 0.5f * upDb;
}
} // namespace tonekiln::lab::rampart
