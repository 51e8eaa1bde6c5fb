/*
 * Wraps one effect kernel with parameter hand-over, a click-softening bypass fade and peak
 * metering. New parameters are staged in atomics and reach the kernel at the start of the next
 * block. Each block has three stages: beginBlock() decides whether the kernel runs and saves the
 * dry input, the kernel works in place, and endBlock() fades and measures. The single and the
 * grouped path share these stages. A beginBlock() that returns true must be followed by endBlock()
 * with the same length, because the fade target and input peak are kept between them.
 */
#include "EffectNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "NativeWideVectors.h"

namespace tonekiln::lab
{
namespace
{
// A NaN value fails the comparison and leaves the peak alone; swapping the operands would lose
// that.
float largerOf (float peak, float value)
{
    return value > peak ? value : peak;
}

/** The largest magnitude of both channels, eight lanes at a time; NaN samples are passed over as
    std::max passes them. The largest of a set does not depend on the order it is taken in. */
[[gnu::always_inline]] inline float blockPeakLanes (const float* left, const float* right, int n) noexcept
{
    using Lanes = float __attribute__ ((vector_size (32)));
    using Bits = int __attribute__ ((vector_size (32)));
    // Masking with this clears a float's sign bit, which gives its magnitude.
    const auto magnitude = Bits{} + 0x7fffffff;

    Lanes peaks{};
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        Lanes l, r;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        const auto a = (Lanes) ((Bits) l & magnitude);
        const auto b = (Lanes) ((Bits) r & magnitude);
        peaks = a > peaks ? a : peaks;
        peaks = b > peaks ? b : peaks;
    }

    auto peak = 0.0f;
    for (int k = 0; k < 8; ++k)
        peak = largerOf (peak, peaks[k]);
    for (; i < n; ++i)
        peak = largerOf (largerOf (peak, std::abs (left[i])), std::abs (right[i]));
    return peak;
}

float blockPeakPlain (const float* left, const float* right, int n) noexcept
{
    return blockPeakLanes (left, right, n);
}

TK_NATIVE_WIDE float blockPeakNative (const float* left, const float* right, int n) noexcept
{
    return blockPeakLanes (left, right, n);
}

float blockPeak (const float* left, const float* right, int n) noexcept
{
    return nativeWideVectors ? blockPeakNative (left, right, n) : blockPeakPlain (left, right, n);
}
} // namespace

// The kernel is given its parameters directly and then reset, so its smoothing starts at the
// target. A live node starts with no wet signal and fades in over its first block, while one that
// is neither live nor bypassed is fully wet at once.
EffectNode::EffectNode (const juce::String& nodeId, const juce::String& nodeKind, const std::vector<float>& parameters,
                        bool startBypassed, double rate, bool live)
    : id (nodeId), kind (nodeKind), sampleRate (rate), dsp (createEffectDsp (nodeKind)),
      paramCount (std::min ((int) parameters.size(), maxParams))
{
    for (auto& value : stagedParams)
        value.store (0.0f, std::memory_order_relaxed);

    if (dsp != nullptr)
    {
        dsp->prepare (sampleRate);
        dsp->setParameters (parameters.data(), paramCount);
        dsp->reset();
    }

    setParameters (parameters);
    bypassed.store (startBypassed);
    wetGain = (startBypassed || live) ? 0.0f : 1.0f;
    idle.store (startBypassed || dsp == nullptr);
}

void EffectNode::setParameters (const float* values, int count)
{
    // The count fixed at construction is the limit: extra values are dropped, and a shorter vector
    // leaves the remaining ones as they were.
    const auto n = std::min (count, paramCount);
    for (int i = 0; i < n; ++i)
        stagedParams[(size_t) i].store (values[i], std::memory_order_relaxed);
    // The release store comes after the values and pairs with the acquire in beginBlock(), so a
    // block that sees the flag also sees them.
    paramsDirty.store (true, std::memory_order_release);
}

void EffectNode::raisePeak (std::atomic<float>& peak, float value)
{
    auto stored = peak.load (std::memory_order_relaxed);
    // A failed exchange reloads stored, so the loop ends once this value is in place or another
    // writer has stored one at least as large.
    while (value > stored && !peak.compare_exchange_weak (stored, value, std::memory_order_relaxed))
    {
    }
}

void EffectNode::process (float* left, float* right, int numSamples)
{
    if (dsp == nullptr || numSamples <= 0)
        return;

    // Samples beyond maxBlock stay as they came in, so longer buffers have to be split by the
    // caller.
    const auto n = std::min (numSamples, maxBlock);
    if (!beginBlock (left, right, n))
        return;
    dsp->process (left, right, n);
    endBlock (left, right, n);
}

