/*
 * Turns a band's settings into normalised biquad coefficients, which BiquadState and
 * BiquadPairState can run. The peaking and low-shelf branches return early, and what is left is
 * the high shelf; each divides by its own a0.
 */
#include "BiquadDesign.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
BiquadCoefficients designBiquad (BiquadBand band, double sampleRate, double frequencyHz, double gainDb, double q)
{
    // Only exact zero takes this path, and isIdentity() recognises the result.
    if (gainDb == 0.0)
        return {};

    const auto f = std::clamp (frequencyHz, 10.0, 0.49 * sampleRate);
    const auto w0 = 2.0 * juce::MathConstants<double>::pi * f / sampleRate;
    // A is the square root of the linear gain: +12 dB gives about 2, and the response reaches A
    // squared, about 4, at a peak's centre or a shelf's far end.
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto alpha = std::sin (w0) / (2.0 * std::max (q, 0.05));
    const auto c = std::cos (w0);

    BiquadCoefficients k;
    if (band == BiquadBand::peaking)
    {
        const auto a0 = 1.0 + alpha / A;
        k.b0 = (1.0 + alpha * A) / a0;
        k.b1 = -2.0 * c / a0;
        k.b2 = (1.0 - alpha * A) / a0;
        k.a1 = -2.0 * c / a0;
        k.a2 = (1.0 - alpha / A) / a0;
        return k;
    }

    const auto r = 2.0 * std::sqrt (A) * alpha;
    if (band == BiquadBand::lowShelf)
    {
        const auto a0 = (A + 1.0) + (A - 1.0) * c + r;
        k.b0 = A * ((A + 1.0) - (A - 1.0) * c + r) / a0;
        k.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0;
        k.b2 = A * ((A + 1.0) - (A - 1.0) * c - r) / a0;
        k.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0;
        k.a2 = ((A + 1.0) + (A - 1.0) * c - r) / a0;
        return k;
    }

    // The low shelf with the sign of its cosine terms mirrored, so the gain lands at the top of
    // the spectrum.
    const auto a0 = (A + 1.0) - (A - 1.0) * c + r;
    k.b0 = A * ((A + 1.0) + (A - 1.0) * c + r) / a0;
    k.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0;
    k.b2 = A * ((A + 1.0) + (A - 1.0) * c - r) / a0;
    k.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0;
    k.a2 = ((A + 1.0) - (A - 1.0) * c - r) / a0;
    return k;
}
} // namespace tonekiln::lab
