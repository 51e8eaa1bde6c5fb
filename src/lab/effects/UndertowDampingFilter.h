#pragma once

// The three-band damping filter of a reverb feedback path, and the decay-time rule that gives its
// band gains. Real-time: allocation-free.

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "LaneMath.h"
#include "UndertowLanes.h"

namespace Undertow
{
struct DampingFilter
{
    /** Splits x with two one-pole low-passes and scales the low, mid and high bands apart. */
    float process (float x) noexcept
    {
        lowState += (x - lowState) * lowCoeff;
        highState += (x - highState) * highCoeff;
        return lowState * lowGain + (highState - lowState) * midGain + (x - highState) * highGain;
    }

    void clearState() noexcept { lowState = highState = 0.0f; }

    float lowCoeff = 0.0f, highCoeff = 0.0f;
    float lowGain = 0.9f, midGain = 0.9f, highGain = 0.9f;
    float lowState = 0.0f, highState = 0.0f;
};

/** The damping filters of every line of a network, stored lane by lane so one sample of four lines
    is processed at once; lane i computes what DampingFilter does. */
template <int numLines> struct DampingFilterBank
{
    static_assert (numLines % 4 == 0, "the lanes go four at a time");

    /** Takes the split coefficients of a designed filter into lane i. */
    void setSplits (int i, const DampingFilter& filter) noexcept
    {
        lowCoeff[i] = filter.lowCoeff;
        highCoeff[i] = filter.highCoeff;
    }

    /** Sets lane i's band gains, each clamped to 0 .. 0.995. */
    void setGains (int i, float low, float mid, float high) noexcept
    {
        lowGain[i] = std::clamp (low, 0.0f, 0.995f);
        midGain[i] = std::clamp (mid, 0.0f, 0.995f);
        highGain[i] = std::clamp (high, 0.0f, 0.995f);
    }

    /** Sets the band gains of lanes 0 .. count - 1 to those of a path of seconds[i] seconds for the
        three decay times (decayGain of each), the powers of ten taken all at once. */
    void setDecayGains (const float* seconds, int count, float lowDecaySeconds, float midDecaySeconds,
                        float highDecaySeconds) noexcept;

    void clearState() noexcept
    {
        for (int i = 0; i < numLines; ++i)
            lowState[i] = highState[i] = 0.0f;
    }

    /** out[i] = filter i of in[i] for each of run rows of numLines values, sample after sample;
        the state stays in registers through the run, and the groups of four lines go side by side
        so their recursions overlap. */
    void processRun (const float* in, float* out, int run) noexcept
    {
        constexpr int groups = numLines / 4;
        Lanes lc[groups], hc[groups], lg[groups], mg[groups], hg[groups], low[groups], high[groups];

        for (int g = 0; g < groups; ++g)
        {
            const auto i = 4 * g;
            lc[g] = loadLanes (lowCoeff + i), hc[g] = loadLanes (highCoeff + i);
            lg[g] = loadLanes (lowGain + i), mg[g] = loadLanes (midGain + i), hg[g] = loadLanes (highGain + i);
            low[g] = loadLanes (lowState + i), high[g] = loadLanes (highState + i);
        }

        for (int s = 0; s < run; ++s)
        {
            for (int g = 0; g < groups; ++g)
            {
                const auto offset = s * numLines + 4 * g;
                const auto x = loadLanes (in + offset);
                low[g] += (x - low[g]) * lc[g];
                high[g] += (x - high[g]) * hc[g];
                storeLanes (out + offset, low[g] * lg[g] + (high[g] - low[g]) * mg[g] + (x - high[g]) * hg[g]);
            }
        }

        for (int g = 0; g < groups; ++g)
        {
            storeLanes (lowState + 4 * g, low[g]);
            storeLanes (highState + 4 * g, high[g]);
        }
    }

    float lowCoeff[numLines]{}, highCoeff[numLines]{};
    float lowGain[numLines] = {}, midGain[numLines] = {}, highGain[numLines] = {};
    float lowState[numLines]{}, highState[numLines]{};
};

/** Sets the two split frequencies; the gains and the state are left alone. */
inline void designDampingSplits (DampingFilter& filter, double sampleRate, float lowHz, float highHz) noexcept
{
    const auto fs = (float) std::max (sampleRate, 1.0);
    const auto lo = std::clamp (lowHz, 20.0f, 0.45f * fs);
    filter.lowCoeff = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * lo / fs);

