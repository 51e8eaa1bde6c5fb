#include "lab/engine/KaiserSincResampler.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
double KaiserSincResampler::besselI0 (double y) noexcept
{
    const double quarterSquare = y * y / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 63; ++k)
    {
        term *= quarterSquare / ((double) k * (double) k);
        sum += term;
        if (term < 1.0e-17 * sum)
            break;
    }
    return sum;
}

KaiserSincResampler::KaiserSincResampler()
    : table ((size_t) (zeroCrossings * stepsPerCrossing + 2))
{
    const double pi = juce::MathConstants<double>::pi;
    const double i0Beta = besselI0 (beta);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const double x = (double) i / (double) stepsPerCrossing;
        const double sinc = i == 0 ? 1.0 : std::sin (pi * x) / (pi * x);
        const double edge = x / (double) zeroCrossings;
        const double window = edge < 1.0 ? besselI0 (beta * std::sqrt (1.0 - edge * edge)) / i0Beta : 0.0;
        table[i] = sinc * window;
    }
}

double KaiserSincResampler::kernelAt (double u) const noexcept
{
    const double position = u * (double) stepsPerCrossing;
    const auto index = (size_t) position;
    if (index + 1 >= table.size())
        return 0.0;
    const double fraction = position - (double) index;
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

std::vector<float> KaiserSincResampler::process (const float* input, juce::int64 inputFrames, int inputRate,
                                                 int outputRate, juce::int64 outputFrames) const
{
    std::vector<float> output ((size_t) std::max<juce::int64> (outputFrames, 0));
    const double d = std::min ((double) outputRate / (double) inputRate, 1.0) * 0.96;
    const double reach = (double) zeroCrossings / d;
    const auto fs = (juce::int64) inputRate;
    const auto fo = (juce::int64) outputRate;

    for (juce::int64 k = 0; k < outputFrames; ++k)
    {
        const juce::int64 product = k * fs;
        const double t = (double) (product % fo) / (double) fo + (double) (product / fo);
        const auto first = std::max<juce::int64> (0, (juce::int64) std::ceil (t - reach));
        const auto last = std::min<juce::int64> (inputFrames - 1, (juce::int64) std::floor (t + reach));

        double sum = 0.0;
        for (juce::int64 i = first; i <= last; ++i)
            sum += (double) input[i] * kernelAt (std::abs (t - (double) i) * d);
        output[(size_t) k] = (float) (sum * d);
    }
    return output;
}
} // namespace tonekiln::lab
