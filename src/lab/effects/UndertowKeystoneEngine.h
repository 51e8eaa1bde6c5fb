#pragma once

// The KEYSTONE reverb: a figure-eight tank of two long modulated lines that feed each other through
// a Character-driven rotation, each crossing passing four Schroeder all-passes and a three-band
// damping whose gains account for the all-pass group delay; six input diffusers per side.
// Real-time: process() and setParameters() never allocate, lock or make a system call.

#include "UndertowDampingFilter.h"
#include "UndertowDelayLine.h"
#include "UndertowNetworkEngine.h"
#include "UndertowSchroederAllpass.h"

#include <array>
#include <limits>

namespace Undertow
{
class KeystoneEngine final : public NetworkEngine
{
public:
    KeystoneEngine();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    static constexpr int numAllpasses = 4;

private:
    using Chain = std::array<SchroederAllpass, numAllpasses>;
    using ProbeCosines = std::array<float, numAllpasses * 3>;

    void applySize (float size) noexcept;
    void updateCoefficients (float size, float tone, float lowDecay, float character, float leftDelay,
                             float rightDelay) noexcept;
    /** The samples a pass through the chain takes at the probe frequency (0, 1, 2: 125 Hz, 1 kHz,
        8 kHz), its all-passes' group delay at the all-pass gain. */
    float pathSamples (const std::array<int, numAllpasses>& lengths, const ProbeCosines& cosines,
                       int probe) const noexcept;
    void processSample (float xL, float xR, const Smoothed& smoothed, float& outL, float& outR) noexcept;

    /** One sample's glide of the base delays and step of the LFO phases, unfrozen; the LFO depth. */
    void glideAndSwing (const Smoothed& smoothed, float& leftBase, float& rightBase, float& depth) noexcept;

    /** processSample() over a run of runInRuns(), stage by stage where the lines allow. */
    void processRun (const float* dL, const float* dR, const Smoothed* smoothed, bool due, float* outL, float* outR,
                     int run) noexcept;

    /** A line's output at each sample of a run that reads only older samples, longest the run's
        longest delay. */
    static void readRun (const DelayLine& line, const float* delays, float longest, float* out, int run) noexcept;

    /** From the lines' outputs m and n and the diffused input to the lines' inputs and the outputs. */
    void networkRun (const float* dL, const float* dR, const Smoothed* smoothed, const float* m, const float* n,
                     float* intoLeft, float* intoRight, float* outL, float* outR, int run) noexcept;

    DelayLine leftLine, rightLine;
    Chain chainA, chainB;
    std::array<int, numAllpasses> lengthsA{}, lengthsB{};
    ProbeCosines cosA{}, cosB{};
    DampingFilter dampingA, dampingB;
    juce::SmoothedValue<float> leftDelaySmoothed, rightDelaySmoothed;
    float phase1 = 0.0f;
    float phase2 = juce::MathConstants<float>::pi;
    float phase3 = 0.37f;
    float allpassGain = 0.0f;
    float rotationCos = 0.0f, rotationSin = 1.0f;

    /** What the coefficient update last worked out from its slowly changing inputs, with those
        inputs; none at first (a NaN equals nothing). */
    struct Designed
    {
        static constexpr float none = std::numeric_limits<float>::quiet_NaN();
        float phi = none, rotationCos = 0.0f, rotationSin = 0.0f;
        float size = none, sizePower = 0.0f;
        float tone = none, tonePower = 0.0f;
        float lowDecay = none, lowDecayPower = 0.0f;
        float lowHz = none, highHz = none;
        DampingFilter splits;
        float allpassGain = none;
        float pathSamplesA[3]{}, pathSamplesB[3]{};
    };

    Designed designed;
};
} // namespace Undertow
