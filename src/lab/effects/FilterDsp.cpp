#include "FilterDsp.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "KernelValues.h"

namespace tonekiln::lab
{
namespace
{
/** Both lanes through std::tanh, which has no two-lane form. */
SamplePair tanhPair (SamplePair u) noexcept
{
    return SamplePair{std::tanh (u[0]), std::tanh (u[1])};
}

/** std::clamp on both lanes. */
SamplePair clampPair (SamplePair u, double low, double high) noexcept
{
    const SamplePair lows = u < low ? SamplePair{low, low} : u;
    return high < u ? SamplePair{high, high} : lows;
}

template <int character> SamplePair driveStage (SamplePair x, SamplePair u, double m) noexcept
{
    if constexpr (character == 0)
        return x;
    else if constexpr (character == 1)
        return tanhPair (u) * m;
    else if constexpr (character == 2)
    {
        const auto t = clampPair (u, -1.5, 1.5);
        return (t - t * t * t / 6.75) * m;
    }
    else if constexpr (character == 3)
        return clampPair (u, -1.0, 1.0) * m;
    else if constexpr (character == 4)
        return (u >= 0.0 ? 1.25 * u / (u + 1.0) : u / (1.0 - 0.6 * u)) * m;
    else
        return u * m;
}

template <int type> SamplePair selectOutput (SamplePair low, SamplePair band, SamplePair high) noexcept
{
    if constexpr (type == 0)
        return low;
    else if constexpr (type == 1)
        return high;
    else if constexpr (type == 2)
        return band;
    else if constexpr (type == 3)
        return low + high;
    else
        return low - high;
}

struct SvfCoefficients
{
    double g, a1, k, p, m, wetMix;
};

template <int character, int type>
void runSvf (const SvfCoefficients& c, float* left, float* right, int from, int to, SamplePair& state1,
             SamplePair& state2) noexcept
{
    auto s1 = state1, s2 = state2;
    for (int i = from; i < to; ++i)
    {
        const SamplePair x{(double) left[i], (double) right[i]};
        const auto d = driveStage<character> (x, c.p * x, c.m);
        const auto band = (s1 + c.g * (d - s2)) * c.a1;
        const auto low = s2 + c.g * band;
        s1 = 2.0 * band - s1;
        s2 = 2.0 * low - s2;
        const auto high = d - c.k * band - low;
        const auto y = selectOutput<type> (low, band, high);
        const auto out = toOutputFloats (x + (y - x) * c.wetMix);
        left[i] = out[0];
        right[i] = out[1];
    }
    state1 = s1;
    state2 = s2;
}

using SvfRun = void (*) (const SvfCoefficients&, float*, float*, int, int, SamplePair&, SamplePair&) noexcept;

template <int character> SvfRun svfRunFor (int type) noexcept
{
    switch (type)
    {
        case 0:
            return runSvf<character, 0>;
        case 1:
            return runSvf<character, 1>;
        case 2:
            return runSvf<character, 2>;
        case 3:
            return runSvf<character, 3>;
        default:
            return runSvf<character, 4>;
    }
}

SvfRun svfRunFor (int character, int type) noexcept
{
    switch (character)
    {
        case 0:
            return svfRunFor<0> (type);
        case 1:
            return svfRunFor<1> (type);
        case 2:
            return svfRunFor<2> (type);
        case 3:
            return svfRunFor<3> (type);
        case 4:
            return svfRunFor<4> (type);
        default:
            return svfRunFor<5> (type);
    }
}
} // namespace

void FilterDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void FilterDsp::reset()
{
    s1 = s2 = SamplePair{};
    smoothedCutoff = cutoff;
}

void FilterDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    type = choiceIndex (values[0]);
    cutoff = values[1];
    resonance = values[2];
    drive = values[3];
    character = choiceIndex (values[4]);
    mix = values[5];
    if (smoothedCutoff <= 0.0)
        smoothedCutoff = cutoff;
}

void FilterDsp::process (float* left, float* right, int numSamples)
{
    const auto c = std::exp (-1.0 / (0.01 * sampleRate));
    const auto maxCutoff = 0.49 * sampleRate;
    const auto piOverRate = 3.14159265358979323846 / sampleRate;
    const auto run = svfRunFor (character, type);

    SvfCoefficients k;
    k.k = 1.0 / (0.5 + 24.5 * (double) resonance);
    k.m = 1.0 / (1.0 + 0.5 * (double) drive);
    k.p = 1.0 + 9.0 * (double) drive;
    k.wetMix = (double) mix;

    const auto setCutoff = [&]
    {
        const auto f = std::clamp (smoothedCutoff, 10.0, maxCutoff);
        k.g = std::tan (piOverRate * f);
        k.a1 = 1.0 / (1.0 + k.g * (k.g + k.k));
    };

    // While the cutoff glides every sample has its own coefficients; once a smoothing step leaves
    // the value unchanged it stays there and the rest of the block shares one set.
    int i = 0;
    for (; i < numSamples; ++i)
    {
        const auto next = smoothedCutoff + ((double) cutoff - smoothedCutoff) * (1.0 - c);
        const auto settled = next == smoothedCutoff;
        smoothedCutoff = next;
        setCutoff();
        if (settled)
            break;
        run (k, left, right, i, i + 1, s1, s2);
    }
    run (k, left, right, i, numSamples, s1, s2);

    flushTiny (s1);
    flushTiny (s2);
}

double stereoFilterResponseDb (int type, double cutoffHz, double resonance, double frequencyHz, double sampleRate)
{
    const auto pi = 3.14159265358979323846;
    const auto fc = std::clamp (cutoffHz, 10.0, 0.49 * sampleRate);
    const auto f = std::clamp (frequencyHz, 1.0, 0.499 * sampleRate);
    const auto W = std::tan (pi * f / sampleRate) / std::tan (pi * fc / sampleRate);
    const auto k = 1.0 / (0.5 + 24.5 * resonance);

    const std::complex<double> D (1.0 - W * W, k * W);
    const auto low = 1.0 / D;
    const auto high = -W * W / D;
    const auto band = std::complex<double> (0.0, W) / D;

    std::complex<double> H;
    switch (type)
    {
        case 0:
            H = low;
            break;
        case 1:
            H = high;
            break;
        case 2:
            H = band;
            break;
        case 3:
            H = low + high;
            break;
        default:
            H = low - high;
            break;
    }
    return 20.0 * std::log10 (std::max (std::abs (H), 1.0e-9));
}
} // namespace tonekiln::lab
