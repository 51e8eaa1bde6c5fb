#pragma once

// What the three network engines (FAR SHORE, LATTICE, KEYSTONE) share: their parameter smoothers,
// freeze and bypass flags, the 16-sample coefficient update counter, the input diffusers and the
// frame of process() around each engine's per-sample network.
// Real-time: setParameters() and runFrame() never allocate, lock or make a system call.

#include "UndertowDiffuser.h"
#include "UndertowEngine.h"

#include <vector>

namespace Undertow
{
class NetworkEngine : public IEngine
{
public:
    void setParameters (const EngineParams& params) final;

protected:
    /** The five smoothed values of one sample. */
    struct Smoothed
    {
        float size, tone, lowDecay, character, freeze;
    };

    /** The settings an engine's coefficients were last designed for; none at first. */
    struct DesignedSettings
    {
        float size = -1.0f, tone = -1.0f, lowDecay = -1.0f, character = -1.0f;
    };

    explicit NetworkEngine (int diffusersPerSide);

    /** Gives the smoothers their ramps for sampleRate and jumps them to their start values. */
    void prepareSmoothers();

    /** Designs the diffusers as all-passes at the given frequencies (one list per side) and Q. */
    void designDiffusers (const float* leftHz, const float* rightHz, float q);

    void clearDiffusers() noexcept;

    float diffuseLeft (float x) noexcept { return diffuse (diffusersLeft, x); }
    float diffuseRight (float x) noexcept { return diffuse (diffusersRight, x); }

    /** Counts one sample unless frozen; true when the coefficients are due for an update. */
    bool coefficientUpdateDue() noexcept
    {
        if (frozen)
            return false;

        if (++updateCounter < 16)
            return false;

        updateCounter = 0;
        return true;
    }

    /** Runs network (xL, xR, smoothed, outL, outR) over every sample of the block with denormals
        flushed; a bypassed or empty block is left as it is. A mono block feeds its left channel to
        both inputs and keeps only the left output. */
    template <typename Network>
    void runFrame (const juce::dsp::ProcessContextReplacing<float>& context, Network&& network) noexcept
    {
        const juce::ScopedNoDenormals noDenormals;
        auto& block = context.getOutputBlock();
        const auto numSamples = block.getNumSamples();
        const auto numChannels = block.getNumChannels();

        if (bypassed || numSamples == 0 || numChannels == 0)
            return;

        auto* left = block.getChannelPointer (0);
        auto* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto xL = left[i];
            const auto xR = right != nullptr ? right[i] : xL;
            Smoothed smoothed;
            smoothed.size = sizeSmoothed.getNextValue();
            smoothed.tone = toneSmoothed.getNextValue();
            smoothed.lowDecay = lowDecaySmoothed.getNextValue();
            smoothed.character = characterSmoothed.getNextValue();
            smoothed.freeze = freezeFade.getNextValue();

            float outL = 0.0f, outR = 0.0f;
            network (xL, xR, smoothed, outL, outR);
            left[i] = outL;

            if (right != nullptr)
                right[i] = outR;
        }
    }

    static float diffuse (std::vector<Diffuser>& chain, float x) noexcept
    {
        for (auto& filter : chain)
            x = filter.process (x);

        return x;
    }

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> sizeSmoothed { 0.5f };
    juce::SmoothedValue<float> toneSmoothed { 0.5f };
    juce::SmoothedValue<float> lowDecaySmoothed { 0.5f };
    juce::SmoothedValue<float> characterSmoothed { 0.0f };
    juce::SmoothedValue<float> freezeFade { 0.0f };
    bool frozen = false;
    bool bypassed = false;
    int updateCounter = 0;
    std::vector<Diffuser> diffusersLeft;
    std::vector<Diffuser> diffusersRight;
};
} // namespace Undertow
