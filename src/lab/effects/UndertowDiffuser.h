#pragma once

// One input diffuser of a reverb network: JUCE's second-order all-pass design run in JUCE's own
// transposed direct form II arithmetic, kept inline so a chain of them costs a few multiplies.
// Real-time: process() and clear() never allocate.

#include <juce_dsp/juce_dsp.h>

namespace Undertow
{
struct Diffuser
{
    /** The all-pass of juce::dsp::IIR::Coefficients::makeAllPass (rate, frequency, q), the
        frequency held below 0.49 x rate: above the Nyquist frequency that design is unstable. */
    void design (double sampleRate, float frequency, float q)
    {
        const auto safeFrequency = std::min (frequency, (float) (0.49 * sampleRate));
        const auto coefficients = juce::dsp::IIR::Coefficients<float>::makeAllPass (sampleRate, safeFrequency, q);
        const auto* c = coefficients->getRawCoefficients();
        b0 = c[0];
        b1 = c[1];
        b2 = c[2];
        a1 = c[3];
        a2 = c[4];
    }

    float process (float x) noexcept
    {
        const auto out = b0 * x + s1;
        s1 = b1 * x - a1 * out + s2;
        s2 = b2 * x - a2 * out;
        return out;
    }

    void clear() noexcept { s1 = s2 = 0.0f; }

    // Until designed it passes its input unchanged, as JUCE's default filter does.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace Undertow
