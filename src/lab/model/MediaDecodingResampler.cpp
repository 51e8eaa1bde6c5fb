#include "lab/model/MediaDecodingResampler.h"

#include <algorithm>
#include <cmath>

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
    const double scale = std::min (1.0, (double) destinationRate / (double) sourceRate);
    const auto half = (juce::int64) std::ceil (kaiserSincZeroCrossings / scale);
    const double tableStep = scale * kaiserSincStepsPerCrossing;

    for (juce::int64 i = 0; i < destinationFrames; ++i)
    {
        const double x = (double) i * (double) sourceRate / (double) destinationRate;
        const auto t = (juce::int64) std::floor (x);
        const auto first = std::max<juce::int64> (0, t - half + 1);
        const auto last = std::min<juce::int64> (t + half, sourceFrames - 1);
        double sum = 0.0;

        for (auto j = first; j <= last; ++j)
        {
            const double u = std::abs (x - (double) j) * tableStep;
            const auto k = (size_t) u;
            if (k + 1 >= (size_t) kaiserSincTableSize)
                continue;

            const float difference = table[k + 1] - table[k];
            const double w = (double) table[k] + (double) difference * (u - (double) k);
            sum += w * (double) source[j];
        }

        destination[i] = (float) (sum * scale);
    }
}
} // namespace tonekiln::lab
