/*
 * Echoes a stereo signal through two long delay lines with filtered feedback, for one delay or
 * several at once. For each sample the lines are tapped, the taps go through the feedback filters,
 * input plus feedback is written at writeIndex, and input and tap are mixed into the output. run
 * does this for a single delay; processSideBySide splits the same work into readTaps,
 * feedbackSideBySide and writeAndMix, so that the filters of several delays can overlap. All of
 * them share the lines, writeIndex, linesFilled and the filter states. Call prepare before
 * setParameters, which turns times and corners into values for the stored rate.
 */
#include "DelayDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DelayLineRead.h"
#include "DelayLineRunRead.h"
#include "SideBySideLanes.h"
#include "UndertowLanes.h"
#include "lab/effects/catalogue/KernelValues.h"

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
    // The two slots are tested one by one, because a tap can lie between a written slot and an
    // unwritten one. With 0.2 and 0.6 in the slots and f = 0.25 the result is 0.3.
    const auto l0 = i < written ? left[i] : 0.0f, l1 = next < written ? left[next] : 0.0f;
    const auto r0 = i < written ? right[i] : 0.0f, r1 = next < written ? right[next] : 0.0f;
    return {l0 + (l1 - l0) * f, r0 + (r1 - r0) * f};
}
} // namespace

void DelayDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Room for four seconds and a margin: 192008 slots at 48 kHz.
    const auto length = std::max (4, 8 + (int) (4.0 * sampleRate));
    leftLine.assign ((size_t) length, 0.0f);
    rightLine.assign ((size_t) length, 0.0f);
    reset();
}

void DelayDsp::reset()
{
    // The lines keep their old samples. With linesFilled false and writeIndex at 0, reads treat
    // every slot not written since as zero, so a reset costs the same however long the lines are.
    // Code that reads the lines must keep to this rule.
    writeIndex = 0;
    linesFilled = false;
    lowLeft = lowRight = highLeft = highRight = 0.0f;
    smoothedDelay = targetDelay;
}

void DelayDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    // 500 ms at 48 kHz gives 24000 samples. The lower limit of 1 ms keeps the target above 0, and
    // a smoothed delay not above 0 takes the target at once instead of gliding up to it.
    targetDelay = sampleRate * (double) std::clamp (values[2], 1.0f, maxTimeMs) / 1000.0;
    if (smoothedDelay <= 0.0)
        smoothedDelay = targetDelay;

    feedback = values[3];
    pingPong = values[4] >= 0.5f;
    tone = values[5];
    mix = values[6];

    constexpr auto twoPi = 2.0 * 3.14159265358979323846;
    // Below 0.5 tone lowers the low-pass corner: 0.25 gives 4250 Hz, which at 48 kHz is a
    // coefficient of about 0.43. From 0.5 up the corner rests at 0.45 of the sample rate, and
    // above 0.5 a high-pass comes in as well, at 1010 Hz for 0.75 and 2000 Hz for 1.
    const auto lowCorner = tone < 0.5f ? 500.0 + 15000.0 * (double) tone : 0.45 * sampleRate;
    lowPassCoefficient = (float) (1.0 - std::exp (-twoPi * lowCorner / sampleRate));
    if (tone > 0.5f)
    {
        const auto highCorner = 20.0 + 3960.0 * ((double) tone - 0.5);
        highPassCoefficient = (float) (1.0 - std::exp (-twoPi * highCorner / sampleRate));
    }
    else
    {
        // Zero also serves as the switch: process and processSideBySide use the high-pass loops
        // only for a coefficient above 0.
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
    // The delay closes this share of its distance to the target with each sample, a time constant
    // of 60 ms. At 48 kHz that is 1 / 2880, or about 0.00035.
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
        // With crossFeed the mono sum enters the left line only, and each line feeds the other.
        // For input 1 and 0 with fb = 0.5, the left line gets 0.5; one delay later that tap goes,
        // through the filter and halved, into the right line, so the echoes change sides.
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

        // The output takes the tap before the filters, so the first echo is unfiltered and each
        // later one has passed them once more.
        const auto out = in + (taps - in) * wet;
        left[i] = out[0];
        right[i] = out[1];
    };

    auto held = heldDelay (length, delay);

    // A settled delay that reaches back beyond the block reads nothing the block writes: the taps
    // are read first and the feedback runs over them, the same arithmetic without the stalls.
    if (readsOnlyOlderSamples (numSamples))
    {
        // The check above also limits numSamples to the size of this array. readTaps works from
        // the members writeIndex and smoothedDelay, which hold this block's starting values until
        // the end of run.
        DelayLinePairTap taps[maxBlockSamples];
        readTaps<filled> (taps, numSamples);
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
                // The glide ends when a step is too small to change the double, which can be a
                // rounding error short of targetDelay; equality with the target is therefore not
                // the test.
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

namespace tonekiln::lab
{
// The step must match the one in run, or the two would disagree on when a delay has settled. A
// block of 64 needs a held delay of at least 65: its last sample then reads two slots below the
// starting writeIndex and interpolates towards the slot one below, both written before the block.
bool DelayDsp::readsOnlyOlderSamples (int numSamples) const noexcept
{
    const auto step = 1.0 - std::exp (-1.0 / (0.06 * sampleRate));
    const auto delay = smoothedDelay;
    return numSamples <= maxBlockSamples && delay + (targetDelay - delay) * step == delay &&
           heldDelay ((int) leftLine.size(), delay) >= numSamples + 1.0;
}

template <bool filled> void DelayDsp::readTaps (DelayLinePairTap* taps, int numSamples) const noexcept
{
    const auto length = (int) leftLine.size();
    const auto held = heldDelay (length, smoothedDelay);
    const auto* lineL = leftLine.data();
    const auto* lineR = rightLine.data();

    // Where the write index does not wrap and no read falls before slot 0 the reads are those of
    // a filled line (every slot read lies below the write index), at consecutive slots.
    if (writeIndex + numSamples <= length && (double) writeIndex - held >= 0.0 &&
        readDelayLinePairRun (lineL, lineR, writeIndex, held, taps, numSamples))
        return;

    // Also reached when readDelayLinePairRun returns false; the taps are then all read here from
    // the first one. at and atWrapped are copies that advance as the writes later will, while the
    // members stay as they are for writeAndMix.
    auto at = writeIndex;
    auto atWrapped = filled;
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
}

// Call this after readTaps for the same block: it overwrites line slots and moves writeIndex on.
template <bool crossFeed>
void DelayDsp::writeAndMix (const DelayLinePairTap* taps, const FloatPair* feed, float* left, float* right,
                            int numSamples) noexcept
{
    using PairMask = int __attribute__ ((vector_size (8)));
    const auto length = (int) leftLine.size();
    auto* lineL = leftLine.data();
    auto* lineR = rightLine.data();
    auto index = writeIndex;
    auto wrapped = linesFilled;
    const auto fb = feedback;
    const auto wet = mix;

    // run()'s line write and output, four samples at a time while the writes stay clear of the
    // line's end, lane for lane the same arithmetic; the rest sample by sample.
    using Undertow::Lanes;
    int i = 0;
    // With a length of 192008, index 192004 still writes four slots and wraps to 0. From 192005
    // the four would pass the end, so the loop stops and the rest of the block goes sample by
    // sample, even after the wrap.
    for (; i + 4 <= numSamples && index + 4 <= length; i += 4)
    {
        const auto inL = Undertow::loadLanes (left + i), inR = Undertow::loadLanes (right + i);
        Lanes feedLow, feedHigh, tapLow, tapHigh;
        // Each copy takes two pairs in the order left, right, left, right, and the shuffles then
        // gather the even lanes as left and the odd lanes as right. This relies on FloatPair and
        // DelayLinePairTap being two packed floats, left first.
        std::memcpy (&feedLow, feed + i, sizeof (feedLow));
        std::memcpy (&feedHigh, feed + i + 2, sizeof (feedHigh));
        std::memcpy (&tapLow, taps + i, sizeof (tapLow));
        std::memcpy (&tapHigh, taps + i + 2, sizeof (tapHigh));
        const auto fL = __builtin_shufflevector (feedLow, feedHigh, 0, 2, 4, 6);
        const auto fR = __builtin_shufflevector (feedLow, feedHigh, 1, 3, 5, 7);
        const auto tL = __builtin_shufflevector (tapLow, tapHigh, 0, 2, 4, 6);
        const auto tR = __builtin_shufflevector (tapLow, tapHigh, 1, 3, 5, 7);
        const auto writeL = crossFeed ? (inL + inR) * 0.5f + fb * fR : inL + fb * fL;
        const auto writeR = crossFeed ? fb * fL : inR + fb * fR;
        Undertow::storeLanes (lineL + index, Undertow::zeroBelow (writeL, 1.0e-30f));
        Undertow::storeLanes (lineR + index, Undertow::zeroBelow (writeR, 1.0e-30f));
        if ((index += 4) == length)
        {
            index = 0;
            wrapped = true;
        }
        Undertow::storeLanes (left + i, inL + (tL - inL) * wet);
        Undertow::storeLanes (right + i, inR + (tR - inR) * wet);
    }

    for (; i < numSamples; ++i)
    {
        const FloatPair in{left[i], right[i]};
        const auto f = feed[i];
        const auto write = crossFeed ? FloatPair{(in[0] + in[1]) * 0.5f + fb * f[1], fb * f[0]} : in + fb * f;
        const auto magnitude = (FloatPair) ((PairMask) write & 0x7fffffff);
        const auto kept = (FloatPair) ((PairMask) write & ~(magnitude < 1.0e-30f));
        lineL[index] = kept[0];
        lineR[index] = kept[1];
        if (++index >= length)
        {
            index = 0;
            wrapped = true;
        }

        const FloatPair tap{taps[i].left, taps[i].right};
        const auto out = in + (tap - in) * wet;
        left[i] = out[0];
        right[i] = out[1];
    }

    writeIndex = index;
    linesFilled = wrapped;
}

namespace
{
/** run()'s feedback filters for sideBySideKernels delays at once, delay k taking taps[k] into
    feed[k] with its low-pass state lows[k] and coefficient lowPass[k] (and high-pass highs[k],
    highPass[k]). Only these recursions tie a delay's samples together: side by side, their
    latencies overlap. */
template <bool highPass>
void feedbackSideBySide (const DelayLinePairTap* const* taps, FloatPair* const* feed, FloatPair* lows, FloatPair* highs,
                         const float* lowPass, const float* hp, int n) noexcept
{
    FloatPair lp[sideBySideKernels], hs[sideBySideKernels];
    for (int k = 0; k < sideBySideKernels; ++k)
    {
        lp[k] = lows[k];
        hs[k] = highs[k];
    }

    for (int i = 0; i < n; ++i)
#pragma GCC unroll 8
        for (int k = 0; k < sideBySideKernels; ++k)
        {
            const FloatPair t{taps[k][i].left, taps[k][i].right};
            lp[k] += (t - lp[k]) * lowPass[k];
            auto f = lp[k];
            if constexpr (highPass)
            {
                // As in run, the high-pass follows the low-pass value just updated, and the feed
                // is what remains after subtracting it.
                hs[k] += (lp[k] - hs[k]) * hp[k];
                f = lp[k] - hs[k];
            }
            feed[k][i] = f;
        }

    for (int k = 0; k < sideBySideKernels; ++k)
    {
        lows[k] = lp[k];
        highs[k] = hs[k];
    }
}
} // namespace

// Each kernel must be a DelayDsp, since the cast is unchecked, and be listed once: states are
// gathered for the whole group before any are stored.
void DelayDsp::processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                                  int numSamples)
{
    for (int first = 0; first < count; first += sideBySideKernels)
    {
        // Delays whose time glides, or that read what the block writes, go alone.
        SideBySideGroup<DelayDsp> ready;
        for (int j = first; j < std::min (count, first + sideBySideKernels); ++j)
        {
            auto* delay = static_cast<DelayDsp*> (kernels[j]);
            // readsOnlyOlderSamples also guarantees that numSamples fits the tap and feed arrays
            // below. Longer blocks go through process, which handles any length.
            if (!delay->leftLine.empty() && delay->readsOnlyOlderSamples (numSamples))
                ready.add (delay, lefts[j], rights[j]);
            else
                delay->process (lefts[j], rights[j], numSamples);
        }

        // Those with a high-pass in the feedback and those without go apart; stand-ins filter
        // silence from zero state.
        for (const auto highPass : {false, true})
        {
            DelayDsp* members[sideBySideKernels];
            float* memberLefts[sideBySideKernels];
            float* memberRights[sideBySideKernels];
            int size = 0;
            // The high-pass is a compile-time choice in feedbackSideBySide, so one run cannot mix
            // the two kinds.
            for (int j = 0; j < ready.count; ++j)
                if ((ready.kernels[j]->highPassCoefficient > 0.0f) == highPass)
                {
                    members[size] = ready.kernels[j];
                    memberLefts[size] = ready.lefts[j];
                    memberRights[size] = ready.rights[j];
                    ++size;
                }
            if (size == 1)
                members[0]->process (memberLefts[0], memberRights[0], numSamples);
            if (size < 2)
                continue;

            DelayLinePairTap taps[sideBySideKernels][maxBlockSamples];
            FloatPair feed[sideBySideKernels][maxBlockSamples];
            const DelayLinePairTap* tapsOf[sideBySideKernels];
            FloatPair* feedOf[sideBySideKernels];
            FloatPair lows[sideBySideKernels]{}, highs[sideBySideKernels]{};
            float lowPass[sideBySideKernels]{}, hp[sideBySideKernels]{};
            for (int k = 0; k < sideBySideKernels; ++k)
            {
                feedOf[k] = feed[k];
                tapsOf[k] = taps[k];
                // The filter loop has a fixed width, so unused places need readable taps and a
                // feed to write to. Their states and coefficients are zero from the initialisers,
                // and their results are dropped because the last loop stops at size.
                if (k >= size)
                {
                    std::fill (taps[k], taps[k] + numSamples, DelayLinePairTap{0.0f, 0.0f});
                    continue;
                }
                auto* delay = members[k];
                delay->linesFilled ? delay->readTaps<true> (taps[k], numSamples)
                                   : delay->readTaps<false> (taps[k], numSamples);
                lows[k] = FloatPair{delay->lowLeft, delay->lowRight};
                highs[k] = FloatPair{delay->highLeft, delay->highRight};
                lowPass[k] = delay->lowPassCoefficient;
                hp[k] = delay->highPassCoefficient;
            }

            highPass ? feedbackSideBySide<true> (tapsOf, feedOf, lows, highs, lowPass, hp, numSamples)
                     : feedbackSideBySide<false> (tapsOf, feedOf, lows, highs, lowPass, hp, numSamples);

            for (int k = 0; k < size; ++k)
            {
                auto* delay = members[k];
                // Ping-pong affects only what is written to the lines, not the filters, so delays
                // with and without it can share a group and part ways here.
                delay->pingPong
                    ? delay->writeAndMix<true> (taps[k], feed[k], memberLefts[k], memberRights[k], numSamples)
                    : delay->writeAndMix<false> (taps[k], feed[k], memberLefts[k], memberRights[k], numSamples);
                // The same flush that process applies at its end. Without a high-pass the highs
                // come back as they were loaded.
                delay->lowLeft = flushedTiny (lows[k][0]);
                delay->lowRight = flushedTiny (lows[k][1]);
                delay->highLeft = flushedTiny (highs[k][0]);
                delay->highRight = flushedTiny (highs[k][1]);
            }
        }
    }
}
} // namespace tonekiln::lab
