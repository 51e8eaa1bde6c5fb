/*
 * Converts sample rates by summing input samples around each output position, weighted by a
 * windowed sinc. The constructor tabulates that kernel once, using besselI0 for the window, and
 * processing only reads the table, so no call changes the object. process wraps its one channel
 * and hands it to processChannels, which finds each position and its tap range, takes the weights
 * from a per-call cache or the table, and applies them to the channels.
 */
#include "lab/engine/KaiserSincResampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tonekiln::lab
{
double KaiserSincResampler::besselI0 (double y) noexcept
{
    // Term k of the series is (y * y / 4)^k / (k!)^2, so each follows from the one before by a
    // single multiplication. For y = 2 the terms are 1, 1, 0.25, 0.0278 and so on, and the sum
    // nears 2.2796.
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

// The table has 32 * 4096 + 2 = 131074 entries. The last two lie at and just beyond crossing 32,
// where the window is 0, so interpolation near the edge runs down to zero.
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
    return tableWeight (u * (double) stepsPerCrossing);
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
    // Going from 48000 to 44100 Hz, d is 0.91875 * 0.96 = 0.882 and the kernel widens to reach
    // 36.28 input frames each way; raising the rate keeps d at 0.96 and the reach at 33.33.
    const double d = std::min ((double) outputRate / (double) inputRate, 1.0) * 0.96;
    const double reach = (double) zeroCrossings / d;
    // Scaling by a power of two is exact, so this equals the table position (|t - i| x d) x 4096.
    const double tableScale = d * (double) stepsPerCrossing;
    const auto fs = (juce::int64) inputRate;
    const auto fo = (juce::int64) outputRate;
    const auto tapsAtMost = (size_t) (2.0 * reach) + 3;

    // Output positions repeat their fraction every `period` outputs. From t = 32 on, t - i is exact,
    // so it equals (t - floor) - (i - floor) and the weights are a function of that fraction and the
    // tap range relative to the floor: equal keys give bit-identical weights, so they are reused.
    const auto period = fo / std::gcd (fs, fo);
    // The cache is used only up to 2^21 weights, 16 MiB of doubles. For 48000 to 44100 Hz the
    // period is 147 and a row holds 75 weights, 11025 in all.
    const bool reuse = (size_t) period * tapsAtMost <= ((size_t) 1 << 21);
    std::vector<double> phaseWeights (reuse ? (size_t) period * tapsAtMost : 0);
    std::vector<double> phaseFraction (reuse ? (size_t) period : 0, -1.0);
    std::vector<juce::int64> phaseFirst (phaseFraction.size()), phaseLast (phaseFraction.size());
    std::vector<double> scratch (tapsAtMost);

    for (juce::int64 k = 0; k < outputFrames; ++k)
    {
        // Whole and remainder are split in integers so that rounding does not build up over a long
        // input. At k = 1 from 48000 to 44100 Hz the remainder is 3900 and t is about 1.0884.
        const juce::int64 product = k * fs;
        const juce::int64 whole = product / fo;
        const double t = (double) (product % fo) / (double) fo + (double) whole;
        // Cutting the range to existing frames can leave taps at 0 or below far past the end; the
        // loops then do not run and the output is 0.
        const auto first = std::max<juce::int64> (0, (juce::int64) std::ceil (t - reach));
        const auto last = std::min<juce::int64> (inputFrames - 1, (juce::int64) std::floor (t + reach));
        const auto taps = last - first + 1;

        double* weights = scratch.data();
        bool known = false;
        if (reuse && t >= 32.0)
        {
            const auto phase = (size_t) (k % period);
            const double fraction = t - (double) whole;
            weights = phaseWeights.data() + phase * tapsAtMost;
            // Compared before the row's key is overwritten below. Near the input's end the range
            // shrinks, so the key differs and the row is computed anew.
            known = phaseFraction[phase] == fraction && phaseFirst[phase] == first - whole &&
                    phaseLast[phase] == last - whole;
            phaseFraction[phase] = fraction;
            phaseFirst[phase] = first - whole;
            phaseLast[phase] = last - whole;
        }
        if (!known)
            for (juce::int64 j = 0; j < taps; ++j)
                weights[j] = tableWeight (std::abs (t - (double) (first + j)) * tableScale);

        // Channels go in pairs so that two independent sums share each pass over the weights.
        size_t c = 0;
        for (; c + 1 < inputs.size(); c += 2)
        {
            const float* const a = inputs[c] + first;
            const float* const b = inputs[c + 1] + first;
            double sumA = 0.0, sumB = 0.0;
            for (juce::int64 j = 0; j < taps; ++j)
            {
                sumA += (double) a[j] * weights[j];
                sumB += (double) b[j] * weights[j];
            }
            // Kernel points lie d crossings apart, so their sum is about 1 / d; multiplying by d
            // brings a steady input back to its own level.
            outputs[c][(size_t) k] = (float) (sumA * d);
            outputs[c + 1][(size_t) k] = (float) (sumB * d);
        }
        if (c < inputs.size())
        {
            const float* const a = inputs[c] + first;
            double sum = 0.0;
            for (juce::int64 j = 0; j < taps; ++j)
                sum += (double) a[j] * weights[j];
            outputs[c][(size_t) k] = (float) (sum * d);
        }
    }
    return outputs;
}
} // namespace tonekiln::lab
