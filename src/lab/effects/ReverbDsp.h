#pragma once

// The "reverb" kernel: delays the input by the pre-delay, runs the selected algorithm engine
// (HERITAGE, FAR SHORE, LATTICE or KEYSTONE) on it, narrows or widens the wet signal and crossfades
// it with the dry input. All four engines live as long as the kernel, so switching never allocates.
// Real-time: process() and setParameters() never allocate, lock or make a system call.

#include "EffectDsp.h"
#include "UndertowEngine.h"

#include <array>
#include <vector>

namespace tonekiln::lab
{
class ReverbDsp final : public EffectDsp
{
public:
    enum Algorithm
    {
        heritage = 0,
        farShore = 1,
        lattice = 2,
        keystone = 3
    };

    ReverbDsp();

    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;

    static constexpr int minParameterCount = 8;

private:
    void processBlock (float* left, float* right, int numSamples) noexcept;
    /** Writes the block into the pre-delay lines and reads it back delayed into the scratch
        channels; filled when every slot has been written since the reset. */
    template <bool filled> void delayInput (const float* left, const float* right, int n) noexcept;

    double sampleRate = 44100.0;
    double preDelay = 0.0;
    int algorithm = farShore;
    float width = 1.0f;
    float mix = 0.25f;
    std::array<std::unique_ptr<Undertow::IEngine>, 4> engines;
    std::vector<float> preDelayLeft, preDelayRight;
    int writeIndex = 0;

    // Slots of the pre-delay lines written since the last reset: the writes start at slot 0, so
    // slots at or beyond this read as silence and a reset need not clear the lines.
    int preDelayFilled = 0;
    std::array<float, maxBlockSamples> scratchLeft{}, scratchRight{};
};
} // namespace tonekiln::lab
