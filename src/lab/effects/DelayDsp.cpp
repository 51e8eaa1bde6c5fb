#include "DelayDsp.h"

#include <algorithm>
#include <cmath>

#include "DelayLineRead.h"
#include "KernelValues.h"

namespace tonekiln::lab
{
namespace
{
/** readDelayLinePair on lines whose slots from `written` on have not been written since the reset
    and read as zero. */
inline DelayLinePairTap readWrittenPair (const float* left, const float* right, int length, int writeIndex,
                                         double heldDelaySamples, int written) noexcept
{
    const auto [i, next, f] = delayLinePosition (length, writeIndex, heldDelaySamples);
    const auto l0 = i < written ? left[i] : 0.0f, l1 = next < written ? left[next] : 0.0f;
    const auto r0 = i < written ? right[i] : 0.0f, r1 = next < written ? right[next] : 0.0f;
    return {l0 + (l1 - l0) * f, r0 + (r1 - r0) * f};
}
} // namespace

void DelayDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = std::max (4, 8 + (int) (4.0 * sampleRate));
    leftLine.assign ((size_t) length, 0.0f);
    rightLine.assign ((size_t) length, 0.0f);
    reset();
}

void DelayDsp::reset()
{
    writeIndex = 0;
    linesFilled = false;
    lowLeft = lowRight = highLeft = highRight = 0.0f;
    smoothedDelay = targetDelay;
}

void DelayDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    targetDelay = sampleRate * (double) std::clamp (values[2], 1.0f, maxTimeMs) / 1000.0;
    if (smoothedDelay <= 0.0)
        smoothedDelay = targetDelay;

    feedback = values[3];
    pingPong = values[4] >= 0.5f;
    tone = values[5];
    mix = values[6];

    constexpr auto twoPi = 2.0 * 3.14159265358979323846;
    const auto lowCorner = tone < 0.5f ? 500.0 + 15000.0 * (double) tone : 0.45 * sampleRate;
    lowPassCoefficient = (float) (1.0 - std::exp (-twoPi * lowCorner / sampleRate));
    if (tone > 0.5f)
    {
        const auto highCorner = 20.0 + 3960.0 * ((double) tone - 0.5);
        highPassCoefficient = (float) (1.0 - std::exp (-twoPi * highCorner / sampleRate));
    }
    else
    {
        highPassCoefficient = 0.0f;
    }
}

void DelayDsp::process (float* left, float* right, int numSamples)
{
    if (leftLine.empty())
        return;

    const auto highPass = highPassCoefficient > 0.0f;
    if (linesFilled)
    {
        if (pingPong)
            highPass ? run<true, true, true> (left, right, numSamples)
                     : run<true, false, true> (left, right, numSamples);
        else
            highPass ? run<false, true, true> (left, right, numSamples)
                     : run<false, false, true> (left, right, numSamples);
    }
    else
    {
        if (pingPong)
            highPass ? run<true, true, false> (left, right, numSamples)
                     : run<true, false, false> (left, right, numSamples);
        else
            highPass ? run<false, true, false> (left, right, numSamples)
                     : run<false, false, false> (left, right, numSamples);
    }

    flushTiny (lowLeft);
    flushTiny (lowRight);
    flushTiny (highLeft);
    flushTiny (highRight);
}

template <bool crossFeed, bool highPass, bool filled>
void DelayDsp::run (float* left, float* right, int numSamples) noexcept
{
    const auto length = (int) leftLine.size();
    const auto step = 1.0 - std::exp (-1.0 / (0.06 * sampleRate));
    auto* lineL = leftLine.data();
    auto* lineR = rightLine.data();
    auto index = writeIndex;
    auto wrapped = filled;
    auto delay = smoothedDelay;
    const auto lowPass = lowPassCoefficient;
    const auto hp = highPassCoefficient;
    const auto fb = feedback;
    const auto wet = mix;

    // Both channels go as the two lanes of one register, each with the arithmetic of one channel.
    using Pair = float __attribute__ ((vector_size (8)));
    using PairMask = int __attribute__ ((vector_size (8)));
    auto lp = Pair{lowLeft, lowRight}, hpState = Pair{highLeft, highRight};

    // One sample's feedback filter, line write and output from its tap.
    const auto feedAndMix = [&] (DelayLinePairTap tap, int i)
    {
        const Pair taps{tap.left, tap.right};
        lp += (taps - lp) * lowPass;
        auto feed = lp;
        if constexpr (highPass)
        {
            hpState += (lp - hpState) * hp;
            feed = lp - hpState;
        }

        const Pair in{left[i], right[i]};
        const auto write = crossFeed ? Pair{(in[0] + in[1]) * 0.5f + fb * feed[1], fb * feed[0]} : in + fb * feed;
        const auto magnitude = (Pair) ((PairMask) write & 0x7fffffff);
        const auto kept = (Pair) ((PairMask) write & ~(magnitude < 1.0e-30f)); // flushedTiny of each lane
        lineL[index] = kept[0];
        lineR[index] = kept[1];
        if (++index >= length)
        {
            index = 0;
            wrapped = true;
        }

        const auto out = in + (taps - in) * wet;
        left[i] = out[0];
        right[i] = out[1];
    };

    auto held = heldDelay (length, delay);

    // A settled delay that reaches back beyond the block reads nothing the block writes: the taps
    // are read first and the feedback runs over them, the same arithmetic without the stalls.
    if (numSamples <= maxBlockSamples && delay + (targetDelay - delay) * step == delay && held >= numSamples + 1.0)
    {
        DelayLinePairTap taps[maxBlockSamples];
        auto at = index;
        auto atWrapped = wrapped;
        for (int i = 0; i < numSamples; ++i)
        {
            // Before the first wrap the slots written since the reset are exactly those below the write index.
            if constexpr (filled)
                taps[i] = readDelayLinePair (lineL, lineR, length, at, held);
            else
                taps[i] = readWrittenPair (lineL, lineR, length, at, held, atWrapped ? length : at);
            if (++at >= length)
            {
                at = 0;
                atWrapped = true;
            }
        }
        for (int i = 0; i < numSamples; ++i)
            feedAndMix (taps[i], i);
    }
    else
    {
        // Once a smoothing step leaves the delay unchanged it stays there; the glide is skipped.
        auto settled = false;
        for (int i = 0; i < numSamples; ++i)
        {
            if (!settled)
            {
                const auto next = delay + (targetDelay - delay) * step;
                settled = next == delay;
                delay = next;
                held = heldDelay (length, delay);
            }
            // Before the first wrap the slots written since the reset are exactly those below the write index.
            feedAndMix (filled ? readDelayLinePair (lineL, lineR, length, index, held)
                               : readWrittenPair (lineL, lineR, length, index, held, wrapped ? length : index),
                        i);
        }
    }

    writeIndex = index;
    linesFilled = wrapped;
    smoothedDelay = delay;
    lowLeft = lp[0];
    lowRight = lp[1];
    highLeft = hpState[0];
    highRight = hpState[1];
}
} // namespace tonekiln::lab
