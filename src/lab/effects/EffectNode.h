#pragma once

// One running effect of the mix: a kernel with lock-free staged parameters, a one-block bypass
// fade and input/output peak meters. The message thread stages values and flips bypass; the
// rendering thread calls process() and reset(). Real-time: process() and reset() never allocate,
// lock or make a system call.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "EffectDsp.h"

namespace tonekiln::lab
{
class EffectNode
{
public:
    static constexpr int maxParams = 32;
    static constexpr int maxBlock = EffectDsp::maxBlockSamples;

    /** A live node fades in over its first processed block; an offline node starts fully on. */
    EffectNode (const juce::String& id, const juce::String& kind, const std::vector<float>& parameters, bool bypassed,
                double sampleRate, bool live);

    EffectNode (const EffectNode&) = delete;
    EffectNode& operator= (const EffectNode&) = delete;

    /** Message thread: stores the first paramCount values for the next processed block. */
    void setParameters (const float* values, int count);
    void setParameters (const std::vector<float>& values) { setParameters (values.data(), (int) values.size()); }

    /** Message thread: asks for bypass on or off; the next block fades. Returns the previous request. */
    bool setBypassed (bool shouldBypass) { return bypassed.exchange (shouldBypass); }
    bool isBypassRequested() const { return bypassed.load(); }

    /** Rendering thread: processes the first min(numSamples, 256) samples in place. */
    void process (float* left, float* right, int numSamples);

    /** Rendering thread: process() on each of count nodes, node k over lefts[k] and rights[k], with
        the kernels of one class advancing side by side (EffectDsp::processSideBySide). A node given
        twice is processed twice, in turn. */
    static void processSideBySide (EffectNode* const* nodes, float* const* lefts, float* const* rights, int count,
                                   int numSamples);

    /** The most nodes processSideBySide() takes at once; it goes through more in groups of this many. */
    static constexpr int maxSideBySide = 8;

    /** Rendering thread: clears the kernel and jumps to the requested bypass state without a fade. */
    void reset();

    /** Meter reader: the largest absolute sample since the last take. */
    float takeInputPeak() { return inputPeak.exchange (0.0f); }
    float takeOutputPeak() { return outputPeak.exchange (0.0f); }

    bool isIdle() const { return idle.load(); }

    const juce::String& getId() const { return id; }
    const juce::String& getKind() const { return kind; }
    double getSampleRate() const { return sampleRate; }
    int getParamCount() const { return paramCount; }

    /** The kernel, for the editors' meter drain; may be null. */
    EffectDsp* getDsp() const { return dsp.get(); }

private:
    static void raisePeak (std::atomic<float>& peak, float value);

    /** process() up to the kernel's call over the first n samples: false when the kernel does not run. */
    bool beginBlock (const float* left, const float* right, int n);

    /** process() after the kernel's call: the bypass fade and the meters. */
    void endBlock (float* left, float* right, int n);

    const juce::String id;
    const juce::String kind;
    const double sampleRate;
    const std::unique_ptr<EffectDsp> dsp;
    const int paramCount;
    std::array<std::atomic<float>, maxParams> stagedParams;
    std::atomic<bool> paramsDirty{true};
    std::atomic<bool> bypassed{false};
    float wetGain = 1.0f;
    std::array<float, maxBlock> dryLeft{};
    std::array<float, maxBlock> dryRight{};
    float blockTarget = 1.0f; // the bypass target and the input peak, from beginBlock() to endBlock()
    float blockInputPeak = 0.0f;
    std::atomic<float> inputPeak{0.0f};
    std::atomic<float> outputPeak{0.0f};
    std::atomic<bool> idle{false};
};
} // namespace tonekiln::lab
