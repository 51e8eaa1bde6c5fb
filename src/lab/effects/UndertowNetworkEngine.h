#pragma once

// What the three network engines (FAR SHORE, LATTICE, KEYSTONE) share: their parameter smoothers,
// freeze and bypass flags, the 16-sample coefficient update counter, the input diffusers and the
// frame of process() around each engine's per-sample network.
// Real-time: setParameters() and runFrame() never allocate, lock or make a system call.

#include "UndertowDiffuser.h"
#include "UndertowEngine.h"
#include "UndertowLanes.h"
#include "UndertowModulatedDelayBank.h"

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

    /** Samples between coefficient updates. */
    static constexpr int updateInterval = 16;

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

        if (++updateCounter < updateInterval)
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

    /** The frame of the line networks: as runFrame, with network (dL, dR, smoothed, y, f, outL,
        outR, run) turning the lines' outputs y and the diffused input dL, dR of each sample of a
        run into the lines' inputs f and the outputs, update (smoothed) redesigning the
        coefficients when due and depth (smoothed) giving a sample's LFO depth.

        Unless frozen, samples go in runs of up to 16 that never pass a coefficient update, and the
        lines' delays for a run are planned first. When every one of them reaches back beyond the
        run, nothing the run writes is read within it: each line is then read for the whole run,
        the network runs over the run and each line is written for the whole run. That is the
        arithmetic of sample-by-sample processing in an order that keeps each line's memory hot. */
    template <int numLines, typename Update, typename Depth, typename Network>
    void runLineFrame (const juce::dsp::ProcessContextReplacing<float>& context, ModulatedDelayBank<numLines>& lines,
                       Update&& update, Depth&& depth, Network&& network) noexcept
    {
        if (frozen)
        {
            runFrame (context,
                      [&] (float xL, float xR, const Smoothed& smoothed, float& outL, float& outR)
                      {
                          float y[numLines], f[numLines];
                          lines.read (depth (smoothed), true, y);
                          const auto dL = diffuseLeft (xL), dR = diffuseRight (xR);
                          network (&dL, &dR, &smoothed, &y, &f, &outL, &outR, 1);
                          lines.write (f);
                      });
            return;
        }

        const juce::ScopedNoDenormals noDenormals;
        auto& block = context.getOutputBlock();
        const auto numSamples = (int) block.getNumSamples();
        const auto numChannels = block.getNumChannels();

        if (bypassed || numSamples == 0 || numChannels == 0)
            return;

        auto* left = block.getChannelPointer (0);
        auto* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
        constexpr auto maxRun = ModulatedDelayBank<numLines>::maxRun;
        static_assert (maxRun >= updateInterval);

        for (int start = 0; start < numSamples;)
        {
            // The run's first sample may be the one whose count makes an update due; the run ends
            // before the next one that would.
            auto counter = updateCounter + 1;
            const auto due = counter == updateInterval;

            if (due)
                counter = 0;

            const auto run = std::min (numSamples - start, updateInterval - counter);
            updateCounter = counter + run - 1;

            Smoothed smoothed[maxRun];
            float depths[maxRun];
            nextValues (sizeSmoothed, smoothed, &Smoothed::size, run);
            nextValues (toneSmoothed, smoothed, &Smoothed::tone, run);
            nextValues (lowDecaySmoothed, smoothed, &Smoothed::lowDecay, run);
            nextValues (characterSmoothed, smoothed, &Smoothed::character, run);
            nextValues (freezeFade, smoothed, &Smoothed::freeze, run);

            for (int s = 0; s < run; ++s)
                depths[s] = depth (smoothed[s]);

            if (due)
                update (smoothed[0]);

            lines.planRun (depths, run);
            float y[maxRun][numLines], f[maxRun][numLines];
            const auto whole = lines.runReadsOnlyOlderSamples (run);

            if (whole)
                lines.readRun (run, y);

            // The diffusers see only the input, so the run's input is diffused ahead.
            float diffusedLeft[maxRun], diffusedRight[maxRun];
            diffuseRun (left + start, (right != nullptr ? right : left) + start, diffusedLeft, diffusedRight, run);

            float outL[maxRun], outR[maxRun];

            if (whole)
            {
                network (diffusedLeft, diffusedRight, smoothed, y, f, outL, outR, run);
                lines.writeRun (run, f);
            }
            else
            {
                for (int s = 0; s < run; ++s)
                {
                    lines.readPlanned (s, y[s]);
                    network (diffusedLeft + s, diffusedRight + s, smoothed + s, y + s, f + s, outL + s, outR + s, 1);
                    lines.write (f[s]);
                }
            }

            std::copy (outL, outL + run, left + start);

            if (right != nullptr)
                std::copy (outR, outR + run, right + start);

            start += run;
        }
    }

    /** Steps a smoother through a run, into the given field of each sample's values. */
    static void nextValues (juce::SmoothedValue<float>& smoother, Smoothed* values, float Smoothed::*field,
                            int run) noexcept
    {
        // A settled smoother gives its target at every step.
        if (!smoother.isSmoothing())
        {
            const auto target = smoother.getTargetValue();

            for (int s = 0; s < run; ++s)
                values[s].*field = target;

            return;
        }

        for (int s = 0; s < run; ++s)
            values[s].*field = smoother.getNextValue();
    }

    /** Passes a run (at most updateInterval samples) of each side's input through its chain. The
        two sides share two lanes and go one filter at a time with the state in registers; each
        lane computes Diffuser::process. */
    void diffuseRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int run) noexcept
    {
        Lanes sides[updateInterval];

        for (int s = 0; s < run; ++s)
            sides[s] = Lanes{inLeft[s], inRight[s], 0.0f, 0.0f};

        for (size_t k = 0; k < diffusersLeft.size(); ++k)
        {
            auto& l = diffusersLeft[k];
            auto& r = diffusersRight[k];
            const Lanes b0{l.b0, r.b0, 0.0f, 0.0f}, b1{l.b1, r.b1, 0.0f, 0.0f}, b2{l.b2, r.b2, 0.0f, 0.0f};
            const Lanes a1{l.a1, r.a1, 0.0f, 0.0f}, a2{l.a2, r.a2, 0.0f, 0.0f};
            Lanes s1{l.s1, r.s1, 0.0f, 0.0f}, s2{l.s2, r.s2, 0.0f, 0.0f};

            for (int s = 0; s < run; ++s)
            {
                const auto x = sides[s];
                const auto out = b0 * x + s1;
                s1 = b1 * x - a1 * out + s2;
                s2 = b2 * x - a2 * out;
                sides[s] = out;
            }

            l.s1 = s1[0];
            r.s1 = s1[1];
            l.s2 = s2[0];
            r.s2 = s2[1];
        }

        for (int s = 0; s < run; ++s)
        {
            outLeft[s] = sides[s][0];
            outRight[s] = sides[s][1];
        }
    }

    static float diffuse (std::vector<Diffuser>& chain, float x) noexcept
    {
        for (auto& filter : chain)
            x = filter.process (x);

        return x;
    }

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> sizeSmoothed{0.5f};
    juce::SmoothedValue<float> toneSmoothed{0.5f};
    juce::SmoothedValue<float> lowDecaySmoothed{0.5f};
    juce::SmoothedValue<float> characterSmoothed{0.0f};
    juce::SmoothedValue<float> freezeFade{0.0f};
    bool frozen = false;
    bool bypassed = false;
    int updateCounter = 0;
    std::vector<Diffuser> diffusersLeft;
    std::vector<Diffuser> diffusersRight;
};
} // namespace Undertow
