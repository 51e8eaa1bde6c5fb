#pragma once

// The stereo filter kernel: a drive stage feeding a resonant trapezoidal state-variable filter
// whose cutoff glides with a 10 ms smoother; both channels run as two lanes. Real-time: process()
// never allocates, locks or makes a system call.

#include "EffectDsp.h"
#include "lab/effects/catalogue/KernelValues.h"

namespace tonekiln::lab
{
class FilterDsp final : public EffectDsp
{
public:
    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;
    void processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                            int numSamples) override;

    static constexpr int parameterCount = 6;

private:
    /** True when the block's first smoothing step leaves the cutoff where it is: the whole block
        then has one set of coefficients. */
    bool settlesAtOnce() const noexcept;

    double sampleRate = 44100.0;
    SamplePair s1{}, s2{};
    double smoothedCutoff = 0.0;
    float cutoff = 2000.0f;
    float resonance = 0.2f;
    float drive = 0.0f;
    float mix = 1.0f;
    int type = 0;
    int character = 0;
};

/** Level in dB of the filter at a fixed cutoff, for the editor's plot; drive, character and mix
    are not part of it. */
double stereoFilterResponseDb (int type, double cutoffHz, double resonance, double frequencyHz, double sampleRate);
} // namespace tonekiln::lab
