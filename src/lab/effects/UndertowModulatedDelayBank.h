#pragma once

// The feedback lines of a reverb network: delay lines whose base delays glide to each new request
// and swing with slow sine LFOs. The per-line LFO and delay values are stored lane by lane so one
// sample of all the lines' modulation is computed in a loop the compiler can vectorise.
// Real-time: everything but prepareLines() is allocation-free.

#include "UndertowDelayLine.h"
#include "UndertowLanes.h"
#include "UndertowLfoSine.h"
#include "UndertowWideLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <limits>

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
        if (tonekiln::lab::nativeWideVectors)
            planRunNative (depths, run);
        else
            planRunLanes (depths, run);
    }

    /** True when every planned delay of the run reaches back beyond the run, so no sample the
        run writes is read within it. */
    bool runReadsOnlyOlderSamples (int run) const noexcept { return shortestPlanned >= (float) run; }

    /** Every line's output for each sample of the planned run, read before the run's writes. */
    void readRun (int run, float (*y)[numLines]) const noexcept
    {
        auto i = 0;

        // Four lines at a time where all four may be read contiguously: the positions and
        // fractions are worked out in lanes, exactly as readAheadContiguous() does per line.
        for (; i + 4 <= numLines; i += 4)
        {
            if (!(contiguous (i) && contiguous (i + 1) && contiguous (i + 2) && contiguous (i + 3)))
            {
                for (int k = i; k < i + 4; ++k)
                    readLineRun (k, run, y);

                continue;
            }

            const float* const memory[] = {lines[i].samples(), lines[i + 1].samples(), lines[i + 2].samples(),
                                           lines[i + 3].samples()};
            const LaneMask writeSlots{lines[i].writeSlot(), lines[i + 1].writeSlot(), lines[i + 2].writeSlot(),
                                      lines[i + 3].writeSlot()};

            for (int s = 0; s < run; ++s)
            {
                const auto delay = loadLanes (planned[s] + i);
                const auto whole = __builtin_convertvector(delay, LaneMask);
                const auto fraction = delay - __builtin_convertvector(whole, Lanes);
                const auto newer = writeSlots + s - whole;
                const Lanes a{memory[0][newer[0]], memory[1][newer[1]], memory[2][newer[2]], memory[3][newer[3]]};
                const Lanes b{memory[0][newer[0] - 1], memory[1][newer[1] - 1], memory[2][newer[2] - 1],
                              memory[3][newer[3] - 1]};
                storeLanes (y[s] + i, a + fraction * (b - a));
            }
        }

        for (; i < numLines; ++i)
            readLineRun (i, run, y);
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
        auto i = 0;

        // Four lines at a time where none of them wraps within the run.
        for (; i + 4 <= numLines; i += 4)
        {
            if (!(lines[i].canPushContiguously (run) && lines[i + 1].canPushContiguously (run) &&
                  lines[i + 2].canPushContiguously (run) && lines[i + 3].canPushContiguously (run)))
                break;

            float* const memory[] = {lines[i].writableSamples() + lines[i].writeSlot(),
                                     lines[i + 1].writableSamples() + lines[i + 1].writeSlot(),
                                     lines[i + 2].writableSamples() + lines[i + 2].writeSlot(),
                                     lines[i + 3].writableSamples() + lines[i + 3].writeSlot()};

            for (int s = 0; s < run; ++s)
            {
                const auto v = loadLanes (values[s] + i);
                memory[0][s] = v[0];
                memory[1][s] = v[1];
                memory[2][s] = v[2];
                memory[3][s] = v[3];
            }

            for (int k = 0; k < 4; ++k)
                lines[i + k].commitPushes (run);
        }

        for (; i < numLines; ++i)
            lines[i].pushRun (&values[0][i], numLines, run);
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
    TK_NATIVE_WIDE void planRunNative (const float* depths, int run) noexcept { planRunLanes (depths, run); }

    /** planRun with all the lanes in one wide vector, each lane computing what read() does. */
    [[gnu::always_inline]] inline void planRunLanes (const float* depths, int run) noexcept
    {
        static_assert (lanes == 8, "the lines fill one wide vector");
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;
        alignas (32) float base[lanes]{};
        auto gliding = false;

        for (int i = 0; i < numLines; ++i)
            gliding = gliding || delaySmoothed[i].isSmoothing();

        // A settled glide gives its target at every step.
        if (!gliding)
            for (int i = 0; i < numLines; ++i)
                base[i] = delaySmoothed[i].getTargetValue();

        WideLanes phase, increment, bases;
        loadWide (lfoPhase, phase);
        loadWide (lfoIncrement, increment);
        loadWide (base, bases);
        auto shortest = WideLanes{} + std::numeric_limits<float>::max();
        auto longest = WideLanes{};
        const auto one = WideLanes{} + 1.0f;

        for (int s = 0; s < run; ++s)
        {
            if (gliding)
            {
                for (int i = 0; i < numLines; ++i)
                    base[i] = delaySmoothed[i].getNextValue();

                loadWide (base, bases);
            }

            phase = phase + increment;
            phase = phase - (WideLanes) ((decltype (phase >= phase)) (WideLanes{} + twoPi) & (phase >= twoPi));
            WideLanes sine;
            lfoSineInto (phase, sine);

            // As _mm_max_ps and _mm_min_ps: the second operand where either is NaN.
            const auto raw = bases + bases * depths[s] * sine;
            const auto delay = raw > one ? raw : one;
            storeWide (planned[s], delay);
            shortest = shortest < delay ? shortest : delay;
            longest = longest > delay ? longest : delay;
        }

        storeWide (lfoPhase, phase);

        // The spare lanes take no part in the run's shortest delay.
        shortestPlanned = std::numeric_limits<float>::max();

        for (int i = 0; i < numLines; ++i)
        {
            shortestPlanned = std::min (shortestPlanned, shortest[i]);
            longestPlanned[i] = longest[i];
        }

        for (int i = 0; i < numLines; ++i)
            delays[i] = planned[run - 1][i];
    }

    bool contiguous (int i) const noexcept { return lines[i].canReadContiguously (longestPlanned[i]); }

    void readLineRun (int i, int run, float (*y)[numLines]) const noexcept
    {
        const auto& line = lines[i];

        if (contiguous (i))
            for (int s = 0; s < run; ++s)
                y[s][i] = line.readAheadContiguous (planned[s][i], s);
        else
            for (int s = 0; s < run; ++s)
                y[s][i] = line.readAhead (planned[s][i], s);
    }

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
    float shortestPlanned = 0.0f;
    float longestPlanned[numLines]{};
};
} // namespace Undertow
