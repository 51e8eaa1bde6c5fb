/*
 * Turns dry stereo input into a reverb mix in place. Each block is copied, delayed if the
 * pre-delay is at least one sample, into scratch channels; the selected engine processes those,
 * and the result is blended into the caller's buffers, which still hold the dry signal. The
 * pre-delay lines are circular and share one write index and one fill count. prepare must come
 * before setParameters, which needs the sample rate, and before process has any effect.
 */
#include "ReverbDsp.h"

#include "DelayLineRunRead.h"
#include "UndertowFarShoreEngine.h"
#include "UndertowKeystoneEngine.h"
#include "UndertowLanes.h"
#include "UndertowLatticeEngine.h"
#include "UndertowLegacyEngine.h"
#include "lab/effects/catalogue/KernelValues.h"

#include <cmath>

namespace tonekiln::lab
{
ReverbDsp::ReverbDsp()
{
    engines[heritage] = std::make_unique<Undertow::LegacyEngine>();
    engines[farShore] = std::make_unique<Undertow::FarShoreEngine>();
    engines[lattice] = std::make_unique<Undertow::LatticeEngine>();
    engines[keystone] = std::make_unique<Undertow::KeystoneEngine>();
}

void ReverbDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) maxBlockSamples, 2};

    for (auto& engine : engines)
        engine->prepare (spec);

    // Room for 0.26 seconds and a few spare slots: 12488 at 48000 Hz.
    const auto length = std::max (4, 8 + (int) (0.26 * sampleRate));
    preDelayLeft.assign ((size_t) length, 0.0f);
    preDelayRight.assign ((size_t) length, 0.0f);
    // Also needed for the lines: a write index left from a longer line could lie outside the new
    // one.
    reset();
}

void ReverbDsp::reset()
{
    for (auto& engine : engines)
        engine->reset();

    writeIndex = 0;
    preDelayFilled = 0;
}

void ReverbDsp::setParameters (const float* values, int count)
{
    // A short vector is ignored whole, so the previous settings stay in force.
    if (values == nullptr || count < minParameterCount)
        return;

    const auto selected = juce::jlimit (0, 3, choiceIndex (values[0]));

    // An engine is reset only when it becomes the selected one, so it starts without the tail of
    // its earlier use, and repeated calls with the same choice leave a sounding tail alone.
    if (selected != algorithm)
    {
        algorithm = selected;
        engines[(size_t) algorithm]->reset();
    }

    // Kept in samples, so it holds only for the current rate: 20 ms at 48000 Hz is 960. After
    // prepare with another rate the parameters must be set again.
    preDelay = (double) values[2] * sampleRate / 1000.0;
    width = values[6];
    mix = values[7];

    Undertow::EngineParams params;
    params.dryLevel = 0.0f;
    params.wetLevel = 1.0f;
    // Only the heritage engine is given the width. The others get 1, and processBlock applies the
    // width to their output instead, so it is not applied twice.
    params.width = algorithm == heritage ? width : 1.0f;
    params.bypass = false;
    params.freeze = false;
    params.size = values[1];
    params.tone = values[3];
    params.lowDecay = values[4];
    params.character = values[5];
    engines[(size_t) algorithm]->setParameters (params);
}

void ReverbDsp::process (float* left, float* right, int numSamples)
{
    // An unprepared kernel has no pre-delay lines; its input passes through.
    if (preDelayLeft.empty())
        return;

    // The scratch channels hold maxBlockSamples, so longer buffers are worked through in pieces.
    for (int start = 0; start < numSamples; start += maxBlockSamples)
        processBlock (left + start, right + start, std::min (maxBlockSamples, numSamples - start));
}

