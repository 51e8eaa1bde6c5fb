#pragma once

// RAMPART's spectrum analysis: rings of the last 512 input and output samples, analysed every hop
// with a Hann window and a 512-point transform into 96 logarithmically spaced bands from 20 Hz to
// the top of the audio range. Real-time: push() and the analysis allocate nothing.

#include <array>
#include <cstddef>

#include "RampartFft.h"
#include "RampartMeterSnapshot.h"

namespace tonekiln::lab
{
class RampartSpectrum
{
public:
    static constexpr int frameSize = 512;
    static constexpr int numBands = RampartMeterSnapshot::numSpectrumBands;
    using Spectrum = std::array<float, numBands>;

    RampartSpectrum();

    /** Builds the window and the band table for the rate, then clears like reset(). */
    void prepare (double sampleRate);

    /** Clears both rings, the frames, the position and hop counter; spectra read -120 dB. */
    void reset() noexcept;

    /** Samples between analyses. */
    void setHop (int samples) noexcept { hop = samples; }

    /** Stores one sample of each ring and analyses both when a hop has passed. Real-time. */
    void push (float inputValue, float outputValue) noexcept
    {
        inputRing[(std::size_t) position] = inputValue;
        outputRing[(std::size_t) position] = outputValue;
        position = (position + 1) % frameSize;

        if (++hopCounter >= hop)
        {
            hopCounter = 0;
            analyseSpectra();
        }
    }

    const Spectrum& inputSpectrumDb() const noexcept { return inputSpectrum; }
    const Spectrum& outputSpectrumDb() const noexcept { return outputSpectrum; }

    /** The transform bins [first, end) that band k covers. */
    int bandFirstBin (int k) const noexcept { return firstBin[(std::size_t) k]; }
    int bandEndBin (int k) const noexcept { return endBin[(std::size_t) k]; }

private:
    void analyseSpectra() noexcept;

    RampartFft fft;
    std::array<float, frameSize> window{};
    std::array<float, frameSize> real{};
    std::array<float, frameSize> imag{};
    std::array<float, frameSize> inputRing{};
    std::array<float, frameSize> outputRing{};
    int position = 0;
    int hopCounter = 0;
    int hop = 256;
    std::array<int, numBands> firstBin{};
    std::array<int, numBands> endBin{};
    Spectrum inputSpectrum{};
    Spectrum outputSpectrum{};
};
} // namespace tonekiln::lab
