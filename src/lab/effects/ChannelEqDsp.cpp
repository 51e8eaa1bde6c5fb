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
    {
        section.left = {};
        section.right = {};
    }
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
    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i];
        auto r = right[i];
        for (auto& section : sections)
        {
            l = toOutputSample (section.left.process (section.coefficients, l));
            r = toOutputSample (section.right.process (section.coefficients, r));
        }
        left[i] = l;
        right[i] = r;
    }

    for (auto& section : sections)
    {
        section.left.flushTiny();
        section.right.flushTiny();
    }
}
} // namespace tonekiln::lab
