#include "ChannelEqDsp.h"

#include <algorithm>

#include "KernelValues.h"

namespace tonekiln::lab
{
void ChannelEqDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void ChannelEqDsp::reset()
{
    for (auto& section : sections)
        section.state = {};
}

void ChannelEqDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    for (size_t k = 0; k < sections.size(); ++k)
    {
        const auto band = k == 0 ? BiquadBand::lowShelf : (k == 3 ? BiquadBand::highShelf : BiquadBand::peaking);
        sections[k].coefficients = designBiquad (band, sampleRate, values[3 * k], values[3 * k + 1], values[3 * k + 2]);
    }
}

void ChannelEqDsp::process (float* left, float* right, int numSamples)
{
    // Decayed states are flushed once, at the end of the call.
    for (int start = 0; start < numSamples; start += maxBlockSamples)
    {
        const auto n = std::min (maxBlockSamples, numSamples - start);
        processBlock (left + start, right + start, n, start + n >= numSamples);
    }
}

void ChannelEqDsp::processBlock (float* left, float* right, int n, bool flushStates) noexcept
{
    // A 0 dB band is exactly the identity; once its state has drained it is skipped. A skipped
    // first band still applies its 32-bit output rule to the input.
    const auto flushInput = isIdentity (sections[0].coefficients) && sections[0].state.isClear();
    SamplePair buffer[maxBlockSamples];
    if (flushInput)
        for (int i = 0; i < n; ++i)
            buffer[i] = toOutputPair (SamplePair{(double) left[i], (double) right[i]});
    else
        for (int i = 0; i < n; ++i)
            buffer[i] = SamplePair{(double) left[i], (double) right[i]};

    // Section by section over the block, so each keeps its state and coefficients in registers.
    for (auto& section : sections)
    {
        if (isIdentity (section.coefficients) && section.state.isClear())
            continue;

        const auto c = section.coefficients;
        auto state = section.state;
        for (int i = 0; i < n; ++i)
            buffer[i] = toOutputPair (state.process (c, buffer[i]));
        if (flushStates)
            state.flushTiny();
        section.state = state;
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] = (float) buffer[i][0];
        right[i] = (float) buffer[i][1];
    }
}
} // namespace tonekiln::lab
