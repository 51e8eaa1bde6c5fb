/*
 * Measures a reverb setting offline by feeding one impulse through a private kernel, block by
 * block, and reducing the output to one peak per time step.
 */
#include "ReverbDecayCurve.h"

#include "EffectDsp.h"
#include "ReverbDsp.h"

#include <cmath>

namespace tonekiln::lab
{
std::vector<float> reverbDecayCurveDb (const std::vector<float>& params, double sampleRate, double lengthSeconds,
                                       double stepMs)
{
    auto kernel = createEffectDsp ("reverb");

    if (kernel == nullptr || (int) params.size() < ReverbDsp::minParameterCount)
        return {};

    auto settings = params;
    // Index 7 is the mix in ReverbDsp; at 1 the dry impulse itself stays out of the curve.
    settings[7] = 1.0f;
    // The rate must be known before the parameters are set, because the kernel converts the
    // pre-delay to samples there.
    kernel->prepare (sampleRate);
    kernel->setParameters (settings.data(), (int) settings.size());
    kernel->reset();

    const auto total = (juce::int64) std::floor (lengthSeconds * sampleRate);

    if (total < 1)
        return {};

    // At least one sample, or the step counter would never match: 0.01 ms at 48000 Hz floors to 0
    // and becomes 1, while 10 ms gives 480.
    const auto step = std::max ((juce::int64) 1, (juce::int64) std::floor (sampleRate * stepMs / 1000.0));

    std::vector<float> curve;
    curve.reserve ((size_t) (total / step));
    float left[EffectDsp::maxBlockSamples], right[EffectDsp::maxBlockSamples];
    auto peak = 0.0f;
    juce::int64 inStep = 0;

    for (juce::int64 done = 0; done < total;)
    {
        const auto n = (int) std::min ((juce::int64) EffectDsp::maxBlockSamples, total - done);
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);

        if (done == 0)
            left[0] = right[0] = 1.0f;

        kernel->process (left, right, n);

        for (int i = 0; i < n; ++i)
        {
            peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));

            // The count and the peak carry over block boundaries; an incomplete last step adds no
            // point.
            if (++inStep == step)
            {
                curve.push_back (peak > 0.0f ? std::max (-120.0f, 20.0f * std::log10 (peak)) : -120.0f);
                peak = 0.0f;
                inStep = 0;
            }
        }

        done += n;
    }

    return curve;
}
} // namespace tonekiln::lab
