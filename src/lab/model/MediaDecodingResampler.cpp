#include "lab/model/MediaDecodingResampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace tonekiln::lab
{
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 40; ++k)
    {
        const double f = x / (2.0 * k);
        term *= f * f;
        sum += term;
    }

    return sum;
}

const std::array<float, kaiserSincTableSize>& kaiserSincTable()
{
    static const auto table = []
    {
        std::array<float, kaiserSincTableSize> t{};
        constexpr double beta = 9.0;
        const double norm = besselI0 (beta);

        for (int k = 0; k < kaiserSincTableSize; ++k)
        {
            const double x = (double) k / kaiserSincStepsPerCrossing;
            if (x >= kaiserSincZeroCrossings)
            {
                t[(size_t) k] = 0.0f;
                continue;
            }

            const double px = juce::MathConstants<double>::pi * x;
            const double sinc = k == 0 ? 1.0 : std::sin (px) / px;
            const double r = x / kaiserSincZeroCrossings;
            t[(size_t) k] = (float) (sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / norm);
        }

        return t;
    }();

    return table;
}

namespace
{
/** The table weight of a tap at distance d source frames, interpolated linearly between entries. */
double tapWeight (const std::array<float, kaiserSincTableSize>& table, double distance, double tableStep)
{
    const double u = std::abs (distance) * tableStep;
    const auto k = (size_t) u;
    if (k + 1 >= (size_t) kaiserSincTableSize)
        return 0.0;

    const float difference = table[k + 1] - table[k];
    return (double) table[k] + (double) difference * (u - (double) k);
}

/** Most cached weights; rate pairs with more distinct phases compute each weight as they go. */
constexpr juce::int64 maximumCachedWeights = (juce::int64) 1 << 20;
} // namespace

void resampleChannel (const float* source, juce::int64 sourceFrames, int sourceRate, float* destination,
                      juce::int64 destinationFrames, int destinationRate)
{
    if (sourceRate == destinationRate)
    {
        const auto copied = std::max<juce::int64> (0, std::min (sourceFrames, destinationFrames));
        std::copy (source, source + copied, destination);
        std::fill (destination + copied, destination + destinationFrames, 0.0f);
        return;
    }

    const auto& table = kaiserSincTable();
    const juce::int64 a = sourceRate, p = destinationRate;
    const double scale = std::min (1.0, (double) p / (double) a);
    const auto half = (juce::int64) std::ceil (kaiserSincZeroCrossings / scale);
    const auto taps = 2 * half;
    const double tableStep = scale * kaiserSincStepsPerCrossing;

    // Destination frame i sits at source position t + r / p, with t and r the quotient and remainder of
    // i * a / p, so the position is exact at any length and the fraction takes only p / gcd(a, p)
    // values: the weights of each such phase are computed once.
    const auto g = std::gcd (a, p);
    const auto phases = p / g;
    const bool cached = phases * taps <= maximumCachedWeights;
    std::vector<double> weights;

    if (cached)
    {
        weights.resize ((size_t) (phases * taps));
        for (juce::int64 q = 0; q < phases; ++q)
            for (juce::int64 m = 0; m < taps; ++m)
                weights[(size_t) (q * taps + m)] =
                    tapWeight (table, (double) (half - 1 - m) + (double) (q * g) / (double) p, tableStep);
    }

    for (juce::int64 i = 0; i < destinationFrames; ++i)
    {
        const auto position = i * a;
        const auto t = position / p;
        const auto r = position % p;
        const auto base = t - half + 1; // the source frame of tap m = 0
        const auto firstTap = std::max<juce::int64> (0, -base);
        const auto endTap = std::min<juce::int64> (taps, sourceFrames - base);
        double sum = 0.0;

        if (cached)
        {
            // Four running sums break the chain of dependent additions; the order stays fixed.
            const double* w = weights.data() + (r / g) * taps;
            const float* x = source + base;
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            auto m = firstTap;
            for (; m + 4 <= endTap; m += 4)
            {
                s0 += w[m] * (double) x[m];
                s1 += w[m + 1] * (double) x[m + 1];
                s2 += w[m + 2] * (double) x[m + 2];
                s3 += w[m + 3] * (double) x[m + 3];
            }
            for (; m < endTap; ++m)
                s0 += w[m] * (double) x[m];
            sum = (s0 + s1) + (s2 + s3);
        }
        else
        {
            const double fraction = (double) r / (double) p;
            for (auto m = firstTap; m < endTap; ++m)
                sum += tapWeight (table, (double) (half - 1 - m) + fraction, tableStep) * (double) source[base + m];
        }

        destination[i] = (float) (sum * scale);
    }
}
} // namespace tonekiln::lab
