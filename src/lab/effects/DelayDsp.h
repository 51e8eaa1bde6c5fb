#pragma once

// The delay kernel: stereo or ping-pong echoes from two delay lines with a gliding delay time and
// a low-pass/high-pass tone filter in the feedback path. Real-time: process() and reset() never
// allocate, lock or make a system call; reset() leaves the lines as they are and costs nothing,
// because history not written since the reset reads as silence.

#include <vector>

#include "DelayLineRead.h"
#include "EffectDsp.h"
#include "lab/effects/catalogue/KernelValues.h"

namespace tonekiln::lab
{
class DelayDsp final : public EffectDsp
{
public:
    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;
    void processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                            int numSamples) override;

    static constexpr int parameterCount = 7;

    /** Longest time the kernel honours; synced times may exceed the catalogue's range. */
    static constexpr float maxTimeMs = 4000.0f;

private:
    template <bool crossFeed, bool highPass, bool filled> void run (float* left, float* right, int numSamples) noexcept;

    /** True when the delay is settled and reaches back beyond the block: nothing the block writes
        is read within it, so its taps can all be read first. */
    bool readsOnlyOlderSamples (int numSamples) const noexcept;

    /** The block's taps, read ahead, as readsOnlyOlderSamples() allows. */
    template <bool filled> void readTaps (DelayLinePairTap* taps, int numSamples) const noexcept;

    /** The block's line writes and outputs from its taps and its feedback filters' outputs. */
    template <bool crossFeed>
    void writeAndMix (const DelayLinePairTap* taps, const FloatPair* feed, float* left, float* right,
                      int numSamples) noexcept;

    double sampleRate = 44100.0;
    double targetDelay = 0.0;
    double smoothedDelay = 0.0;
    std::vector<float> leftLine, rightLine;
    int writeIndex = 0;
    bool linesFilled = false; // every slot written since the reset; until then writes run from slot 0
    float feedback = 0.35f;
    float tone = 0.5f;
    float mix = 0.3f;
    float lowPassCoefficient = 1.0f;
    float highPassCoefficient = 0.0f;
    float lowLeft = 0.0f, lowRight = 0.0f, highLeft = 0.0f, highRight = 0.0f;
    bool pingPong = false;
};
} // namespace tonekiln::lab
