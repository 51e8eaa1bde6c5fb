#pragma once

// The chorus kernel: two delay lines swept by one sine LFO (the right channel offset in phase by
// the width), with feedback and a dry/wet mix. Real-time: process() never allocates, locks or
// makes a system call.

#include <vector>

#include "EffectDsp.h"

namespace tonekiln::lab
{
class ChorusDsp final : public EffectDsp
{
public:
    void prepare (double sampleRate) override;
    void reset() override;
    void setParameters (const float* values, int count) override;
    void process (float* left, float* right, int numSamples) override;

    static constexpr int parameterCount = 6;

private:
    double sampleRate = 44100.0;
    double phase = 0.0;
    std::vector<float> leftLine, rightLine;
    int writeIndex = 0;
    float rate = 0.5f;
    float depth = 0.35f;
    float delayMs = 7.0f;
    float feedback = 0.0f;
    float width = 0.5f;
    float mix = 0.5f;
};
} // namespace tonekiln::lab
