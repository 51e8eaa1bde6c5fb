#pragma once

// The RAMPART dynamics processor kernel: reads RAMPART parameter vectors into settings and runs
// the processing core on stereo blocks. Real-time: process() and setParameters() allocate nothing;
// drainMeters() may be called from the message thread while the audio thread processes.

#include <array>

#include "EffectDsp.h"
#include "RampartCore.h"

namespace tonekiln::lab
{
class alignas (64) RampartDsp final : public EffectDsp
{
public:
    static constexpr int numSettings = 24;

    RampartDsp();

    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;
    bool drainMeters (RampartMeterSnapshot* snapshot) override;

    const RampartCore& getCore() const noexcept { return core; }

private:
    RampartCore core;
    std::array<int, numSettings> paramIndex{};
};
} // namespace tonekiln::lab
