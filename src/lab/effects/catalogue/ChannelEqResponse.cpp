/*
 * Packs the four bands for the kernel and computes the level curve from the same settings. The
 * curve multiplies the complex responses of the sections from designBiquad(), so it follows the
 * filter design without running audio.
 */
#include "ChannelEqResponse.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "BiquadDesign.h"

namespace tonekiln::lab
{
namespace
{
BiquadBand bandTypeAt (size_t index)
{
    return index == 0 ? BiquadBand::lowShelf : (index == 3 ? BiquadBand::highShelf : BiquadBand::peaking);
}
} // namespace

std::array<float, 12> channelEqParameters (const EqBandSettings& bands)
{
    std::array<float, 12> values{};
    for (size_t k = 0; k < bands.size(); ++k)
    {
        // Three values per band: band 2 fills slots 6, 7 and 8.
        values[3 * k] = (float) bands[k].frequencyHz;
        values[3 * k + 1] = (float) bands[k].gainDb;
        values[3 * k + 2] = (float) bands[k].q;
    }
    return values;
}

double channelEqResponseDb (const EqBandSettings& bands, double frequencyHz, double sampleRate)
{
    const auto w = 2.0 * 3.14159265358979323846 * frequencyHz / sampleRate;
    // z1 and z2 are one and two samples of delay at this frequency.
    const std::complex<double> z1 (std::cos (w), -std::sin (w));
    const std::complex<double> z2 (std::cos (2.0 * w), -std::sin (2.0 * w));

    std::complex<double> product (1.0, 0.0);
    for (size_t k = 0; k < bands.size(); ++k)
    {
        const auto c = designBiquad (bandTypeAt (k), sampleRate, bands[k].frequencyHz, bands[k].gainDb, bands[k].q);
        product *= (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    }
    // The floor keeps log10 away from zero, as in a deep notch.
    return 20.0 * std::log10 (std::max (std::abs (product), 1.0e-9));
}
} // namespace tonekiln::lab