template <bool filled> void ReverbDsp::delayInput (const float* left, const float* right, int n) noexcept
{
    const auto length = (int) preDelayLeft.size();
    auto* lineLeft = preDelayLeft.data();
    auto* lineRight = preDelayRight.data();
    // The extra 1 makes up for the index having already moved past the new sample when the read
    // position is taken. With a pre-delay of 10.5 and a sample written to slot 20, the position is
    // 21 - 11.5 = 9.5, halfway between slots 9 and 10. The upper limit keeps the read inside the
    // line.
    const auto delay = juce::jlimit (1.0, (double) (length - 2), preDelay + 1.0);
    auto at = writeIndex;
    auto written = preDelayFilled;

    // Where neither the writes nor the reads wrap, every read falls below the slot its own sample
    // writes and none reaches a later one: the block is written first, then read four at a time.
    if constexpr (filled)
    {
        // The first read position is the lowest, so testing it covers the whole block.
        if (at + n < length && (double) (at + 1) - delay >= 0.0)
        {
            std::copy (left, left + n, lineLeft + at);
            std::copy (right, right + n, lineRight + at);

            // If the run read declines, the loop below does the block from the start; it writes
            // the same samples to the same slots, and writeIndex has not moved yet.
            if (readDelayLinePairRun (lineLeft, lineRight, at + 1, delay, scratchLeft.data(), scratchRight.data(), n))
            {
                writeIndex = at + n;
                return;
            }
        }
    }

    // Both lines are read at one position; until every slot has been written since the reset,
    // slots at or beyond the count read as silence.
    for (int i = 0; i < n; ++i)
    {
        lineLeft[at] = left[i];
        lineRight[at] = right[i];

        if (++at == length)
            at = 0;

        if (!filled && written < length)
            ++written;

        auto position = (double) at - delay;

        // Wrapping before the cast keeps the position non-negative, so truncation acts as floor
        // and the fraction stays at or above 0.
        if (position < 0.0)
            position += length;

        const auto i0 = (int) position;
        const auto fraction = (float) (position - i0);
        const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
        // Slots not yet written may hold audio from before the reset. With a line of 12488 and a
        // delay of 481, the first sample reads slot 12008, beyond the count of 1, and gets 0.
        const auto l0 = filled || i0 < written ? lineLeft[i0] : 0.0f, l1 = filled || i1 < written ? lineLeft[i1] : 0.0f;
        const auto r0 = filled || i0 < written ? lineRight[i0] : 0.0f,
                   r1 = filled || i1 < written ? lineRight[i1] : 0.0f;
        scratchLeft[(size_t) i] = l0 + (l1 - l0) * fraction;
        scratchRight[(size_t) i] = r0 + (r1 - r0) * fraction;
    }

    writeIndex = at;
    preDelayFilled = written;
}

void ReverbDsp::processBlock (float* left, float* right, int n) noexcept
{
    const auto length = (int) preDelayLeft.size();

    if (preDelay >= 1.0)
    {
        // Chosen once per block: if the lines fill up midway, the checking version finishes the
        // block correctly, and the next block takes the faster one.
        if (preDelayFilled == length)
            delayInput<true> (left, right, n);
        else
            delayInput<false> (left, right, n);
    }
    else
    {
        // Below one sample the input goes on undelayed, fractions included, but the lines are
        // still written so that raising the pre-delay later finds recent input there.
        for (int i = 0; i < n; ++i)
        {
            preDelayLeft[(size_t) writeIndex] = left[i];
            preDelayRight[(size_t) writeIndex] = right[i];

            if (++writeIndex == length)
                writeIndex = 0;

            if (preDelayFilled < length)
                ++preDelayFilled;
        }

        std::copy (left, left + n, scratchLeft.begin());
        std::copy (right, right + n, scratchRight.begin());
    }

    // The engine replaces the scratch contents, leaving left and right untouched as the dry signal
    // for the mix.
    float* channels[] = {scratchLeft.data(), scratchRight.data()};
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
    engines[(size_t) algorithm]->process (juce::dsp::ProcessContextReplacing<float> (block));

    // The engines' states can idle just above the smallest normal float; scaled here (outside
    // their flush-to-zero scope) such values would come out subnormal, so they become zeros. Four
    // samples go at a time, the rest one by one, with the same arithmetic.
    const auto applyWidth = algorithm != heritage;
    // Generic so that the same arithmetic serves both four-sample lanes and single floats.
    const auto mixInto = [&] (auto wetL, auto wetR, auto& dryL, auto& dryR)
    {
        if (applyWidth)
        {
            const auto mid = (wetL + wetR) * 0.5f;
            // Width scales only the difference between the channels: 0 gives mono and 1 changes
            // nothing. A wet pair of 1 and 0 at width 0.5 has mid 0.5 and side 0.25, giving 0.75
            // and 0.25.
            const auto side = (wetL - wetR) * 0.5f * width;
            wetL = mid + side;
            wetR = mid - side;
        }

        // A linear crossfade: a mix of 0.25 keeps 0.75 of the dry sample.
        dryL = (1.0f - mix) * dryL + mix * wetL;
        dryR = (1.0f - mix) * dryR + mix * wetR;
    };

    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        auto dryL = Undertow::loadLanes (left + i), dryR = Undertow::loadLanes (right + i);
        mixInto (Undertow::zeroBelow (Undertow::loadLanes (scratchLeft.data() + i), 1.0e-30f),
                 Undertow::zeroBelow (Undertow::loadLanes (scratchRight.data() + i), 1.0e-30f), dryL, dryR);
        Undertow::storeLanes (left + i, dryL);
        Undertow::storeLanes (right + i, dryR);
    }

    const auto flushed = [] (float x) { return std::abs (x) < 1.0e-30f ? 0.0f : x; };

    // Takes the last samples when n is not a multiple of four, at most three; left[i] and right[i]
    // are passed by reference and updated in place.
    for (; i < n; ++i)
        mixInto (flushed (scratchLeft[(size_t) i]), flushed (scratchRight[(size_t) i]), left[i], right[i]);
}
} // namespace tonekiln::lab
