#include "ChannelEqDsp.h"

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
    // A 0 dB band is exactly the identity; once its state has drained it is skipped. A skipped
    // first band still applies its 32-bit output rule to the input.
    std::array<Section*, 4> active{};
    int count = 0;
    for (auto& section : sections)
        if (!isIdentity (section.coefficients) || !section.state.isClear())
            active[(size_t) count++] = &section;

    const auto flushInput = count == 0 || active[0] != &sections[0];
    for (int i = 0; i < numSamples; ++i)
    {
        auto x = SamplePair{(double) left[i], (double) right[i]};
        if (flushInput)
            x = toOutputPair (x);
        for (int k = 0; k < count; ++k)
            x = toOutputPair (active[(size_t) k]->state.process (active[(size_t) k]->coefficients, x));
        left[i] = (float) x[0];
        right[i] = (float) x[1];
    }

    for (int k = 0; k < count; ++k)
        active[(size_t) k]->state.flushTiny();
}
} // namespace tonekiln::lab
