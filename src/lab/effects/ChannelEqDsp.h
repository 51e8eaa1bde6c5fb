#pragma once

// The channel EQ kernel: low shelf, two peaking bands and high shelf in series, 64-bit biquads
// running both channels as two lanes. Real-time: process() never allocates, locks or makes a
// system call.

#include <array>

#include "EffectDsp.h"
#include "lab/effects/catalogue/BiquadDesign.h"

namespace tonekiln::lab
{
class ChannelEqDsp final : public EffectDsp
{
public:
    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;
    void processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                            int numSamples) override;

    static constexpr int parameterCount = 12;

private:
    void processBlock (float* left, float* right, int n, bool flushStates) noexcept;

    /** The sections a block runs, in order, and whether the input gets the 32-bit output rule; their count. */
    int activeSections (const BiquadCoefficients** coefficients, BiquadPairState** states, bool& flushInput) noexcept;

    struct Section
    {
        BiquadCoefficients coefficients;
        BiquadPairState state;
    };

    double sampleRate = 44100.0;
    std::array<Section, 4> sections;
};
} // namespace tonekiln::lab
