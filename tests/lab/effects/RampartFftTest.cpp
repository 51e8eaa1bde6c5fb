/*
 * Checks RampartFft::perform, which works in place on separate real and imaginary float arrays,
 * against a direct sum in double precision. That sum fixes the convention: a negative exponent, no
 * scaling and bins in natural order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "lab/effects/RampartFft.h"

namespace tonekiln::lab
{
// The transform against the direct sum, for a random complex frame and for single tones.
TEST (RampartFft, MatchesTheDirectTransform)
{
    constexpr int n = RampartFft::size;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<std::vector<std::complex<double>>> frames (3, std::vector<std::complex<double>> (n));
    for (int i = 0; i < n; ++i)
    {
        frames[0][(size_t) i] = {uniform (random), uniform (random)};
        // Exactly 37 turns per frame, so the sum puts n in bin 37 and zero elsewhere. The next
        // frame, an impulse at sample 5, has magnitude 1 in every bin, so there only the phases
        // differ.
        frames[1][(size_t) i] = std::polar (1.0, 2.0 * M_PI * 37.0 * i / n);
        frames[2][(size_t) i] = i == 5 ? 1.0 : 0.0;
    }

    const RampartFft fft;
    for (const auto& x : frames)
    {
        std::vector<float> real (n), imag (n);
        for (int i = 0; i < n; ++i)
        {
            real[(size_t) i] = (float) x[(size_t) i].real();
            imag[(size_t) i] = (float) x[(size_t) i].imag();
        }
        fft.perform (real.data(), imag.data());

        for (int k = 0; k < n; ++k)
        {
            std::complex<double> expected;
            for (int i = 0; i < n; ++i)
                expected += x[(size_t) i] * std::polar (1.0, -2.0 * M_PI * k * i / n);
            ASSERT_NEAR (real[(size_t) k], expected.real(), 2.0e-4) << k;
            ASSERT_NEAR (imag[(size_t) k], expected.imag(), 2.0e-4) << k;
        }
    }
}
} // namespace tonekiln::lab
