#include "RampartSpectrum.h"

#include "LaneMath.h"
#include "RampartDetector.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
namespace
{
/** What the dB of a bin magnitude over half the frame size is taken from (rampart::levelDbOf). */
float magnitudeOffset (float magnitude) noexcept
{
    return rampart::levelOffset (magnitude / 256.0f);
}
} // namespace

RampartSpectrum::RampartSpectrum()
{
    inputSpectrum.fill (-120.0f);
    outputSpectrum.fill (-120.0f);
}

void RampartSpectrum::prepare (double sampleRate)
{
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] =
            (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (frameSize - 1)));

    const auto binHz = sampleRate / frameSize;
    const auto top = std::max (std::min (sampleRate / 2.0 - binHz, 20000.0), 20.2);
    const auto ratio = top / 20.0;

    for (int k = 0; k < numBands; ++k)
    {
        const auto first =
            std::clamp ((int) std::floor (20.0 * std::pow (ratio, k / (double) numBands) / binHz), 0, 255);
        const auto end = (int) std::ceil (20.0 * std::pow (ratio, (k + 1) / (double) numBands) / binHz);
        firstBin[(size_t) k] = first;
        endBin[(size_t) k] = end >= first + 1 ? std::min (end, 256) : first + 1;
    }

    reset();
}

void RampartSpectrum::reset() noexcept
{
    inputRing.fill (0.0f);
    outputRing.fill (0.0f);
    real.fill (0.0f);
    imag.fill (0.0f);
    position = 0;
    hopCounter = 0;
    hop = 256;
    inputSpectrum.fill (-120.0f);
    outputSpectrum.fill (-120.0f);
}

void RampartSpectrum::analyseSpectra() noexcept
{
    // Both real frames go through one complex transform, the input as the real part and the output as
    // the imaginary part; the conjugate symmetry of real spectra separates them again.
    // The oldest sample, at the write position, comes first.
    const auto older = frameSize - position;
    for (int i = 0; i < older; ++i)
    {
        real[(size_t) i] = window[(size_t) i] * inputRing[(size_t) (position + i)];
        imag[(size_t) i] = window[(size_t) i] * outputRing[(size_t) (position + i)];
    }
    for (int i = older; i < frameSize; ++i)
    {
        real[(size_t) i] = window[(size_t) i] * inputRing[(size_t) (i - older)];
        imag[(size_t) i] = window[(size_t) i] * outputRing[(size_t) (i - older)];
    }

    fft.perform (real.data(), imag.data());

    // Both spectra's band levels in one array, their logarithms taken all at once.
    float offsets[2 * numBands], logs[2 * numBands];

    for (int k = 0; k < numBands; ++k)
    {
        auto inputSquared = 0.0f;
        auto outputSquared = 0.0f;

        for (int bin = firstBin[(size_t) k]; bin < endBin[(size_t) k]; ++bin)
        {
            const auto mirror = (size_t) ((frameSize - bin) % frameSize);
            const auto zr = real[(size_t) bin], zi = imag[(size_t) bin];
            const auto mr = real[mirror], mi = -imag[mirror]; // the mirrored bin's conjugate
            const auto sumR = zr + mr, sumI = zi + mi, differenceR = zr - mr, differenceI = zi - mi;
            inputSquared = std::max (inputSquared, sumR * sumR + sumI * sumI);
            outputSquared = std::max (outputSquared, differenceR * differenceR + differenceI * differenceI);
        }

        offsets[k] = magnitudeOffset (std::sqrt (inputSquared) * 0.5f);
        offsets[numBands + k] = magnitudeOffset (std::sqrt (outputSquared) * 0.5f);
    }

    laneMath::log2 (offsets, logs, 2 * numBands);

    for (int k = 0; k < numBands; ++k)
    {
        inputSpectrum[(size_t) k] = rampart::levelDbOf (offsets[k], logs[k]);
        outputSpectrum[(size_t) k] = rampart::levelDbOf (offsets[numBands + k], logs[numBands + k]);
    }
}
} // namespace tonekiln::lab