void EffectNode::processSideBySide (EffectNode* const* nodes, float* const* lefts, float* const* rights, int count,
                                    int numSamples)
{
    if (numSamples <= 0)
        return;

    const auto n = std::min (numSamples, maxBlock);
    // Groups are capped because the working arrays below have a fixed size on the stack.
    for (int first = 0; first < count; first += maxSideBySide)
    {
        const auto group = std::min (maxSideBySide, count - first);

        // A node given twice runs in turn, as separate calls would run it.
        auto distinct = true;
        // Two entries of one node would overwrite each other's dry copy and fade target before
        // endBlock() could use them.
        for (int a = first; a < first + group && distinct; ++a)
            for (int b = first; b < a && distinct; ++b)
                distinct = nodes[a] != nodes[b];
        if (!distinct)
        {
            for (int k = first; k < first + group; ++k)
                nodes[k]->process (lefts[k], rights[k], numSamples);
            continue;
        }

        EffectNode* running[maxSideBySide];
        EffectDsp* kernels[maxSideBySide];
        float* runLefts[maxSideBySide];
        float* runRights[maxSideBySide];
        int runs = 0;
        // Nodes without a kernel or fully bypassed drop out here, so the arrays below are packed
        // and may be shorter than the group.
        for (int k = first; k < first + group; ++k)
        {
            auto* node = nodes[k];
            if (node->dsp == nullptr || !node->beginBlock (lefts[k], rights[k], n))
                continue;
            running[runs] = node;
            kernels[runs] = node->dsp.get();
            runLefts[runs] = lefts[k];
            runRights[runs] = rights[k];
            ++runs;
        }

        // The kernels of each class go together, in the order given.
        bool taken[maxSideBySide]{};
        // For classes A, B, A the first pass takes entries 0 and 2, the second takes entry 1, and
        // the third finds its entry already taken.
        for (int a = 0; a < runs; ++a)
        {
            if (taken[a])
                continue;
            EffectDsp* together[maxSideBySide];
            float* togetherLefts[maxSideBySide];
            float* togetherRights[maxSideBySide];
            int size = 0;
            for (int b = a; b < runs; ++b)
            {
                if (taken[b] || typeid (*kernels[b]) != typeid (*kernels[a]))
                    continue;
                taken[b] = true;
                together[size] = kernels[b];
                togetherLefts[size] = runLefts[b];
                togetherRights[size] = runRights[b];
                ++size;
            }
            if (size == 1)
                together[0]->process (togetherLefts[0], togetherRights[0], n);
            else
                together[0]->processSideBySide (together, togetherLefts, togetherRights, size, n);
        }

        for (int r = 0; r < runs; ++r)
            running[r]->endBlock (runLefts[r], runRights[r], n);
    }
}

bool EffectNode::beginBlock (const float* left, const float* right, int n)
{
    // The flag is cleared before the values are read, so an update that lands during the copy sets
    // it again and the next block applies the complete set.
    if (paramsDirty.exchange (false, std::memory_order_acquire))
    {
        float values[maxParams];
        for (int i = 0; i < paramCount; ++i)
            values[i] = stagedParams[(size_t) i].load (std::memory_order_relaxed);
        dsp->setParameters (values, paramCount);
    }

    const auto target = bypassed.load() ? 0.0f : 1.0f;
    // endBlock() uses this copy, so a bypass switched in the middle of a block waits for the next
    // one.
    blockTarget = target;
    // The input has to be measured now because the kernel overwrites the buffers.
    blockInputPeak = blockPeak (left, right, n);

    // With nothing wet and no fade due, the audio passes through untouched, so the input peak is
    // the output peak too.
    if (wetGain == 0.0f && target == 0.0f)
    {
        raisePeak (inputPeak, blockInputPeak);
        raisePeak (outputPeak, blockInputPeak);
        idle.store (true);
        return false;
    }

    idle.store (false);
    // Returning from silence, the kernel would otherwise replay state from before the bypass.
    // Resetting after the parameters are applied also lets smoothed values start at their new
    // targets.
    if (wetGain == 0.0f)
        dsp->reset();

    if (wetGain != target)
    {
        std::copy (left, left + n, dryLeft.begin());
        std::copy (right, right + n, dryRight.begin());
    }
    return true;
}

void EffectNode::endBlock (float* left, float* right, int n)
{
    const auto target = blockTarget;
    if (wetGain != target)
    {
        for (int i = 0; i < n; ++i)
        {
            // The ramp reaches the target exactly on the last sample: fading in over 4 samples
            // gives 0.25, 0.5, 0.75 and 1. Every fade thus ends within its block, and wetGain is 0
            // or 1 between blocks.
            const auto g = wetGain + (target - wetGain) * (float) (i + 1) / (float) n;
            left[i] = dryLeft[(size_t) i] + (left[i] - dryLeft[(size_t) i]) * g;
            right[i] = dryRight[(size_t) i] + (right[i] - dryRight[(size_t) i]) * g;
        }
        wetGain = target;
        idle.store (target == 0.0f);
    }

    raisePeak (inputPeak, blockInputPeak);
    raisePeak (outputPeak, blockPeak (left, right, n));
}

void EffectNode::reset()
{
    if (dsp != nullptr)
        dsp->reset();
    // The gain jumps to the current bypass state, so no fade follows a reset unless bypass changes
    // afterwards.
    wetGain = bypassed.load() ? 0.0f : 1.0f;
    idle.store (wetGain == 0.0f || dsp == nullptr);
}
} // namespace tonekiln::lab
