#pragma once

// The feedback lines of a reverb network: delay lines whose base delays glide to each new request
// and swing with slow sine LFOs. The per-line LFO and delay values are stored lane by lane so one
// sample of all the lines' modulation is computed in a loop the compiler can vectorise.
// Real-time: everything but prepareLines() is allocation-free.

#include "UndertowDelayLine.h"
#include "UndertowLfoSine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace Undertow
{
template <int numLines> class ModulatedDelayBank
{
public:
    ModulatedDelayBank() { std::fill (std::begin (delays), std::end (delays), 1.0f); }

    /** Sizes every line for 3 seconds at the rate; the base delays become 1 sample with 30 ms glides. */
    void prepareLines (double sampleRate)
    {
        for (int i = 0; i < numLines; ++i)
        {
            lines[i].prepare ((int) (3.0 * sampleRate));
            delaySmoothed[i].reset (sampleRate, 0.03);
            delaySmoothed[i].setCurrentAndTargetValue (1.0f);
        }
    }

    void requestDelay (int i, float milliseconds, float scale, double sampleRate) noexcept
    {
        requestedDelay[i] = milliseconds * 0.001f * scale * (float) sampleRate;
        delaySmoothed[i].setTargetValue (requestedDelay[i]);
    }

    void snapToRequested() noexcept
    {
        for (int i = 0; i < numLines; ++i)
            delaySmoothed[i].setCurrentAndTargetValue (requestedDelay[i]);
    }

    void setLfoPhase (int i, float phase) noexcept { lfoPhase[i] = phase; }

    /** Sets an LFO's rate; its per-sample phase step is worked out here rather than per sample. */
    void setLfoRate (int i, float hz, double sampleRate) noexcept
    {
        lfoRateHz[i] = hz;
        lfoIncrement[i] = lfoRateHz[i] * juce::MathConstants<float>::twoPi / (float) sampleRate;
    }

    /** The modulated delay last applied to line i, in samples. */
    float currentDelay (int i) const noexcept { return delays[i]; }

    /** Every line's output for this sample into y; while frozen the delays and the LFOs hold
        still. Call before write(). */
    void read (float depth, bool frozen, float* y) noexcept
    {
        if (!frozen)
        {
            alignas (Vec) float base[lanes]{};

            for (int i = 0; i < numLines; ++i)
                base[i] = delaySmoothed[i].getNextValue();

            constexpr auto twoPi = juce::MathConstants<float>::twoPi;

            for (int i = 0; i < lanes; i += (int) Vec::size())
            {
                auto phase = Vec::fromRawArray (lfoPhase + i) + Vec::fromRawArray (lfoIncrement + i);
                phase = phase - (Vec::expand (twoPi) & Vec::greaterThanOrEqual (phase, Vec::expand (twoPi)));
                phase.copyToRawArray (lfoPhase + i);
                const auto b = Vec::fromRawArray (base + i);
                const auto delay = b + b * Vec::expand (depth) * lfoSine (phase);
                Vec::max (delay, Vec::expand (1.0f)).copyToRawArray (delays + i);
            }
        }

        for (int i = 0; i < numLines; ++i)
        {
            lines[i].setDelay (delays[i]);
            y[i] = lines[i].pop();
        }
    }

    static constexpr int maxRun = 16;

    /** Works out the delays of the next run samples (at most maxRun) from their LFO depths,
        advancing the glides and the LFOs as that many read() calls would. */
    void planRun (const float* depths, int run) noexcept
    {
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;

        for (int s = 0; s < run; ++s)
        {
            alignas (Vec) float base[lanes]{};

            for (int i = 0; i < numLines; ++i)
                base[i] = delaySmoothed[i].getNextValue();

            for (int i = 0; i < lanes; i += (int) Vec::size())
            {
                auto phase = Vec::fromRawArray (lfoPhase + i) + Vec::fromRawArray (lfoIncrement + i);
                phase = phase - (Vec::expand (twoPi) & Vec::greaterThanOrEqual (phase, Vec::expand (twoPi)));
                phase.copyToRawArray (lfoPhase + i);
                const auto b = Vec::fromRawArray (base + i);
                const auto delay = b + b * Vec::expand (depths[s]) * lfoSine (phase);
                Vec::max (delay, Vec::expand (1.0f)).copyToRawArray (planned[s] + i);
            }
        }

        for (int i = 0; i < numLines; ++i)
            delays[i] = planned[run - 1][i];
    }

    /** True when every planned delay of the run reaches back beyond the run, so no sample the
        run writes is read within it. */
    bool runReadsOnlyOlderSamples (int run) const noexcept
    {
        auto shortest = planned[0][0];

        for (int s = 0; s < run; ++s)
            for (int i = 0; i < numLines; ++i)
                shortest = std::min (shortest, planned[s][i]);

        return shortest >= (float) run;
    }

    /** Every line's output for each sample of the planned run, read before the run's writes. */
    void readRun (int run, float (*y)[numLines]) const noexcept
    {
        for (int i = 0; i < numLines; ++i)
            for (int s = 0; s < run; ++s)
                y[s][i] = lines[i].readAhead (planned[s][i], s);
    }

    /** Every line's output for sample s of the planned run, read between the run's writes. */
    void readPlanned (int s, float* y) noexcept
    {
        for (int i = 0; i < numLines; ++i)
        {
            lines[i].setDelay (planned[s][i]);
            y[i] = lines[i].pop();
        }
    }

    /** Pushes each sample of a run into each line. */
    void writeRun (int run, const float (*values)[numLines]) noexcept
    {
        for (int i = 0; i < numLines; ++i)
            for (int s = 0; s < run; ++s)
                lines[i].push (values[s][i]);
    }

    /** Pushes one value into each line. */
    void write (const float* values) noexcept
    {
        for (int i = 0; i < numLines; ++i)
            lines[i].push (values[i]);
    }

    /** Forgets every line's history; the applied delays fall back to the unmodulated ones. */
    void resetLines() noexcept
    {
        for (int i = 0; i < numLines; ++i)
        {
            lines[i].reset();
            delays[i] = std::max (delaySmoothed[i].getCurrentValue(), 1.0f);
        }
    }

private:
    // The LFO and delay lanes are padded to whole SIMD registers; the spare lanes idle at 0.
    using Vec = juce::dsp::SIMDRegister<float>;
    static constexpr int lanes = (int) ((numLines + Vec::size() - 1) / Vec::size() * Vec::size());

    DelayLine lines[numLines];
    juce::SmoothedValue<float> delaySmoothed[numLines];
    float requestedDelay[numLines]{};
    alignas (Vec) float delays[lanes];
    alignas (Vec) float lfoPhase[lanes]{};
    float lfoRateHz[numLines]{};
    alignas (Vec) float lfoIncrement[lanes]{};
    alignas (Vec) float planned[maxRun][lanes];
};
} // namespace Undertow
