/*
 * Drives stereo samples into a waveshaper, holds and quantises them for the crush algorithms, then
 * filters the result and blends it with the input. Setting parameters turns the raw values into a
 * gain and filter coefficients, which needs the sample rate from prepare() first. The algorithm is
 * chosen once per block, so the sample loop is compiled separately for each shaper. Gain, hold and
 * filter state carry over from one block to the next.
 */
#include "DistortionDsp.h"

#include <algorithm>
#include <cmath>

#include "lab/effects/catalogue/KernelValues.h"

namespace tonekiln::lab
{
namespace
{
// These numbers are matched against the algorithm parameter, so renumbering them changes which
// shaper a given value selects.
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
    toneState = {};
    heldLeft = heldRight = 0.0f;
    holdCounter = 0;
    // Starting at the target avoids a glide. prepare() gets here before new parameters arrive, so
    // a reset after setParameters() is what makes the first sample use the new drive.
    smoothedDriveGain = driveGain;
}

void DistortionDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    algorithm = choiceIndex (values[0]);
    // Decibels become an amplitude factor: 0 gives 1 and 20 gives 10.
    driveGain = std::pow (10.0f, values[1] / 20.0f);
    mix = values[3];
    bitDepth = values[4];
    rateReduce = values[5];
    downsample = values[6];
    // A kernel that has never been reset still holds the initial 0 and would otherwise fade in
    // from silence.
    if (smoothedDriveGain <= 0.0f)
        smoothedDriveGain = driveGain;
    // The tone value is centred on 0.5: that gives 0 dB, 0 gives -3 dB and 1 gives +3 dB.
    tone = designBiquad (BiquadBand::highShelf, sampleRate, 1000.0, ((double) values[2] - 0.5) * 6.0, 0.707);
}

namespace
{
// Maps one driven sample through the curve. The default branch also serves both crush algorithms,
// which clip to -1 .. 1 before holding. The wavefold turns back past full scale: an input of 1
// gives 1, while 2 gives about 0.
template <int algorithm> float shape (float u) noexcept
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
} // namespace

void DistortionDsp::process (float* left, float* right, int numSamples)
{
    switch (algorithm)
    {
        case tape:
            run<tape> (left, right, numSamples);
            break;
        case tube:
            run<tube> (left, right, numSamples);
            break;
        case diode:
            run<diode> (left, right, numSamples);
            break;
        case bitCrush:
            run<bitCrush> (left, right, numSamples);
            break;
        case rateReduction:
            run<rateReduction> (left, right, numSamples);
            break;
        case wavefold:
            run<wavefold> (left, right, numSamples);
            break;
        // Hard clipping also catches an index outside the enumeration.
        default:
            run<hardClip> (left, right, numSamples);
            break;
    }
    toneState.flushTiny();
}

template <int shaper> void DistortionDsp::run (float* left, float* right, int numSamples) noexcept
{
    constexpr auto crushing = shaper == bitCrush || shaper == rateReduction;
    // One-pole smoothing with a 5 ms time constant; at 44100 Hz each sample covers about 0.0045 of
    // the remaining distance.
    const auto step = 1.0f - (float) std::exp (-1.0 / (0.005 * sampleRate));
    // The number of samples each captured value lasts: 0.3 gives 31, and 0 gives 1, which holds
    // nothing.
    const auto hold = shaper == bitCrush        ? 1 + (int) std::lround (downsample * 100.0f)
                      : shaper == rateReduction ? 1 + (int) std::lround (rateReduce * 100.0f)
                                                : 1;
    // Quantising steps per unit of amplitude: 8 bits give 128, so values land on multiples of
    // 1/128.
    const auto steps = std::pow (2.0f, std::clamp (bitDepth, 1.0f, 16.0f) - 1.0f);

    // A 0 dB tone is exactly the identity; with its state drained only its output rule remains.
    const auto toneActive = !isIdentity (tone) || !toneState.isClear();
    auto gain = smoothedDriveGain;
    auto settled = false;

    for (int i = 0; i < numSamples; ++i)
    {
        // Once a smoothing step leaves the gain unchanged it stays there.
        if (!settled)
        {
            const auto next = gain + (driveGain - gain) * step;
            settled = next == gain;
            gain = next;
        }
        auto vL = shape<shaper> (gain * left[i]);
        auto vR = shape<shaper> (gain * right[i]);

        if constexpr (crushing)
        {
            // The counter survives the block's end, so a hold may span blocks, and a changed
            // length applies from the next capture. Both channels are captured on the same sample.
            if (holdCounter <= 0)
            {
                heldLeft = vL;
                heldRight = vR;
                holdCounter = hold;
            }
            vL = heldLeft;
            vR = heldRight;
            --holdCounter;
            if constexpr (shaper == bitCrush)
            {
                vL = std::round (vL * steps) / steps;
                vR = std::round (vR * steps) / steps;
            }
        }

        SamplePair v{(double) vL, (double) vR};
        if (toneActive)
            v = toneState.process (tone, v);
        v = toOutputPair (v);
        // The buffer still holds the dry sample here, so a mix of 0 returns the input and 1 the
        // processed signal.
        left[i] += ((float) v[0] - left[i]) * mix;
        right[i] += ((float) v[1] - right[i]) * mix;
    }
    smoothedDriveGain = gain;
}

// Tone 0.5 and mix 1 leave the shelf flat and the output fully wet, and zero reduction makes the
// hold one sample, so the result shows the shaper and bit depth.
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
