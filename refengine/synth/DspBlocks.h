#pragma once

// The small building blocks the recipes are made of: band-limited oscillators, a state-variable
// filter, envelopes and saturation. Offline code; nothing here runs on an audio thread.

#include <cmath>

namespace tonekiln::refengine
{
constexpr double twoPi = 6.283185307179586;

inline double midiToHz (double midi) noexcept
{
    return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0);
}

/** Exponential decay with time constant tau (seconds). */
inline float decayEnvelope (double t, double tau) noexcept
{
    return (float) std::exp (-t / tau);
}

/** Linear attack into an exponential decay. */
inline float attackDecay (double t, double attack, double tau) noexcept
{
    if (t < attack)
        return (float) (t / attack);
    return decayEnvelope (t - attack, tau);
}

/** Attack, hold at full level, then a release that ends exactly at `length`. */
inline float attackRelease (double t, double attack, double release, double length) noexcept
{
    if (t < 0.0 || t >= length)
        return 0.0f;
    const double a = attack > 0.0 ? std::fmin (1.0, t / attack) : 1.0;
    const double r = release > 0.0 ? std::fmin (1.0, (length - t) / release) : 1.0;
    return (float) (a * r);
}

/** Saturation that maps full scale to full scale; drive 0 leaves the signal as it is. */
inline float saturate (float x, float drive) noexcept
{
    if (drive <= 0.0f)
        return x;
    const float k = 1.0f + 8.0f * drive;
    return std::tanh (x * k) / std::tanh (k);
}

inline double polyBlep (double phase, double increment) noexcept
{
    if (phase < increment)
    {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment)
    {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

/** A band-limited sawtooth (polyBLEP); frequency may change every sample. */
struct SawOscillator
{
    double phase = 0.0;

    float next (double hz, double sampleRate) noexcept
    {
        const double inc = std::fmin (0.49, hz / sampleRate);
        phase += inc;
        if (phase >= 1.0)
            phase -= 1.0;
        return (float) (2.0 * phase - 1.0 - polyBlep (phase, inc));
    }
};

/** A band-limited square (polyBLEP). */
struct SquareOscillator
{
    double phase = 0.0;

    float next (double hz, double sampleRate) noexcept
    {
        const double inc = std::fmin (0.49, hz / sampleRate);
        phase += inc;
        if (phase >= 1.0)
            phase -= 1.0;
        double v = phase < 0.5 ? 1.0 : -1.0;
        v += polyBlep (phase, inc);
        double shifted = phase + 0.5;
        if (shifted >= 1.0)
            shifted -= 1.0;
        v -= polyBlep (shifted, inc);
        return (float) v;
    }
};

/** A sine whose frequency may change every sample. */
struct SineOscillator
{
    double phase = 0.0;

    float next (double hz, double sampleRate) noexcept
    {
        phase += hz / sampleRate;
        phase -= std::floor (phase);
        return (float) std::sin (twoPi * phase);
    }
};

/** Topology-preserving state-variable filter; cutoff and resonance may move every sample. */
struct StateVariableFilter
{
    float low = 0.0f, band = 0.0f, high = 0.0f;
    double ic1 = 0.0, ic2 = 0.0;
    double cachedCutoff = -1.0, cachedRate = 0.0, g = 0.0;

    void process (float x, double cutoffHz, double q, double sampleRate) noexcept
    {
        // The tangent is the costly part; most callers keep the cutoff still for long stretches.
        if (cutoffHz != cachedCutoff || sampleRate != cachedRate)
        {
            cachedCutoff = cutoffHz;
            cachedRate = sampleRate;
            g = std::tan (3.141592653589793 * std::fmin (cutoffHz, sampleRate * 0.45) / sampleRate);
        }
        const double k = 1.0 / std::fmax (0.5, q);
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = (float) v2;
        band = (float) v1;
        high = (float) (x - k * v1 - v2);
    }

    float lowpass (float x, double cutoffHz, double q, double sampleRate) noexcept
    {
        process (x, cutoffHz, q, sampleRate);
        return low;
    }

    float bandpass (float x, double cutoffHz, double q, double sampleRate) noexcept
    {
        process (x, cutoffHz, q, sampleRate);
        return band;
    }

    float highpass (float x, double cutoffHz, double q, double sampleRate) noexcept
    {
        process (x, cutoffHz, q, sampleRate);
        return high;
    }
};
} // namespace tonekiln::refengine
