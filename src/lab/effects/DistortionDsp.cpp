#include "DistortionDsp.h"

#include <algorithm>
#include <cmath>

#include "KernelValues.h"

namespace tonekiln::lab
{
namespace
{
enum Algorithm
{
    tape = 0,
    tube = 1,
    diode = 2,
    hardClip = 3,
    bitCrush = 4,
    rateReduction = 5,
    wavefold = 6
};
} // namespace

void DistortionDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void DistortionDsp::reset()
{
    toneLeft = {};
    toneRight = {};
    heldLeft = heldRight = 0.0f;
    holdCounter = 0;
    smoothedDriveGain = driveGain;
}

void DistortionDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    algorithm = choiceIndex (values[0]);
    driveGain = std::pow (10.0f, values[1] / 20.0f);
    mix = values[3];
    bitDepth = values[4];
    rateReduce = values[5];
    downsample = values[6];
    if (smoothedDriveGain <= 0.0f)
        smoothedDriveGain = driveGain;
    tone = designBiquad (BiquadBand::highShelf, sampleRate, 1000.0, ((double) values[2] - 0.5) * 6.0, 0.707);
}

float DistortionDsp::shape (float u) const noexcept
{
    switch (algorithm)
    {
        case tape:
            return std::tanh (u);
        case tube:
            return (u * 0.5f) / (std::abs (u * 0.5f) + 1.0f);
        case diode:
            return std::clamp (u, -0.8f, 0.8f);
        case wavefold:
            return std::sin (u * juce::MathConstants<float>::halfPi);
        default:
            return std::clamp (u, -1.0f, 1.0f);
    }
}

void DistortionDsp::process (float* left, float* right, int numSamples)
{
    const auto a = (float) std::exp (-1.0 / (0.005 * sampleRate));
    const auto crushing = algorithm == bitCrush || algorithm == rateReduction;
    const auto hold = algorithm == bitCrush        ? 1 + (int) std::lround (downsample * 100.0f)
                      : algorithm == rateReduction ? 1 + (int) std::lround (rateReduce * 100.0f)
                                                   : 1;
    const auto steps = std::pow (2.0f, std::clamp (bitDepth, 1.0f, 16.0f) - 1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        smoothedDriveGain += (driveGain - smoothedDriveGain) * (1.0f - a);
        auto vL = shape (smoothedDriveGain * left[i]);
        auto vR = shape (smoothedDriveGain * right[i]);

        if (crushing)
        {
            if (holdCounter <= 0)
            {
                heldLeft = vL;
                heldRight = vR;
                holdCounter = hold;
            }
            vL = heldLeft;
            vR = heldRight;
            --holdCounter;
            if (algorithm == bitCrush)
            {
                vL = std::round (vL * steps) / steps;
                vR = std::round (vR * steps) / steps;
            }
        }

        const auto yL = toOutputSample (toneLeft.process (tone, vL));
        const auto yR = toOutputSample (toneRight.process (tone, vR));
        left[i] += (yL - left[i]) * mix;
        right[i] += (yR - right[i]) * mix;
    }

    toneLeft.flushTiny();
    toneRight.flushTiny();
}

float distortionTransferSample (int algorithm, float input, float driveDb, float bitDepth)
{
    DistortionDsp dsp;
    const float values[DistortionDsp::parameterCount]{(float) algorithm, driveDb, 0.5f, 1.0f, bitDepth, 0.0f, 0.0f};
    dsp.setParameters (values, DistortionDsp::parameterCount);
    dsp.reset();
    auto left = input;
    auto right = input;
    dsp.process (&left, &right, 1);
    return left;
}
} // namespace tonekiln::lab
