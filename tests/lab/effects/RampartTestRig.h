#pragma once

// A RAMPART kernel made through the factory, with its parameter vector edited by key, and small
// signal helpers for the RAMPART tests.

#include <cmath>
#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

#include "lab/effects/EffectDsp.h"
#include "lab/effects/RampartDsp.h"
#include "lab/effects/RampartMeterSnapshot.h"
#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab::rampart_test
{
struct RampartRig
{
    explicit RampartRig (double rate = 48000.0) : sampleRate (rate)
    {
        params = findEffectSpec ("rampart")->defaultValues();
    }

    RampartRig& set (const char* key, float value)
    {
        params[(size_t) findEffectSpec ("rampart")->indexOf (key)] = value;
        return *this;
    }

    /** A plain gain stage: no clip, no make-up, ceiling at full scale, peak detector, no detector filter. */
    RampartRig& transparent()
    {
        return set ("mode", 1)
            .set ("clip", 0)
            .set ("autoMakeup", 0)
            .set ("ceilingDb", 0)
            .set ("detector", 0)
            .set ("detectorHpfHz", 20);
    }

    /** Prepares, sets the parameters and resets, as the effect node does. */
    void start()
    {
        dsp->prepare (sampleRate);
        dsp->setParameters (params.data(), (int) params.size());
        dsp->reset();
    }

    void update() { dsp->setParameters (params.data(), (int) params.size()); }

    /** Processes both channels in place in blocks of up to 256 samples. */
    void process (std::vector<float>& left, std::vector<float>& right, int blockSize = 256)
    {
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const auto n = (int) std::min ((size_t) blockSize, left.size() - start);
            dsp->process (left.data() + start, right.data() + start, n);
        }
    }

    const RampartCore& core() const { return static_cast<const RampartDsp&> (*dsp).getCore(); }

    double sampleRate;
    std::unique_ptr<EffectDsp> dsp = createEffectDsp ("rampart");
    std::vector<float> params;
};

inline std::vector<float> sine (double frequency, float amplitude, int length, double rate)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
    return out;
}

inline float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    auto peak = 0.0f;
    for (auto i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline float dbOf (float gain)
{
    return 20.0f * std::log10 (gain);
}
} // namespace tonekiln::lab::rampart_test
