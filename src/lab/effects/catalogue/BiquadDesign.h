#pragma once

// One biquad section designed from a band type, frequency, gain and Q: the shared design of the
// channel EQ, its response curve and the distortion's tone filter.

#include "KernelValues.h"

namespace tonekiln::lab
{
/** Coefficients normalised so that a0 = 1. */
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

enum class BiquadBand : int
{
    lowShelf = 0,
    peaking = 1,
    highShelf = 2
};

/** Identity at exactly 0 dB; the frequency is held to 10 .. 0.49 fs and Q to at least 0.05. */
BiquadCoefficients designBiquad (BiquadBand band, double sampleRate, double frequencyHz, double gainDb, double q);

/** Transposed direct form II state of one channel. */
struct BiquadState
{
    double s1 = 0.0;
    double s2 = 0.0;

    double process (const BiquadCoefficients& c, double x) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void flushTiny() noexcept
    {
        lab::flushTiny (s1);
        lab::flushTiny (s2);
    }
};

/** Exactly the coefficients designBiquad gives at 0 dB. */
inline bool isIdentity (const BiquadCoefficients& c) noexcept
{
    return c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
}

/** Transposed direct form II state of both channels, run as two lanes with the same arithmetic as
    BiquadState. */
struct BiquadPairState
{
    SamplePair s1{};
    SamplePair s2{};

    SamplePair process (const BiquadCoefficients& c, SamplePair x) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    /** A section with identity coefficients passes its input unchanged once its state is zero. */
    bool isClear() const noexcept { return s1[0] == 0.0 && s1[1] == 0.0 && s2[0] == 0.0 && s2[1] == 0.0; }

    void flushTiny() noexcept
    {
        lab::flushTiny (s1);
        lab::flushTiny (s2);
    }
};
} // namespace tonekiln::lab