    auto hi = highHz;

    if (hi < lo + 20.0f)
        hi = lo + 20.0f;
    else if (hi > 0.49f * fs)
        hi = 0.49f * fs;

    filter.highCoeff = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * hi / fs);
}

/** Sets the three band gains, each clamped to 0 .. 0.995. */
inline void setDampingGains (DampingFilter& filter, float lowGain, float midGain, float highGain) noexcept
{
    filter.lowGain = std::clamp (lowGain, 0.0f, 0.995f);
    filter.midGain = std::clamp (midGain, 0.0f, 0.995f);
    filter.highGain = std::clamp (highGain, 0.0f, 0.995f);
}

/** Sets the split frequencies and band gains; the state is left alone. */
inline void designDamping (DampingFilter& filter, double sampleRate, float lowHz, float highHz, float lowGain,
                           float midGain, float highGain) noexcept
{
    designDampingSplits (filter, sampleRate, lowHz, highHz);
    setDampingGains (filter, lowGain, midGain, highGain);
}

/** The power of ten that is decayGain before its limit. */
inline float decayExponent (float seconds, float decaySeconds) noexcept
{
    return -3.0f * std::max (seconds, 0.0f) / std::max (decaySeconds, 0.001f);
}

/** The gain per pass of a path t seconds long that makes a recirculating signal fall by 60 dB in
    decaySeconds, at most 0.995. */
inline float decayGain (float seconds, float decaySeconds) noexcept
{
    return std::min (std::pow (10.0f, decayExponent (seconds, decaySeconds)), 0.995f);
}

template <int numLines>
void DampingFilterBank<numLines>::setDecayGains (const float* seconds, int count, float lowDecaySeconds,
                                                 float midDecaySeconds, float highDecaySeconds) noexcept
{
    // Four lanes at a time, each computing decayGain; lanes past count take a plain exponent and
    // keep their gains, so all the powers go in whole groups of four.
    float padded[numLines], exponents[3][numLines];

    for (int i = 0; i < numLines; ++i)
        padded[i] = i < count ? seconds[i] : 0.0f;

    const float decays[3] = {lowDecaySeconds, midDecaySeconds, highDecaySeconds};
    const LaneMask lane{0, 1, 2, 3};

    for (int band = 0; band < 3; ++band)
    {
        const auto divisor = std::max (decays[band], 0.001f);

        for (int i = 0; i < numLines; i += 4)
        {
            const auto t = loadLanes (padded + i);
            const auto exponent = -3.0f * (t < 0.0f ? splat (0.0f) : t) / divisor;
            storeLanes (exponents[band] + i, lane + i < count ? exponent : splat (-1.0f));
        }
    }

    tonekiln::lab::laneMath::pow10 (exponents[0], exponents[0], 3 * numLines);

    float* const gains[3] = {lowGain, midGain, highGain};

    for (int band = 0; band < 3; ++band)
    {
        for (int i = 0; i < numLines; i += 4)
        {
            // std::min with 0.995, then std::clamp to 0 .. 0.995.
            const auto power = loadLanes (exponents[band] + i);
            const auto limited = 0.995f < power ? splat (0.995f) : power;
            const auto low = limited < 0.0f ? splat (0.0f) : limited;
            const auto gain = 0.995f < low ? splat (0.995f) : low;
            storeLanes (gains[band] + i, lane + i < count ? gain : loadLanes (gains[band] + i));
        }
    }
}
} // namespace Undertow
