#pragma once

// The LATTICE reverb: a six-line feedback delay network with a Householder matrix and a shimmer
// (a fifth up on line 0 and an octave up on line 3, blended in by Character), with an all-pass,
// three-band damping and soft saturation in every line's feedback.
// Real-time: process() and setParameters() never allocate, lock or make a system call.

#include "UndertowDampingFilter.h"
#include "UndertowLineAllpass.h"
#include "UndertowModulatedDelayBank.h"
#include "UndertowNetworkEngine.h"
#include "UndertowPitchShifter.h"

#include <array>

namespace Undertow
{
class LatticeEngine final : public NetworkEngine
{
public:
    LatticeEngine();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    static constexpr int numLines = 6;

private:
    void applySize (float size) noexcept;
    void updateCoefficients (float size, float tone, float lowDecay) noexcept;
    void updateShimmer (float character, float freeze) noexcept;
    // The banks have two idle lanes (always fed 0) so their loops vectorise without a remainder.
    static constexpr int bankLanes = 8;
    static constexpr int maxRun = ModulatedDelayBank<numLines>::maxRun;

    void processRun (const float* dL, const float* dR, const Smoothed* smoothed, const float (*y)[numLines],
                     float (*f)[numLines], float* outL, float* outR, int run) noexcept;

    /** The saturated feedback of every line for each sample of a run, from the all-pass outputs h
        and their damped values d, with the diffused input. */
    void feedbackLanes (const float* dL, const float* dR, const Smoothed* smoothed, const float (*h)[bankLanes],
                        const float (*d)[bankLanes], float (*f)[numLines], int run) const noexcept;
    void feedbackNative (const float* dL, const float* dR, const Smoothed* smoothed, const float (*h)[bankLanes],
                         const float (*d)[bankLanes], float (*f)[numLines], int run) const noexcept;

    PitchShifter fifthShifter, octaveShifter;
    ModulatedDelayBank<numLines> lines;
    LineAllpassBank<bankLanes> lineAllpass;
    DampingFilterBank<bankLanes> damping;
    DesignedSettings designed;
    float midT60 = 0.0f, highT60 = 0.0f, lowT60 = 0.0f;

    // The shimmer's bell over Character costs a sine; it is recomputed only when Character moves.
    float shimmerCharacter = -1.0f;
    float shimmerBell = 0.0f;

    // The shimmer amounts for the last smoothed Character and freeze fade (none at first); they
    // are worked out again only when one of these moves.
    struct ShimmerAmounts
    {
        float character = -1.0f, freeze = -1.0f, fifthAmount = 0.0f, octaveAmount = 0.0f;
    };

    ShimmerAmounts shimmer;
};
} // namespace Undertow
