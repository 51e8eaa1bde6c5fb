#include "EffectNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tonekiln::lab
{
namespace
{
float largerOf (float peak, float value)
{
    return value > peak ? value : peak;
}

/** Four lanes at a time; NaN samples are passed over as std::max passes them. */
float blockPeak (const float* left, const float* right, int n)
{
    using Lanes = float __attribute__ ((vector_size (16)));
    using Bits = int __attribute__ ((vector_size (16)));
    constexpr auto magnitudeBits = 0x7fffffff;
    const Bits magnitude{magnitudeBits, magnitudeBits, magnitudeBits, magnitudeBits};

    Lanes peaks{};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Lanes l, r;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        const auto a = (Lanes) ((Bits) l & magnitude);
        const auto b = (Lanes) ((Bits) r & magnitude);
        peaks = a > peaks ? a : peaks;
        peaks = b > peaks ? b : peaks;
    }

    auto peak = largerOf (largerOf (peaks[0], peaks[1]), largerOf (peaks[2], peaks[3]));
    for (; i < n; ++i)
        peak = largerOf (largerOf (peak, std::abs (left[i])), std::abs (right[i]));
    return peak;
}
} // namespace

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
    const auto n = std::min (count, paramCount);
    for (int i = 0; i < n; ++i)
        stagedParams[(size_t) i].store (values[i], std::memory_order_relaxed);
    paramsDirty.store (true, std::memory_order_release);
}

void EffectNode::raisePeak (std::atomic<float>& peak, float value)
{
    auto stored = peak.load (std::memory_order_relaxed);
    while (value > stored && !peak.compare_exchange_weak (stored, value, std::memory_order_relaxed))
    {
    }
}

void EffectNode::process (float* left, float* right, int numSamples)
{
    if (dsp == nullptr || numSamples <= 0)
        return;

    const auto n = std::min (numSamples, maxBlock);

    if (paramsDirty.exchange (false, std::memory_order_acquire))
    {
        float values[maxParams];
        for (int i = 0; i < paramCount; ++i)
            values[i] = stagedParams[(size_t) i].load (std::memory_order_relaxed);
        dsp->setParameters (values, paramCount);
    }

    const auto target = bypassed.load() ? 0.0f : 1.0f;
    const auto inPeak = blockPeak (left, right, n);

    if (wetGain == 0.0f && target == 0.0f)
    {
        raisePeak (inputPeak, inPeak);
        raisePeak (outputPeak, inPeak);
        idle.store (true);
        return;
    }

    idle.store (false);
    if (wetGain == 0.0f)
        dsp->reset();

    const auto fades = wetGain != target;
    if (fades)
    {
        std::copy (left, left + n, dryLeft.begin());
        std::copy (right, right + n, dryRight.begin());
    }

    dsp->process (left, right, n);

    if (fades)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto g = wetGain + (target - wetGain) * (float) (i + 1) / (float) n;
            left[i] = dryLeft[(size_t) i] + (left[i] - dryLeft[(size_t) i]) * g;
            right[i] = dryRight[(size_t) i] + (right[i] - dryRight[(size_t) i]) * g;
        }
        wetGain = target;
        idle.store (target == 0.0f);
    }

    raisePeak (inputPeak, inPeak);
    raisePeak (outputPeak, blockPeak (left, right, n));
}

void EffectNode::reset()
{
    if (dsp != nullptr)
        dsp->reset();
    wetGain = bypassed.load() ? 0.0f : 1.0f;
    idle.store (wetGain == 0.0f || dsp == nullptr);
}
} // namespace tonekiln::lab
