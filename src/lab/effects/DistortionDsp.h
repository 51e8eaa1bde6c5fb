#pragma once

// The distortion kernel: smoothed drive into one of seven shapers (with sample-and-hold and bit
// reduction for the crush algorithms), a high-shelf tone filter and a dry/wet mix.
// Real-time: process() never allocates, locks or makes a system call.

#include "EffectDsp.h"
#include "lab/effects/catalogue/BiquadDesign.h"

namespace tonekiln::lab
{
class DistortionDsp final : public EffectDsp
{
public:
    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;

    static constexpr int parameterCount = 7;

private:
    template <int shaper> void run (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 44100.0;
    BiquadCoefficients tone;
    BiquadPairState toneState;
    float smoothedDriveGain = 0.0f;
    float driveGain = 1.0f;
    float mix = 1.0f;
    float bitDepth = 8.0f;
    float rateReduce = 0.3f;
    float downsample = 0.0f;
    float heldLeft = 0.0f, heldRight = 0.0f;
    int algorithm = 0;
    int holdCounter = 0;
};

/** The output of a fresh distortion kernel for one input sample, for the editor's transfer plot. */
float distortionTransferSample (int algorithm, float input, float driveDb, float bitDepth);
} // namespace tonekiln::lab
