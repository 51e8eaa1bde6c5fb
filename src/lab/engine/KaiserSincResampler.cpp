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

KaiserSincResampler::KaiserSincResampler() : table ((size_t) (zeroCrossings * stepsPerCrossing + 2))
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
    const auto index = (juce::int64) position;
    if (index + 1 >= (juce::int64) table.size())
        return 0.0;
    const double fraction = position - (double) index;
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

std::vector<float> KaiserSincResampler::process (const float* input, juce::int64 inputFrames, int inputRate,
                                                 int outputRate, juce::int64 outputFrames) const
{
    return std::move (processChannels ({input}, inputFrames, inputRate, outputRate, outputFrames).front());
}

std::vector<std::vector<float>> KaiserSincResampler::processChannels (const std::vector<const float*>& inputs,
                                                                      juce::int64 inputFrames, int inputRate,
                                                                      int outputRate, juce::int64 outputFrames) const
{
    std::vector<std::vector<float>> outputs (inputs.size(),
                                             std::vector<float> ((size_t) std::max<juce::int64> (outputFrames, 0)));
    const double d = std::min ((double) outputRate / (double) inputRate, 1.0) * 0.96;
    const double reach = (double) zeroCrossings / d;
    // Scaling by a power of two is exact, so this equals the table position (|t - i| x d) x 4096.
    const double tableScale = d * (double) stepsPerCrossing;
    const auto lastEntry = (juce::int64) table.size() - 1;
    const double* const kernel = table.data();
    const auto fs = (juce::int64) inputRate;
    const auto fo = (juce::int64) outputRate;
    std::vector<double> weights ((size_t) (2.0 * reach) + 3);

    for (juce::int64 k = 0; k < outputFrames; ++k)
    {
        const juce::int64 product = k * fs;
        const double t = (double) (product % fo) / (double) fo + (double) (product / fo);
        const auto first = std::max<juce::int64> (0, (juce::int64) std::ceil (t - reach));
        const auto last = std::min<juce::int64> (inputFrames - 1, (juce::int64) std::floor (t + reach));
        const auto taps = last - first + 1;

        // The weights depend only on the position, so every channel shares them.
        for (juce::int64 j = 0; j < taps; ++j)
        {
            const double position = std::abs (t - (double) (first + j)) * tableScale;
            const auto index = (juce::int64) position;
            const double fraction = position - (double) index;
            weights[(size_t) j] =
                index >= lastEntry ? 0.0 : kernel[index] + (kernel[index + 1] - kernel[index]) * fraction;
        }

        // Channels go in pairs so that two independent sums share each pass over the weights.
        size_t c = 0;
        for (; c + 1 < inputs.size(); c += 2)
        {
            const float* const a = inputs[c] + first;
            const float* const b = inputs[c + 1] + first;
            double sumA = 0.0, sumB = 0.0;
            for (juce::int64 j = 0; j < taps; ++j)
            {
                sumA += (double) a[j] * weights[(size_t) j];
                sumB += (double) b[j] * weights[(size_t) j];
            }
            outputs[c][(size_t) k] = (float) (sumA * d);
            outputs[c + 1][(size_t) k] = (float) (sumB * d);
        }
        if (c < inputs.size())
        {
            const float* const a = inputs[c] + first;
            double sum = 0.0;
            for (juce::int64 j = 0; j < taps; ++j)
                sum += (double) a[j] * weights[(size_t) j];
            outputs[c][(size_t) k] = (float) (sum * d);
        }
    }
    return outputs;
}
} // namespace tonekiln::lab
