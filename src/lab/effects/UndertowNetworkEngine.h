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

    /** Samples in a run of runInRuns() at most. */
    static constexpr int maxRunSamples = updateInterval;

    /** The frame of the networks that go in runs, unless frozen (callers run those blocks sample by
        sample): samples go in runs of up to 16 that never pass a coefficient update, each given as
        run (dL, dR, smoothed, due, outL, outR, count) with the input diffused ahead, the smoothed
        values of each sample and whether the update falls on the run's first sample; the network
        writes each sample's outputs. A bypassed or empty block is left as it is; a mono block feeds
        its left channel to both inputs and keeps only the left output. */
    template <typename Run>
    void runInRuns (const juce::dsp::ProcessContextReplacing<float>& context, Run&& run) noexcept
    {
        const juce::ScopedNoDenormals noDenormals;
        auto& block = context.getOutputBlock();
        const auto numSamples = (int) block.getNumSamples();
        const auto numChannels = block.getNumChannels();

        if (bypassed || numSamples == 0 || numChannels == 0)
            return;

        auto* left = block.getChannelPointer (0);
        auto* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

        // The diffusers see only the input, so the input is diffused ahead, a piece at a time.
        constexpr int piece = 256;
        float diffusedLeft[piece], diffusedRight[piece];

        for (int pieceStart = 0; pieceStart < numSamples; pieceStart += piece)
        {
            const auto pieceEnd = std::min (numSamples, pieceStart + piece);
            diffuseRun (left + pieceStart, (right != nullptr ? right : left) + pieceStart, diffusedLeft, diffusedRight,
                        pieceEnd - pieceStart);

            for (int start = pieceStart; start < pieceEnd;)
            {
                // The run's first sample may be the one whose count makes an update due; the run ends
                // before the next one that would.
                auto counter = updateCounter + 1;
                const auto due = counter == updateInterval;

                if (due)
                    counter = 0;

                const auto count = std::min (pieceEnd - start, updateInterval - counter);
                updateCounter = counter + count - 1;

                Smoothed smoothed[maxRunSamples];
                nextValues (sizeSmoothed, smoothed, &Smoothed::size, count);
                nextValues (toneSmoothed, smoothed, &Smoothed::tone, count);
                nextValues (lowDecaySmoothed, smoothed, &Smoothed::lowDecay, count);
                nextValues (characterSmoothed, smoothed, &Smoothed::character, count);
                nextValues (freezeFade, smoothed, &Smoothed::freeze, count);

                float outL[maxRunSamples], outR[maxRunSamples];
                run (diffusedLeft + (start - pieceStart), diffusedRight + (start - pieceStart), smoothed, due, outL,
                     outR, count);

                std::copy (outL, outL + count, left + start);

                if (right != nullptr)
                    std::copy (outR, outR + count, right + start);

                start += count;
            }
        }
    }

    /** The frame of the line networks: as runFrame, with network (dL, dR, smoothed, y, f, outL,
        outR, run) turning the lines' outputs y and the diffused input dL, dR of each sample of a
        run into the lines' inputs f and the outputs, update (smoothed) redesigning the
        coefficients when due and depth (smoothed) giving a sample's LFO depth.

        Unless frozen, samples go in the runs of runInRuns(), and the lines' delays for a run are
        planned first. When every one of them reaches back beyond the run, nothing the run writes
        is read within it: each line is then read for the whole run, the network runs over the run
        and each line is written for the whole run. That is the arithmetic of sample-by-sample
        processing in an order that keeps each line's memory hot. */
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

        static_assert (ModulatedDelayBank<numLines>::maxRun >= maxRunSamples);

        runInRuns (context,
                   [&] (const float* dL, const float* dR, const Smoothed* smoothed, bool due, float* outL, float* outR,
                        int run)
                   {
                       float depths[maxRunSamples];

                       for (int s = 0; s < run; ++s)
                           depths[s] = depth (smoothed[s]);

                       if (due)
                           update (smoothed[0]);

                       lines.planRun (depths, run);
                       float y[maxRunSamples][numLines], f[maxRunSamples][numLines];

                       if (lines.runReadsOnlyOlderSamples (run))
                       {
                           lines.readRun (run, y);
                           network (dL, dR, smoothed, y, f, outL, outR, run);
                           lines.writeRun (run, f);
                           return;
                       }

                       for (int s = 0; s < run; ++s)
                       {
                           lines.readPlanned (s, y[s]);
                           network (dL + s, dR + s, smoothed + s, y + s, f + s, outL + s, outR + s, 1);
                           lines.write (f[s]);
                       }
                   });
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

    /** Passes count samples of each side's input through its chain, each
        filter computing Diffuser::process. Filter k of both sides sits in lanes 0 and 1 (k even) or
        2 and 3 (k odd) of register k / 2. At step t filter k takes sample t - k, the output of
        filter k - 1 at the step before: every filter of the chain advances at each step on its own
        sample, so their recursions overlap. A filter with no sample at a step keeps its state. */
    void diffuseRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count) noexcept
    {
        jassert (diffusersLeft.size() % 2 == 0 && diffusersLeft.size() <= 6);

        switch (diffusersLeft.size() / 2)
        {
            case 1:
                diffusePairs<1> (inLeft, inRight, outLeft, outRight, count);
                break;
            case 2:
                diffusePairs<2> (inLeft, inRight, outLeft, outRight, count);
                break;
            default:
                diffusePairs<3> (inLeft, inRight, outLeft, outRight, count);
                break;
        }
    }

    template <int pairs>
    void diffusePairs (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int run) noexcept
    {
        Lanes b0[pairs], b1[pairs], b2[pairs], a1[pairs], a2[pairs], s1[pairs], s2[pairs];
        Lanes out[pairs]{};
        LaneMask first[pairs];

        for (int r = 0; r < pairs; ++r)
        {
            const auto& l0 = diffusersLeft[(size_t) (2 * r)];
            const auto& r0 = diffusersRight[(size_t) (2 * r)];
            const auto& l1 = diffusersLeft[(size_t) (2 * r + 1)];
            const auto& r1 = diffusersRight[(size_t) (2 * r + 1)];
            b0[r] = Lanes{l0.b0, r0.b0, l1.b0, r1.b0};
            b1[r] = Lanes{l0.b1, r0.b1, l1.b1, r1.b1};
            b2[r] = Lanes{l0.b2, r0.b2, l1.b2, r1.b2};
            a1[r] = Lanes{l0.a1, r0.a1, l1.a1, r1.a1};
            a2[r] = Lanes{l0.a2, r0.a2, l1.a2, r1.a2};
            s1[r] = Lanes{l0.s1, r0.s1, l1.s1, r1.s1};
            s2[r] = Lanes{l0.s2, r0.s2, l1.s2, r1.s2};
            first[r] = LaneMask{2 * r, 2 * r, 2 * r + 1, 2 * r + 1};
        }

        constexpr auto last = 2 * pairs - 1;

        // One step; between the chain's filling and draining (whole) every filter has a sample.
        const auto step = [&](int t, auto whole) __attribute__ ((always_inline))
        {
            const auto fresh = whole || t < run ? Lanes{inLeft[t], inRight[t], 0.0f, 0.0f} : Lanes{};
            Lanes x[pairs];
            x[0] = __builtin_shufflevector (fresh, out[0], 0, 1, 4, 5);

#pragma GCC unroll 3
            for (int r = 1; r < pairs; ++r)
                x[r] = __builtin_shufflevector (out[r - 1], out[r], 2, 3, 4, 5);

            const auto at = LaneMask{} + t;

#pragma GCC unroll 3
            for (int r = 0; r < pairs; ++r)
            {
                const auto y = b0[r] * x[r] + s1[r];
                const auto n1 = b1[r] * x[r] - a1[r] * y + s2[r];
                const auto n2 = b2[r] * x[r] - a2[r] * y;

                if constexpr (decltype (whole)::value)
                {
                    s1[r] = n1;
                    s2[r] = n2;
                }
                else
                {
                    const auto active = at >= first[r] && at < first[r] + run;
                    s1[r] = active ? n1 : s1[r];
                    s2[r] = active ? n2 : s2[r];
                }

                out[r] = y;
            }

            if (whole || t >= last)
            {
                outLeft[t - last] = out[pairs - 1][2];
                outRight[t - last] = out[pairs - 1][3];
            }
        };

        int t = 0;

        for (; t < last; ++t)
            step (t, std::false_type{});

        for (; t < run; ++t)
            step (t, std::true_type{});

        for (; t < run + last; ++t)
            step (t, std::false_type{});

        for (int r = 0; r < pairs; ++r)
        {
            auto& l0 = diffusersLeft[(size_t) (2 * r)];
            auto& r0 = diffusersRight[(size_t) (2 * r)];
            auto& l1 = diffusersLeft[(size_t) (2 * r + 1)];
            auto& r1 = diffusersRight[(size_t) (2 * r + 1)];
            l0.s1 = s1[r][0];
            r0.s1 = s1[r][1];
            l1.s1 = s1[r][2];
            r1.s1 = s1[r][3];
            l0.s2 = s2[r][0];
            r0.s2 = s2[r][1];
            l1.s2 = s2[r][2];
            r1.s2 = s2[r][3];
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
