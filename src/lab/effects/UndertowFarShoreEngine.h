#pragma once

// The FAR SHORE reverb: an eight-line feedback delay network mixed by a Hadamard matrix and two
// Character-driven rotations, with an all-pass, three-band damping and soft saturation in every
// line's feedback, fed through four input all-pass diffusers per side.
// Real-time: process() and setParameters() never allocate, lock or make a system call.

#include "UndertowDampingFilter.h"
#include "UndertowLineAllpass.h"
#include "UndertowModulatedDelayBank.h"
#include "UndertowNetworkEngine.h"

#include <array>

namespace Undertow
{
class FarShoreEngine final : public NetworkEngine
{
public:
    FarShoreEngine();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    static constexpr int numLines = 8;

private:
    void applySize (float size) noexcept;
    void updateCoefficients (float size, float tone, float lowDecay, float character) noexcept;
    void processRun (const float* dL, const float* dR, const Smoothed* smoothed, const float (*y)[numLines],
                     float (*f)[numLines], float* outL, float* outR, int run) noexcept;

    /** The saturated feedback of every line for each sample of a run, from the all-pass outputs v
        and their damped values d, with the diffused input. */
    void feedbackLanes (const float* dL, const float* dR, const Smoothed* smoothed, const float (*v)[numLines],
                        const float (*d)[numLines], float (*f)[numLines], int run) const noexcept;
    void feedbackNative (const float* dL, const float* dR, const Smoothed* smoothed, const float (*v)[numLines],
                         const float (*d)[numLines], float (*f)[numLines], int run) const noexcept;

    static constexpr int maxRun = ModulatedDelayBank<numLines>::maxRun;

    ModulatedDelayBank<numLines> lines;
    LineAllpassBank<numLines> lineAllpass;
    DampingFilterBank<numLines> damping;
    float rotate1Cos = 1.0f, rotate1Sin = 0.0f, rotate2Cos = 1.0f, rotate2Sin = 0.0f;
    DesignedSettings designed;
    float midT60 = 0.0f, highT60 = 0.0f, lowT60 = 0.0f;
};
} // namespace Undertow
